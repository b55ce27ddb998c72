import { afterEach, describe, expect, it, vi } from 'vitest';

/** A fresh copy of the module: whether the journal was shown is kept for the page's lifetime. */
async function freshTimeline() {
  vi.resetModules();
  return import('./timeline');
}

describe('work that waits for the journal to show', () => {
  afterEach(() => vi.useRealTimers());

  it('starts once the page has shown the journal, not before', async () => {
    vi.useFakeTimers();
    const { afterJournalShown, journalShown } = await freshTimeline();
    let started = false;
    const waiting = afterJournalShown().then(() => (started = true));
    await vi.advanceTimersByTimeAsync(2000);
    expect(started).toBe(false);
    journalShown();
    await vi.advanceTimersByTimeAsync(1000);
    await waiting;
    expect(started).toBe(true);
    // Later callers do not wait for another showing.
    const later = afterJournalShown();
    await vi.advanceTimersByTimeAsync(1000);
    await expect(later).resolves.toBeUndefined();
  });

  it('starts after a few seconds when no page shows the journal', async () => {
    vi.useFakeTimers();
    const { afterJournalShown } = await freshTimeline();
    let started = false;
    void afterJournalShown().then(() => (started = true));
    await vi.advanceTimersByTimeAsync(2500);
    expect(started).toBe(false);
    await vi.advanceTimersByTimeAsync(2000);
    expect(started).toBe(true);
  });
});
