'use client';
import type { ElementType } from 'react';
import { classNames } from './format';
import { useNow } from './hooks';

interface ClockProps {
  /** What the clock shows at `now`, in a monospaced font; the box follows when its length changes. */
  format: (now: Date) => string;
  className?: string;
  /** The element drawn: a `span` unless the text is bold in place (`b`). */
  as?: ElementType;
  title?: string;
  'data-testid'?: string;
}

/**
 * A text that follows the one-second clock, and the only thing that redraws with it. Its box
 * is as wide as its characters (`ch`, the fonts being monospaced) and contained (`.clock-text`):
 * a tick lays out and repaints that box alone, instead of the panel or bar around it.
 */
export function Clock({ format, className, as: Tag = 'span', title, 'data-testid': testId }: ClockProps) {
  const text = format(useNow(1000));
  return (
    <Tag
      className={classNames('clock-text', className)}
      style={{ width: `${text.length}ch` }}
      title={title}
      data-testid={testId}
    >
      {text}
    </Tag>
  );
}
