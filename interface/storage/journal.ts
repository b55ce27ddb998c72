import {
  freezeRecord,
  isFrozenRecord,
  settleList,
  type Account,
  type DailyNote,
  type Instrument,
  type JournalData,
  type LibraryCategory,
  type LibraryEntry,
  type LibraryLink,
  type Payout,
  type Screenshot,
  type Settings,
  type Trade,
  type TradeLibraryLink,
} from '../domain';
import { JOURNAL_TABLES, type JournalTable } from './schema';

export type { JournalData };

/** The whole journal as the store keeps it in memory; lists keep insertion order. */
export interface Journal {
  accounts: Account[];
  instruments: Instrument[];
  trades: Trade[];
  notes: DailyNote[];
  /** Screenshot records, without their display `url`. */
  shots: Screenshot[];
  settings: Settings;
  categories: LibraryCategory[];
  entries: LibraryEntry[];
  links: LibraryLink[];
  tradeLinks: TradeLibraryLink[];
  payouts: Payout[];
}

export type JournalListKey = JournalTable['key'];

/** The list-valued keys of a `Journal`, in storage order: one per declared table. */
export const JOURNAL_LIST_KEYS: readonly JournalListKey[] = Object.freeze(JOURNAL_TABLES.map((t) => t.key));

// Compile-time guard: every list of the journal has its table, and every table its list.
const listsMatchTables: [Exclude<keyof Journal, 'settings'>] extends [JournalListKey]
  ? [JournalListKey] extends [keyof Journal]
    ? true
    : false
  : false = true;
void listsMatchTables;

/**
 * A view of the journal as it stands now: fresh lists over the same records.
 * The store replaces records instead of changing them, so a save that renders
 * this view later still sees the journal of the moment the save started.
 */
export function snapshotJournal(j: Journal): Journal {
  return {
    accounts: j.accounts.slice(),
    instruments: j.instruments.slice(),
    trades: j.trades.slice(),
    notes: j.notes.slice(),
    shots: j.shots.slice(),
    settings: j.settings,
    categories: j.categories.slice(),
    entries: j.entries.slice(),
    links: j.links.slice(),
    tradeLinks: j.tradeLinks.slice(),
    payouts: j.payouts.slice(),
  };
}

/** Trades by `open_time`, latest first; equal times keep stored order. */
export function tradesNewestFirst(trades: readonly Trade[]): Trade[] {
  // The store keeps trades newest first as a rule: a list already in order is its own answer.
  let ordered = true;
  for (let i = 1; i < trades.length && ordered; i++) ordered = trades[i - 1].open_time >= trades[i].open_time;
  if (ordered) return trades.slice();
  // Array.prototype.sort is stable, so equal open times keep their stored order.
  return trades.slice().sort((a, b) => (a.open_time < b.open_time ? 1 : a.open_time > b.open_time ? -1 : 0));
}

/**
 * A deep copy of plain journal data (records, lists, settings). Records hold
 * only JSON values, and a hand copy of them is several times faster than
 * `structuredClone` on a large journal.
 */
export function copyJson<T>(value: T): T {
  if (typeof value !== 'object' || value === null) return value;
  if (Array.isArray(value)) return value.map(copyJson) as T;
  const out: Record<string, unknown> = {};
  for (const key in value) out[key] = copyJson((value as Record<string, unknown>)[key]);
  return out as T;
}

/** The lists of `JournalData` that keep the journal's stored order. */
const STORED_ORDER_KEYS = [
  'accounts',
  'instruments',
  'categories',
  'entries',
  'links',
  'tradeLinks',
  'payouts',
] as const;

/** Freezes a record and what it holds; a frozen value is taken as already done. */
export function deepFreeze<T>(value: T): T {
  if (typeof value !== 'object' || value === null || isFrozenRecord(value)) return value;
  // Records hold only JSON values, so there is no cycle to guard against: the values
  // within are frozen first and the record last. Reading the keys before the freeze
  // and stepping only into objects makes a large journal's first view about twice as
  // fast in the desktop's engine as a walk over every value of a frozen record.
  const record = value as Record<string, unknown>;
  const keys = Object.keys(record);
  for (let i = 0; i < keys.length; i++) {
    const inner = record[keys[i]];
    if (typeof inner === 'object' && inner !== null) deepFreeze(inner);
  }
  return freezeRecord(value);
}

function sameItems(a: readonly unknown[], b: readonly unknown[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

interface StoredChange {
  removed: ReadonlySet<Trade>;
  /** The new trades with their stored positions. */
  added: Map<Trade, number>;
}

/**
 * What changed between two stored trade lists, for the ways the store changes
 * them: records replaced in place, added at the front or the end, or removed.
 * Null for anything else.
 */
function storedChange(before: readonly Trade[], after: readonly Trade[]): StoredChange | null {
  const removed = new Set<Trade>();
  const added = new Map<Trade, number>();
  if (after.length === before.length) {
    for (let i = 0; i < after.length; i++) {
      if (after[i] !== before[i]) {
        removed.add(before[i]);
        added.set(after[i], i);
      }
    }
    return { removed, added };
  }
  if (after.length > before.length) {
    const front = after.length - before.length;
    let atFront = true;
    let atEnd = true;
    for (let i = 0; i < before.length && (atFront || atEnd); i++) {
      atFront &&= after[front + i] === before[i];
      atEnd &&= after[i] === before[i];
    }
    if (!atFront && !atEnd) return null;
    const from = atFront ? 0 : before.length;
    for (let i = from; i < from + front; i++) added.set(after[i], i);
    return { removed, added };
  }
  let k = 0;
  for (const trade of after) {
    while (k < before.length && before[k] !== trade) removed.add(before[k++]);
    if (k === before.length) return null;
    k++;
  }
  while (k < before.length) removed.add(before[k++]);
  return { removed, added };
}

/**
 * The next newest-first order of the trades, worked out from the previous one:
 * the trades still present keep their places, the new ones are sorted among
 * themselves and merged in. Ties on `open_time` go by stored position, exactly
 * as a stable sort of the stored list would place them. With it, the trades that
 * were not in the previous stored list (all of them when the order is sorted afresh).
 */
export function nextTradeChange(
  previousStored: readonly Trade[],
  previousOrder: readonly Trade[],
  stored: readonly Trade[],
): { order: Trade[]; added: Iterable<Trade> } {
  const change = storedChange(previousStored, stored);
  if (change === null) return { order: tradesNewestFirst(stored), added: stored };
  return { order: orderAfter(change, previousStored, previousOrder, stored), added: change.added.keys() };
}

function orderAfter(
  change: StoredChange,
  previousStored: readonly Trade[],
  previousOrder: readonly Trade[],
  stored: readonly Trade[],
): Trade[] {
  const { removed, added } = change;
  if (removed.size === added.size && removed.size <= 16 && stored.length === previousStored.length) {
    // Records replaced in place with the same open time keep their place in the order.
    const order = previousOrder.slice();
    let placed = 0;
    for (const [trade, at] of added) {
      const old = previousStored[at];
      if (old.open_time !== trade.open_time || removed.has(trade)) break;
      order[order.indexOf(old)] = trade;
      placed++;
    }
    if (placed === added.size) return order;
  }
  const kept = removed.size === 0 ? previousOrder.slice() : previousOrder.filter((t) => !removed.has(t));
  if (added.size === 0) return kept;
  // Positions of kept trades are looked up only on a tie with a new one, which is rare.
  let positions: Map<Trade, number> | null = null;
  const positionOf = (t: Trade) => {
    const at = added.get(t);
    if (at !== undefined) return at;
    positions ??= new Map(stored.map((s, i) => [s, i]));
    return positions.get(t)!;
  };
  const before = (a: Trade, b: Trade) =>
    a.open_time > b.open_time || (a.open_time === b.open_time && positionOf(a) < positionOf(b));
  const fresh = [...added.keys()].sort((a, b) => (before(a, b) ? -1 : before(b, a) ? 1 : 0));
  const merged = new Array<Trade>(stored.length);
  let i = 0;
  let j = 0;
  for (let m = 0; m < merged.length; m++) {
    if (j >= fresh.length || (i < kept.length && !before(fresh[j], kept[i]))) merged[m] = kept[i++];
    else merged[m] = fresh[j++];
  }
  return merged;
}

/**
 * Builds the `JournalData` that `loadAll` hands out, sharing the store's records
 * instead of copying them. Each call reuses the previous lists that did not
 * change (so their identity holds across a change) and freezes every record as it
 * is first handed out, so no page can change the journal behind the store's back.
 * The lists are new arrays, read-only by type and settled rather than frozen: a
 * page that changed one would change only its own view, never the store's lists.
 */
export function makeJournalView(): (j: Journal) => JournalData {
  let last: { data: JournalData; storedTrades: readonly Trade[] } | null = null;
  return (j) => {
    const previous = last?.data;
    let changed = !previous || previous.settings !== j.settings;
    const lists: Record<string, readonly object[]> = {};
    for (const key of STORED_ORDER_KEYS) {
      const reuse = previous && sameItems(previous[key], j[key]);
      lists[key] = reuse ? previous[key] : settleList((j[key] as object[]).map(deepFreeze));
      changed ||= !reuse;
    }
    let trades = previous?.trades;
    let storedTrades = last?.storedTrades ?? [];
    if (!previous || !sameItems(storedTrades, j.trades)) {
      // The first view has no order to work from: a plain sort is the cheaper way there.
      const { order, added } = previous
        ? nextTradeChange(storedTrades, previous.trades, j.trades)
        : { order: tradesNewestFirst(j.trades), added: j.trades };
      // Only the new records: the others were frozen when first handed out, and asking a
      // record whether it is frozen costs the desktop's engine about 2 µs, 100 ms at 50,000.
      for (const trade of added) deepFreeze(trade);
      trades = settleList(order);
      storedTrades = j.trades.slice();
      changed = true;
    }
    if (!changed) return previous!;
    const data = Object.freeze({
      accounts: lists.accounts,
      instruments: lists.instruments,
      settings: deepFreeze(j.settings),
      trades,
      categories: lists.categories,
      entries: lists.entries,
      links: lists.links,
      tradeLinks: lists.tradeLinks,
      payouts: lists.payouts,
    }) as JournalData;
    last = { data, storedTrades };
    return data;
  };
}
