// The closed history of an account with each trade's trading day, built once
// per call and shared by every account rule. Reading an instant's wall clock is
// the costly step of these rules, so each close time is read once and the
// answer is remembered: the dashboard recomputes the same trades every 30 s.

import { isFrozenRecord } from './frozen';
import { roundCents } from './records';
import type { Account, Trade } from './records';
import { instantMsOrNaN } from './time';
import { tradingDayReader } from './tradingDays';

export type LedgerTrade = Pick<Trade, 'id' | 'status' | 'close_time' | 'pnl_usd'>;

// Large journals: fresh lists of tens of thousands of entries cost more to
// allocate and first touch than the rules spend reading them, small objects per
// trade cost the collector more still, and every pass over the trade records
// reads far more memory than the few figures it needs. So the ledger keeps the
// closed history as compact lists in close order, in buffers shared by every
// ledger and reused from call to call; the walks read a trade record only for a
// field the ledger does not hold.
export interface Ledger<T extends LedgerTrade> {
  /** The trades as given. */
  trades: readonly T[];
  /** Number of trades in the closed history (closed, finite P&L, readable close time). */
  size: number;
  /**
   * Positions in `trades` of the closed history, ordered by close time as text
   * (ties keep input order); entries from `size` on are left over. The three
   * lists are shared: only the latest ledger built may read them, an older one
   * throws rather than read another's.
   */
  readonly order: Int32Array;
  /** Each one's P&L, in the same order. */
  readonly pnl: Float64Array;
  /** Each one's trading day of the close, in the same order. */
  readonly days: string[];
  /** P&L per trading day, keys in the order first met, rounded after each trade (as `dayPnl`). */
  daily: Map<string, number>;
  /**
   * Sum of the P&L of the trades whose trading day lies before `beforeDay`
   * (keys compared as text), added in input order and not rounded; 0 without it.
   */
  sumBefore: number;
}

interface Lists {
  order: Int32Array;
  pnl: Float64Array;
  days: string[];
  /** 1 where a close text equals the one before it. */
  tie: Uint8Array;
}

const shared: Lists = { order: new Int32Array(0), pnl: new Float64Array(0), days: [], tie: new Uint8Array(0) };
let owner = 0;
let built = 0;

/** The shared lists, at least `n` long, handed to a new ledger. */
function takeLists(n: number): number {
  if (shared.order.length < n) {
    const length = Math.max(n, Math.ceil(shared.order.length * 1.5));
    shared.order = new Int32Array(length);
    shared.pnl = new Float64Array(length);
    shared.tie = new Uint8Array(length);
  }
  owner = ++built;
  return owner;
}

function listsOf(id: number): Lists {
  if (id !== owner) throw new Error('Ledger read after a newer one was built');
  return shared;
}

type DayRules = Pick<Account, 'day_reset_time' | 'day_reset_tz'>;

// Per reset rule (time and zone): close-time text → trading day, or null when unreadable.
const memo = new Map<string, Map<string, string | null>>();
const MEMO_LIMIT = 250_000;

/**
 * Reader of trading days under the account's reset rule: instant text → day,
 * or null when the text is not an instant. Resolve it once per call and use it
 * for every trade.
 */
export function dayReader(rules: DayRules): (text: string) => string | null {
  const reset = rules.day_reset_time;
  const zone = rules.day_reset_tz;
  const ruleKey = `${reset}|${zone}`;
  let days = memo.get(ruleKey);
  if (!days) memo.set(ruleKey, (days = new Map()));
  const known = days;
  const dayAt = tradingDayReader(reset, zone);
  return (text) => {
    const day = known.get(text);
    if (day !== undefined) return day;
    const ms = instantMsOrNaN(text);
    const read = Number.isNaN(ms) ? null : dayAt(ms);
    if (known.size >= MEMO_LIMIT) known.clear();
    known.set(text, read);
    return read;
  };
}

// Per list of trades and purpose (a reset rule's days): the text last read at
// each position and what it read as. A list read again (the dashboard's, every
// 30 s) then needs no look-up in the large memo above, only a walk beside it; a
// text that changed at a position is read afresh, so the answer is always that
// of the text.
// A list is remembered from the second ledger built on it: lists built afresh
// for one call (a filter per account) never pay for the memo.
interface PositionMemo<V> {
  texts: (string | undefined)[];
  values: V[];
}
let byList = new WeakMap<object, Map<string, PositionMemo<unknown> | null>>();

/**
 * Reader of `read`'s answers for the texts of one list by position. On a
 * position not read before (or whose text changed), `worth` may say the text
 * is of no interest: the reader then answers undefined and remembers nothing.
 * Only a reader that may `start` the memo (the ledger's) begins one.
 */
function positionReader<V>(
  list: readonly unknown[],
  purpose: string,
  read: (text: string) => V,
  start: boolean,
): (i: number, text: string, worth?: (text: string) => boolean) => V | undefined {
  let perPurpose = byList.get(list);
  if (!perPurpose) byList.set(list, (perPurpose = new Map()));
  let known = perPurpose.get(purpose) as PositionMemo<V> | null | undefined;
  if (!known && !(start && known === null)) {
    if (start) perPurpose.set(purpose, null);
    return (_i, text, worth) => (worth && !worth(text) ? undefined : read(text));
  }
  if (!known || known.texts.length !== list.length) {
    known = { texts: new Array(list.length), values: new Array<V>(list.length) };
    perPurpose.set(purpose, known);
  }
  const { texts, values } = known;
  return (i, text, worth) => {
    if (texts[i] === text) return values[i];
    if (worth && !worth(text)) return undefined;
    const value = read(text);
    texts[i] = text;
    values[i] = value;
    return value;
  };
}

/**
 * `dayReader` for the texts of one list by position: (position, text) → day,
 * null when the text is not an instant, undefined when skipped as not `worth`
 * reading.
 */
export function listDayReader(
  list: readonly unknown[],
  rules: DayRules,
  start = false,
): (i: number, text: string, worth?: (text: string) => boolean) => string | null | undefined {
  return positionReader(list, `day|${rules.day_reset_time}|${rules.day_reset_tz}`, dayReader(rules), start);
}

/**
 * The closed history of `trades` under the reset rule. With `beforeDay`, the
 * same pass also sums the P&L of the days before it (the day-start balance).
 */
export function buildLedger<T extends LedgerTrade>(
  trades: readonly T[],
  rules: DayRules,
  beforeDay?: string,
): Ledger<T> {
  return ledgerWith(settledMemo(trades), trades, rules, beforeDay);
}

/** `buildLedger` with what is remembered for `trades` (`settledMemo`) already asked for. */
export function ledgerWith<T extends LedgerTrade>(
  kept: Map<string, unknown> | null,
  trades: readonly T[],
  rules: DayRules,
  beforeDay?: string,
): Ledger<T> {
  if (!kept) return buildShared(trades, rules, beforeDay);
  const rule = `ledger|${rules.day_reset_time}|${rules.day_reset_tz}|`;
  const key = rule + (beforeDay ?? '');
  let own = kept.get(key) as OwnLedger | undefined;
  if (!own) {
    // The closed history does not depend on the day asked about: one kept for another
    // day lends its lists, and only the sum before this day is taken.
    const other = kept.get(`${rule}*`) as OwnLedger | undefined;
    if (other) {
      own = { ...other, sumBefore: beforeDay === undefined ? 0 : sumBeforeDay(trades, rules, beforeDay) };
    } else {
      const built = buildShared(trades, rules, beforeDay);
      own = {
        size: built.size,
        order: built.order.slice(0, built.size),
        pnl: built.pnl.slice(0, built.size),
        days: built.days.slice(0, built.size),
        daily: sealDays(built.daily),
        sumBefore: built.sumBefore,
      };
      remember(kept, `${rule}*`, own);
    }
    remember(kept, key, own);
  }
  return { trades, ...own };
}

/** Whether a trade is in the closed history: closed, with a close time and a finite P&L (its day is read apart). */
function inClosedHistory(trade: LedgerTrade): trade is LedgerTrade & { close_time: string; pnl_usd: number } {
  const pnl = trade.pnl_usd;
  return trade.status === 'closed' && !!trade.close_time && typeof pnl === 'number' && Number.isFinite(pnl);
}

/** A ledger's `sumBefore` alone: the same trades, added in the same (input) order. */
function sumBeforeDay(trades: readonly LedgerTrade[], rules: DayRules, beforeDay: string): number {
  const dayOf = listDayReader(trades, rules);
  let sum = 0;
  for (let i = 0; i < trades.length; i++) {
    const trade = trades[i];
    if (!inClosedHistory(trade)) continue;
    const day = dayOf(i, trade.close_time);
    if (day != null && day < beforeDay) sum += trade.pnl_usd;
  }
  return sum;
}

// Copying a large list or map on every call costs, past a few thousand
// entries, far more than its size says (each copy is a large allocation), so
// what a kept ledger hands out is shared between callers and cannot change.
class SealedDays extends Map<string, number> {
  private sealed = false;
  seal(): this {
    this.sealed = true;
    return this;
  }
  set(key: string, value: number): this {
    if (this.sealed) throw new TypeError('These day totals are shared and cannot change');
    return super.set(key, value);
  }
  delete(key: string): boolean {
    if (this.sealed) throw new TypeError('These day totals are shared and cannot change');
    return super.delete(key);
  }
  clear(): void {
    if (this.sealed) throw new TypeError('These day totals are shared and cannot change');
    super.clear();
  }
}

function sealDays(daily: Map<string, number>): Map<string, number> {
  return new SealedDays(daily).seal();
}

/** A ledger's figures in lists of its own, kept for a list that cannot change. */
type OwnLedger = Omit<Ledger<LedgerTrade>, 'trades'>;

function buildShared<T extends LedgerTrade>(trades: readonly T[], rules: DayRules, beforeDay?: string): Ledger<T> {
  const dayOf = listDayReader(trades, rules, true);
  const n = trades.length;
  const id = takeLists(n);
  // Filled in input order, then put in close order in place.
  const { order, pnl: pnls, days, tie } = shared;
  const daily = new Map<string, number>();
  let size = 0;
  let ascending = true;
  let descending = true;
  let previous = '';
  let sumBefore = 0;
  // Neighbouring trades mostly share a day: its running sum stays here and
  // goes to the map when the day changes (a new day's key is added at once, so
  // the keys keep the order first met).
  let day: string | undefined;
  let sum = 0;
  for (let i = 0; i < n; i++) {
    const trade = trades[i];
    if (!inClosedHistory(trade)) continue;
    const pnl = trade.pnl_usd;
    const close = trade.close_time;
    const tradeDay = dayOf(i, close);
    if (tradeDay == null) continue;
    if (tradeDay !== day) {
      if (day !== undefined) daily.set(day, sum);
      day = tradeDay;
      const known = daily.get(day);
      if (known === undefined) daily.set(day, (sum = 0));
      else sum = known;
    }
    sum = roundCents(sum + pnl);
    if (beforeDay !== undefined && day < beforeDay) sumBefore += pnl;
    tie[size] = 0;
    if (size > 0) {
      if (previous > close) ascending = false;
      else if (previous < close) descending = false;
      else tie[size] = 1;
    }
    previous = close;
    order[size] = i;
    pnls[size] = pnl;
    days[size] = day;
    size++;
  }
  if (day !== undefined) daily.set(day, sum);

  if (!ascending && descending) {
    // Turn each run of equal texts round, then the whole list: the runs come
    // out in reverse, each in input order.
    let start = 0;
    for (let j = 1; j <= size; j++) {
      if (j < size && tie[j]) continue;
      reverse(order, pnls, days, start, j - 1);
      start = j;
    }
    reverse(order, pnls, days, 0, size - 1);
  } else if (!ascending) {
    const positions = order.slice(0, size);
    const pnlCopy = pnls.slice(0, size);
    const dayCopy = days.slice(0, size);
    const sorted = Array.from({ length: size }, (_, j) => j).sort((x, y) => {
      const a = trades[positions[x]].close_time as string;
      const b = trades[positions[y]].close_time as string;
      return a < b ? -1 : a > b ? 1 : x - y;
    });
    for (let k = 0; k < size; k++) {
      const j = sorted[k];
      order[k] = positions[j];
      pnls[k] = pnlCopy[j];
      days[k] = dayCopy[j];
    }
  }
  return {
    trades,
    size,
    get order() {
      return listsOf(id).order;
    },
    get pnl() {
      return listsOf(id).pnl;
    },
    get days() {
      return listsOf(id).days;
    },
    daily,
    sumBefore,
  };
}

function reverse(order: Int32Array, pnl: Float64Array, days: string[], from: number, to: number): void {
  for (let a = from, b = to; a < b; a++, b--) {
    const i = order[a];
    order[a] = order[b];
    order[b] = i;
    const p = pnl[a];
    pnl[a] = pnl[b];
    pnl[b] = p;
    const d = days[a];
    days[a] = days[b];
    days[b] = d;
  }
}

// Lists that cannot change: a frozen or settled list whose entries were all
// frozen when the list was first seen. The store hands out such lists and keeps
// the same one while nothing changes, so what is derived from the trades alone is
// kept per list, and a call on a list seen before reads no trade record at all.
let settled = new WeakMap<object, Map<string, unknown> | null>();
const SETTLED_KEYS = 32;

// Lists whose owner has promised never to change them again.
const promised = new WeakSet<object>();

/**
 * Marks a list its owner will never change again, and returns it: to the rules it
 * is as good as frozen. Large lists are settled rather than frozen because the
 * desktop's engine moves a frozen array's items to slow storage: the freeze of
 * 50,000 trades costs tens of milliseconds and every later pass over them is
 * several times slower. The readonly type is what keeps callers from changing it.
 */
export function settleList<T>(list: T[]): readonly T[] {
  promised.add(list);
  return list;
}

function cannotChange(list: readonly unknown[]): boolean {
  return promised.has(list) || Object.isFrozen(list);
}

/**
 * What is remembered for `list` while it stays as it was (keys name what is
 * kept and the inputs it was derived with), or null when it is to be read
 * afresh. Ask once per call: on a list that can change, each ask compares the
 * whole list with what was remembered.
 */
export function settledMemo(list: readonly unknown[]): Map<string, unknown> | null {
  if (cannotChange(list)) {
    let kept = settled.get(list);
    if (kept === undefined) {
      kept = list.every((entry) => entry === null || typeof entry !== 'object' || isFrozenRecord(entry))
        ? new Map()
        : null;
      settled.set(list, kept);
    }
    if (kept) return kept;
  }
  return watchedMemo(list);
}

// A list that can change (the caller's own array, or records open to change)
// is watched from its second call: the trades and the fields the kept results
// read are copied into flat lists, and each later call compares the list with
// them in one sweep. Unchanged, the kept results stand; a changed list is read
// afresh once and kept again from the call after. The copies are flat because
// the sweep is what a repeated call costs: on tens of thousands of trades,
// every further pass over the records costs more than the rules' own reading.
interface Watch {
  /** Trades when last compared; -1 before the first copy. */
  size: number;
  /** Per trade: the record. */
  records: unknown[];
  /** Per trade: its `id`, `status`, `open_time`, `close_time`, `result`. */
  texts: unknown[];
  /** Per trade: `pnl_usd`, `r_multiple`, `peak_floating_profit_usd`, `current_floating_pnl_usd`. */
  numbers: Float64Array;
  /** What each of those held: a number, null, undefined, or anything else (never taken as unchanged). */
  kinds: Uint8Array;
  /**
   * Per trade: 1 when the record was frozen when copied. Such a record cannot
   * change, so while it stays in place the sweep need not read it (the store
   * hands out frozen records, which a caller may gather in a list of its own).
   */
  frozen: Uint8Array;
  kept: Map<string, unknown>;
}

const TEXTS = 5;
const NUMBERS = 4;
const NUMBER = 0;
const NULL = 1;
const UNDEFINED = 2;
const OTHER = 3;

// Seen once (null) or watched.
let watched = new WeakMap<object, Watch | null>();

function watchedMemo(list: readonly unknown[]): Map<string, unknown> | null {
  let watch = watched.get(list);
  if (watch === undefined) {
    // Lists built afresh for one call (a filter per account) never pay for the copy.
    watched.set(list, null);
    return null;
  }
  if (watch === null) {
    watch = {
      size: -1,
      records: [],
      texts: [],
      numbers: new Float64Array(0),
      kinds: new Uint8Array(0),
      frozen: new Uint8Array(0),
      kept: new Map(),
    };
    watched.set(list, watch);
    sweep(watch, list);
    return watch.kept;
  }
  if (!sweep(watch, list)) return watch.kept;
  watch.kept.clear();
  return null;
}

/**
 * The fields of a trade the kept results read (the ledger, and the status's
 * scan, peak, gate, breach and summary). A result kept for a list that can
 * change may read no other field: a change to it would go unseen.
 */
interface Watched {
  id: unknown;
  status: unknown;
  open_time: unknown;
  close_time: unknown;
  result: unknown;
  pnl_usd: unknown;
  r_multiple: unknown;
  peak_floating_profit_usd: unknown;
  current_floating_pnl_usd: unknown;
}

/** Compares `list` with its copy and brings the copy up to date; true when anything differed. */
function sweep(watch: Watch, list: readonly unknown[]): boolean {
  const n = list.length;
  let changed = n !== watch.size;
  if (watch.numbers.length < n * NUMBERS) {
    const length = Math.max(n, Math.ceil((watch.numbers.length / NUMBERS) * 1.5));
    watch.records = new Array<unknown>(length).fill(undefined);
    watch.texts = new Array<unknown>(length * TEXTS).fill(undefined);
    watch.numbers = new Float64Array(length * NUMBERS);
    watch.kinds = new Uint8Array(length * NUMBERS).fill(OTHER);
    watch.frozen = new Uint8Array(length);
    changed = true;
  }
  watch.size = n;
  const { records, texts, numbers, kinds, frozen } = watch;
  for (let i = 0, s = 0, d = 0; i < n; i++, s += TEXTS, d += NUMBERS) {
    const trade = list[i] as Watched;
    if (records[i] === trade) {
      if (frozen[i]) continue;
    } else {
      records[i] = trade;
      frozen[i] = isFrozenRecord(trade) ? 1 : 0;
      changed = true;
    }
    if (differsText(texts, s, trade.id)) changed = true;
    if (differsText(texts, s + 1, trade.status)) changed = true;
    if (differsText(texts, s + 2, trade.open_time)) changed = true;
    if (differsText(texts, s + 3, trade.close_time)) changed = true;
    if (differsText(texts, s + 4, trade.result)) changed = true;
    if (differsNumber(numbers, kinds, d, trade.pnl_usd)) changed = true;
    if (differsNumber(numbers, kinds, d + 1, trade.r_multiple)) changed = true;
    if (differsNumber(numbers, kinds, d + 2, trade.peak_floating_profit_usd)) changed = true;
    if (differsNumber(numbers, kinds, d + 3, trade.current_floating_pnl_usd)) changed = true;
  }
  return changed;
}

// An object held in a field can change inside, so it is never taken as unchanged.
function differsText(texts: unknown[], at: number, value: unknown): boolean {
  if (texts[at] === value && (typeof value !== 'object' || value === null)) return false;
  texts[at] = value;
  return true;
}

// Equal as `Object.is` has it: NaN matches NaN, 0 does not match -0.
function differsNumber(numbers: Float64Array, kinds: Uint8Array, at: number, value: unknown): boolean {
  if (typeof value === 'number') {
    const was = numbers[at];
    if (kinds[at] === NUMBER && (was === value ? value !== 0 || 1 / was === 1 / value : was !== was && value !== value))
      return false;
    numbers[at] = value;
    kinds[at] = NUMBER;
    return true;
  }
  const kind = value === null ? NULL : value === undefined ? UNDEFINED : OTHER;
  if (kind !== OTHER && kinds[at] === kind) return false;
  kinds[at] = kind;
  return true;
}

/** Keeps `value` under `key`; a list read under many inputs (day after day) forgets the older ones. */
export function remember(kept: Map<string, unknown>, key: string, value: unknown): void {
  if (kept.size >= SETTLED_KEYS) kept.delete(kept.keys().next().value as string);
  kept.set(key, value);
}

/** Forgets every remembered trading day; benchmarks use it to time a cold start. */
export function clearDayMemo(): void {
  memo.clear();
  byList = new WeakMap();
  settled = new WeakMap();
  watched = new WeakMap();
}
