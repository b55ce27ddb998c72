/**
 * Work the trader does not wait for, done a step at a time while nobody uses the window:
 * each step runs only once the window has had no click, key or wheel for `quietMs`, and
 * the steps are spaced so an input that comes in between is answered before the next one.
 */

/** Inputs after which background steps hold off. */
const BUSY_EVENTS = ['pointerdown', 'keydown', 'wheel'] as const;

export interface QuietClock {
  now: () => number;
  setTimeout: (run: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
}

const systemClock: QuietClock = {
  now: () => performance.now(),
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

let lastInputMs = Number.NEGATIVE_INFINITY;
let listening = false;

/** Counts an input now: background steps wait for quiet again. */
export function noteInput(nowMs: number): void {
  lastInputMs = nowMs;
}

function listen(clock: QuietClock): void {
  if (listening || typeof window === 'undefined') return;
  listening = true;
  const note = () => noteInput(clock.now());
  for (const type of BUSY_EVENTS) window.addEventListener(type, note, { capture: true, passive: true });
}

/**
 * Runs `steps` in order while the window is quiet, the first no sooner than `quietMs` from
 * now. A step that throws is skipped: its work is left to whoever needs it. Returns the
 * cancel, which drops the steps not yet run.
 */
export function runWhenQuiet(
  steps: readonly (() => void)[],
  { quietMs = 1000, gapMs = 30, clock = systemClock }: { quietMs?: number; gapMs?: number; clock?: QuietClock } = {},
): () => void {
  listen(clock);
  const since = clock.now();
  let next = 0;
  let handle: unknown = null;
  const tick = () => {
    const waited = clock.now() - Math.max(lastInputMs, since);
    if (waited < quietMs) {
      handle = clock.setTimeout(tick, quietMs - waited);
      return;
    }
    try {
      steps[next]();
    } catch {
      // The page works it out itself when it is shown.
    }
    next += 1;
    handle = next < steps.length ? clock.setTimeout(tick, gapMs) : null;
  };
  if (steps.length) handle = clock.setTimeout(tick, quietMs);
  return () => {
    if (handle !== null) clock.clearTimeout(handle);
    handle = null;
  };
}
