/** A named point on the page's timeline, for measuring how long the journal takes to load and show. */
export function markTime(name: string): void {
  globalThis.performance?.mark?.(name);
}

/** How long work that waits for the journal to show waits at most: a page may never show it. */
const SHOWN_WAIT_MS = 3000;
/** How long to wait for a frame: a hidden page paints none. */
const FRAME_WAIT_MS = 500;

let shown = false;
const waiting = new Set<() => void>();

/** Settles after the page's next paint (or shortly, when it does not paint). */
function afterNextPaint(): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, FRAME_WAIT_MS);
    if (typeof requestAnimationFrame !== 'function') return;
    // A frame's callbacks run before its paint; a task queued from one runs after it.
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(timer);
        resolve();
      }, 0),
    );
  });
}

/** The page has rendered the loaded journal: work that waited for it may start once it is painted. */
export function journalShown(): void {
  markTime('journal-shown');
  void afterNextPaint().then(() => markTime('journal-painted'));
  if (shown) return;
  shown = true;
  for (const go of waiting) go();
  waiting.clear();
}

/** Settles once the page has shown and painted the loaded journal, or after a few seconds without it. */
export function afterJournalShown(): Promise<void> {
  if (shown) return afterNextPaint();
  return new Promise((resolve) => {
    const go = () => {
      clearTimeout(timer);
      waiting.delete(go);
      resolve(afterNextPaint());
    };
    const timer = setTimeout(go, SHOWN_WAIT_MS);
    waiting.add(go);
  });
}
