'use client';
import { useEffect, useRef, type RefObject } from 'react';

/** A reference for an element; a mouse press anywhere outside it calls `onOutside`. */
export function useClickOutside<T extends HTMLElement = HTMLDivElement>(onOutside: () => void): RefObject<T | null> {
  const ref = useRef<T | null>(null);
  const latest = useRef(onOutside);
  latest.current = onOutside;
  useEffect(() => {
    const listener = (event: MouseEvent) => {
      const element = ref.current;
      if (element && event.target instanceof Node && !element.contains(event.target)) latest.current();
    };
    document.addEventListener('mousedown', listener);
    return () => document.removeEventListener('mousedown', listener);
  }, []);
  return ref;
}
