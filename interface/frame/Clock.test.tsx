// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Clock } from './Clock';
import { formatElapsed } from './format';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('Clock', () => {
  it('shows its text at every tick in a box as wide as that text, in characters', async () => {
    vi.setSystemTime(new Date('2025-03-05T09:59:58Z'));
    const from = '2025-03-04T10:00:00Z';
    const view = render(<Clock as="b" data-testid="held" format={(now) => formatElapsed(from, now)} />);
    const clock = view.getByTestId('held');
    expect(clock.tagName).toBe('B');
    expect([clock.textContent, clock.style.width]).toEqual(['23:59:58', '8ch']);
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect([clock.textContent, clock.style.width]).toEqual(['1d 0h', '5ch']);
  });
});
