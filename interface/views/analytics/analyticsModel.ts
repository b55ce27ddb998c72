// What the analytics page asks of the rules engine: which trades are in view and
// how each breakdown keys and orders its groups. The figures themselves are the
// engine's (`groupStats`, `summarizeTrades`, …).
import {
  biasAlignment,
  displayTz,
  groupStats,
  pad2,
  zonedParts,
  settleList,
  type Account,
  type GroupRow,
  type Trade,
} from '../../domain';

export type AnalyticsMode = 'live' | 'backtest';
export type AnalyticsRange = '30D' | '90D' | '365D' | 'ALL';

export const ANALYTICS_RANGES: Record<AnalyticsRange, number | null> = { '30D': 30, '90D': 90, '365D': 365, ALL: null };
export const RANGE_OPTIONS: { value: AnalyticsRange; label: string }[] = [
  { value: '30D', label: '30D' },
  { value: '90D', label: '90D' },
  { value: '365D', label: '1Y' },
  { value: 'ALL', label: 'All time' },
];

const WEEKDAYS = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];

export interface BreakdownOption {
  value: string;
  label: string;
  key: (t: Trade) => string | null | undefined;
  order: readonly string[];
}

// Reading a wall clock goes through Intl and dominates a weekday or hour breakdown of
// thousands of trades; open times repeat across switches, so their parts are kept.
const zonedCache = new Map<string, ReturnType<typeof zonedParts> | null>();
const ZONED_CACHE_LIMIT = 100_000;

function zoned(t: Trade) {
  const key = `${displayTz}|${t.open_time}`;
  let parts = zonedCache.get(key);
  if (parts === undefined) {
    try {
      parts = zonedParts(t.open_time, displayTz);
    } catch {
      parts = null;
    }
    if (zonedCache.size >= ZONED_CACHE_LIMIT) zonedCache.clear();
    zonedCache.set(key, parts);
  }
  return parts;
}

export const BREAKDOWN_OPTIONS: readonly BreakdownOption[] = [
  { value: 'session', label: 'Session', key: (t) => t.session || null, order: ['Asia', 'London', 'NY', 'other'] },
  { value: 'bias', label: 'H1 bias', key: (t) => t.h1_bias || null, order: ['bull', 'bear', 'range', 'unset'] },
  {
    value: 'alignment',
    label: 'With / against bias',
    key: (t) => biasAlignment(t),
    order: ['with', 'against', 'range', 'unset'],
  },
  {
    value: 'sweep',
    label: 'Sweep',
    key: (t) => (t.had_sweep == null ? 'unknown' : t.had_sweep ? 'swept' : 'no sweep'),
    order: ['swept', 'no sweep', 'unknown'],
  },
  {
    value: 'direction',
    label: 'Direction',
    key: (t) => (t.direction === 'long' ? 'long (buy)' : 'short (sell)'),
    order: [],
  },
  {
    value: 'weekday',
    label: 'Weekday',
    key: (t) => {
      const p = zoned(t);
      return p ? WEEKDAYS[p.weekday] : null;
    },
    order: ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'],
  },
  {
    value: 'hour',
    label: 'Hour of day',
    key: (t) => {
      const p = zoned(t);
      return p ? `${pad2(p.hour)}:00` : null;
    },
    order: [],
  },
];

export function breakdownOption(value: string): BreakdownOption {
  return BREAKDOWN_OPTIONS.find((o) => o.value === value) ?? BREAKDOWN_OPTIONS[0];
}

export function breakdownRows(trades: readonly Trade[], breakdown: string): GroupRow[] {
  const option = breakdownOption(breakdown);
  return groupStats(trades, option.key, option.order);
}

/** The group key as shown: first letter upper-cased, "NY" spelled out. */
export function groupLabel(key: string): string {
  if (key === 'NY') return 'New York';
  return key.charAt(0).toUpperCase() + key.slice(1);
}

export function eligibleAccounts(accounts: readonly Account[], mode: AnalyticsMode): Account[] {
  return accounts.filter((a) => !a.archived && (mode === 'backtest' ? a.type === 'backtest' : a.type !== 'backtest'));
}

export function cutoffIso(range: AnalyticsRange, nowMs: number): string | null {
  const days = ANALYTICS_RANGES[range];
  return days == null ? null : new Date(nowMs - days * 86_400_000).toISOString();
}

/**
 * `compute` over a trade list, answered once per list. The journal's lists are kept while it
 * is unchanged and `tradesInView` hands out the same list for the same choice, so coming back
 * to the page reads its figures back instead of going over every trade again. Read only.
 */
export function perList<R>(compute: (trades: readonly Trade[]) => R): (trades: readonly Trade[]) => R {
  const cache = new WeakMap<readonly Trade[], { value: R }>();
  return (trades) => {
    let entry = cache.get(trades);
    if (!entry) cache.set(trades, (entry = { value: compute(trades) }));
    return entry.value;
  };
}

// Per journal trade list: the lists in view by accounts and cut-off. A ranged view moves its
// cut-off by the minute, so only the latest few are kept.
const inView = new WeakMap<readonly Trade[], Map<string, readonly Trade[]>>();
const IN_VIEW_LIMIT = 8;

/** `filterTrades`, the same list for as long as `trades` and the choice stay the same. Shared: read only. */
export function tradesInView(
  trades: readonly Trade[],
  accountIds: ReadonlySet<string>,
  cutoff: string | null,
): readonly Trade[] {
  let lists = inView.get(trades);
  if (!lists) inView.set(trades, (lists = new Map()));
  const key = `${[...accountIds].sort().join(',')}|${cutoff ?? ''}`;
  let list = lists.get(key);
  if (!list) {
    if (lists.size >= IN_VIEW_LIMIT) lists.clear();
    // Settled, so the rules keep what they derive from it as they do for the journal's own lists.
    list = settleList(filterTrades(trades, accountIds, cutoff));
    lists.set(key, list);
  }
  return list;
}

/** Trades of the chosen accounts whose close (or, while open, open) time is at or after the cut-off. */
export function filterTrades(
  trades: readonly Trade[],
  accountIds: ReadonlySet<string>,
  cutoff: string | null,
): Trade[] {
  return trades.filter((t) => {
    if (!accountIds.has(t.account_id)) return false;
    if (cutoff == null) return true;
    const when = t.close_time || t.open_time;
    return when >= cutoff;
  });
}

/** Minutes as "<m>m" or "<h>h <m>m", after rounding to whole minutes. */
export function holdText(minutes: number | null | undefined): string {
  if (minutes == null || !Number.isFinite(minutes)) return '—';
  const m = Math.round(minutes);
  return m < 60 ? `${m}m` : `${Math.floor(m / 60)}h ${m % 60}m`;
}

export function streakText(current: { kind: string; length: number } | null): string {
  if (!current) return '—';
  const { kind, length } = current;
  if (kind === 'breakeven') return `${length} BE`;
  const word = kind === 'win' ? 'win' : 'loss';
  return `${length} ${word}${length > 1 ? (kind === 'win' ? 's' : 'es') : ''}`;
}
