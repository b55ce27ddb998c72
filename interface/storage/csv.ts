// CSV text in both directions: the generic codec used by exports and imports,
// and the typed cell codec of the journal's own tables.
import type { TypeCode } from './schema';

const QUOTE = 34; // "
const CR = 13;
const LF = 10;

/** Splits CSV text into records of cells. `strict` refuses a quote left open;
 *  otherwise the rest of the text becomes the last cell. */
export function splitRecords(text: string, delimiter: string, strict: boolean): string[][] {
  const records: string[][] = [];
  forEachRecord(text, delimiter, strict, (cells) => void records.push(cells));
  return records;
}

/** How a cell was written: without quotes, as one quoted piece, or partly quoted. */
export const CellQuoting = { None: 0, Whole: 1, Partly: 2 } as const;
export type CellQuoting = (typeof CellQuoting)[keyof typeof CellQuoting];

/**
 * Called with each record's cells, where the record starts in the text and where the
 * next one starts (its line end included), and how each cell was quoted; `quoting` is
 * null when the line held no quote and no lone CR, so its text is exactly its cells
 * joined by the delimiter. `quoting` is reused for the next record: read it, don't keep it.
 */
export type RecordSink = (cells: string[], start: number, next: number, quoting: readonly CellQuoting[] | null) => void;

/** As `splitRecords`, handing over each record as soon as it is read, so a caller that
 *  converts records one by one never holds all of them at once. */
export function forEachRecord(text: string, delimiter: string, strict: boolean, onRecord: RecordSink): void {
  const len = text.length;
  const quoting: CellQuoting[] = [];
  const ahead = new SpecialsAhead(text, delimiter);
  let pos = 0;
  while (pos < len) {
    // Most lines hold no quote and no lone CR: the platform's split reads them at once.
    let lineEnd = text.indexOf('\n', pos);
    if (lineEnd < 0) lineEnd = len;
    const end = lineEnd > pos && text.charCodeAt(lineEnd - 1) === CR ? lineEnd - 1 : lineEnd;
    const line = text.slice(pos, end);
    if (line.indexOf('"') < 0 && line.indexOf('\r') < 0) {
      const next = Math.min(lineEnd + 1, len);
      onRecord(line.split(delimiter), pos, next, null);
      pos = next;
    } else {
      pos = scanRecord(text, pos, ahead, strict, quoting, onRecord);
    }
  }
}

/**
 * Where the next delimiter, quote, CR and LF lie from a position on. Each is looked
 * for with the platform's search and remembered until the reader passes it, so the
 * text is searched once per character kind, however the reader moves.
 */
class SpecialsAhead {
  private quote = -1;
  private delim = -1;
  private cr = -1;
  private lf = -1;

  constructor(
    private readonly text: string,
    private readonly delimiter: string,
  ) {}

  private find(ch: string, from: number): number {
    const at = this.text.indexOf(ch, from);
    return at < 0 ? this.text.length : at;
  }

  /** The first special character at or after `from`, or the text's length. */
  next(from: number): number {
    if (this.quote < from) this.quote = this.find('"', from);
    if (this.delim < from) this.delim = this.find(this.delimiter, from);
    if (this.cr < from) this.cr = this.find('\r', from);
    if (this.lf < from) this.lf = this.find('\n', from);
    return Math.min(this.quote, this.delim, this.cr, this.lf);
  }
}

/** Reads one record from `start`, jumping from one special character to the next;
 *  returns where the next record begins. */
function scanRecord(
  text: string,
  start: number,
  ahead: SpecialsAhead,
  strict: boolean,
  quoting: CellQuoting[],
  onRecord: RecordSink,
): number {
  const len = text.length;
  const record: string[] = [];
  quoting.length = 0;
  let cell = '';
  // The plain run under way starts here; it is sliced in one piece.
  let runStart = start;
  // How the cell under way is quoted, and where its last quoted piece closed.
  let cellStart = start;
  let cellQuoting: CellQuoting = CellQuoting.None;
  let closedAt = -1;
  const endCell = (at: number) => {
    record.push(cell + text.slice(runStart, at));
    quoting.push(cellQuoting === CellQuoting.Whole && closedAt !== at - 1 ? CellQuoting.Partly : cellQuoting);
    cell = '';
    cellStart = at + 1;
    cellQuoting = CellQuoting.None;
  };
  let i = start;
  while (i < len) {
    const at = ahead.next(i);
    if (at >= len) break;
    const c = text.charCodeAt(at);
    if (c === QUOTE) {
      cell += text.slice(runStart, at);
      cellQuoting = at === cellStart && cellQuoting === CellQuoting.None ? CellQuoting.Whole : CellQuoting.Partly;
      // Inside quotes only a quote matters: a doubled one is a quote in the text.
      let q = at + 1;
      runStart = q;
      for (;;) {
        const close = text.indexOf('"', q);
        if (close < 0) {
          if (strict) throw new CsvFormatError('unterminated quote');
          i = len;
          break;
        }
        if (close + 1 < len && text.charCodeAt(close + 1) === QUOTE) {
          cell += text.slice(runStart, close + 1);
          q = close + 2;
          runStart = q;
          continue;
        }
        cell += text.slice(runStart, close);
        closedAt = close;
        i = close + 1;
        runStart = i;
        break;
      }
    } else if (c === LF || c === CR) {
      endCell(at);
      const next = at + (c === CR && at + 1 < len && text.charCodeAt(at + 1) === LF ? 2 : 1);
      onRecord(record, start, next, quoting);
      return next;
    } else {
      endCell(at);
      i = at + 1;
      runStart = i;
    }
  }
  if (cell !== '' || runStart < len || record.length > 0) {
    endCell(len);
    onRecord(record, start, len, quoting);
  }
  return len;
}

export class CsvFormatError extends Error {}

function dropBom(text: string): string {
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

/** Counts a delimiter candidate outside quotes on one line. */
function countOutsideQuotes(line: string, ch: string): number {
  let n = 0;
  let quoted = false;
  for (const c of line) {
    if (c === '"') quoted = !quoted;
    else if (!quoted && c === ch) n += 1;
  }
  return n;
}

/** The first line (split at LF or CR LF) holding a non-blank character. Walks the
 *  text line by line: a file of any size is read up to that line only. */
function firstNonBlankLine(text: string): string | undefined {
  const len = text.length;
  let pos = 0;
  for (;;) {
    let lineEnd = text.indexOf('\n', pos);
    if (lineEnd < 0) lineEnd = len;
    const end = lineEnd > pos && text.charCodeAt(lineEnd - 1) === CR ? lineEnd - 1 : lineEnd;
    const line = text.slice(pos, end);
    if (line.trim() !== '') return line;
    if (lineEnd >= len) return undefined;
    pos = lineEnd + 1;
  }
}

function sniffDelimiter(text: string): string {
  const first = firstNonBlankLine(text);
  if (first === undefined) return ',';
  let best = ',';
  let bestCount = 0;
  for (const candidate of [',', ';', '\t']) {
    const n = countOutsideQuotes(first, candidate);
    if (n > bestCount) {
      best = candidate;
      bestCount = n;
    }
  }
  return best;
}

export interface ParsedCsv {
  headers: string[];
  rows: string[][];
  delimiter: string;
}

/** Lenient reader for CSV files from elsewhere (trade import). */
export function parseCsv(text: string): ParsedCsv {
  const body = dropBom(text);
  const delimiter = sniffDelimiter(body);
  // Trim and drop blank records in place: the split's arrays are ours, and a
  // large file is not copied twice more.
  const records = splitRecords(body, delimiter, false);
  let kept = 0;
  for (let r = 0; r < records.length; r++) {
    const cells = records[r];
    let blank = true;
    for (let c = 0; c < cells.length; c++) {
      const cell = cells[c].trim();
      cells[c] = cell;
      if (cell !== '') blank = false;
    }
    if (!blank) records[kept++] = cells;
  }
  records.length = kept;
  if (records.length === 0) return { headers: [], rows: [], delimiter };
  const seen = new Map<string, number>();
  const headers = records[0].map((name) => {
    const key = name.toLowerCase();
    const k = (seen.get(key) ?? 0) + 1;
    seen.set(key, k);
    return k === 1 ? name : `${name} ${k}`;
  });
  return { headers, rows: records.slice(1), delimiter };
}

function quoteIfNeeded(text: string): string {
  return /["\r\n,]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/** Writer for CSV files handed to the user (the trades export). */
export function toCsv(headers: readonly string[], rows: readonly (readonly unknown[])[]): string {
  const cellText = (value: unknown): string => {
    if (value === undefined || value === null) return '';
    if (Array.isArray(value)) return quoteIfNeeded(value.join('|'));
    return quoteIfNeeded(String(value));
  };
  const lines = [headers.map(cellText).join(',')];
  for (const row of rows) lines.push(row.map(cellText).join(','));
  return lines.join('\r\n');
}

/** Whether the journal's tables quote this text: it holds a quote, comma or line break, or a blank at either end. */
export function needsQuoting(text: string): boolean {
  if (text === '') return false;
  return /["\r\n,]/.test(text) || blankAtEitherEnd(text);
}

/** Whether a (non-empty) text starts or ends with white space. */
export function blankAtEitherEnd(text: string): boolean {
  const first = text.charCodeAt(0);
  const last = text.charCodeAt(text.length - 1);
  // Printable ASCII at both ends is the common case; anything else asks the full rule.
  if (first > 32 && first < 127 && last > 32 && last < 127) return false;
  return /^\s|\s$/.test(text);
}

/** Quoting of the journal's own tables: also keeps blanks at either end. */
export function quoteCsvCell(text: string): string {
  return needsQuoting(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

// ---------------------------------------------------------------------------
// Typed cells of the journal's tables.

/** Why a cell could not be read or written; the caller adds file, row and column. */
export class CellError extends Error {}

const DECIMAL = /^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$/;

function readNumber(cell: string): number {
  if (!DECIMAL.test(cell)) throw new CellError(`is not a number ("${cell}")`);
  const value = Number(cell);
  if (!Number.isFinite(value)) throw new CellError(`is not a number ("${cell}")`);
  return value;
}

function readBoolean(cell: string): boolean {
  if (cell === 'true' || cell === 'TRUE') return true;
  if (cell === 'false' || cell === 'FALSE') return false;
  throw new CellError(`is not true/false ("${cell}")`);
}

/** Reads one cell of a typed column. */
export function decodeCell(code: TypeCode, cell: string): unknown {
  if (cell === '') {
    switch (code) {
      case 's':
        return '';
      case 'b0':
        return false;
      case 'n':
      case 'b':
        throw new CellError('is empty');
      default:
        return null;
    }
  }
  switch (code) {
    case 's':
    case 's?':
      return cell;
    case 'n':
    case 'n?':
      return readNumber(cell);
    case 'b':
    case 'b?':
    case 'b0':
      return readBoolean(cell);
    case 'j':
      try {
        return JSON.parse(cell);
      } catch (error) {
        throw new CellError(`is not valid JSON (${(error as Error).message})`);
      }
  }
}

/** Writes one value of a typed column, before quoting. Refuses any value the
 *  reader would refuse or read back as something else, so a saved journal
 *  always loads again. */
export function encodeCell(code: TypeCode, value: unknown): string {
  if (value === null || value === undefined) {
    if (code === 'n' || code === 'b') throw new CellError('is empty');
    return '';
  }
  switch (code) {
    case 's':
    case 's?':
      if (typeof value === 'string') return value;
      throw new CellError('is not text');
    case 'n':
    case 'n?':
      if (typeof value === 'number' && Number.isFinite(value)) return String(value);
      throw new CellError(`is not a number ("${String(value)}")`);
    case 'b':
    case 'b?':
    case 'b0':
      if (typeof value === 'boolean') return value ? 'true' : 'false';
      throw new CellError(`is not true/false ("${String(value)}")`);
    case 'j': {
      let json: string | undefined;
      try {
        json = JSON.stringify(value);
      } catch (error) {
        throw new CellError(`is not valid JSON (${(error as Error).message})`);
      }
      if (json === undefined) throw new CellError('is not valid JSON');
      return json;
    }
  }
}
