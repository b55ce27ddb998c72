'use client';
import { useEffect, useMemo, useRef, useState, type DependencyList } from 'react';
import { afterPaint } from './afterPaint';
import { sharedTicker } from './ticker';

/**
 * The current time, renewed every `interval` milliseconds while mounted. Every clock of one
 * interval shares a timer; a `group` of clocks side by side changes in one frame. None ticks
 * while the document is hidden, and each shows the current time again the moment it shows.
 */
export function useNow(interval = 1000, group?: string): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => sharedTicker(interval).subscribe((ms) => setNow(new Date(ms)), group), [interval, group]);
  return now;
}

/**
 * `read(now)`, drawn again when a tick of the `interval` clock finds a different answer (`same`
 * decides): a clock whose answer rarely changes costs a rendering only when it does. A change of
 * `dependencies` reads again at once.
 */
export function useTicking<T>(
  read: (now: Date) => T,
  dependencies: DependencyList,
  { interval, same, group }: { interval: number; same: (a: T, b: T) => boolean; group?: string },
): T {
  const [version, setVersion] = useState(0);
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the caller's list and a found change decide
  const value = useMemo(() => read(new Date()), [...dependencies, version]);
  const latest = useRef({ read, value, same });
  latest.current = { read, value, same };
  useEffect(
    () =>
      sharedTicker(interval).subscribe((ms) => {
        const { read: readNow, value: shown, same: alike } = latest.current;
        if (!alike(readNow(new Date(ms)), shown)) setVersion((v) => v + 1);
      }, group),
    [interval, group],
  );
  return value;
}

/** Calls the latest handler for every key press on the window. */
export function useKeydown(handler: (event: KeyboardEvent) => void, dependencies: DependencyList = []): void {
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(() => {
    const listener = (event: KeyboardEvent) => latest.current(event);
    window.addEventListener('keydown', listener);
    return () => window.removeEventListener('keydown', listener);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the caller's list decides when the listener is renewed
  }, dependencies);
}

export type AutosaveStatus = 'idle' | 'saving' | 'saved' | 'error';

/**
 * Saves `value` `delay` ms after it last changed. Values compare by their JSON text; the
 * value at mount counts as saved. A failed save keeps the old saved text, so the next change
 * saves again.
 */
export function useAutosave<T>(value: T, save: (value: T) => unknown, delay = 800, enabled = true): AutosaveStatus {
  const text = JSON.stringify(value);
  const [status, setStatus] = useState<AutosaveStatus>('idle');
  const savedText = useRef(text);
  const everSaved = useRef(false);
  const latest = useRef({ value, save, enabled });
  latest.current = { value, save, enabled };
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      clearTimeout(timer.current);
    };
  }, []);

  const schedule = useRef(() => {});
  schedule.current = () => {
    setStatus('saving');
    clearTimeout(timer.current);
    timer.current = setTimeout(async () => {
      timer.current = undefined;
      const { value: toSave, save: saveLatest } = latest.current;
      const textToSave = JSON.stringify(toSave);
      try {
        await saveLatest(toSave);
        savedText.current = textToSave;
        everSaved.current = true;
        if (!mounted.current) return;
        setStatus('saved');
        // The value went back to the previous text while this save ran, so nothing was
        // scheduled for it; without another save the older text would be lost.
        const now = latest.current;
        if (timer.current === undefined && now.enabled && JSON.stringify(now.value) !== textToSave) schedule.current();
      } catch {
        if (mounted.current) setStatus('error');
      }
    }, delay);
  };

  useEffect(() => {
    if (!enabled) return;
    if (text === savedText.current) {
      // Back to what is saved: the pending save has nothing left to do.
      if (timer.current !== undefined) {
        clearTimeout(timer.current);
        timer.current = undefined;
        setStatus(everSaved.current ? 'saved' : 'idle');
      }
      return;
    }
    schedule.current();
  }, [text, enabled, delay]);

  return status;
}

/**
 * `value` once the frame that shows the input behind it has been painted: for figures that
 * take a pass over many trades, so a typed character is drawn before they are worked out
 * again. While keys come faster than frames, only the last value is worked out.
 */
export function usePaintedValue<T>(value: T): T {
  const [painted, setPainted] = useState(value);
  useEffect(() => {
    if (Object.is(painted, value)) return;
    return afterPaint(() => setPainted(() => value));
  }, [painted, value]);
  return painted;
}
