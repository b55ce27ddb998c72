// Whole-table reads of the cloud journal: every row, page by page, each read in
// a total order so that paging neither skips nor repeats a row.
import type { SupabaseClient } from '@supabase/supabase-js';
import { readAllPages } from './bulk';
import { checkCloudResult, type CloudFailure } from './errors';
import type { BackupList } from '../journalBackup';

export type Row = Record<string, unknown>;
export type ReadOutcome<T = Row> = { data: T[]; error: null } | { data: null; error: CloudFailure };

export interface TableRead {
  table: string;
  columns?: string;
  /** Column and direction pairs; the last ones only break ties. */
  order: readonly (readonly [column: string, ascending: boolean])[];
  /** Equality filters. */
  eq?: Readonly<Record<string, string | boolean>>;
  /** A list filter: rows whose column is one of the values. */
  within?: readonly [column: string, values: readonly string[]];
}

/** Every row of the read, however many pages it takes. */
export function readTable<T = Row>(client: SupabaseClient, read: TableRead): Promise<ReadOutcome<T>> {
  return readAllPages<T>((from, to) => {
    let q = client.from(read.table).select(read.columns ?? '*');
    for (const [column, value] of Object.entries(read.eq ?? {})) q = q.eq(column, value);
    if (read.within) q = q.in(read.within[0], read.within[1] as string[]);
    for (const [column, ascending] of read.order) q = q.order(column, { ascending });
    return q.range(from, to) as unknown as PromiseLike<{ data: T[] | null; error: CloudFailure | null }>;
  });
}

/** The journal's tables as `loadAll` reads them: the order each list is shown in, then a tie-breaker. */
export const JOURNAL_READS = {
  accounts: {
    table: 'accounts',
    order: [
      ['created_at', true],
      ['id', true],
    ],
  },
  instruments: {
    table: 'instruments',
    order: [
      ['symbol', false],
      ['id', true],
    ],
  },
  trades: {
    table: 'trades',
    order: [
      ['open_time', false],
      ['id', true],
    ],
  },
  categories: {
    table: 'library_categories',
    columns: 'id,name,sort_order',
    order: [
      ['sort_order', true],
      ['id', true],
    ],
  },
  entries: {
    table: 'library_entries',
    order: [
      ['updated_at', false],
      ['id', true],
    ],
  },
  links: {
    table: 'library_links',
    order: [
      ['created_at', false],
      ['id', true],
    ],
  },
  tradeLinks: {
    table: 'trade_library_links',
    columns: 'trade_id,entry_id',
    order: [
      ['trade_id', true],
      ['entry_id', true],
    ],
  },
  payouts: {
    table: 'payouts',
    order: [
      ['date', true],
      ['id', true],
    ],
  },
} as const satisfies Record<string, TableRead>;

/** The nine backup tables, read whole with all columns; ordered only so that paging is stable. */
export const BACKUP_READS = {
  accounts: {
    table: 'accounts',
    order: [
      ['created_at', true],
      ['id', true],
    ],
  },
  instruments: { table: 'instruments', order: [['id', true]] },
  trades: {
    table: 'trades',
    order: [
      ['open_time', true],
      ['id', true],
    ],
  },
  daily_notes: {
    table: 'daily_notes',
    order: [
      ['trading_day', true],
      ['id', true],
    ],
  },
  payouts: {
    table: 'payouts',
    order: [
      ['date', true],
      ['id', true],
    ],
  },
  categories: {
    table: 'library_categories',
    order: [
      ['sort_order', true],
      ['id', true],
    ],
  },
  entries: {
    table: 'library_entries',
    order: [
      ['created_at', true],
      ['id', true],
    ],
  },
  links: {
    table: 'library_links',
    order: [
      ['created_at', true],
      ['id', true],
    ],
  },
  trade_links: {
    table: 'trade_library_links',
    order: [
      ['trade_id', true],
      ['entry_id', true],
    ],
  },
} as const satisfies Record<BackupList, TableRead>;

/** The rows of a whole-table read, or a `UserError` with the mapped text. */
export function checkRead<T>(outcome: ReadOutcome<T>): T[] {
  return checkCloudResult(outcome) ?? [];
}
