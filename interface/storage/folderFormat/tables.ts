// The journal folder's files: the ten tables in their order, settings.json and
// the journal.json marker, and what the readers of all of them share.
import { quoteCsvCell } from '../csv';
import type { JournalListKey } from '../journal';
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
  type ColumnSchema,
} from './columns';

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

export const CRLF = '\r\n';

/** A journal file that does not parse; its message names the file and place. */
export class JournalFormatError extends Error {}

export function dropBom(text: string): string {
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

export function headerLine(table: LocalTable): string {
  return table.columns.map(([name]) => quoteCsvCell(name)).join(',');
}
