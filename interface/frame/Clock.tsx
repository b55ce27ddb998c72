'use client';
import { useEffect, useRef, type ElementType } from 'react';
import { classNames } from '../kit/format';
import { sharedTicker } from '../kit/ticker';

interface ClockProps {
  /** What the clock shows at `now`, in a monospaced font; the box follows when its length changes. */
  format: (now: Date) => string;
  className?: string;
  /** The element drawn: a `span` unless the text is bold in place (`b`). */
  as?: ElementType;
  title?: string;
  /** Clocks side by side share a group, so they change in the same frame. */
  group?: string;
  'data-testid'?: string;
}

const widthOf = (text: string) => `${text.length}ch`;

/**
 * A text that follows the one-second clock, and the only thing that changes with it. A tick
 * writes the new text into the element itself, without rendering anything: the window at rest
 * runs no React work for its clocks. Its box is as wide as its characters (`ch`, the fonts being
 * monospaced) and contained (`.clock-text`), so a tick lays out and repaints that box alone.
 */
export function Clock({ format, className, as: Tag = 'span', title, group, 'data-testid': testId }: ClockProps) {
  const box = useRef<HTMLElement>(null);
  const latestFormat = useRef(format);
  latestFormat.current = format;

  useEffect(
    () =>
      sharedTicker(1000).subscribe((ms) => {
        const element = box.current;
        const text = latestFormat.current(new Date(ms));
        if (!element || element.textContent === text) return;
        // The text node React drew keeps its place: its data changes, as a render would change it.
        const drawn = element.firstChild;
        if (drawn instanceof Text && drawn === element.lastChild) drawn.data = text;
        else element.textContent = text;
        element.style.width = widthOf(text);
      }, group),
    [group],
  );

  // A render (a parent's change, another format) shows the time it is drawn at.
  const text = format(new Date());
  return (
    <Tag
      ref={box}
      className={classNames('clock-text', className)}
      style={{ width: widthOf(text) }}
      title={title}
      data-testid={testId}
    >
      {text}
    </Tag>
  );
}
