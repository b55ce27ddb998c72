// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useRef, useState, type ReactNode } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { tabbables, useFocusTrap } from './focusTrap';

afterEach(cleanup);

function Layer({
  name,
  active = true,
  above = false,
  children,
}: {
  name: string;
  active?: boolean;
  above?: boolean;
  children: ReactNode;
}) {
  const root = useRef<HTMLDivElement>(null);
  useFocusTrap(root, { active, above });
  return (
    <div ref={root} aria-label={name} role="group">
      {children}
    </div>
  );
}

const tab = (shiftKey = false) => fireEvent.keyDown(window, { key: 'Tab', shiftKey });
const focused = () => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent;

describe('the controls Tab reaches', () => {
  it('skips disabled, hidden and inert controls and those inside a disabled fieldset', () => {
    render(
      <div data-testid="root">
        <button type="button">one</button>
        <button type="button" disabled>
          off
        </button>
        <div hidden>
          <button type="button">hidden</button>
        </div>
        <div inert>
          <button type="button">inert</button>
        </div>
        <fieldset disabled>
          <input aria-label="locked" />
        </fieldset>
        <input type="hidden" />
        <span tabIndex={-1}>skipped</span>
        <span tabIndex={0}>two</span>
        <a href="#x">three</a>
      </div>,
    );
    expect(tabbables(screen.getByTestId('root')).map((el) => el.textContent)).toEqual(['one', 'two', 'three']);
  });
});

describe('a focus layer', () => {
  it('takes focus on mount, cycles Tab both ways inside itself, and gives focus back when it goes', () => {
    function Page() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button type="button" onClick={() => setOpen(true)}>
            opener
          </button>
          {open && (
            <Layer name="dialog">
              <button type="button">first</button>
              <button type="button" onClick={() => setOpen(false)}>
                last
              </button>
            </Layer>
          )}
        </>
      );
    }
    render(<Page />);
    const opener = screen.getByRole('button', { name: 'opener' });
    opener.focus();
    fireEvent.click(opener);
    expect(focused()).toBe('dialog');
    tab();
    expect(focused()).toBe('first');
    tab();
    expect(focused()).toBe('last');
    tab();
    expect(focused()).toBe('first');
    tab(true);
    expect(focused()).toBe('last');
    fireEvent.click(screen.getByRole('button', { name: 'last' }));
    expect(document.activeElement).toBe(opener);
  });

  it('keeps a field that took focus on opening, and returns focus to the control that opened it', () => {
    function Page() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button type="button" onClick={() => setOpen((o) => !o)}>
            toggle
          </button>
          {open && (
            <Layer name="form">
              <input aria-label="entry" autoFocus />
            </Layer>
          )}
        </>
      );
    }
    render(<Page />);
    const toggle = screen.getByRole('button', { name: 'toggle' });
    toggle.focus();
    fireEvent.click(toggle);
    expect(document.activeElement).toBe(screen.getByLabelText('entry'));
    fireEvent.click(toggle);
    expect(document.activeElement).toBe(toggle);
  });

  it('only the top layer holds Tab; a layer marked above stays on top of later ones', () => {
    function Page({ drawer, tour }: { drawer: boolean; tour: boolean }) {
      return (
        <>
          <Layer name="dialog">
            <button type="button">in dialog</button>
          </Layer>
          {tour && (
            <Layer name="tour" above>
              <button type="button">in tour</button>
            </Layer>
          )}
          <Layer name="drawer" active={drawer}>
            <button type="button">in drawer</button>
          </Layer>
        </>
      );
    }
    const view = render(<Page drawer={false} tour={false} />);
    tab();
    expect(focused()).toBe('in dialog');
    view.rerender(<Page drawer tour={false} />);
    expect(focused()).toBe('drawer');
    tab();
    expect(focused()).toBe('in drawer');
    view.rerender(<Page drawer={false} tour={false} />);
    expect(focused()).toBe('in dialog');
    view.rerender(<Page drawer={false} tour />);
    view.rerender(<Page drawer tour />);
    tab();
    expect(focused()).toBe('in tour');
    tab();
    expect(focused()).toBe('in tour');
  });

  it('leaves focus where it went when another layer took its place', () => {
    function Page({ which }: { which: 'none' | 'calculator' | 'form' }) {
      return (
        <>
          <button type="button">header</button>
          {which === 'calculator' && (
            <Layer name="calculator">
              <input aria-label="calculator entry" autoFocus />
            </Layer>
          )}
          {which === 'form' && (
            <Layer name="form">
              <input aria-label="form entry" autoFocus />
            </Layer>
          )}
        </>
      );
    }
    const view = render(<Page which="none" />);
    screen.getByRole('button', { name: 'header' }).focus();
    view.rerender(<Page which="calculator" />);
    expect(document.activeElement).toBe(screen.getByLabelText('calculator entry'));
    act(() => view.rerender(<Page which="form" />));
    expect(document.activeElement).toBe(screen.getByLabelText('form entry'));
  });
});
