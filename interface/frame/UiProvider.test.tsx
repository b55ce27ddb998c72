// @vitest-environment jsdom
import { act, cleanup, render, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DIALOGS } from './dialogs/registry';
import { useToast, useToastList } from './toast';
import { UiProvider, useUi, useUiActions } from './UiProvider';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const wrapper = ({ children }: { children: ReactNode }) => <UiProvider rules={DIALOGS}>{children}</UiProvider>;
const renderUi = () => renderHook(() => useUi(), { wrapper });
const renderToasts = () => renderHook(() => ({ toast: useToast(), toasts: useToastList() }), { wrapper });

describe('toasts', () => {
  it('keeps "ok" and "info" 3 s and "err" 6 s, each on its own timer', () => {
    const ui = renderToasts();
    act(() => {
      ui.result.current.toast('Saved');
      ui.result.current.toast('Heads up', 'info');
      ui.result.current.toast('Disk full', 'err');
    });
    const texts = () => ui.result.current.toasts.map((t) => t.text);
    expect(ui.result.current.toasts.map((t) => t.kind)).toEqual(['ok', 'info', 'err']);
    act(() => vi.advanceTimersByTime(2999));
    expect(texts()).toEqual(['Saved', 'Heads up', 'Disk full']);
    act(() => vi.advanceTimersByTime(1));
    expect(texts()).toEqual(['Disk full']);
    act(() => vi.advanceTimersByTime(2999));
    expect(texts()).toEqual(['Disk full']);
    act(() => vi.advanceTimersByTime(1));
    expect(texts()).toEqual([]);
  });

  it('numbers toasts in order and never merges equal ones', () => {
    const ui = renderToasts();
    act(() => {
      ui.result.current.toast('Same');
      ui.result.current.toast('Same');
    });
    const [a, b] = ui.result.current.toasts;
    expect(b.id).toBe(a.id + 1);
    // A later toast removes only itself.
    act(() => vi.advanceTimersByTime(1000));
    act(() => ui.result.current.toast('Later'));
    act(() => vi.advanceTimersByTime(2000));
    expect(ui.result.current.toasts.map((t) => t.text)).toEqual(['Later']);
  });

  it('stops its timers when the provider goes away', () => {
    const ui = renderToasts();
    act(() => ui.result.current.toast('Bye', 'err'));
    ui.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('re-renders neither the readers of the UI state nor the components that only raise toasts', () => {
    const renders = { ui: 0, raiser: 0 };
    let raise!: ReturnType<typeof useToast>;
    function UiReader() {
      useUi();
      renders.ui += 1;
      return null;
    }
    function Raiser() {
      raise = useToast();
      renders.raiser += 1;
      return null;
    }
    function Stack() {
      return (
        <ul>
          {useToastList().map((t) => (
            <li key={t.id}>{t.text}</li>
          ))}
        </ul>
      );
    }
    const view = render(
      <UiProvider rules={DIALOGS}>
        <UiReader />
        <Raiser />
        <Stack />
      </UiProvider>,
    );
    act(() => raise('Saved'));
    act(() => vi.advanceTimersByTime(3000));
    expect(view.container.querySelectorAll('li')).toHaveLength(0);
    expect(renders).toEqual({ ui: 1, raiser: 1 });
  });
});

describe('dialog requests', () => {
  it('opening the trade form closes the calculator; the calculator leaves other dialogs open', () => {
    const ui = renderUi();
    act(() => ui.result.current.openDialog('logPast'));
    act(() => ui.result.current.openDialog('calculator', { prefill: { entry: 2345.5 } }));
    expect(ui.result.current.dialogs).toEqual({ logPast: {}, calculator: { prefill: { entry: 2345.5 } } });
    act(() => ui.result.current.openDialog('openTrade', { prefill: { account_id: 'a1' } }));
    expect(ui.result.current.dialogs).toEqual({ logPast: {}, openTrade: { prefill: { account_id: 'a1' } } });
    act(() => ui.result.current.openDialog('openTrade'));
    expect(ui.result.current.dialogs.openTrade).toEqual({});
  });

  it.each(['closeTrade', 'completeLog', 'deleteTrade', 'editTrade', 'addReason'] as const)(
    '%s opens for a trade and closes alone',
    (name) => {
      const ui = renderUi();
      act(() => ui.result.current.openDialog('logPast'));
      act(() => ui.result.current.openDialog(name, { tradeId: 't1' }));
      expect(ui.result.current.dialogs[name]).toEqual({ tradeId: 't1' });
      act(() => ui.result.current.closeDialog(name));
      expect(ui.result.current.dialogs).toEqual({ logPast: {} });
    },
  );

  it('keeps its requests and closers the same object while nothing changes', () => {
    const ui = renderUi();
    const { openDialog, closeDialog } = ui.result.current;
    const before = ui.result.current.dialogs;
    act(() => closeDialog('importTrades'));
    expect(ui.result.current.dialogs).toBe(before);
    act(() => openDialog('importTrades'));
    expect(ui.result.current.openDialog).toBe(openDialog);
    expect(ui.result.current.closeDialog).toBe(closeDialog);
  });

  it('does not re-render a component that only opens dialogs when one opens or closes', () => {
    const renders = { actions: 0, state: 0 };
    let actions!: ReturnType<typeof useUiActions>;
    let state!: ReturnType<typeof useUi>;
    function Opener() {
      actions = useUiActions();
      renders.actions += 1;
      return null;
    }
    function Reader() {
      state = useUi();
      renders.state += 1;
      return null;
    }
    render(
      <UiProvider rules={DIALOGS}>
        <Opener />
        <Reader />
      </UiProvider>,
    );
    act(() => actions.openDialog('deleteTrade', { tradeId: 't1' }));
    expect(state.dialogs).toEqual({ deleteTrade: { tradeId: 't1' } });
    act(() => actions.setQuickRef(true));
    act(() => actions.closeDialog('deleteTrade'));
    expect(state.dialogs).toEqual({});
    expect(state.quickRef).toBe(true);
    expect(renders).toEqual({ actions: 1, state: 4 });
  });

  it('F1 toggles the quick reference anywhere, also inside a field, and suppresses the key', () => {
    const ui = renderUi();
    const field = document.createElement('input');
    document.body.append(field);
    const f1 = new KeyboardEvent('keydown', { key: 'F1', bubbles: true, cancelable: true });
    act(() => {
      field.dispatchEvent(f1);
    });
    expect(ui.result.current.quickRef).toBe(true);
    expect(f1.defaultPrevented).toBe(true);
    act(() => ui.result.current.setQuickRef((open) => !open));
    expect(ui.result.current.quickRef).toBe(false);
    field.remove();
  });
});

it('useUi outside the provider fails with its message', () => {
  function Orphan() {
    useUi();
    return null;
  }
  vi.spyOn(console, 'error').mockImplementation(() => {});
  expect(() => render(<Orphan />)).toThrow('useUi outside UiProvider');
});
