/**
 * One timer for every clock that ticks at the same period. Each clock on screen used to run
 * its own interval, so a second could bring as many separate wake-ups as there were clocks;
 * subscribers of one ticker hear the same tick, spread over the frames that follow it (see
 * `notifySpread`). While the document is hidden the ticker stands still; when it shows again
 * every subscriber hears the current time at once, before the window is painted.
 */

/** What a ticker reads and schedules with: the page's by default, fakes in tests. */
export interface TickerEnvironment {
  now: () => number;
  setTimeout: (run: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
  /** Runs `run` before the next frame is painted; returns a handle for `cancelFrame`. */
  nextFrame: (run: () => void) => unknown;
  cancelFrame: (handle: unknown) => void;
  /** Whether the document is hidden (a minimised window). */
  hidden: () => boolean;
  /** Calls `listener` whenever the document is hidden or shown; returns the undo. */
  onVisibilityChange: (listener: () => void) => () => void;
}

export type TickListener = (nowMs: number) => void;

export interface Ticker {
  /**
   * Calls `listener` with the time on every tick from now on; returns the undo. Listeners of one
   * `group` (clocks side by side) hear a tick in the same frame; every other listener in a frame
   * of its own.
   */
  subscribe: (listener: TickListener, group?: string) => () => void;
}

/**
 * A ticker that runs while it has subscribers and the document shows. Its ticks keep the phase
 * of the moment it started (or the document last showed), as an interval would, without drifting.
 */
export function createTicker(period: number, env: TickerEnvironment): Ticker {
  const listeners = new Map<TickListener, string | undefined>();
  let timer: unknown = null;
  let due = 0;
  let stopListening: (() => void) | null = null;
  let frame: unknown = null;

  const stop = () => {
    if (timer !== null) env.clearTimeout(timer);
    timer = null;
    if (frame !== null) env.cancelFrame(frame);
    frame = null;
  };
  const schedule = () => {
    const now = env.now();
    // A late timer (a busy page, a suspended machine) does not bring a burst of ticks to catch up.
    if (due <= now) due = now + period - ((now - due) % period);
    timer = env.setTimeout(tick, due - now);
  };
  const notify = (now: number) => {
    for (const listener of [...listeners.keys()]) listener(now);
  };
  // One group of subscribers per frame. Without compositing, a frame's painted image spans the bounds of
  // everything that changed in it: clocks in opposite corners changing together cost a repaint of
  // most of the window, while each one alone costs its own few characters.
  const notifySpread = () => {
    const frames = new Map<unknown, TickListener[]>();
    for (const [listener, group] of listeners) {
      const key = group ?? listener;
      const together = frames.get(key);
      if (together) together.push(listener);
      else frames.set(key, [listener]);
    }
    const waiting = [...frames.values()];
    const next = () => {
      frame = null;
      const now = env.now();
      for (const listener of waiting.shift() ?? []) if (listeners.has(listener)) listener(now);
      if (waiting.length > 0) frame = env.nextFrame(next);
    };
    if (frame !== null) env.cancelFrame(frame);
    next();
  };
  const tick = () => {
    timer = null;
    due += period;
    notifySpread();
    if (listeners.size > 0) schedule();
  };
  const start = () => {
    due = env.now() + period;
    schedule();
  };
  const onVisibility = () => {
    stop();
    if (env.hidden()) return;
    notify(env.now());
    if (listeners.size > 0) start();
  };

  return {
    subscribe(listener, group) {
      listeners.set(listener, group);
      if (listeners.size === 1) {
        stopListening = env.onVisibilityChange(onVisibility);
        if (!env.hidden()) start();
      }
      return () => {
        if (!listeners.delete(listener) || listeners.size > 0) return;
        stop();
        stopListening?.();
        stopListening = null;
      };
    },
  };
}

// Looked up at each call, so a test's fake timers and clock are the ones used.
const pageEnvironment: TickerEnvironment = {
  now: () => Date.now(),
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  nextFrame: (run) => requestAnimationFrame(run),
  cancelFrame: (handle) => cancelAnimationFrame(handle as number),
  hidden: () => typeof document !== 'undefined' && document.hidden,
  onVisibilityChange: (listener) => {
    if (typeof document === 'undefined') return () => {};
    document.addEventListener('visibilitychange', listener);
    return () => document.removeEventListener('visibilitychange', listener);
  },
};

const shared = new Map<number, Ticker>();

/** The page's one ticker for `period` milliseconds. */
export function sharedTicker(period: number): Ticker {
  let ticker = shared.get(period);
  if (!ticker) {
    ticker = createTicker(period, pageEnvironment);
    shared.set(period, ticker);
  }
  return ticker;
}
