// The journal folder's files: the ten tables in their order, settings.json and
// the journal.json marker, and what the readers of all of them share.
import { quoteCsvCell } from '../csv';
import type { JournalListKey } from '../journal';
import { JOURNAL_TABLES, type TableShape } from '../schema';
import { columnSchema, type ColumnSchema } from './columns';

export interface LocalTable {
  key: JournalListKey;
  file: string;
  columns: ColumnSchema;
  /** Columns added after the first format, with the value they read as when a file lacks them. */
  added: Readonly<Record<string, unknown>>;
}

/** A table's file and columns as the folder's reader and writer use them. */
export function localTable(table: TableShape): LocalTable {
  const added: Record<string, unknown> = {};
  for (const column of table.columns) if ('older' in column) added[column.field] = column.older;
  return Object.freeze({
    key: table.key as JournalListKey,
    file: `${table.name}.csv`,
    columns: columnSchema(table),
    added: Object.freeze(added),
  });
}

/** The tables in reading, writing and backup order. */
export const LOCAL_TABLES: readonly LocalTable[] = Object.freeze(JOURNAL_TABLES.map(localTable));

export const SETTINGS_FILE = 'settings.json';
export const MARKER_FILE = 'journal.json';
export const JOURNAL_FILES: readonly string[] = Object.freeze([...LOCAL_TABLES.map((t) => t.file), SETTINGS_FILE]);

export const CRLF = '\r\n';

/** A journal file that does not parse; its message names the file and place. */
export class JournalFormatError extends Error {}

export function dropBom(text: string): string {
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

export function headerLine(table: LocalTable): string {
  return table.columns.map(([name]) => quoteCsvCell(name)).join(',');
}
