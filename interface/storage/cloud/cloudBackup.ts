// Export and restore of the cloud journal. A restore adds only what is missing:
// rows whose key exists are skipped by the database, instruments are matched by
// their exact symbol, and the starter categories and template entry by name.
import type { SupabaseClient } from '@supabase/supabase-js';
import type { Settings } from '../../domain';
import type { Backup, RestoreCounts } from '../backend';
import { BACKUP_APP, BACKUP_LISTS, BACKUP_VERSION, pointedThrough, starterTwins } from '../journalBackup';
import { JOURNAL_TABLES, TABLES, type BackupList } from '../schema';
import { newId } from '../ids';
import { BATCH_SIZE, chunk } from './bulk';
import { checkCloudResult } from './errors';
import { normalizeSettings, SETTINGS_COLUMNS } from './settings';
import { BACKUP_READS, checkRead, readTable, type Row } from './tables';

/** Every journal row of the signed-in user (all columns) and the settings completed from the defaults. */
export async function exportCloudJournal(client: SupabaseClient, now: () => Date = () => new Date()): Promise<Backup> {
  const reads = Object.fromEntries(
    Object.entries(BACKUP_READS).map(([key, read]) => [key, readTable<Row>(client, read)]),
  ) as Record<keyof typeof BACKUP_READS, ReturnType<typeof readTable<Row>>>;
  const lists: Partial<Record<keyof typeof BACKUP_READS, Row[]>> = {};
  for (const key of Object.keys(BACKUP_READS) as (keyof typeof BACKUP_READS)[]) {
    lists[key] = checkRead(await reads[key]);
  }
  const settingsRow = checkCloudResult(
    await client.from('user_settings').select(SETTINGS_COLUMNS.join(',')).maybeSingle(),
  );
  const doc: Record<string, unknown> = { app: BACKUP_APP, version: BACKUP_VERSION, exported_at: now().toISOString() };
  for (const list of BACKUP_LISTS) doc[list] = lists[list];
  doc.settings = normalizeSettings(settingsRow as Partial<Record<keyof Settings, unknown>> | null);
  return doc as unknown as Backup;
}

const INSTRUMENTS_TABLE = TABLES.instruments.cloud.table;

/** The backup lists a restore sends after the instruments, in this order: a row's parents before it. */
const RESTORE_ORDER = [
  'categories',
  'accounts',
  'trades',
  'daily_notes',
  'payouts',
  'entries',
  'links',
  'trade_links',
] as const satisfies readonly BackupList[];

// Compile-time guard: a list added to the backup but not to the restore order fails here.
const restoreOrderCovers: [Exclude<BackupList, 'instruments' | (typeof RESTORE_ORDER)[number]>] extends [never]
  ? true
  : false = true;
void restoreOrderCovers;

/** Each restored list with its table and the key that makes a row "existing", from the tables' declarations. */
const RESTORED_TABLES = RESTORE_ORDER.map((from) => {
  const { cloud } = JOURNAL_TABLES.find((t) => t.backup === from)!;
  return { from, table: cloud.table, key: cloud.key };
});

/** A copy of a backup row without its owner: the database gives it to the signed-in user. */
function withoutOwner(row: unknown): Row {
  const { user_id: _owner, ...rest } = (row ?? {}) as Row;
  return rest;
}

/** Sends rows in batches of 200, skipping rows whose key exists; returns the rows the database inserted. */
async function insertMissing(
  client: SupabaseClient,
  table: string,
  key: string,
  rows: readonly Row[],
  returned: string = key,
): Promise<Row[]> {
  const inserted: Row[] = [];
  for (const batch of chunk(rows, BATCH_SIZE)) {
    const outcome = await client
      .from(table)
      .upsert(batch, { onConflict: key, ignoreDuplicates: true, defaultToNull: false })
      .select(returned);
    inserted.push(...((checkCloudResult(outcome) ?? []) as unknown as Row[]));
  }
  return inserted;
}

/** Every row of one of the user's tables, the named columns only; a failed read counts as none. */
async function userRows<T>(client: SupabaseClient, table: string, columns: string): Promise<T[]> {
  const read = await readTable<T>(client, { table, columns, order: [['id', true]] });
  return read.data ?? [];
}

async function instrumentsBySymbol(client: SupabaseClient): Promise<Map<string, string>> {
  const read = await readTable<{ id: string; symbol: string }>(client, {
    table: TABLES.instruments.cloud.table,
    columns: 'id,symbol',
    order: [['id', true]],
  });
  return new Map((read.data ?? []).map((i) => [i.symbol, i.id]));
}

/**
 * Adds the backup's rows that the journal lacks; settings are never restored.
 * An instrument whose id is already taken under another symbol (by this user or
 * anyone else) is added under a new id, and its trades follow it.
 */
export async function restoreCloudJournal(client: SupabaseClient, backup: Backup): Promise<RestoreCounts> {
  // A failed read counts as no instruments: the database still refuses a duplicate symbol.
  const bySymbol = await instrumentsBySymbol(client);
  const wanted: Row[] = [];
  const wantedSymbols = new Set<string>();
  for (const raw of backup.instruments ?? []) {
    const row = withoutOwner(raw);
    const symbol = row.symbol as string;
    // One row per new symbol: a second one would only clash with the first.
    if (bySymbol.has(symbol) || wantedSymbols.has(symbol)) continue;
    wantedSymbols.add(symbol);
    wanted.push(row);
  }
  const learn = (rows: Row[]) => {
    for (const r of rows) bySymbol.set(r.symbol as string, r.id as string);
    return rows.length;
  };
  let instrumentCount = learn(await insertMissing(client, INSTRUMENTS_TABLE, 'id', wanted, 'id,symbol'));
  for (const [symbol, id] of await instrumentsBySymbol(client)) bySymbol.set(symbol, id);

  // Neither inserted nor found by symbol: the id exists under another symbol. Such rows get new ids.
  const clashed = wanted.filter((row) => !bySymbol.has(row.symbol as string)).map((row) => ({ ...row, id: newId() }));
  if (clashed.length)
    instrumentCount += learn(await insertMissing(client, INSTRUMENTS_TABLE, 'id', clashed, 'id,symbol'));

  const instrumentIds = new Map<string, string>();
  for (const raw of backup.instruments ?? []) {
    const row = raw as unknown as Row;
    const mapped = bySymbol.get(row.symbol as string);
    if (mapped !== undefined) instrumentIds.set(row.id as string, mapped);
  }

  // The user's own starter categories and template entry stand for the backup's.
  const twins = starterTwins(
    await userRows(client, TABLES.library_categories.cloud.table, 'id,name'),
    await userRows(client, TABLES.library_entries.cloud.table, 'id,title,body_md'),
    backup,
  );

  const counts: RestoreCounts = { instruments: instrumentCount };
  for (const { from, table, key } of RESTORED_TABLES) {
    let rows = ((backup[from] ?? []) as unknown[]).map(withoutOwner);
    if (from === 'trades') rows = rows.map((t) => pointedThrough(t, 'instrument_id', instrumentIds));
    if (from === 'categories') rows = rows.filter((c) => !twins.categories.has(c.id as string));
    if (from === 'entries') {
      rows = rows
        .filter((e) => !twins.entries.has(e.id as string))
        .map((e) => pointedThrough(e, 'category_id', twins.categories));
    }
    if (from === 'links' || from === 'trade_links')
      rows = rows.map((l) => pointedThrough(l, 'entry_id', twins.entries));
    counts[from] = (await insertMissing(client, table, key, rows)).length;
  }
  return counts;
}
