// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  AWAKE_MS,
  isAtRest,
  msUntilRest,
  REST_CLASS,
  SCROLL_STILL_MS,
  takesText,
  watchRestingMotion,
  type MotionState,
} from './restingMotion';

describe('isAtRest', () => {
  const awake: MotionState = { hidden: false, focused: true, lastInputMs: 10_000, typing: false, stillUntilMs: 0 };
  it.each([
    ['just after an input', awake, 10_000, false],
    ['a moment before the time is up', awake, 10_000 + AWAKE_MS - 1, false],
    ['once the time is up', awake, 10_000 + AWAKE_MS, true],
    ['hidden, right after an input', { ...awake, hidden: true }, 10_000, true],
    ['unfocused, right after an input', { ...awake, focused: false }, 10_000, true],
    ['typing in a field, right after an input', { ...awake, typing: true }, 10_000, true],
    ['scrolled a moment ago, right after an input', { ...awake, stillUntilMs: 10_001 }, 10_000, true],
    ['once the scroll is over, within the awake time', { ...awake, stillUntilMs: 10_000 }, 10_000, false],
  ])('%s', (_, state, now, resting) => {
    expect(isAtRest(state, now)).toBe(resting);
  });

  it('counts down to the rest from the last input, never below zero', () => {
    expect(msUntilRest(awake, 10_500)).toBe(AWAKE_MS - 500);
    expect(msUntilRest(awake, 10_000 + 2 * AWAKE_MS)).toBe(0);
  });
});

describe('takesText', () => {
  const make = (html: string) => {
    const box = document.createElement('div');
    box.innerHTML = html;
    return box.firstElementChild;
  };
  it.each([
    ['<input>', true],
    ['<input type="search">', true],
    ['<input type="number">', true],
    ['<textarea></textarea>', true],
    ['<input type="checkbox">', false],
    ['<input type="radio">', false],
    ['<button>Go</button>', false],
    ['<select><option>a</option></select>', false],
    ['<div>text</div>', false],
  ])('%s', (html, expected) => {
    expect(takesText(make(html))).toBe(expected);
  });
  it('an editable region takes text; nothing focused does not', () => {
    const region = make('<div contenteditable="true"></div>') as HTMLElement;
    Object.defineProperty(region, 'isContentEditable', { value: true }); // jsdom does not compute it
    expect(takesText(region)).toBe(true);
    expect(takesText(null)).toBe(false);
  });
});

describe('watchRestingMotion', () => {
  let hidden = false;
  let focused = true;
  let stop: () => void;
  const resting = () => document.documentElement.classList.contains(REST_CLASS);
  // An input, then the frame that answers it painted.
  const input = (type: string) => {
    window.dispatchEvent(new Event(type));
    vi.advanceTimersByTime(0);
  };

  beforeEach(() => {
    vi.useFakeTimers();
    hidden = false;
    focused = true;
    vi.spyOn(document, 'hidden', 'get').mockImplementation(() => hidden);
    vi.spyOn(document, 'hasFocus').mockImplementation(() => focused);
    stop = watchRestingMotion(document, window, {
      now: () => Date.now(),
      setTimeout: (run, ms) => setTimeout(run, ms),
      clearTimeout: (handle) => clearTimeout(handle as number),
      afterPaint: (run) => {
        const painted = setTimeout(run, 0);
        return () => clearTimeout(painted);
      },
    });
  });
  afterEach(() => {
    stop();
    vi.restoreAllMocks();
    vi.useRealTimers();
  });

  it('moves at first, rests once nobody has touched the window for the awake time', () => {
    expect(resting()).toBe(false);
    vi.advanceTimersByTime(AWAKE_MS - 1);
    expect(resting()).toBe(false);
    vi.advanceTimersByTime(1);
    expect(resting()).toBe(true);
  });

  it('keeps moving while inputs come, and counts from the last one', () => {
    vi.advanceTimersByTime(AWAKE_MS - 100);
    window.dispatchEvent(new Event('pointermove'));
    vi.advanceTimersByTime(AWAKE_MS - 1);
    expect(resting()).toBe(false);
    vi.advanceTimersByTime(1);
    expect(resting()).toBe(true);
  });

  it('wakes on a press or a pointer moving after resting, not on typing or a wheel turn', () => {
    for (const type of ['pointerdown', 'pointermove']) {
      vi.advanceTimersByTime(AWAKE_MS);
      expect(resting()).toBe(true);
      input(type);
      expect(resting(), type).toBe(false);
    }
    for (const type of ['keydown', 'wheel']) {
      vi.advanceTimersByTime(AWAKE_MS);
      input(type);
      expect(resting(), type).toBe(true);
    }
  });

  it('wakes once the frame that answers the input is painted, and not after being stopped', () => {
    vi.advanceTimersByTime(AWAKE_MS);
    window.dispatchEvent(new Event('pointerdown'));
    window.dispatchEvent(new Event('pointermove'));
    expect(resting()).toBe(true);
    expect(vi.getTimerCount()).toBe(1);
    vi.advanceTimersByTime(0);
    expect(resting()).toBe(false);

    vi.advanceTimersByTime(AWAKE_MS);
    window.dispatchEvent(new Event('pointerdown'));
    stop();
    vi.advanceTimersByTime(AWAKE_MS);
    expect(resting()).toBe(false);
    expect(vi.getTimerCount()).toBe(0);
    stop = () => {};
  });

  it('rests at once when a box scrolls, stays so while it scrolls, and wakes on an input after', () => {
    const box = document.createElement('div');
    document.body.append(box);
    box.dispatchEvent(new Event('scroll')); // as the engine sends it: no bubbling
    expect(resting()).toBe(true);
    for (let frame = 0; frame < 10; frame++) {
      vi.advanceTimersByTime(SCROLL_STILL_MS / 2);
      window.dispatchEvent(new Event('pointermove'));
      box.dispatchEvent(new Event('scroll'));
      expect(resting()).toBe(true);
    }
    vi.advanceTimersByTime(SCROLL_STILL_MS - 1);
    input('pointermove');
    expect(resting()).toBe(true);
    vi.advanceTimersByTime(1);
    input('pointermove');
    expect(resting()).toBe(false);
    box.remove();
  });

  it('rests while a text field has the focus, and moves again when the focus goes to a button', () => {
    const field = document.createElement('input');
    const button = document.createElement('button');
    document.body.append(field, button);
    field.focus();
    expect(resting()).toBe(true);
    input('pointermove');
    expect(resting()).toBe(true);
    button.focus();
    expect(resting(), 'until the frame that answers the focus is painted').toBe(true);
    vi.advanceTimersByTime(0);
    expect(resting()).toBe(false);
    field.remove();
    button.remove();
  });

  it('rests at once when the window loses focus, and stays so under a passing pointer', () => {
    focused = false;
    window.dispatchEvent(new Event('blur'));
    expect(resting()).toBe(true);
    window.dispatchEvent(new Event('pointermove'));
    expect(resting()).toBe(true);
    focused = true;
    window.dispatchEvent(new Event('focus'));
    expect(resting()).toBe(false);
    vi.advanceTimersByTime(AWAKE_MS);
    expect(resting()).toBe(true);
  });

  it('rests at once when the document is hidden, and moves again when it shows', () => {
    hidden = true;
    document.dispatchEvent(new Event('visibilitychange'));
    expect(resting()).toBe(true);
    vi.advanceTimersByTime(10 * AWAKE_MS);
    hidden = false;
    document.dispatchEvent(new Event('visibilitychange'));
    expect(resting()).toBe(false);
  });

  it('leaves no class, listener or timer behind when stopped', () => {
    vi.advanceTimersByTime(AWAKE_MS);
    stop();
    expect(resting()).toBe(false);
    expect(vi.getTimerCount()).toBe(0);
    window.dispatchEvent(new Event('pointerdown'));
    document.dispatchEvent(new Event('scroll'));
    vi.advanceTimersByTime(AWAKE_MS);
    expect(resting()).toBe(false);
    stop = () => {};
  });
});
