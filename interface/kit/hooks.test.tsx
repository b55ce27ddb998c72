// @vitest-environment jsdom
import { act, cleanup, render, renderHook } from '@testing-library/react';
import { Profiler } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAutosave, useKeydown, useNow, usePaintedValue, useTicking } from './hooks';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function autosave(initial: unknown, save: (value: unknown) => unknown, delay = 800) {
  return renderHook(({ value, enabled }) => useAutosave(value, save, delay, enabled), {
    initialProps: { value: initial, enabled: true },
  });
}

describe('useAutosave', () => {
  it('saves nothing at mount, and an equal value by JSON text is no change', async () => {
    const save = vi.fn();
    const hook = autosave({ a: 1 }, save);
    hook.rerender({ value: { a: 1 }, enabled: true });
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(save).not.toHaveBeenCalled();
    expect(hook.result.current).toBe('idle');
  });

  it('debounces: only the last value is saved, the delay after the last change', async () => {
    const save = vi.fn().mockResolvedValue(undefined);
    const hook = autosave('a', save);
    hook.rerender({ value: 'ab', enabled: true });
    expect(hook.result.current).toBe('saving');
    await act(() => vi.advanceTimersByTimeAsync(700));
    hook.rerender({ value: 'abc', enabled: true });
    await act(() => vi.advanceTimersByTimeAsync(700));
    expect(save).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(save).toHaveBeenCalledExactlyOnceWith('abc');
    expect(hook.result.current).toBe('saved');
  });

  it('after a failure shows "error" and saves the next change again', async () => {
    const save = vi.fn().mockRejectedValueOnce(new Error('disk full')).mockResolvedValue(undefined);
    const hook = autosave('a', save);
    hook.rerender({ value: 'b', enabled: true });
    await act(() => vi.advanceTimersByTimeAsync(800));
    expect(hook.result.current).toBe('error');
    // Going back to the value that failed to save is still a change: the saved text is "a".
    hook.rerender({ value: 'b', enabled: true });
    hook.rerender({ value: 'c', enabled: true });
    await act(() => vi.advanceTimersByTimeAsync(800));
    expect(save).toHaveBeenLastCalledWith('c');
    expect(hook.result.current).toBe('saved');
  });

  it('calls the latest save function', async () => {
    const first = vi.fn();
    const second = vi.fn();
    const hook = renderHook(({ value, save }) => useAutosave(value, save, 900), {
      initialProps: { value: 'a', save: first },
    });
    hook.rerender({ value: 'b', save: first });
    hook.rerender({ value: 'b', save: second });
    await act(() => vi.advanceTimersByTimeAsync(900));
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledWith('b');
  });

  it('drops the pending save when the value returns to the saved text', async () => {
    const save = vi.fn();
    const hook = autosave('a', save);
    hook.rerender({ value: 'b', enabled: true });
    hook.rerender({ value: 'a', enabled: true });
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(save).not.toHaveBeenCalled();
    expect(hook.result.current).toBe('idle');
  });

  it.each([
    ['straight back', ['a']],
    ['through another text', ['c', 'a']],
  ])('saves the old text again when the value goes back to it %s while a save runs', async (_, edits) => {
    let finish = () => {};
    const save = vi
      .fn()
      .mockImplementationOnce(() => new Promise<void>((resolve) => (finish = resolve)))
      .mockResolvedValue(undefined);
    const hook = autosave('a', save);
    hook.rerender({ value: 'b', enabled: true });
    await act(() => vi.advanceTimersByTimeAsync(800));
    expect(save).toHaveBeenLastCalledWith('b');
    for (const value of edits) hook.rerender({ value, enabled: true });
    await act(async () => finish());
    await act(() => vi.advanceTimersByTimeAsync(800));
    expect(save.mock.calls).toEqual([['b'], ['a']]);
    expect(hook.result.current).toBe('saved');
  });

  it('does not save while disabled, nor after unmount', async () => {
    const save = vi.fn();
    const hook = autosave('a', save);
    hook.rerender({ value: 'b', enabled: false });
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(save).not.toHaveBeenCalled();
    hook.rerender({ value: 'c', enabled: true });
    hook.unmount();
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(save).not.toHaveBeenCalled();
  });
});

describe('useNow', () => {
  it('ticks every interval and stops on unmount', async () => {
    vi.setSystemTime(new Date('2025-03-05T10:00:00Z'));
    const hook = renderHook(({ interval }) => useNow(interval), { initialProps: { interval: 1000 } });
    expect(hook.result.current.toISOString()).toBe('2025-03-05T10:00:00.000Z');
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(hook.result.current.toISOString()).toBe('2025-03-05T10:00:01.000Z');
    hook.rerender({ interval: 30_000 });
    await act(() => vi.advanceTimersByTimeAsync(29_000));
    expect(hook.result.current.toISOString()).toBe('2025-03-05T10:00:01.000Z');
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(hook.result.current.toISOString()).toBe('2025-03-05T10:00:31.000Z');
    hook.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('draws one group of clocks a frame, and none while the document is hidden', async () => {
    vi.setSystemTime(new Date('2025-03-05T10:00:00Z'));
    let hidden = false;
    vi.spyOn(document, 'hidden', 'get').mockImplementation(() => hidden);
    function Clock({ name, group }: { name: string; group?: string }) {
      return <span data-testid={name}>{useNow(1000, group).toISOString().slice(11, 19)}</span>;
    }
    const commits = vi.fn();
    const clocks = (names: string[]) => (
      <Profiler id="clocks" onRender={commits}>
        {names.map((name) => (
          <Clock key={name} name={name} group={name === 'c' ? undefined : 'pair'} />
        ))}
      </Profiler>
    );
    // Mounted at different moments of a second, the clocks still tick together: the pair in
    // the tick's frame, the other in the next one.
    const view = render(clocks(['a']));
    await act(() => vi.advanceTimersByTimeAsync(300));
    view.rerender(clocks(['a', 'b']));
    await act(() => vi.advanceTimersByTimeAsync(300));
    view.rerender(clocks(['a', 'b', 'c']));
    commits.mockClear();
    await act(() => vi.advanceTimersByTimeAsync(400));
    expect(commits).toHaveBeenCalledTimes(1);
    expect(['a', 'b', 'c'].map((name) => view.getByTestId(name).textContent)).toEqual([
      '10:00:01',
      '10:00:01',
      '10:00:00',
    ]);
    await act(() => vi.advanceTimersByTimeAsync(50));
    expect(commits).toHaveBeenCalledTimes(2);
    expect(view.getByTestId('c').textContent).toBe('10:00:01');
    expect(vi.getTimerCount()).toBe(1);

    hidden = true;
    act(() => void document.dispatchEvent(new Event('visibilitychange')));
    commits.mockClear();
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(commits).not.toHaveBeenCalled();
    hidden = false;
    act(() => void document.dispatchEvent(new Event('visibilitychange')));
    expect(view.getByTestId('a').textContent).toBe('10:01:01');
    vi.restoreAllMocks();
  });
});

describe('useTicking', () => {
  it('draws again only when a tick finds a new answer, and at once when its inputs change', async () => {
    vi.setSystemTime(new Date('2025-03-05T10:00:00Z'));
    let renders = 0;
    const hook = renderHook(
      ({ step }) => {
        renders += 1;
        // The number of whole `step`s of seconds since the minute began.
        return useTicking((now) => Math.floor(now.getUTCSeconds() / step), [step], { interval: 1000, same: Object.is });
      },
      { initialProps: { step: 5 } },
    );
    expect([hook.result.current, renders]).toEqual([0, 1]);
    await act(() => vi.advanceTimersByTimeAsync(4000));
    expect([hook.result.current, renders]).toEqual([0, 1]);
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect([hook.result.current, renders]).toEqual([1, 2]);

    hook.rerender({ step: 2 });
    expect(hook.result.current).toBe(2);
    hook.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('useKeydown', () => {
  it('calls the latest handler and stops listening on unmount', () => {
    const seen: string[] = [];
    function Probe({ tag }: { tag: string }) {
      useKeydown((event) => seen.push(`${tag}:${event.key}`));
      return null;
    }
    const view = render(<Probe tag="first" />);
    view.rerender(<Probe tag="second" />);
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }));
    view.unmount();
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'b' }));
    expect(seen).toEqual(['second:a']);
  });
});

describe('usePaintedValue', () => {
  it('hands on a value after the next frame, only the latest of quick changes, and nothing after unmount', async () => {
    const hook = renderHook(({ value }) => usePaintedValue(value), { initialProps: { value: '' } });
    expect(hook.result.current).toBe('');
    hook.rerender({ value: '5' });
    expect(hook.result.current).toBe('');
    hook.rerender({ value: '52' });
    await act(() => vi.advanceTimersByTimeAsync(50));
    expect(hook.result.current).toBe('52');

    hook.rerender({ value: '52.' });
    hook.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
