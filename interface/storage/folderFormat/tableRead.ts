// The strict table reader: a table file that does not parse fails, naming the
// file, the row and the column; one that is exactly the writer's own text is
// read by the quick reader and becomes the table's last render as it stands.
import type { TypeCode } from './columns';
import { CellError, CellQuoting, CsvFormatError, decodeCell, forEachRecord, needsQuoting } from '../csv';
import { deepFreeze } from '../journal';
import { CRLF, JournalFormatError, dropBom, headerLine, type LocalTable } from './tables';
import { nextSourceTag, type RenderedTable } from './tableRender';
import { SharedTexts, readWrittenTable } from './writtenTable';

/** The strict table reader: a file that does not parse fails, naming row and column. */
export function parseTableText(table: LocalTable, text: string): Record<string, unknown>[] {
  return readTableText(table, text).records;
}

/**
 * A table as read: its records and, when the file (less a byte-order mark) is
 * already exactly what the writer would write for them, that text as the table's
 * last render, so the start needs no rewrite and no render to know it.
 */
export interface TableRead {
  records: Record<string, unknown>[];
  canonical: RenderedTable | null;
}

/**
 * Whether a cell is what the writer writes for the value read from it: the same text,
 * quoted (whole) exactly when the writer quotes it.
 */
function writtenAsRead(code: TypeCode, cell: string, value: unknown, quoting: CellQuoting): boolean {
  if (cell === '') return quoting === CellQuoting.None && code !== 'b0';
  if (quoting === CellQuoting.Partly || (quoting === CellQuoting.Whole) !== needsQuoting(cell)) return false;
  switch (code) {
    case 's':
    case 's?':
      return true;
    case 'n':
    case 'n?':
      return String(value) === cell;
    case 'b':
    case 'b?':
    case 'b0':
      return cell === 'true' || cell === 'false';
    case 'j':
      return JSON.stringify(value) === cell;
  }
}

/** As `parseTableText`, and tells whether the text is already in the writer's form. */
export function readTableText(table: LocalTable, text: string): TableRead {
  const body = dropBom(text);
  const written = readWrittenTable(table.columns, headerLine(table) + CRLF, body);
  if (written === null) return readAnyTableText(table, body);
  const { records, starts, ends } = written;
  return { records, canonical: readAsRendered(records, body, starts, ends) };
}

/** A table read from text that is exactly its render: that text is its last render. */
function readAsRendered(
  records: Record<string, unknown>[],
  body: string,
  starts: number[],
  ends: number[],
): RenderedTable {
  const tag = nextSourceTag();
  return {
    records: records.slice(),
    text: body,
    sources: new Array<string>(records.length).fill(body),
    sourceTags: new Array<number>(records.length).fill(tag),
    starts,
    ends,
  };
}

/**
 * The general reader, for any text (less a byte-order mark): what `readTableText`
 * does when the text is not exactly the writer's, and gives the same for one that is.
 */
export function readAnyTableText(table: LocalTable, body: string): TableRead {
  const result: Record<string, unknown>[] = [];
  // Each record is converted as soon as it is split, so the cells of the whole file are
  // never held at once. The first failure is kept while the split goes on to the end: a
  // quote left open anywhere in the file is still the failure reported, as it comes first.
  let failure: JournalFormatError | null = null;
  let columns:
    { name: string; code: TypeCode; index: number | undefined; absent: unknown; shared: SharedTexts }[] | null = null;
  let missing: string[] = [];
  let row = 1;
  // Whether every line so far is the writer's own, and where each record's line lies.
  let canonical = true;
  let expectedStart = 0;
  const starts: number[] = [];
  const ends: number[] = [];
  const endsInCrlf = (next: number) => body.charCodeAt(next - 2) === 13 && body.charCodeAt(next - 1) === 10;

  const readHeader = (cells: string[], start: number, next: number) => {
    const position = new Map<string, number>();
    cells.forEach((name, index) => position.set(name.trim(), index));
    missing = table.columns
      .filter(([name, code]) => (code === 's' || code === 'n' || code === 'b') && !(name in table.added))
      .filter(([name]) => !position.has(name))
      .map(([name]) => name);
    columns = table.columns.map(([name, code]) => ({
      name,
      code,
      index: position.get(name),
      absent: name in table.added ? table.added[name] : undefined,
      shared: new SharedTexts(),
    }));
    canonical = start === 0 && body.slice(start, next) === headerLine(table) + CRLF;
    expectedStart = next;
  };

  const convert = (cells: string[], start: number, next: number, quoting: readonly CellQuoting[] | null) => {
    if (columns === null) {
      readHeader(cells, start, next);
      return;
    }
    row += 1;
    if (row === 2 && missing.length > 0) {
      failure = new JournalFormatError(`${table.file}: missing column(s) ${missing.join(', ')}`);
      return;
    }
    // With the writer's header every column sits at its own index, so a line is the
    // writer's when it has one cell per column, each as the writer writes it.
    let asWritten = canonical && start === expectedStart && cells.length === columns.length && endsInCrlf(next);
    const record: Record<string, unknown> = {};
    for (let c = 0; c < columns.length; c += 1) {
      const column = columns[c];
      if (column.index === undefined && column.absent !== undefined) {
        record[column.name] = column.absent;
        continue;
      }
      const cell = column.index === undefined ? '' : (cells[column.index] ?? '');
      try {
        const value = decodeCell(column.code, cell);
        record[column.name] = typeof value === 'string' && value !== '' ? column.shared.get(value) : value;
        if (asWritten) {
          asWritten = writtenAsRead(column.code, cell, value, quoting === null ? CellQuoting.None : quoting[c]);
        }
      } catch (error) {
        if (error instanceof CellError) {
          failure = new JournalFormatError(`${table.file} row ${row}, ${column.name} ${error.message}`);
          return;
        }
        throw error;
      }
    }
    // Frozen as read: the store replaces records rather than changing them, and a frozen
    // record's line can be taken from the text it was read from without comparing fields.
    result.push(deepFreeze(record));
    if (asWritten) {
      starts.push(start);
      ends.push(next);
      expectedStart = next;
    } else canonical = false;
  };

  try {
    forEachRecord(body, ',', true, (cells, start, next, quoting) => {
      // Blank lines are no records; after a failure the rest is only checked for an open quote.
      if (failure !== null) return;
      if (cells.length === 1 && cells[0] === '') {
        canonical = false;
        return;
      }
      convert(cells, start, next, quoting);
    });
  } catch (error) {
    if (error instanceof CsvFormatError) throw new JournalFormatError(`${table.file}: ${error.message}`);
    throw error;
  }
  if (failure !== null) throw failure;
  if (!canonical || columns === null || expectedStart !== body.length) return { records: result, canonical: null };
  return { records: result, canonical: readAsRendered(result, body, starts, ends) };
}
