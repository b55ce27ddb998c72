// When the background runner tries a failing broker connection again: each failed run
// doubles the wait (from the runner's 20 s up to 10 minutes), a busy broker (429) is
// left alone for at least a minute, and one good run starts again from nothing.
export const RUN_INTERVAL_MS = 20_000;
export const MAX_RETRY_WAIT_MS = 10 * 60_000;
/** The relay passes no reply headers, so a busy broker's own waiting time cannot be read: wait this long. */
export const BUSY_BROKER_WAIT_MS = 60_000;

/** How long to wait after the `failures`-th failed run in a row (1 for the first). */
export function retryWait(failures: number, httpStatus: number | null): number {
  const doubled = Math.min(RUN_INTERVAL_MS * 2 ** Math.max(0, failures), MAX_RETRY_WAIT_MS);
  return httpStatus === 429 ? Math.max(doubled, BUSY_BROKER_WAIT_MS) : doubled;
}
