import { describe, expect, it } from 'vitest';
import { noteInput, runWhenQuiet, type QuietClock } from './whenQuiet';

/** A clock whose timers run only when the test moves it on. */
function manualClock(start: number) {
  let now = start;
  let timers: { at: number; run: () => void; id: number }[] = [];
  let ids = 0;
  const clock: QuietClock = {
    now: () => now,
    setTimeout: (run, ms) => {
      timers.push({ at: now + ms, run, id: ++ids });
      return ids;
    },
    clearTimeout: (id) => {
      timers = timers.filter((t) => t.id !== id);
    },
  };
  const advance = (ms: number) => {
    const until = now + ms;
    for (;;) {
      timers.sort((a, b) => a.at - b.at);
      const due = timers[0];
      if (!due || due.at > until) break;
      timers.shift();
      now = due.at;
      due.run();
    }
    now = until;
  };
  return { clock, advance, now: () => now };
}

describe('runWhenQuiet', () => {
  // Each case starts its clock far past the last one's inputs: the last input is shared.
  it('waits for the quiet time, then runs one step per gap, in order', () => {
    const { clock, advance } = manualClock(1_000_000);
    const ran: number[] = [];
    runWhenQuiet(
      [0, 1, 2].map((n) => () => void ran.push(n)),
      { quietMs: 1000, gapMs: 30, clock },
    );
    advance(999);
    expect(ran).toEqual([]);
    advance(1);
    expect(ran).toEqual([0]);
    advance(29);
    expect(ran).toEqual([0]);
    advance(31);
    expect(ran).toEqual([0, 1, 2]);
  });

  it('holds off after an input until the window has been quiet again', () => {
    const { clock, advance, now } = manualClock(2_000_000);
    const ran: number[] = [];
    runWhenQuiet(
      [0, 1].map((n) => () => void ran.push(n)),
      { quietMs: 1000, gapMs: 30, clock },
    );
    advance(1000);
    expect(ran).toEqual([0]);
    noteInput(now());
    advance(999);
    expect(ran).toEqual([0]);
    advance(1);
    expect(ran).toEqual([0, 1]);
  });

  it('drops the steps not yet run when cancelled, and skips a step that throws', () => {
    const { clock, advance } = manualClock(3_000_000);
    const ran: string[] = [];
    const cancel = runWhenQuiet(
      [
        () => {
          throw new Error('bad figures');
        },
        () => void ran.push('after the failure'),
        () => void ran.push('after the cancel'),
      ],
      { quietMs: 100, gapMs: 10, clock },
    );
    advance(110);
    expect(ran).toEqual(['after the failure']);
    cancel();
    advance(1000);
    expect(ran).toEqual(['after the failure']);
  });
});
