import { describe, expect, it } from 'vitest';
import { BUSY_BROKER_WAIT_MS, MAX_RETRY_WAIT_MS, retryWait } from './retrySchedule';

describe('retryWait', () => {
  it.each([
    [1, 500, 40_000],
    [2, 0, 80_000],
    [4, 503, 320_000],
    [5, 500, MAX_RETRY_WAIT_MS],
    [40, 500, MAX_RETRY_WAIT_MS],
    [1, 429, BUSY_BROKER_WAIT_MS],
    [3, 429, 160_000],
    [60, 429, MAX_RETRY_WAIT_MS],
  ])('after %i failed runs (status %i) waits %i ms', (failures, status, wait) => {
    expect(retryWait(failures, status)).toBe(wait);
  });
});
