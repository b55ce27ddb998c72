// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Modal, ModalHeader, modalStack, useDialogKeydown, useDialogPaste } from './Modal';

afterEach(cleanup);

const press = (key: string, init: KeyboardEventInit = {}) =>
  act(() => {
    window.dispatchEvent(new KeyboardEvent('keydown', { key, cancelable: true, ...init }));
  });

/** Two dialogs that open one after the other, each recording the keys it acted on. */
function Stack({ log, drawerOpen = false }: { log: string[]; drawerOpen?: boolean }) {
  const [open, setOpen] = useState({ first: true, second: true });
  return (
    <>
      <div data-drawer-open={drawerOpen ? 'true' : 'false'} />
      {open.first && (
        <Modal onClose={() => setOpen((o) => ({ ...o, first: false }))}>
          <Dialog name="first" log={log} />
        </Modal>
      )}
      {open.second && (
        <Modal onClose={() => setOpen((o) => ({ ...o, second: false }))}>
          <Dialog name="second" log={log} />
        </Modal>
      )}
    </>
  );
}

function Dialog({ name, log }: { name: string; log: string[] }) {
  useDialogKeydown((event) => {
    if (event.key === 'Enter' && event.ctrlKey) log.push(`${name}:ctrl+enter`);
  });
  useDialogPaste(() => log.push(`${name}:paste`));
  return <p>{name}</p>;
}

function renderStack(drawerOpen = false) {
  const log: string[] = [];
  const view = render(<Stack log={log} />);
  // The second modal mounts after the first, as when one dialog opens another.
  view.rerender(<Stack log={log} drawerOpen={drawerOpen} />);
  return { log, view };
}

describe('Modal', () => {
  it('renders into the body as a dialog and registers on the stack while mounted', () => {
    const { view } = renderStack();
    const dialogs = screen.getAllByRole('dialog');
    expect(dialogs).toHaveLength(2);
    expect(dialogs[0].getAttribute('aria-modal')).toBe('true');
    expect(dialogs[0].closest('body > div')).not.toBe(view.container);
    expect(modalStack).toHaveLength(2);
    expect(modalStack[1]).toBeGreaterThan(modalStack[0]);
    view.unmount();
    expect(modalStack).toHaveLength(0);
  });

  it('closes the later modal on the first Escape and the earlier one on the second', () => {
    renderStack();
    press('Escape');
    expect(screen.queryByText('second')).toBeNull();
    expect(screen.getByText('first')).toBeTruthy();
    press('Escape');
    expect(screen.queryByText('first')).toBeNull();
  });

  it('leaves every modal open while the quick-reference drawer is open', () => {
    renderStack(true);
    press('Escape');
    expect(screen.getAllByRole('dialog')).toHaveLength(2);
  });

  it('ignores other keys and clicks on the overlay', () => {
    renderStack();
    press('Enter');
    fireEvent.click(screen.getAllByRole('dialog')[1].parentElement!);
    expect(screen.getAllByRole('dialog')).toHaveLength(2);
  });

  it('lets only the top-most dialog act on Ctrl+Enter and paste', () => {
    const { log } = renderStack();
    press('Enter', { ctrlKey: true });
    act(() => {
      window.dispatchEvent(new Event('paste'));
    });
    expect(log).toEqual(['second:ctrl+enter', 'second:paste']);
    press('Escape');
    press('Enter', { ctrlKey: true });
    expect(log).toEqual(['second:ctrl+enter', 'second:paste', 'first:ctrl+enter']);
  });

  it('leaves keys that a tour or the drawer already handled to them', () => {
    const { log } = renderStack();
    const handledFirst = (event: KeyboardEvent) => event.preventDefault();
    window.addEventListener('keydown', handledFirst, { capture: true });
    try {
      press('Escape');
      press('Enter', { ctrlKey: true });
    } finally {
      window.removeEventListener('keydown', handledFirst, { capture: true });
    }
    expect(screen.getAllByRole('dialog')).toHaveLength(2);
    expect(log).toEqual([]);
    press('Escape');
    expect(screen.getAllByRole('dialog')).toHaveLength(1);
  });

  it('marks Escape as handled only when it closed something', () => {
    renderStack(true);
    const ignored = new KeyboardEvent('keydown', { key: 'Escape', cancelable: true });
    act(() => {
      window.dispatchEvent(ignored);
    });
    expect(ignored.defaultPrevented).toBe(false);
  });
});

describe('ModalHeader', () => {
  it('shows title, sub and badges, and its close button calls onClose', () => {
    const onClose = vi.fn();
    render(<ModalHeader icon="add" title="Open trade" sub="Account A" badges={<span>LIVE</span>} onClose={onClose} />);
    expect(screen.getByText('Open trade')).toBeTruthy();
    expect(screen.getByText('Account A')).toBeTruthy();
    expect(screen.getByText('LIVE')).toBeTruthy();
    fireEvent.click(screen.getByTitle('Close (Esc)'));
    expect(onClose).toHaveBeenCalledOnce();
  });
});
