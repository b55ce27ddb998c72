// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react';
import { Profiler } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Clock } from './Clock';
import { formatElapsed } from '../kit/format';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('Clock', () => {
  it('shows its text at every tick in a box as wide as that text, in characters', async () => {
    vi.setSystemTime(new Date('2025-03-05T09:59:58Z'));
    const from = '2025-03-04T10:00:00Z';
    const commits = vi.fn();
    const view = render(
      <Profiler id="clock" onRender={commits}>
        <Clock as="b" data-testid="held" format={(now) => formatElapsed(from, now)} />
      </Profiler>,
    );
    const clock = view.getByTestId('held');
    const textNode = clock.firstChild;
    expect(clock.tagName).toBe('B');
    expect([clock.textContent, clock.style.width]).toEqual(['23:59:58', '8ch']);
    commits.mockClear();
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect([clock.textContent, clock.style.width]).toEqual(['1d 0h', '5ch']);
    // The ticks wrote the text without a rendering, into the text node React drew.
    expect(commits).not.toHaveBeenCalled();
    expect(clock.firstChild).toBe(textNode);

    // A rendering of its own (a new format) shows the time it is drawn at, and the ticks go on.
    view.rerender(
      <Profiler id="clock" onRender={commits}>
        <Clock as="b" data-testid="held" format={(now) => `at ${now.toISOString().slice(11, 19)}`} />
      </Profiler>,
    );
    expect(clock.textContent).toBe('at 10:00:00');
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect([clock.textContent, clock.style.width]).toEqual(['at 10:00:01', '11ch']);
  });
});
