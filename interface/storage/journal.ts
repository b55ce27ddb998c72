import type {
  Account,
  DailyNote,
  Instrument,
  JournalData,
  LibraryCategory,
  LibraryEntry,
  LibraryLink,
  Payout,
  Screenshot,
  Settings,
  Trade,
  TradeLibraryLink,
} from '../domain';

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

/** The list-valued keys of a `Journal`, in storage order. */
export const JOURNAL_LIST_KEYS = [
  'accounts',
  'instruments',
  'trades',
  'notes',
  'payouts',
  'categories',
  'entries',
  'links',
  'tradeLinks',
  'shots',
] as const;

export type JournalListKey = (typeof JOURNAL_LIST_KEYS)[number];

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

export function journalData(j: Journal): JournalData {
  return copyJson({
    accounts: j.accounts,
    instruments: j.instruments,
    settings: j.settings,
    trades: tradesNewestFirst(j.trades),
    categories: j.categories,
    entries: j.entries,
    links: j.links,
    tradeLinks: j.tradeLinks,
    payouts: j.payouts,
  });
}
