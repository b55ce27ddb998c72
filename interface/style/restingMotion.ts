/**
 * The endless decorations (pulsing dots, pings, the progress bars' sheen, the glitching
 * title) run while the trader is at the window and stop on their resting frame once
 * nobody has touched it for a few seconds, or at once when the window is hidden or loses
 * focus: a window that only shows figures then draws nothing but its clocks. The class
 * `at-rest` on the root element switches them off (globals.css).
 */

import { afterPaint } from '../kit/afterPaint';

/** How long the decorations keep moving after the last input. */
export const AWAKE_MS = 4000;

/**
 * How long the decorations stay still after the last scroll of the page or of a box in it. A
 * scrolled frame repaints the box's area, and without a GPU every decoration under or beside
 * it that moved is painted again in that frame; while the rows pass, the eyes are on them.
 */
export const SCROLL_STILL_MS = 1000;

export const REST_CLASS = 'at-rest';

/**
 * Inputs that count as the trader being at the window. Typing is not among them, and a text
 * field with the focus keeps the decorations still: the eyes are on the field then, and every
 * moving decoration would be drawn again with each letter typed. Nor is the wheel: it scrolls,
 * and a scroll keeps them still for a moment (`SCROLL_STILL_MS`).
 */
export const WAKING_EVENTS = ['pointerdown', 'pointermove', 'touchstart'] as const;

export interface MotionState {
  /** The document is hidden (minimised window, another workspace). */
  hidden: boolean;
  /** The window has the keyboard focus. */
  focused: boolean;
  /** When the last input came, in the clock's milliseconds. */
  lastInputMs: number;
  /** A text field has the keyboard focus: the trader is typing. */
  typing: boolean;
  /** Until when a scroll keeps the decorations still, in the clock's milliseconds. */
  stillUntilMs: number;
}

// Controls that take a key press as a command rather than as text.
const NOT_TEXT = new Set([
  'button',
  'checkbox',
  'color',
  'file',
  'hidden',
  'image',
  'radio',
  'range',
  'reset',
  'submit',
]);

/** Whether an element takes typed text: a text area, a text-like input or an editable region. */
export function takesText(element: Element | null): boolean {
  if (!element) return false;
  if (element.tagName === 'TEXTAREA') return true;
  if (element.tagName === 'INPUT') return !NOT_TEXT.has(((element as HTMLInputElement).type || 'text').toLowerCase());
  return (element as HTMLElement).isContentEditable === true;
}

/** Whether the decorations rest now. */
export function isAtRest(state: MotionState, nowMs: number): boolean {
  return (
    state.hidden ||
    !state.focused ||
    state.typing ||
    nowMs < state.stillUntilMs ||
    nowMs - state.lastInputMs >= AWAKE_MS
  );
}

/** Milliseconds until a state that is awake now comes to rest without further input. */
export function msUntilRest(state: MotionState, nowMs: number): number {
  return Math.max(0, state.lastInputMs + AWAKE_MS - nowMs);
}

export interface MotionClock {
  now: () => number;
  setTimeout: (run: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
  /** Runs `run` once the next frame is painted; returns the cancel. */
  afterPaint: (run: () => void) => () => void;
}

const systemClock: MotionClock = {
  now: () => performance.now(),
  setTimeout: (run, ms) => window.setTimeout(run, ms),
  clearTimeout: (handle) => window.clearTimeout(handle as number),
  afterPaint,
};

/**
 * Keeps the root element's `at-rest` class in step with the trader's inputs, the window's
 * focus and the document's visibility. One timer at most is pending; an input costs a
 * number written, and a class change only when the state flips. Returns the undo.
 */
export function watchRestingMotion(doc: Document, win: Window, clock: MotionClock = systemClock): () => void {
  const root = doc.documentElement;
  const state: MotionState = {
    hidden: doc.hidden,
    focused: doc.hasFocus(),
    lastInputMs: clock.now(),
    typing: takesText(doc.activeElement),
    stillUntilMs: 0,
  };
  let timer: unknown = null;

  const update = () => {
    const now = clock.now();
    const resting = isAtRest(state, now);
    root.classList.toggle(REST_CLASS, resting);
    if (timer !== null) clock.clearTimeout(timer);
    timer = resting ? null : clock.setTimeout(onTimer, msUntilRest(state, now));
  };
  const onTimer = () => {
    timer = null;
    update();
  };
  // Waking restyles every decoration: a wake that follows an input waits for the frame that
  // answers the input.
  let cancelPending: (() => void) | null = null;
  const updateAfterPaint = () => {
    cancelPending ??= clock.afterPaint(() => {
      cancelPending = null;
      update();
    });
  };
  const onInput = () => {
    state.lastInputMs = clock.now();
    // While awake the pending timer reads the new time when it fires.
    if (root.classList.contains(REST_CLASS)) updateAfterPaint();
  };
  // Scroll events come once a frame while a box moves: after the first, each only moves the
  // time on. The next input after the still time wakes the decorations.
  const onScroll = () => {
    state.stillUntilMs = clock.now() + SCROLL_STILL_MS;
    if (!root.classList.contains(REST_CLASS)) update();
  };
  const onVisibility = () => {
    state.hidden = doc.hidden;
    if (!state.hidden) state.lastInputMs = clock.now();
    update();
  };
  const onFocus = () => {
    state.focused = true;
    state.lastInputMs = clock.now();
    update();
  };
  const onBlur = () => {
    state.focused = false;
    update();
  };
  // A field's focus moves within the document; focusout's related target is where it goes.
  const onFieldFocus = (event: FocusEvent) => {
    const typing =
      event.type === 'focusin' ? takesText(event.target as Element) : takesText(event.relatedTarget as Element | null);
    if (typing === state.typing) return;
    state.typing = typing;
    state.lastInputMs = clock.now();
    // Into a field they stop at once, before the first key; out of one they wake as from a press.
    if (typing) update();
    else updateAfterPaint();
  };

  const passive = { capture: true, passive: true } as const;
  for (const type of WAKING_EVENTS) win.addEventListener(type, onInput, passive);
  // A box's scroll does not bubble; the document sees it while capturing.
  doc.addEventListener('scroll', onScroll, passive);
  win.addEventListener('focus', onFocus);
  win.addEventListener('blur', onBlur);
  doc.addEventListener('visibilitychange', onVisibility);
  doc.addEventListener('focusin', onFieldFocus);
  doc.addEventListener('focusout', onFieldFocus);
  update();

  return () => {
    for (const type of WAKING_EVENTS) win.removeEventListener(type, onInput, passive);
    doc.removeEventListener('scroll', onScroll, passive);
    win.removeEventListener('focus', onFocus);
    win.removeEventListener('blur', onBlur);
    doc.removeEventListener('visibilitychange', onVisibility);
    doc.removeEventListener('focusin', onFieldFocus);
    doc.removeEventListener('focusout', onFieldFocus);
    if (timer !== null) clock.clearTimeout(timer);
    cancelPending?.();
    root.classList.remove(REST_CLASS);
  };
}
