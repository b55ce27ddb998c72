// A table's save as a patch of the file its last render wrote, found from the
// lines the two renders share rather than from their texts.
import type { TextPatch } from '../filePatch';
import { utf8Length } from '../utf8';
import type { RenderedTable } from './tableRender';

/** Records `from` to `to`'s lines (line ends included) in UTF-8 bytes, each read from the flat string it lies in. */
function linesBytes(table: RenderedTable, from: number, to: number): number {
  let bytes = 0;
  for (let i = from; i < to; i += 1) bytes += utf8Length(table.sources[i], table.starts[i], table.ends[i]);
  return bytes;
}

/** The same lines' length in UTF-16 units: which side is cheaper to measure. */
function lineChars(table: RenderedTable, from: number, to: number): number {
  let chars = 0;
  for (let i = from; i < to; i += 1) chars += table.ends[i] - table.starts[i];
  return chars;
}

/**
 * The patch that turns the text `next` was made from (a file of `beforeSize`
 * bytes) into `next`'s text, or null when `next` was not made from a render
 * or `beforeSize` cannot be that text's size. The records `next` shares with
 * that render at its start and end are kept; their lines are measured only
 * on the shorter side, and only line by line, so neither text is ever read
 * whole.
 */
export function renderPatch(next: RenderedTable, beforeSize: number): TextPatch | null {
  const change = next.change;
  if (change === undefined) return null;
  const { from: last, headerBytes, lead, trail } = change;
  const lastEnd = last.records.length - trail;
  const nextEnd = next.records.length - trail;

  const oldMiddle = linesBytes(last, lead, lastEnd);
  let middle = '';
  for (let i = lead; i < nextEnd; i += 1) middle += next.sources[i].slice(next.starts[i], next.ends[i]);

  let head: number;
  let tail: number;
  if (lineChars(last, lastEnd, last.records.length) <= lineChars(last, 0, lead)) {
    tail = linesBytes(last, lastEnd, last.records.length);
    head = beforeSize - oldMiddle - tail;
  } else {
    head = headerBytes + linesBytes(last, 0, lead);
    tail = beforeSize - head - oldMiddle;
  }
  if (head < 0 || tail < 0) return null;
  return { head, tail, middle, size: head + utf8Length(middle) + tail };
}
