// The journal folder: ten CSV tables, settings.json and the journal.json marker,
// read strictly, rewritten in canonical form, saved file by file when changed,
// with a daily copy of the files as they were read.
import {
  ACCOUNT_COLUMNS,
  DAILY_NOTE_COLUMNS,
  INSTRUMENT_COLUMNS,
  LIBRARY_CATEGORY_COLUMNS,
  LIBRARY_ENTRY_COLUMNS,
  LIBRARY_LINK_COLUMNS,
  PAYOUT_COLUMNS,
  SCREENSHOT_COLUMNS,
  TRADE_COLUMNS,
  TRADE_LIBRARY_LINK_COLUMNS,
  defaultSessionWindows,
  defaultSettings,
  type ColumnSchema,
  type Settings,
  type TypeCode,
} from '../domain';
import {
  CellError,
  CellQuoting,
  CsvFormatError,
  decodeCell,
  encodeCell,
  forEachRecord,
  needsQuoting,
  quoteCsvCell,
} from './csv';
import { NotUtf8Error, errorText, getFiles, setStorageMode, type FileAdapter } from './files';
import { UserError, makeStore, newId, nowIso } from './store';
import { starterJournal } from './starter';
import { afterJournalShown, markTime } from './timeline';
import { imageMimeType } from './mime';
import type { ImageFile, Journal, JournalBackend, PersistenceAdapter } from './store';
import { deepFreeze, type JournalListKey } from './journal';
import { SharedTexts, readWrittenTable } from './writtenTable';

export interface LocalTable {
  key: JournalListKey;
  file: string;
  columns: ColumnSchema;
  /** Columns added after the first format, with the value they read as when a file lacks them. */
  added: Readonly<Record<string, unknown>>;
}

/** The tables in reading, writing and backup order. */
export const LOCAL_TABLES: readonly LocalTable[] = Object.freeze([
  {
    key: 'accounts',
    file: 'accounts.csv',
    columns: ACCOUNT_COLUMNS,
    added: { consistency_basis: 'total_profit', daily_dd_basis: 'day_start', phase: 'funded' },
  },
  { key: 'instruments', file: 'instruments.csv', columns: INSTRUMENT_COLUMNS, added: {} },
  { key: 'trades', file: 'trades.csv', columns: TRADE_COLUMNS, added: {} },
  { key: 'notes', file: 'daily_notes.csv', columns: DAILY_NOTE_COLUMNS, added: {} },
  { key: 'payouts', file: 'payouts.csv', columns: PAYOUT_COLUMNS, added: {} },
  { key: 'categories', file: 'library_categories.csv', columns: LIBRARY_CATEGORY_COLUMNS, added: {} },
  { key: 'entries', file: 'library_entries.csv', columns: LIBRARY_ENTRY_COLUMNS, added: {} },
  { key: 'links', file: 'library_links.csv', columns: LIBRARY_LINK_COLUMNS, added: {} },
  { key: 'tradeLinks', file: 'trade_library_links.csv', columns: TRADE_LIBRARY_LINK_COLUMNS, added: {} },
  { key: 'shots', file: 'screenshots.csv', columns: SCREENSHOT_COLUMNS, added: {} },
] satisfies LocalTable[]);

export const SETTINGS_FILE = 'settings.json';
export const MARKER_FILE = 'journal.json';
export const JOURNAL_FILES: readonly string[] = Object.freeze([...LOCAL_TABLES.map((t) => t.file), SETTINGS_FILE]);

export const BACKUPS_DIR = 'backups';
export const BACKUPS_KEPT = 14;
/** Browser storage holds a few megabytes at most: keep one day's copy there, and
 *  only of a small journal, so backups never crowd out the journal itself. */
export const BROWSER_BACKUPS_KEPT = 1;
export const BROWSER_BACKUP_BUDGET = 1_000_000;

const CRLF = '\r\n';

/** A journal file that does not parse; its message names the file and place. */
export class JournalFormatError extends Error {}

function dropBom(text: string): string {
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

// ---------------------------------------------------------------------------
// Tables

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

function headerLine(table: LocalTable): string {
  return table.columns.map(([name]) => quoteCsvCell(name)).join(',');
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
  const tag = ++lastSourceTag;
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
  if (Object.isFrozen(record)) return true;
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
}

let lastSourceTag = 0;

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
    if (Object.isFrozen(record)) return true;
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
      k += 1;
    } else {
      same = false;
      let rendered = cache.get(record);
      if (rendered === undefined || !unchanged(rendered, table, record)) {
        rendered = renderLine(table, record, r + 2);
        cache.set(record, rendered);
      }
      source = rendered.line + CRLF;
      tag = ++lastSourceTag;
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
  if (pieces.length <= MAX_PIECES) {
    let text = '';
    for (const piece of pieces) text += piece;
    return { records: records.slice(), text, sources, sourceTags, starts, ends };
  }
  // Many pieces: one flat text, which every line then points into.
  const text = pieces.join('');
  const textTag = ++lastSourceTag;
  let at = header.length;
  for (let r = 0; r < n; r += 1) {
    const length = ends[r] - starts[r];
    sources[r] = text;
    sourceTags[r] = textTag;
    starts[r] = at;
    ends[r] = at + length;
    at += length;
  }
  return { records: records.slice(), text, sources, sourceTags, starts, ends };
}

// ---------------------------------------------------------------------------
// settings.json and journal.json

let settingsKeyOrder: string[] | null = null;
function defaultSettingsKeys(): string[] {
  settingsKeyOrder ??= Object.keys(defaultSettings(defaultSessionWindows));
  return settingsKeyOrder;
}

export function renderSettings(settings: Settings): string {
  const source = settings as unknown as Record<string, unknown>;
  const ordered: Record<string, unknown> = {};
  for (const key of defaultSettingsKeys()) if (key in source) ordered[key] = source[key];
  for (const key of Object.keys(source)) if (!(key in ordered)) ordered[key] = source[key];
  return JSON.stringify(ordered, null, 2) + '\n';
}

/** The settings with every key the file lacks taken from the defaults; extra keys stay. */
export function parseSettingsText(text: string | null): Settings {
  const defaults = defaultSettings(defaultSessionWindows);
  const body = text === null ? '' : dropBom(text);
  if (body.trim() === '') return defaults;
  let value: unknown;
  try {
    value = JSON.parse(body);
  } catch (error) {
    throw new JournalFormatError(`${SETTINGS_FILE}: ${(error as Error).message}`);
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) {
    throw new JournalFormatError(`${SETTINGS_FILE}: not a JSON object`);
  }
  return { ...defaults, ...(value as Partial<Settings>) };
}

export function renderMarker(createdAt: string): string {
  return JSON.stringify({ app: 'fernhollow', format: 1, created_at: createdAt }, null, 2) + '\n';
}

type TableRender = (table: LocalTable, records: readonly object[]) => string;

/** The journal's eleven files in `JOURNAL_FILES` order, rendered lazily one at a time. */
function* renderJournal(
  journal: Journal,
  render: TableRender = renderTable,
): Generator<[file: string, render: () => string]> {
  for (const table of LOCAL_TABLES) yield [table.file, () => render(table, journal[table.key])];
  yield [SETTINGS_FILE, () => renderSettings(journal.settings)];
}

/** The journal as the folder's eleven texts (file name → text). */
export function serializeJournal(journal: Journal): Map<string, string> {
  const texts = new Map<string, string>();
  for (const [file, render] of renderJournal(journal)) {
    try {
      texts.set(file, render());
    } catch (error) {
      if (error instanceof TableWriteError) throw new UserError(`Could not save ${file}: ${error.message}`);
      throw error;
    }
  }
  return texts;
}

function unreadable(message: string): UserError {
  return new UserError(
    `Your journal files could not be read: ${message}. Nothing was changed. Fix that file, or copy it back from the "backups" folder.`,
  );
}

/** Parses the texts read from the folder; any failure stops the load before anything is written. */
export function parseJournalTexts(texts: ReadonlyMap<string, string>): Journal {
  return readJournalTexts(texts).journal;
}

/** As `parseJournalTexts`, with each table file already in the writer's form as its last render. */
export function readJournalTexts(texts: ReadonlyMap<string, string>): {
  journal: Journal;
  canonical: Map<string, RenderedTable>;
} {
  try {
    const journal: Record<string, unknown> = {};
    const canonical = new Map<string, RenderedTable>();
    for (const table of LOCAL_TABLES) {
      const text = texts.get(table.file);
      if (text === undefined) {
        journal[table.key] = [];
        continue;
      }
      const read = readTableText(table, text);
      journal[table.key] = read.records;
      if (read.canonical) canonical.set(table.file, read.canonical);
    }
    journal.settings = parseSettingsText(texts.get(SETTINGS_FILE) ?? null);
    return { journal: journal as unknown as Journal, canonical };
  } catch (error) {
    if (error instanceof JournalFormatError) throw unreadable(error.message);
    throw error;
  }
}

// ---------------------------------------------------------------------------
// Daily backups

const DATE_FOLDER = /^\d{4}-\d{2}-\d{2}$/;

export function utcToday(): string {
  return new Date().toISOString().slice(0, 10);
}

/** The date folders in "backups", oldest first. */
export async function listBackupDays(files: FileAdapter): Promise<string[]> {
  return (await files.list(BACKUPS_DIR)).filter((name) => DATE_FOLDER.test(name)).sort();
}

/**
 * Copies the texts read at a day's first load into backups/<today>/ and keeps the
 * newest date folders; other entries in the backups folder are never touched.
 * `listed` is the listing of the date folders when the caller took it already (before
 * it wrote anything under backups/<today>/). Retention goes on past a failed copy or
 * removal; the first failure is then thrown, for the caller to report.
 */
export async function takeDailyBackup(
  files: FileAdapter,
  texts: readonly (readonly [file: string, text: string])[],
  today: string = utcToday(),
  listed?: readonly string[],
): Promise<void> {
  const kept = files.desktop ? BACKUPS_KEPT : BROWSER_BACKUPS_KEPT;
  // Without a listing we cannot tell whether today's copy exists: leave it alone.
  const days = listed ? [...listed] : await listBackupDays(files);
  const wanted = !days.includes(today) && texts.length > 0;
  const size = texts.reduce((sum, [, text]) => sum + text.length, 0);
  let failure: unknown = null;
  const removeDay = async (day: string) => {
    try {
      await files.removeDir(`${BACKUPS_DIR}/${day}`);
    } catch (error) {
      // One folder that cannot be removed must not keep the others.
      failure ??= error;
    }
  };

  if (!files.desktop) {
    // Free the space of older copies before writing a new one.
    if (wanted && size <= BROWSER_BACKUP_BUDGET) {
      for (const day of days.splice(0, days.length - (kept - 1))) await removeDay(day);
    }
    if (wanted && size <= BROWSER_BACKUP_BUDGET) {
      try {
        for (const [file, text] of texts) await files.write(`${BACKUPS_DIR}/${today}/${file}`, text);
        days.push(today);
      } catch (error) {
        failure ??= error;
        await removeDay(today);
      }
    }
  } else if (wanted) {
    try {
      for (const [file, text] of texts) await files.write(`${BACKUPS_DIR}/${today}/${file}`, text);
    } catch (error) {
      failure ??= error; // a partial copy still counts as today's: retention goes on
    }
    days.push(today);
  }
  for (const day of days.slice(0, Math.max(0, days.length - kept))) await removeDay(day);
  if (failure !== null) throw failure;
}

// ---------------------------------------------------------------------------
// Saves that span several files

/**
 * The record of a save that changes several files. A save writes the new texts into
 * it first (one write, whole or not at all), then to their files, then removes it; a
 * start that finds it writes its texts again before reading. So a stop at any moment
 * leaves the journal as it was before the save or as it is after it, never a mix.
 */
export const PENDING_SAVE_FILE = 'pending-save.json';

const JOURNAL_FILE_NAMES: ReadonlySet<string> = new Set([MARKER_FILE, ...JOURNAL_FILES]);

function pendingSaveText(changes: readonly (readonly [file: string, text: string])[]): string {
  return `${JSON.stringify({ files: changes })}\n`;
}

/** The texts of a save record, or null when it is not one (only the journal's own files count). */
export function readPendingSave(text: string): [file: string, text: string][] | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  const files = (parsed as { files?: unknown } | null)?.files;
  if (!Array.isArray(files)) return null;
  const valid = files.every(
    (entry) =>
      Array.isArray(entry) &&
      entry.length === 2 &&
      typeof entry[0] === 'string' &&
      JOURNAL_FILE_NAMES.has(entry[0]) &&
      typeof entry[1] === 'string',
  );
  return valid ? (files as [string, string][]) : null;
}

/** Finishes a save that a stop interrupted, from its record's text. */
async function finishPendingSave(fs: FileAdapter, text: string): Promise<void> {
  const changes = readPendingSave(text);
  if (changes) for (const [file, fileText] of changes) await fs.write(file, fileText);
  await fs.remove(PENDING_SAVE_FILE);
}

// ---------------------------------------------------------------------------
// Files the start would rewrite

/** Where a file the start rewrites keeps its old bytes: beside the day's backup, never over it. */
export function rewriteCopyName(file: string, today: string, nowIso: string): string {
  const stamp = nowIso.slice(11, 19).replace(/:/g, '');
  const dot = file.lastIndexOf('.');
  return `${BACKUPS_DIR}/${today}/${file.slice(0, dot)}.before-rewrite-${stamp}${file.slice(dot)}`;
}

// ---------------------------------------------------------------------------
// The adapter

export interface LocalAdapterOptions {
  /** The file access to use; asked again for every operation. */
  files?: () => FileAdapter;
  /** The first journal of an empty folder. */
  starter?: () => Journal;
  now?: () => string;
  today?: () => string;
  /** Told the text of a daily backup that could not be made (the load itself goes on). */
  onBackupFailure?: (message: string) => void;
  /** What the daily backup waits for: by default, the page having shown the loaded journal. */
  beforeBackup?: () => Promise<void>;
}

export interface LocalAdapter extends PersistenceAdapter {
  /** File name → the text last read from or written to it. */
  readonly savedTexts: Map<string, string>;
  /** Settles when the daily backup that the last load started is done (or has failed and been reported). */
  whenBackedUp(): Promise<void>;
}

export function backupFailureText(error: unknown): string {
  return `Today's backup of the journal could not be made: ${errorText(error)}`;
}

type BackupFailureListener = (message: string) => void;
const backupFailureListeners = new Set<BackupFailureListener>();
let unheardBackupFailure: string | null = null;

/**
 * Calls back with the text of each daily backup that could not be made; a failure
 * that came before anyone listened is told to the first listener. Returns the unsubscribe.
 */
export function watchBackupFailures(listener: BackupFailureListener): () => void {
  backupFailureListeners.add(listener);
  if (unheardBackupFailure !== null) {
    const message = unheardBackupFailure;
    unheardBackupFailure = null;
    listener(message);
  }
  return () => void backupFailureListeners.delete(listener);
}

function announceBackupFailure(message: string): void {
  if (backupFailureListeners.size === 0) unheardBackupFailure = message;
  for (const listener of backupFailureListeners) listener(message);
}

export function makeLocalAdapter(options: LocalAdapterOptions = {}): LocalAdapter {
  const files = options.files ?? getFiles;
  const starter = options.starter ?? (() => starterJournal(newId));
  const now = options.now ?? nowIso;
  const today = options.today ?? utcToday;
  const reportBackupFailure = options.onBackupFailure ?? announceBackupFailure;
  const beforeBackup = options.beforeBackup ?? afterJournalShown;
  const savedTexts = new Map<string, string>();
  const imageUrlCache = new Map<string, string>();
  // The last text of each table with the records it came from: the next save
  // reuses the lines of the records that are still there, unchanged.
  const lastTables = new Map<string, RenderedTable>();

  function renderKnown(table: LocalTable, records: readonly object[]): string {
    const rendered = renderTableFrom(table, lastTables.get(table.file), records);
    lastTables.set(table.file, rendered);
    return rendered.text;
  }

  async function readAll(fs: FileAdapter): Promise<Map<string, string>> {
    const names = [MARKER_FILE, ...JOURNAL_FILES];
    const results = await Promise.allSettled(names.map((name) => fs.readExactText(name)));
    const texts = new Map<string, string>();
    results.forEach((result, i) => {
      if (result.status === 'rejected') {
        if (result.reason instanceof NotUtf8Error) throw unreadable(result.reason.message);
        throw result.reason;
      }
      if (result.value !== null) texts.set(names[i], result.value);
    });
    return texts;
  }

  // True while a save record of this program may still be in the folder: every save
  // then goes through a record, so an older record can never be finished over newer files.
  let recordLeft = false;

  async function writeAllOrNothing(fs: FileAdapter, changes: readonly (readonly [string, string])[]): Promise<void> {
    const write = async (file: string, text: string) => {
      try {
        await fs.write(file, text);
      } catch (error) {
        throw new UserError(
          `Could not save ${file}: ${errorText(error)}. If the file is open in Excel, close it and try again.`,
        );
      }
    };
    if (changes.length === 0) return;
    if (changes.length === 1 && !recordLeft) {
      await write(changes[0][0], changes[0][1]);
      savedTexts.set(changes[0][0], changes[0][1]);
      return;
    }
    await write(PENDING_SAVE_FILE, pendingSaveText(changes));
    recordLeft = true;
    for (const [file, text] of changes) {
      await write(file, text);
      savedTexts.set(file, text);
    }
    await fs.remove(PENDING_SAVE_FILE);
    recordLeft = false;
  }

  let backupRun: Promise<void> = Promise.resolve();

  /**
   * Writes the day's copy after the journal is shown: the copy is of the texts as
   * read, held here, so saves that rewrite the files meanwhile do not change it.
   */
  function backUpInBackground(
    fs: FileAdapter,
    copies: readonly (readonly [string, string])[],
    day: string,
    listed: { days: string[] } | { error: unknown },
  ): void {
    backupRun = (async () => {
      await beforeBackup();
      try {
        if ('error' in listed) throw listed.error;
        await takeDailyBackup(fs, copies, day, listed.days);
      } catch (error) {
        reportBackupFailure(backupFailureText(error));
      }
    })();
  }

  async function createFirstJournal(fs: FileAdapter): Promise<Journal> {
    const journal = starter();
    // The marker last: a folder with tables but no marker is still a journal.
    await writeAllOrNothing(fs, [...serializeJournal(journal), [MARKER_FILE, renderMarker(now())]]);
    return journal;
  }

  /**
   * Copies each file the first save would rewrite into a text it cannot read back the
   * same. A table the reader found in the writer's form is neither rendered nor copied:
   * its text becomes the table's last render, which the first save builds on.
   */
  async function keepRewrittenFiles(
    fs: FileAdapter,
    journal: Journal,
    texts: ReadonlyMap<string, string>,
    canonical: ReadonlyMap<string, RenderedTable>,
  ) {
    const day = today();
    const stamp = now();
    for (const [file, rendered] of canonical) lastTables.set(file, rendered);
    for (const [file, render] of renderJournal(journal, renderKnown)) {
      const text = texts.get(file);
      if (text === undefined || canonical.has(file)) continue;
      let written: string;
      try {
        written = render();
      } catch {
        continue; // the save will refuse it with its own message
      }
      if (written === dropBom(text)) continue; // a byte-order mark is all the rewrite drops
      try {
        await fs.write(rewriteCopyName(file, day, stamp), text);
      } catch {
        // Like the daily backup, a copy that cannot be made must not keep the journal closed.
      }
    }
  }

  return {
    kind: 'local',
    label: 'This computer',
    savedTexts,
    whenBackedUp: () => backupRun,

    async load() {
      const fs = files();
      // The tables are read beside the record of an interrupted save. Such a record is
      // rare; when there is one, the save is finished first and the tables read again,
      // so nothing read before it counts (not even a read that failed).
      const record = fs.readText(PENDING_SAVE_FILE);
      const tables = readAll(fs).then(
        (read) => ({ read }),
        (error: unknown) => ({ error }),
      );
      // Listed beside the reads and before anything is written under backups/<today>/
      // (the before-rewrite copies go there), so it tells whether today's copy exists.
      const listing = listBackupDays(fs).then(
        (days) => ({ days }),
        (error: unknown) => ({ error }),
      );
      const recordText = await record;
      let texts: Map<string, string>;
      if (recordText !== null) {
        await finishPendingSave(fs, recordText);
        texts = await readAll(fs);
      } else {
        const first = await tables;
        if ('error' in first) throw first.error;
        texts = first.read;
      }
      if (texts.size === 0) return createFirstJournal(fs);
      markTime('journal-files-read');

      const { journal, canonical } = readJournalTexts(texts);
      markTime('journal-parsed');
      savedTexts.clear();
      for (const [file, text] of texts) savedTexts.set(file, text);

      const marker = texts.get(MARKER_FILE);
      if (marker === undefined || dropBom(marker).trim() === '') {
        const text = renderMarker(now());
        await fs.write(MARKER_FILE, text);
        savedTexts.set(MARKER_FILE, text);
      }

      const listed = await listing;
      await keepRewrittenFiles(fs, journal, texts, canonical);
      const copies = JOURNAL_FILES.filter((file) => texts.has(file)).map((file) => [file, texts.get(file)!] as const);
      // The backup neither delays the journal nor keeps it from opening; a failure is reported.
      backUpInBackground(fs, copies, today(), listed);
      markTime('journal-read');
      return journal;
    },

    async persist(journal) {
      const fs = files();
      const changes: [string, string][] = [];
      for (const [file, render] of renderJournal(journal, renderKnown)) {
        let text: string;
        try {
          text = render();
        } catch (error) {
          if (error instanceof TableWriteError) throw new UserError(`Could not save ${file}: ${error.message}`);
          throw error;
        }
        if (savedTexts.get(file) !== text) changes.push([file, text]);
      }
      await writeAllOrNothing(fs, changes);
    },

    images: {
      async put(path: string, file: ImageFile) {
        await files().write(path, new Uint8Array(await file.arrayBuffer()));
      },
      async url(path: string) {
        const cached = imageUrlCache.get(path);
        if (cached !== undefined) return cached;
        const bytes = await files().readBytes(path);
        if (bytes === null) return null;
        const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type: imageMimeType(path) }));
        imageUrlCache.set(path, url);
        return url;
      },
      async remove(path: string) {
        await files().remove(path);
        const cached = imageUrlCache.get(path);
        if (cached !== undefined) {
          URL.revokeObjectURL(cached);
          imageUrlCache.delete(path);
        }
      },
    },

    async signOut() {
      setStorageMode(null);
    },
  };
}

/** The journal folder's back-end, made once for the page's lifetime. */
export const localStore: JournalBackend = makeStore(makeLocalAdapter());
