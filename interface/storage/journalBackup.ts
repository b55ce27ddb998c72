import {
  isRecord,
  type Instrument,
  type LibraryCategory,
  type LibraryEntry,
  type Trade,
  type TradeLibraryLink,
} from '../domain';
import type { Backup, RestoreCounts } from './backend';
import { UserError } from './errors';
import { copyJson, type Journal, type JournalListKey } from './journal';
import { checkRecord } from './recordCheck';
import { JOURNAL_TABLES, type BackupList, type TableShape } from './schema';
import { STARTER_CATEGORIES, STARTER_ENTRY_TITLE } from './starter';

export const BACKUP_APP = 'fernhollow';
export const BACKUP_VERSION = 1;

export type { BackupList } from './schema';

/** The tables a backup holds, in document order. */
const BACKED_UP = JOURNAL_TABLES.filter((t): t is Extract<(typeof JOURNAL_TABLES)[number], { backup: BackupList }> =>
  Boolean(t.backup),
);

/** The record lists of a backup, in document order; every one must be present. */
export const BACKUP_LISTS: readonly BackupList[] = Object.freeze(BACKED_UP.map((t) => t.backup));

/** A backup document's keys, in document order. */
export const BACKUP_KEYS = [
  'app',
  'version',
  'exported_at',
  ...BACKUP_LISTS,
  'settings',
] as const satisfies readonly (keyof Backup)[];

// Compile-time guard: a key added to the document type but not to the list fails here.
const backupKeysCover: [Exclude<keyof Backup, (typeof BACKUP_KEYS)[number]>] extends [never] ? true : false = true;
void backupKeysCover;

/** The whole journal but screenshots, as a detached backup document. */
export function exportJournal(j: Journal, exportedAt: string): Backup {
  const doc: Record<string, unknown> = { app: BACKUP_APP, version: BACKUP_VERSION, exported_at: exportedAt };
  for (const table of BACKED_UP) doc[table.backup] = j[table.key];
  doc.settings = j.settings;
  return copyJson(doc) as unknown as Backup;
}

type IdRecord = { id: string };

/** Backup ids of starter records that the journal holds under other ids → the journal's ids. */
export interface StarterTwins {
  categories: Map<string, string>;
  entries: Map<string, string>;
}

/**
 * A fresh journal's starter categories and template entry were made with ids of
 * their own, so a backup's starter records never share their ids. A backup record
 * is the same starter record when its id is not in the journal and it matches one
 * there: a category by its name (one of the starter names), an entry by its title
 * (the template's) and its text. Restores take those as present and point what
 * refers to them at the journal's own, instead of adding the starter content twice.
 */
export function starterTwins(
  categories: readonly Pick<LibraryCategory, 'id' | 'name'>[],
  entries: readonly Pick<LibraryEntry, 'id' | 'title' | 'body_md'>[],
  backup: Pick<Backup, 'categories' | 'entries'>,
): StarterTwins {
  const twins: StarterTwins = { categories: new Map(), entries: new Map() };
  const categoryIds = new Set(categories.map((c) => c.id));
  const starterByName = new Map(
    categories.filter((c) => STARTER_CATEGORIES.includes(c.name)).map((c) => [c.name, c.id]),
  );
  for (const raw of (backup.categories ?? []) as unknown[]) {
    if (!isRecord(raw) || typeof raw.id !== 'string' || categoryIds.has(raw.id)) continue;
    const twin = typeof raw.name === 'string' ? starterByName.get(raw.name) : undefined;
    if (twin !== undefined) twins.categories.set(raw.id, twin);
  }
  const entryIds = new Set(entries.map((e) => e.id));
  const templates = entries.filter((e) => e.title === STARTER_ENTRY_TITLE);
  for (const raw of (backup.entries ?? []) as unknown[]) {
    if (!isRecord(raw) || typeof raw.id !== 'string' || entryIds.has(raw.id) || raw.title !== STARTER_ENTRY_TITLE)
      continue;
    const twin = templates.find((e) => e.body_md === raw.body_md);
    if (twin !== undefined) twins.entries.set(raw.id, twin.id);
  }
  return twins;
}

/** A copy of the row with the named reference pointed through the map, when the map has it. */
export function pointedThrough<T extends Record<string, unknown>>(
  row: T,
  field: string,
  ids: ReadonlyMap<string, string>,
): T {
  const id = row[field];
  const moved = typeof id === 'string' ? ids.get(id) : undefined;
  return moved === undefined ? row : { ...row, [field]: moved };
}

function recordOf(list: string, row: unknown, n: number): Record<string, unknown> {
  if (!isRecord(row)) {
    throw new UserError(`Backup ${list} item ${n} is not a record`);
  }
  return row as Record<string, unknown>;
}

/** A detached copy of a backup row that is about to be added, checked like any record entering the journal. */
function rowOf(table: TableShape, list: string, row: unknown, n: number): Record<string, unknown> {
  try {
    return checkRecord(table, copyJson(recordOf(list, row, n)));
  } catch (err) {
    if (err instanceof UserError) throw new UserError(`Backup ${list} item ${n}: ${err.message}`);
    throw err;
  }
}

function requireId(row: Record<string, unknown>, list: string, n: number): string {
  if (typeof row.id !== 'string' || row.id === '') throw new UserError(`Backup ${list} item ${n} has no id`);
  return row.id;
}

/**
 * Adds to the journal what the backup has and the journal lacks, and returns the
 * rows added per table. Every row to be added is checked before anything is
 * added, so a refused backup changes nothing; rows already in the journal are
 * left as they are. Rows are copied as they come (not derived); settings are
 * never restored.
 */
export function restoreJournal(
  j: Journal,
  backup: Backup,
  makeId: () => string,
  tables: readonly TableShape[] = JOURNAL_TABLES,
): RestoreCounts {
  const tableOf = (key: JournalListKey) => tables.find((t) => t.key === key)!;
  // Instruments are matched by symbol in any letter case; a new one whose id is taken gets a fresh id.
  const idBySymbol = new Map<string, string>(j.instruments.map((i) => [i.symbol.toUpperCase(), i.id]));
  const takenInstrumentIds = new Set(j.instruments.map((i) => i.id));
  const newInstruments: Instrument[] = [];
  const instrumentIdMap = new Map<string, string>();
  (backup.instruments ?? []).forEach((raw, i) => {
    const row = rowOf(tableOf('instruments'), 'instruments', raw, i + 1) as unknown as Instrument;
    requireId(row as unknown as Record<string, unknown>, 'instruments', i + 1);
    const symbol = row.symbol.toUpperCase();
    if (!idBySymbol.has(symbol)) {
      const id = takenInstrumentIds.has(row.id) ? makeId() : row.id;
      takenInstrumentIds.add(id);
      newInstruments.push({ ...row, id });
      idBySymbol.set(symbol, id);
    }
    instrumentIdMap.set(row.id, idBySymbol.get(symbol)!);
  });

  const twins = starterTwins(j.categories, j.entries, backup);
  const additions = new Map<keyof Journal, IdRecord[]>();
  const counts: RestoreCounts = { instruments: newInstruments.length };
  // Every other list the backup holds is matched by id, in table order; the trade links are matched by both ends below.
  for (const table of tables) {
    if (table.backup === null || table.key === 'instruments' || table.key === 'tradeLinks') continue;
    const key = table.key as JournalListKey;
    const from = table.backup as BackupList;
    const present = new Set((j[key] as IdRecord[]).map((r) => r.id));
    // The backup's starter records that the journal holds under its own ids count as present.
    if (key === 'categories') for (const id of twins.categories.keys()) present.add(id);
    if (key === 'entries') for (const id of twins.entries.keys()) present.add(id);
    const added: IdRecord[] = [];
    ((backup[from] ?? []) as unknown[]).forEach((raw, i) => {
      const id = requireId(recordOf(from, raw, i + 1), from, i + 1);
      // An id already present, or repeated in this backup, is left as the journal has it.
      if (present.has(id)) return;
      present.add(id);
      let row = rowOf(table, from, raw, i + 1);
      if (key === 'trades') row = pointedThrough(row, 'instrument_id', instrumentIdMap);
      if (key === 'entries') row = pointedThrough(row, 'category_id', twins.categories);
      if (key === 'links') row = pointedThrough(row, 'entry_id', twins.entries);
      added.push(row as IdRecord);
    });
    additions.set(key, added);
    counts[from] = added.length;
  }

  // A trade must name an instrument, or the pages could not show it.
  const instrumentIds = new Set([...j.instruments, ...newInstruments].map((i) => i.id));
  for (const trade of additions.get('trades') as Trade[]) {
    if (!instrumentIds.has(trade.instrument_id)) {
      throw new UserError(`Trade ${trade.id} points to a missing instrument`);
    }
  }

  const links = ((backup.trade_links ?? []) as unknown[]).map(
    (raw, i) =>
      pointedThrough(
        rowOf(tableOf('tradeLinks'), 'trade_links', raw, i + 1),
        'entry_id',
        twins.entries,
      ) as unknown as TradeLibraryLink,
  );

  // Everything checked: now the journal changes.
  j.instruments.push(...newInstruments);
  for (const [key, added] of additions) (j[key] as IdRecord[]).push(...added);

  // A trade link is added only when both its ends exist; links are not counted.
  const tradeIds = new Set(j.trades.map((t) => t.id));
  const entryIds = new Set(j.entries.map((e) => e.id));
  const pairs = new Set(j.tradeLinks.map((l) => `${l.trade_id}\n${l.entry_id}`));
  for (const link of links) {
    const pair = `${link.trade_id}\n${link.entry_id}`;
    if (tradeIds.has(link.trade_id) && entryIds.has(link.entry_id) && !pairs.has(pair)) {
      pairs.add(pair);
      j.tradeLinks.push(link);
    }
  }
  return counts;
}
