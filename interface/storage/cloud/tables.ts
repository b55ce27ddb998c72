// Whole-table reads of the cloud journal: every row, page by page, each read in
// a total order so that paging neither skips nor repeats a row.
import type { SupabaseClient } from '@supabase/supabase-js';
import { readAllPages } from './bulk';
import { checkCloudResult, type CloudFailure } from './errors';
import { JOURNAL_TABLES, TABLES, type BackupList, type TableName, type TableShape } from '../schema';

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

/** Each journal table's table in the cloud, by the journal table's name. */
export const CLOUD_TABLE = Object.freeze(Object.fromEntries(JOURNAL_TABLES.map((t) => [t.name, t.cloud.table]))) as {
  readonly [N in TableName]: string;
};

/** A table's declared columns as a read names them: the cloud's own columns (its owner, say) left out. */
export function cloudColumns(table: TableShape): string {
  return table.columns.map((c) => c.field).join(',');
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

type Order = TableRead['order'];

/** A whole-table read of a declared table, in the given order. */
function readOf(table: TableShape, order: Order, columns?: string): TableRead {
  return columns === undefined ? { table: table.cloud.table, order } : { table: table.cloud.table, columns, order };
}

const BY_ID: Order = [['id', true]];
const BY_PAIR: Order = [
  ['trade_id', true],
  ['entry_id', true],
];
const ascending = (column: string): Order => [[column, true], ...BY_ID];
const descending = (column: string): Order => [[column, false], ...BY_ID];

/** The journal's tables as `loadAll` reads them: the order each list is shown in, then a tie-breaker. */
export const JOURNAL_READS = {
  accounts: readOf(TABLES.accounts, ascending('created_at')),
  instruments: readOf(TABLES.instruments, descending('symbol')),
  trades: readOf(TABLES.trades, descending('open_time')),
  categories: readOf(TABLES.library_categories, ascending('sort_order'), cloudColumns(TABLES.library_categories)),
  entries: readOf(TABLES.library_entries, descending('updated_at')),
  links: readOf(TABLES.library_links, descending('created_at')),
  tradeLinks: readOf(TABLES.trade_library_links, BY_PAIR, cloudColumns(TABLES.trade_library_links)),
  payouts: readOf(TABLES.payouts, ascending('date')),
} as const satisfies Record<string, TableRead>;

/** The nine backup tables, read whole with all columns; ordered only so that paging is stable. */
export const BACKUP_READS = {
  accounts: readOf(TABLES.accounts, ascending('created_at')),
  instruments: readOf(TABLES.instruments, BY_ID),
  trades: readOf(TABLES.trades, ascending('open_time')),
  daily_notes: readOf(TABLES.daily_notes, ascending('trading_day')),
  payouts: readOf(TABLES.payouts, ascending('date')),
  categories: readOf(TABLES.library_categories, ascending('sort_order')),
  entries: readOf(TABLES.library_entries, ascending('created_at')),
  links: readOf(TABLES.library_links, ascending('created_at')),
  trade_links: readOf(TABLES.trade_library_links, BY_PAIR),
} as const satisfies Record<BackupList, TableRead>;

/** The rows of a whole-table read, or a `UserError` with the mapped text. */
export function checkRead<T>(outcome: ReadOutcome<T>): T[] {
  return checkCloudResult(outcome) ?? [];
}
