'use client';
import { memo, startTransition, useEffect, useMemo, useRef, useState } from 'react';
import { afterPaint } from '@/kit/afterPaint';
import { Icon } from '@/kit';
import type { TradeFilters } from './tradeFilters';

/**
 * The search box keeps its own text: a key press draws the box alone (its clear button shows
 * while it holds text), and the list hears of the new text once that frame is painted, as an
 * interruptible update, so the letter never waits for ten thousand trades to be searched. A
 * search cleared from outside ("Reset filters") starts a fresh box, keyed by the panel.
 * It listens to the native input event and keeps it to itself: React answers each change event
 * by writing the field's `type` again, which WebKit takes for a new field, tens of milliseconds
 * for each letter typed here. For the same reason the field is drawn once: the box drawing its
 * clear button again leaves the field as it is.
 */
export const SearchBox = memo(function SearchBox({
  onFilter,
  onClear,
}: {
  onFilter: (patch: Partial<TradeFilters>) => void;
  onClear: () => void;
}) {
  const box = useRef<HTMLInputElement>(null);
  const [filled, setFilled] = useState(false);
  useEffect(() => {
    const input = box.current;
    if (!input) return;
    let cancel: (() => void) | null = null;
    const typed = (event: Event) => {
      // Kept from React's own listener, which would write the field's type again after each key.
      event.stopPropagation();
      if (event.type !== 'input') return;
      setFilled(input.value !== '');
      cancel?.();
      cancel = afterPaint(() => {
        cancel = null;
        startTransition(() => onFilter({ q: input.value }));
      });
    };
    input.addEventListener('input', typed);
    input.addEventListener('change', typed);
    return () => {
      cancel?.();
      input.removeEventListener('input', typed);
      input.removeEventListener('change', typed);
    };
  }, [onFilter]);
  const field = useMemo(
    () => (
      <input
        ref={box}
        type="search"
        className="field pl-8 pr-8"
        aria-label="Search trades"
        placeholder="Search entry reasons, reflections, notes, mistake tags..."
        defaultValue=""
      />
    ),
    [],
  );
  return (
    <>
      {field}
      {filled && (
        <button
          type="button"
          className="absolute right-2 text-outline hover:text-on-surface"
          aria-label="Clear search"
          title="Clear search"
          onClick={onClear}
        >
          <Icon name="close" size={16} />
        </button>
      )}
    </>
  );
});
