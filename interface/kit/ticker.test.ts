import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createTicker, type TickerEnvironment } from './ticker';

const T0 = Date.parse('2025-03-05T10:00:00.000Z');
const at = (ms: number) => new Date(ms).toISOString().slice(11, 23);

describe('createTicker', () => {
  let hidden = false;
  let visibilityListeners: Array<() => void> = [];
  let env: TickerEnvironment;

  const setHidden = (value: boolean) => {
    hidden = value;
    for (const listener of [...visibilityListeners]) listener();
  };

  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(T0);
    hidden = false;
    visibilityListeners = [];
    env = {
      now: () => Date.now(),
      setTimeout: vi.fn((run: () => void, ms: number) => setTimeout(run, ms)),
      clearTimeout: (handle) => clearTimeout(handle as number),
      // A frame every 16 ms.
      nextFrame: (run) => setTimeout(run, 16),
      cancelFrame: (handle) => clearTimeout(handle as number),
      hidden: () => hidden,
      onVisibilityChange: (listener) => {
        visibilityListeners.push(listener);
        return () => {
          visibilityListeners = visibilityListeners.filter((l) => l !== listener);
        };
      },
    };
  });
  afterEach(() => vi.useRealTimers());

  it('runs one timer for all its subscribers, who hear each tick, and stops with the last one', () => {
    const ticker = createTicker(1000, env);
    const heard: string[] = [];
    const stopA = ticker.subscribe((ms) => heard.push(`a ${at(ms)}`));
    vi.advanceTimersByTime(400);
    const stopB = ticker.subscribe((ms) => heard.push(`b ${at(ms)}`));
    expect(vi.getTimerCount()).toBe(1);
    vi.advanceTimersByTime(1700);
    expect(heard).toEqual(['a 10:00:01.000', 'b 10:00:01.016', 'a 10:00:02.000', 'b 10:00:02.016']);

    stopA();
    vi.advanceTimersByTime(1000);
    expect(heard.slice(4)).toEqual(['b 10:00:03.000']);
    stopB();
    expect(vi.getTimerCount()).toBe(0);
    expect(visibilityListeners).toHaveLength(0);

    // Started again, it counts its phase from the new start.
    vi.advanceTimersByTime(250);
    ticker.subscribe((ms) => heard.push(`c ${at(ms)}`));
    vi.advanceTimersByTime(1000);
    expect(heard.slice(5)).toEqual(['c 10:00:04.350']);
  });

  it('tells one group a frame: clocks of a group together, every other subscriber alone', () => {
    const ticker = createTicker(1000, env);
    const heard: string[] = [];
    ticker.subscribe((ms) => heard.push(`main ${at(ms)}`));
    ticker.subscribe((ms) => heard.push(`local ${at(ms)}`), 'header');
    const stopGone = ticker.subscribe((ms) => heard.push(`gone ${at(ms)}`));
    ticker.subscribe((ms) => heard.push(`utc ${at(ms)}`), 'header');
    ticker.subscribe((ms) => {
      heard.push(`last ${at(ms)}`);
      // A subscriber that leaves before its frame hears nothing of that tick.
      stopGone();
    });
    vi.advanceTimersByTime(1100);
    expect(heard).toEqual([
      'main 10:00:01.000',
      'local 10:00:01.016',
      'utc 10:00:01.016',
      'gone 10:00:01.032',
      'last 10:00:01.048',
    ]);

    heard.length = 0;
    ticker.subscribe((ms) => heard.push(`new ${at(ms)}`));
    vi.advanceTimersByTime(920);
    // Hidden halfway through a tick: the frames still to come are dropped.
    setHidden(true);
    vi.advanceTimersByTime(5000);
    expect(heard).toEqual(['main 10:00:02.000', 'local 10:00:02.016', 'utc 10:00:02.016']);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('keeps its phase when a timer fires late, without a burst of ticks to catch up', () => {
    // A timer that fires 300 ms late, then one that fires 2.5 periods late (a suspended machine).
    const delays = [300, 2500];
    env.setTimeout = (run, ms) => setTimeout(run, ms + (delays.shift() ?? 0));
    const heard: string[] = [];
    createTicker(1000, env).subscribe((ms) => heard.push(at(ms)));
    vi.advanceTimersByTime(10_000);
    expect(heard.slice(0, 4)).toEqual(['10:00:01.300', '10:00:04.500', '10:00:05.000', '10:00:06.000']);
  });

  it('stands still while the document is hidden and tells the time at once when it shows', () => {
    const heard: string[] = [];
    createTicker(1000, env).subscribe((ms) => heard.push(at(ms)));
    vi.advanceTimersByTime(1500);
    setHidden(true);
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(60_000);
    expect(heard).toEqual(['10:00:01.000']);

    setHidden(false);
    expect(heard).toEqual(['10:00:01.000', '10:01:01.500']);
    vi.advanceTimersByTime(1000);
    expect(heard.at(-1)).toBe('10:01:02.500');
  });

  it('does not start while the document is hidden at the first subscription', () => {
    hidden = true;
    const heard: number[] = [];
    createTicker(1000, env).subscribe((ms) => heard.push(ms));
    vi.advanceTimersByTime(5000);
    expect(heard).toEqual([]);
    expect(vi.getTimerCount()).toBe(0);
    setHidden(false);
    expect(heard).toEqual([T0 + 5000]);
    expect(vi.getTimerCount()).toBe(1);
  });

  it('lets a subscriber leave during a tick, the last one included', () => {
    const ticker = createTicker(1000, env);
    const heard: string[] = [];
    const stopA = ticker.subscribe(() => {
      heard.push('a');
      stopA();
    });
    const stopB = ticker.subscribe(() => {
      heard.push('b');
      stopB();
    });
    vi.advanceTimersByTime(3000);
    expect(heard).toEqual(['a', 'b']);
    expect(vi.getTimerCount()).toBe(0);
  });
});
