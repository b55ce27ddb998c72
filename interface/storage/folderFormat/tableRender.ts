// The table writer: canonical CSV text of a table's records, built from the
// table's last render so that one changed record costs one line.
import { isFrozenRecord } from '../../domain/frozen';
import { CellError, encodeCell, quoteCsvCell } from '../csv';
import { utf8Length } from '../utf8';
import { CRLF, headerLine, type LocalTable } from './tables';

/** A record that the writer refuses, because the reader would refuse it at the next start. */
export class TableWriteError extends Error {}

interface RenderedLine {
  values: unknown[];
  line: string;
}

// The store replaces a record instead of changing it, so a record object seen in
// an earlier save usually renders to the same line. The line is reused only while
// every field still holds the identical value, so a record changed in place is
// rendered again; one change then costs one line, not the whole table. A frozen
// record (the store freezes what it hands out) cannot have changed, so its line is
// reused without comparing its fields.
const renderedLines = new WeakMap<LocalTable, WeakMap<object, RenderedLine>>();

function linesOf(table: LocalTable): WeakMap<object, RenderedLine> {
  let lines = renderedLines.get(table);
  if (lines === undefined) {
    lines = new WeakMap();
    renderedLines.set(table, lines);
  }
  return lines;
}

function renderLine(table: LocalTable, record: Record<string, unknown>, rowNumber: number): RenderedLine {
  const columns = table.columns;
  const values = new Array<unknown>(columns.length);
  const cells = new Array<string>(columns.length);
  for (let c = 0; c < columns.length; c += 1) {
    const [name, code] = columns[c];
    const value = record[name];
    values[c] = value;
    let cell: string;
    try {
      cell = encodeCell(code, value);
    } catch (error) {
      if (error instanceof CellError) {
        const id = typeof record.id === 'string' ? ` (id ${record.id})` : '';
        throw new TableWriteError(`row ${rowNumber}${id}, ${name} ${error.message}`);
      }
      throw error;
    }
    cells[c] = quoteCsvCell(cell);
  }
  return { values, line: cells.join(',') };
}

function unchanged(rendered: RenderedLine, table: LocalTable, record: Record<string, unknown>): boolean {
  if (isFrozenRecord(record)) return true;
  const columns = table.columns;
  for (let c = 0; c < columns.length; c += 1) if (rendered.values[c] !== record[columns[c][0]]) return false;
  return true;
}

/** One table as canonical CSV text. */
export function renderTable(table: LocalTable, records: readonly object[]): string {
  const cache = linesOf(table);
  // One join at the end gives a flat string, cheap to compare with the last saved text.
  const lines = new Array<string>(records.length + 2);
  lines[0] = headerLine(table);
  for (let r = 0; r < records.length; r += 1) {
    const record = records[r] as Record<string, unknown>;
    let rendered = cache.get(record);
    if (rendered === undefined || !unchanged(rendered, table, record)) {
      rendered = renderLine(table, record, r + 2);
      cache.set(record, rendered);
    }
    lines[r + 1] = rendered.line;
  }
  lines[records.length + 1] = '';
  return lines.join(CRLF);
}

/**
 * A table's last rendered text and the records it came from, with where each
 * record's line (line end included) lies: a flat string and the span in it.
 */
export interface RenderedTable {
  readonly records: readonly object[];
  readonly text: string;
  readonly sources: readonly string[];
  /** Which string each source is, as a number: comparing the strings themselves with
   *  `===` may compare their whole texts, once per line of a table many megabytes long. */
  readonly sourceTags: readonly number[];
  readonly starts: readonly number[];
  readonly ends: readonly number[];
  /** How this text was made from the render before it (absent for a table's first render). */
  readonly change?: RenderChange;
}

/**
 * A render's relation to the one it was made from: the lines the two share, unchanged,
 * at their start and at their end. A save patches the file from these instead of
 * comparing the two texts, which would first copy each (megabytes, in a few pieces)
 * into one flat string.
 */
export interface RenderChange {
  /** The render this one was made from, without its own change (so renders never chain). */
  readonly from: RenderedTable;
  /** The header line's length in UTF-8 bytes (the same in both). */
  readonly headerBytes: number;
  /** How many records at the start have their earlier lines, in the same places. */
  readonly lead: number;
  /** How many records at the end have their earlier lines, in the same places. */
  readonly trail: number;
}

let lastSourceTag = 0;

/** A number no source string was given before. */
export function nextSourceTag(): number {
  return ++lastSourceTag;
}

/** How far ahead a record that moved up (records removed before it) is looked for in the last render. */
const REALIGN_WINDOW = 8;
/** Beyond this many pieces the text is joined flat once, and later renders slice that. */
const MAX_PIECES = 64;

/**
 * A table's text from its last render. The lines of records that are still the
 * same, in the same order, are reused as whole runs sliced from the flat strings
 * they lie in; only the other records are rendered (or taken from the line
 * cache). The text is a join of those few pieces, so one changed record costs
 * its line, not a copy of the whole table, until the pieces grow many.
 */
export function renderTableFrom(
  table: LocalTable,
  last: RenderedTable | undefined,
  records: readonly object[],
): RenderedTable {
  const cache = linesOf(table);
  const previous = last?.records ?? [];
  const header = headerLine(table) + CRLF;
  const pieces: string[] = [header];
  const n = records.length;
  let same = last !== undefined && n === previous.length;
  let runSource: string | null = null;
  let runTag = 0;
  let runFrom = 0;
  let runTo = 0;
  const endRun = () => {
    if (runSource === null) return;
    pieces.push(runFrom === 0 && runTo === runSource.length ? runSource : runSource.slice(runFrom, runTo));
  };
  // A record whose earlier line may be reused: frozen, or every field as when it was rendered.
  const reusable = (record: Record<string, unknown>) => {
    if (isFrozenRecord(record)) return true;
    const rendered = cache.get(record);
    return rendered !== undefined && unchanged(rendered, table, record);
  };
  if (same) {
    // Nothing changed (the start's own save, a change to another table): the last render stands.
    let r = 0;
    while (r < n && previous[r] === records[r] && reusable(records[r] as Record<string, unknown>)) r += 1;
    if (r === n) return last!;
  }
  const sources = new Array<string>(n);
  const sourceTags = new Array<number>(n);
  const starts = new Array<number>(n);
  const ends = new Array<number>(n);
  // For each record, the index of the earlier line it reuses, or -1.
  const reusedFrom = new Array<number>(n);
  let k = 0;
  for (let r = 0; r < n; r += 1) {
    const record = records[r] as Record<string, unknown>;
    // Any record may be found ahead: one read from the file has no cached line, yet lies in the last text.
    if (previous[k] !== record) {
      for (let ahead = k + 1; ahead < Math.min(previous.length, k + 1 + REALIGN_WINDOW); ahead += 1) {
        if (previous[ahead] === record) {
          k = ahead;
          same = false;
          break;
        }
      }
    }
    let source: string;
    let tag: number;
    let from: number;
    let to: number;
    if (previous[k] === record && reusable(record)) {
      source = last!.sources[k];
      tag = last!.sourceTags[k];
      from = last!.starts[k];
      to = last!.ends[k];
      reusedFrom[r] = k;
      k += 1;
    } else {
      same = false;
      reusedFrom[r] = -1;
      let rendered = cache.get(record);
      if (rendered === undefined || !unchanged(rendered, table, record)) {
        rendered = renderLine(table, record, r + 2);
        cache.set(record, rendered);
      }
      source = rendered.line + CRLF;
      tag = nextSourceTag();
      from = 0;
      to = source.length;
      if (previous[k] === record) k += 1;
    }
    sources[r] = source;
    sourceTags[r] = tag;
    starts[r] = from;
    ends[r] = to;
    if (tag === runTag && from === runTo) runTo = to;
    else {
      endRun();
      runSource = source;
      runTag = tag;
      runFrom = from;
      runTo = to;
    }
  }
  endRun();
  if (same) return last!;
  const change = last === undefined ? undefined : changeFrom(last, header, reusedFrom);
  if (pieces.length <= MAX_PIECES) {
    let text = '';
    for (const piece of pieces) text += piece;
    return { records: records.slice(), text, sources, sourceTags, starts, ends, change };
  }
  // Many pieces: one flat text, which every line then points into.
  const text = pieces.join('');
  const textTag = nextSourceTag();
  let at = header.length;
  for (let r = 0; r < n; r += 1) {
    const length = ends[r] - starts[r];
    sources[r] = text;
    sourceTags[r] = textTag;
    starts[r] = at;
    ends[r] = at + length;
    at += length;
  }
  return { records: records.slice(), text, sources, sourceTags, starts, ends, change };
}

function changeFrom(last: RenderedTable, header: string, reusedFrom: readonly number[]): RenderChange {
  const n = reusedFrom.length;
  const before = last.records.length;
  let lead = 0;
  while (lead < n && reusedFrom[lead] === lead) lead += 1;
  let trail = 0;
  while (trail < n - lead && trail < before - lead && reusedFrom[n - 1 - trail] === before - 1 - trail) trail += 1;
  const { change: _, ...from } = last;
  return { from, headerBytes: utf8Length(header), lead, trail };
}
