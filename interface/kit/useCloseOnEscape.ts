'use client';
import { useEffect, useRef } from 'react';

/**
 * While `open`, Escape calls `onEscape` and goes no further, so a drop-down opened over a
 * dialog or the quick-reference drawer closes alone. The listener runs in the capture phase,
 * ahead of the dialogs' and the drawer's own; an Escape a running tour already took closes nothing.
 */
export function useCloseOnEscape(open: boolean, onEscape: () => void): void {
  const latest = useRef(onEscape);
  latest.current = onEscape;
  useEffect(() => {
    if (!open) return;
    const listener = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      event.preventDefault();
      event.stopPropagation();
      latest.current();
    };
    window.addEventListener('keydown', listener, true);
    return () => window.removeEventListener('keydown', listener, true);
  }, [open]);
}
