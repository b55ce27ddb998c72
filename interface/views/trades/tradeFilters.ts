// The trade list's filters, search, paging and cumulative curve: pure functions over the
// journal's trades, so the page only renders what they give.
import { dayKey, displayTz, instantMs, roundCents, zonedParts, type InstantInput, type Trade } from '../../domain';

export type OutcomeFilter = 'all' | 'win' | 'loss' | 'breakeven' | 'open';
export type SessionFilter = 'all' | 'Asia' | 'London' | 'NY' | 'other';
export type RulesFilter = 'all' | 'followed' | 'broken' | 'needs';

export interface TradeFilters {
  q: string;
  account: string;
  instrument: string;
  outcome: OutcomeFilter;
  session: SessionFilter;
  rules: RulesFilter;
  from: string;
  to: string;
}

export const INITIAL_FILTERS: Readonly<TradeFilters> = Object.freeze({
  q: '',
  account: 'all',
  instrument: 'all',
  outcome: 'all',
  session: 'all',
  rules: 'all',
  from: '',
  to: '',
});

export const PAGE_SIZE = 25;

/** Milliseconds of a stored instant, or NaN when it cannot be read ("Z" and "+00:00" texts alike). */
export function instantOrNaN(value: InstantInput | null | undefined): number {
  if (value === null || value === undefined || value === '') return NaN;
  try {
    return instantMs(value);
  } catch {
    return NaN;
  }
}

/** The calendar day of an instant in the display zone ("" when the instant is unreadable). */
export function displayDayOf(instant: InstantInput, zone: string = displayTz): string {
  const ms = instantOrNaN(instant);
  if (Number.isNaN(ms)) return '';
  return dayKey(zonedParts(ms, zone));
}

// What search and the date filters need of each trade beyond its fields, worked out on
// first need and kept per stored record. Records are replaced, never changed, when the
// journal reloads or a trade is patched, so a record object is a safe key. The order and
// the curve read instants straight from the texts (a few arithmetic steps each): keeping
// them per record cost a large journal's first opening more than reading them again.
interface Prepared {
  /** Read on the first search: a page opened without one never builds ten thousand texts. */
  text: string | undefined;
  zone: string;
  day: string;
}

const prepared = new WeakMap<Trade, Prepared>();

/** The text that search looks in, lower-cased. */
export function searchTextOf(t: Trade): string {
  return [
    t.entry_reason ?? '',
    t.reflection ?? '',
    t.notes ?? '',
    t.rule_break_notes ?? '',
    t.setup ?? '',
    Array.isArray(t.mistake_tags) ? t.mistake_tags.join(' ') : '',
    t.id,
  ]
    .join(' ')
    .toLowerCase();
}

function prep(t: Trade): Prepared {
  let p = prepared.get(t);
  if (!p) {
    p = { text: undefined, zone: '', day: '' };
    prepared.set(t, p);
  }
  return p;
}

function textOf(t: Trade): string {
  const p = prep(t);
  if (p.text === undefined) p.text = searchTextOf(t);
  return p.text;
}

function dayOf(t: Trade, zone: string): string {
  const p = prep(t);
  if (p.zone !== zone) {
    const openMs = instantOrNaN(t.open_time);
    p.day = Number.isNaN(openMs) ? '' : dayKey(zonedParts(openMs, zone));
    p.zone = zone;
  }
  return p.day;
}

/** An open instant as the order reads it: an unreadable one after every other. */
const openKey = (t: Trade) => {
  const ms = instantOrNaN(t.open_time);
  return Number.isNaN(ms) ? -Infinity : ms;
};

// The order of each list handed in, kept for as long as that list lives: a page opened again
// on the same journal reads it back, and the close order kept per sorted list (below) with it.
const newestFirst = new WeakMap<readonly Trade[], readonly Trade[]>();

/**
 * Latest open first by instant; equal or unreadable times keep their given order. The same
 * array comes back for as long as `trades` is the same list.
 */
export function sortNewestFirst(trades: readonly Trade[]): readonly Trade[] {
  let order = newestFirst.get(trades);
  if (!order) {
    order = orderByOpen(trades);
    newestFirst.set(trades, order);
  }
  return order;
}

function orderByOpen(trades: readonly Trade[]): Trade[] {
  // The journal hands its trades over latest first already: one pass finds that out.
  let ordered = true;
  let previous = trades.length ? openKey(trades[0]) : 0;
  for (let i = 1; i < trades.length && ordered; i++) {
    const key = openKey(trades[i]);
    ordered = previous >= key;
    previous = key;
  }
  if (ordered) return trades.slice();
  const keyed = trades.map((t, i) => ({ t, i, ms: openKey(t) }));
  keyed.sort((a, b) => (a.ms === b.ms ? a.i - b.i : b.ms - a.ms));
  return keyed.map((k) => k.t);
}

/** Whether one trade passes every filter but the search text. */
function passes(t: Trade, f: TradeFilters, zone: string): boolean {
  if (f.account !== 'all' && t.account_id !== f.account) return false;
  if (f.instrument !== 'all' && t.instrument_id !== f.instrument) return false;
  if (f.outcome === 'open') {
    if (t.status !== 'open') return false;
  } else if (f.outcome !== 'all' && t.result !== f.outcome) return false;
  if (f.session !== 'all' && t.session !== f.session) return false;
  if (f.rules === 'followed' && t.followed_rules !== true) return false;
  if (f.rules === 'broken' && t.followed_rules !== false) return false;
  if (f.rules === 'needs' && !t.needs_reflection) return false;
  if (f.from || f.to) {
    const day = dayOf(t, zone);
    if (f.from && !(day >= f.from)) return false;
    if (f.to && !(day !== '' && day <= f.to)) return false;
  }
  return true;
}

/**
 * The trades that pass the filters, latest open first. `sorted` may be handed in already
 * sorted (by `sortNewestFirst`) so that typing in the search box does not sort again.
 */
export function filterTrades(
  trades: readonly Trade[],
  filters: TradeFilters,
  { zone = displayTz, sorted = false }: { zone?: string; sorted?: boolean } = {},
): Trade[] {
  const list = sorted ? trades : sortNewestFirst(trades);
  const q = filters.q.trim().toLowerCase();
  const out: Trade[] = [];
  for (const t of list) {
    if (!passes(t, filters, zone)) continue;
    if (q && !textOf(t).includes(q)) continue;
    out.push(t);
  }
  return out;
}

/** The number of pages for a count of rows (at least one). */
export function pageCount(count: number, size: number = PAGE_SIZE): number {
  return Math.max(1, Math.ceil(count / size));
}

/** A page index brought inside the pages that exist, so a shrunk list never shows an empty page. */
export function clampPage(page: number, count: number, size: number = PAGE_SIZE): number {
  const last = pageCount(count, size) - 1;
  if (!Number.isFinite(page) || page < 0) return 0;
  return Math.min(Math.floor(page), last);
}

/** The rows of a (clamped) page and its "Showing a-b of n" bounds. */
export function pageSlice<T>(rows: readonly T[], page: number, size: number = PAGE_SIZE) {
  const index = clampPage(page, rows.length, size);
  const start = index * size;
  const end = Math.min(rows.length, start + size);
  return {
    index,
    pages: pageCount(rows.length, size),
    rows: rows.slice(start, end),
    first: rows.length === 0 ? 0 : start + 1,
    last: end,
  };
}

// The closed trades of a list in close order, worked out once per list: the search and
// the filters only pick from it, so a keystroke reads no close time; a saved trade makes a
// new list, ordered afresh.
const closeOrders = new WeakMap<readonly Trade[], readonly Trade[]>();

/**
 * The closed trades of `trades` by close instant, a missing or unreadable close first and
 * equal instants in list order; the same array comes back for as long as `trades` is the same list.
 */
export function closedByCloseTime(trades: readonly Trade[]): readonly Trade[] {
  let order = closeOrders.get(trades);
  if (!order) {
    const keyed = trades.filter((t) => t.status === 'closed').map((t, i) => ({ t, i, ms: instantOrNaN(t.close_time) }));
    keyed.sort((a, b) => {
      const am = Number.isNaN(a.ms) ? -Infinity : a.ms;
      const bm = Number.isNaN(b.ms) ? -Infinity : b.ms;
      return am === bm ? a.i - b.i : am - bm;
    });
    order = keyed.map((k) => k.t);
    closeOrders.set(trades, order);
  }
  return order;
}

/**
 * Running net P&L over the closed trades by close instant (a missing close sorts first).
 * `whole` is a list that holds `trades` in the same relative order (the list they were
 * filtered from): its close order is reused, so only membership is checked per call.
 */
export function cumulativePnl(trades: readonly Trade[], whole: readonly Trade[] = trades): { v: number }[] {
  const order = closedByCloseTime(whole);
  const picked = whole === trades || trades.length === whole.length ? null : new Set(trades);
  const out: { v: number }[] = [];
  let total = 0;
  for (const t of order) {
    if (picked && !picked.has(t)) continue;
    total = roundCents(total + (t.pnl_usd ?? 0));
    out.push({ v: total });
  }
  return out;
}

export type RangePreset = '7D' | '30D' | 'MTD' | 'ALL';

/** The date bounds a range preset sets, counted from `now` in the display zone. */
export function rangePreset(
  preset: RangePreset,
  now: InstantInput,
  zone: string = displayTz,
): { from: string; to: string } {
  const nowMs = instantMs(now);
  if (preset === 'ALL') return { from: '', to: '' };
  if (preset === 'MTD') return { from: displayDayOf(nowMs, zone).slice(0, 8) + '01', to: '' };
  const days = preset === '7D' ? 7 : 30;
  return { from: displayDayOf(nowMs - days * 86_400_000, zone), to: '' };
}

/** Trades of the filtered account (all accounts for "all") still waiting for their log. */
export function needsLogCount(trades: readonly Trade[], account: string): number {
  let n = 0;
  for (const t of trades) if (t.needs_reflection && (account === 'all' || t.account_id === account)) n++;
  return n;
}

/** Whether the filters differ from the initial ones, as "Reset filters" decides. */
export function filtersChanged(filters: TradeFilters): boolean {
  return (Object.keys(INITIAL_FILTERS) as (keyof TradeFilters)[]).some((key) => filters[key] !== INITIAL_FILTERS[key]);
}

/** "trade" or "trades" after a count. */
export function plural(n: number, word: string): string {
  return `${n} ${word}${n === 1 ? '' : 's'}`;
}

/**
 * At most about `limit` points of a curve for drawing: each run of neighbouring points keeps
 * its lowest and highest in their order, and the last point stays, so the drawn line keeps
 * its extremes and its end. A chart a few hundred pixels wide shows no more anyway, and
 * drawing every one of ten thousand points would hold up each keystroke of the search.
 */
export function thinCurve<T extends { v: number }>(points: readonly T[], limit = 500): T[] {
  if (points.length <= limit) return points.slice();
  const size = Math.ceil(points.length / Math.max(1, Math.floor(limit / 2)));
  const out: T[] = [];
  for (let start = 0; start < points.length; start += size) {
    const end = Math.min(points.length, start + size);
    let lo = start;
    let hi = start;
    for (let i = start + 1; i < end; i++) {
      if (points[i].v < points[lo].v) lo = i;
      if (points[i].v > points[hi].v) hi = i;
    }
    if (lo === hi) out.push(points[lo]);
    else out.push(points[Math.min(lo, hi)], points[Math.max(lo, hi)]);
  }
  if (out[out.length - 1] !== points[points.length - 1]) out.push(points[points.length - 1]);
  return out;
}
