// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useCallback, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SearchBox } from './SearchBox';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

/** The box as the panel holds it: a clear starts a fresh box and empties the search at once. */
function Panel({ onFilter }: { onFilter: (patch: { q?: string }) => void }) {
  const [cleared, setCleared] = useState(0);
  const clear = useCallback(() => {
    setCleared((n) => n + 1);
    onFilter({ q: '' });
  }, [onFilter]);
  return <SearchBox key={cleared} onFilter={onFilter} onClear={clear} />;
}

const box = () => screen.getByRole('searchbox', { name: 'Search trades' }) as HTMLInputElement;
const clearButton = () => screen.queryByRole('button', { name: 'Clear search' });
const type = (text: string) => fireEvent.input(box(), { target: { value: text } });
const frames = () => act(() => vi.advanceTimersByTimeAsync(100));

describe('SearchBox', () => {
  it('shows the clear button with the key, and hands over only the latest text once the frame is painted', async () => {
    const onFilter = vi.fn();
    render(<Panel onFilter={onFilter} />);
    const field = box();
    expect(clearButton()).toBeNull();

    type('r');
    type('re');
    expect(clearButton()).not.toBeNull();
    expect(onFilter).not.toHaveBeenCalled();
    await frames();
    expect(onFilter.mock.calls).toEqual([[{ q: 're' }]]);

    // Emptied by its own keys: the button goes, the empty search is handed over.
    type('');
    expect(clearButton()).toBeNull();
    await frames();
    expect(onFilter.mock.calls.at(-1)).toEqual([{ q: '' }]);
    // The field itself was never drawn again.
    expect(box()).toBe(field);
  });

  it('a clear empties the box at once, and a text typed just before it never arrives later', async () => {
    const onFilter = vi.fn();
    render(<Panel onFilter={onFilter} />);
    type('retest');
    await frames();
    type('retests');
    fireEvent.click(clearButton()!);
    await frames();
    expect(onFilter.mock.calls).toEqual([[{ q: 'retest' }], [{ q: '' }]]);
    expect(box().value).toBe('');
    expect(clearButton()).toBeNull();

    // The fresh box works as the first one did.
    type('x');
    await frames();
    expect(onFilter.mock.calls.at(-1)).toEqual([{ q: 'x' }]);
  });
});
