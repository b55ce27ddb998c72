// Drawdown and daily loss: the high-water mark a trailing drawdown follows, the
// maximum-loss floor and the room above it, the day's loss allowance, and the
// first closed trade that reached either line.
import { roundCents } from '../records';
import { buildLedger, dayReader, remember, settledMemo, type Ledger, type LedgerTrade } from '../ledger';
import { isFiniteNumber } from '../values';
import {
  TOLERANCE,
  isEod,
  numberOrNull,
  positiveOrZero,
  type BreachRules,
  type DayRules,
  type FloorRules,
  type PeakRules,
  type PeakTrade,
  type StartRules,
} from './inputs';

export interface Breach {
  kind: 'max_loss' | 'daily_loss';
  day: string;
  /** Close instant of the breaching trade; null when the present state breached. */
  at: string | null;
  tradeId: string | null;
  equity: number;
  line: number;
  overBy: number;
}

export interface PeakEquityResult {
  closedOnlyPeak: number;
  historyPeak: number;
  override: number | null;
  used: number;
  source: 'history' | 'override';
  balance: number;
}

export interface DdFloorResult {
  floor: number;
  maxDdAmount: number;
  locked: boolean;
  lockAt: number;
}

export interface DdBufferResult {
  buffer: number;
  /** Share of the maximum loss still left (1 = all of it). */
  pctOfMax: number;
  warning: boolean;
  breached: boolean;
}

export interface DailyLossResult {
  limit: number;
  left: number;
  used: number;
  /** Share of the limit left, 0 to 1. */
  pctLeft: number;
  floorEquity: number;
}

export function peakFromLedger<T extends PeakTrade>(
  ledger: Ledger<T>,
  trades: readonly T[],
  account: PeakRules,
  upToDay: string | null | undefined,
): PeakEquityResult {
  const S = account.starting_balance;
  let balance = S;
  let closedOnly = S;
  let history = S;
  if (isEod(account)) {
    // Only end-of-day balances count, and the day still running (or later) never does.
    for (const day of [...ledger.daily.keys()].sort()) {
      balance = roundCents(balance + (ledger.daily.get(day) as number));
      if (upToDay == null || day < upToDay) history = Math.max(history, balance);
    }
    closedOnly = history;
  } else {
    const { trades: all, order, pnl } = ledger;
    for (let k = 0; k < ledger.size; k++) {
      const peakFloating = positiveOrZero(all[order[k]].peak_floating_profit_usd);
      if (peakFloating > 0) history = Math.max(history, roundCents(balance + peakFloating));
      balance = roundCents(balance + pnl[k]);
      closedOnly = Math.max(closedOnly, balance);
      history = Math.max(history, balance);
    }
    const floating = openFloatingHigh(trades);
    if (floating > 0) history = Math.max(history, roundCents(balance + floating));
  }
  const override = numberOrNull(account.peak_equity_usd);
  const useOverride = override != null && override > history;
  return {
    closedOnlyPeak: roundCents(closedOnly),
    historyPeak: roundCents(history),
    override,
    used: roundCents(useOverride ? (override as number) : history),
    source: useOverride ? 'override' : 'history',
    balance: roundCents(balance),
  };
}

/** What the open trades have floated to at best together: each one's peak or current profit, at least 0. */
function openFloatingHigh(trades: readonly PeakTrade[]): number {
  let floating = 0;
  for (const t of trades) {
    if (t.status !== 'open') continue;
    floating += Math.max(
      positiveOrZero(t.peak_floating_profit_usd),
      isFiniteNumber(t.current_floating_pnl_usd) ? t.current_floating_pnl_usd : 0,
      0,
    );
  }
  return floating;
}

/**
 * High-water mark that a trailing drawdown follows. In end-of-day mode the
 * trading days at or after `upToDay` do not raise it.
 */
export function peakEquity<T extends PeakTrade>(
  trades: readonly T[],
  account: PeakRules,
  upToDay?: string | null,
): PeakEquityResult {
  return peakFromLedger(buildLedger(trades, account), trades, account, upToDay);
}

/** How an open trade is closed: its net P&L, close instant and peak floating profit. */
export interface ClosingFigures {
  pnl: number;
  closeTime: string | null;
  peak: number | null;
}

/**
 * `peakEquity(...).used` of `trades` once the open trade `tradeId` is closed with the given
 * figures, for figures asked about again and again (the close form's preview follows each typed
 * key). The other trades' history is read once and kept with the list while it stays unchanged;
 * each closing then costs a search in it, where a fresh `peakEquity` sorts tens of thousands of
 * trades. The closing trade's P&L moves every balance after it by the same amount, so the peaks
 * before and after its place are kept apart. Figures in cents give the same answer as
 * `peakEquity`; finer ones may differ by a cent.
 */
export function closingPeakReader<T extends PeakTrade>(
  trades: readonly T[],
  tradeId: string,
  account: PeakRules,
): (close: ClosingFigures) => number {
  const kept = settledMemo(trades);
  const key =
    `closing|${tradeId}|${account.day_reset_time}|${account.day_reset_tz}|${account.starting_balance}|` +
    `${account.trailing_basis}|${account.peak_equity_usd}`;
  let reader = kept?.get(key) as ((close: ClosingFigures) => number) | undefined;
  if (!reader) {
    reader = readClosings(trades, tradeId, account);
    if (kept) remember(kept, key, reader);
  }
  return reader;
}

function readClosings<T extends PeakTrade>(
  trades: readonly T[],
  tradeId: string,
  account: PeakRules,
): (close: ClosingFigures) => number {
  const S = account.starting_balance;
  const at = trades.findIndex((t) => t.id === tradeId);
  if (at < 0) {
    // Nothing of this list closes.
    const unchanged = peakEquity(trades, account).used;
    return () => unchanged;
  }
  const others = [...trades.slice(0, at), ...trades.slice(at + 1)];
  const ledger = buildLedger(others, account);
  const m = ledger.size;
  const dayOf = dayReader(account);
  const override = numberOrNull(account.peak_equity_usd);
  const used = (history: number) => roundCents(override != null && override > history ? override : history);
  // The closing trade's trading day; null leaves it out of the history, as `buildLedger` would.
  const closeDay = (close: ClosingFigures) =>
    Number.isFinite(close.pnl) && !!close.closeTime ? dayOf(close.closeTime) : null;

  if (isEod(account)) {
    // End-of-day balances: the closing trade's day moves, and every day after it.
    const days = [...ledger.daily.keys()].sort();
    const after = new Float64Array(days.length);
    let balance = S;
    days.forEach((day, j) => (after[j] = balance = roundCents(balance + (ledger.daily.get(day) as number))));
    const before = maxima(after, S);
    const from = maxima(after.slice().reverse(), -Infinity).reverse();
    return (close) => {
      const day = closeDay(close);
      if (day == null) return used(before[days.length]);
      const j = lowerBound(days.length, (k) => days[k] < day);
      const later = Number.isFinite(from[j]) ? roundCents(from[j] + close.pnl) : -Infinity;
      if (days[j] === day) return used(Math.max(before[j], later));
      const own = roundCents((j > 0 ? after[j - 1] : S) + close.pnl);
      return used(Math.max(before[j], own, later));
    };
  }

  // Real time: each closed trade in close order may raise the mark by its peak floating profit
  // on the balance before it, and by the balance after it.
  const closes: string[] = [];
  const inputAt = new Int32Array(m);
  const balances = new Float64Array(m + 1);
  const marks = new Float64Array(m);
  balances[0] = S;
  for (let k = 0; k < m; k++) {
    const trade = others[ledger.order[k]];
    closes.push(trade.close_time as string);
    inputAt[k] = ledger.order[k];
    const floating = positiveOrZero(trade.peak_floating_profit_usd);
    balances[k + 1] = roundCents(balances[k] + ledger.pnl[k]);
    marks[k] = Math.max(floating > 0 ? roundCents(balances[k] + floating) : -Infinity, balances[k + 1]);
  }
  const before = maxima(marks, S);
  const from = maxima(marks.slice().reverse(), -Infinity).reverse();
  const floating = openFloatingHigh(others);
  const withFloating = (history: number, balance: number) =>
    floating > 0 ? Math.max(history, roundCents(balance + floating)) : history;
  return (close) => {
    if (closeDay(close) == null) return used(withFloating(before[m], balances[m]));
    const time = close.closeTime as string;
    // Its place in close order; among equal close times the list's order holds.
    let p = lowerBound(m, (k) => closes[k] < time);
    while (p < m && closes[p] === time && inputAt[p] < at) p++;
    const peak = positiveOrZero(close.peak);
    const own = Math.max(peak > 0 ? roundCents(balances[p] + peak) : -Infinity, roundCents(balances[p] + close.pnl));
    const later = Number.isFinite(from[p]) ? roundCents(from[p] + close.pnl) : -Infinity;
    const history = Math.max(before[p], own, later);
    return used(withFloating(history, roundCents(balances[m] + close.pnl)));
  };
}

/** Running maxima: entry k is the largest of `start` and the first k values (length + 1 entries). */
function maxima(values: Float64Array, start: number): Float64Array {
  const out = new Float64Array(values.length + 1);
  out[0] = start;
  for (let k = 0; k < values.length; k++) out[k + 1] = Math.max(out[k], values[k]);
  return out;
}

/** The first index in [0, n) for which `below` is false, `below` holding for a leading run. */
function lowerBound(n: number, below: (k: number) => boolean): number {
  let lo = 0;
  let hi = n;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (below(mid)) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** Maximum-loss floor: static, or trailing the peak and optionally locking at the starting balance. */
export function ddFloor(account: FloorRules, peak: number): DdFloorResult {
  const S = account.starting_balance;
  const maxDdAmount = roundCents((S * account.max_dd_pct) / 100);
  const lockAt = roundCents(S + maxDdAmount);
  if (account.max_dd_type === 'static')
    return { floor: roundCents(S - maxDdAmount), maxDdAmount, locked: false, lockAt };
  const trailing = Math.max(peak, S) - maxDdAmount;
  if (account.trailing_locks_at_start && trailing >= S) return { floor: S, maxDdAmount, locked: true, lockAt };
  return { floor: roundCents(trailing), maxDdAmount, locked: false, lockAt };
}

/** Room between equity and the floor; a warning once less than half the maximum loss is left. */
export function ddBuffer(equity: number, floor: number, maxDdAmount: number): DdBufferResult {
  const buffer = roundCents(equity - floor);
  return {
    buffer,
    pctOfMax: maxDdAmount > 0 ? buffer / maxDdAmount : 0,
    warning: buffer < 0.5 * maxDdAmount - TOLERANCE,
    breached: buffer <= 0,
  };
}

// ---------------------------------------------------------------------------
// Daily loss

/** Balance at the start of a trading day: the starting balance plus every earlier day's P&L. */
export function dayStartBalance(
  trades: readonly LedgerTrade[],
  account: StartRules & DayRules,
  dayKey: string,
): number {
  return roundCents(account.starting_balance + buildLedger(trades, account, dayKey).sumBefore);
}

/** Today's loss allowance: what is left of it counting today's closed trades and all open ones. */
export function dailyLossStatus(
  dayStart: number,
  dailyPct: number,
  todayRealized: number,
  openFloating: number,
  basis: number = dayStart,
): DailyLossResult {
  const limit = roundCents((basis * dailyPct) / 100);
  const left = roundCents(limit + todayRealized + openFloating);
  return {
    limit,
    left,
    used: roundCents(Math.max(0, limit - left)),
    pctLeft: limit > 0 ? Math.min(1, Math.max(0, left) / limit) : 0,
    floorEquity: roundCents(dayStart - limit),
  };
}

// ---------------------------------------------------------------------------
// Breaches

export function breachFromLedger(ledger: Ledger<PeakTrade>, account: BreachRules): Breach | null {
  const S = account.starting_balance;
  const eod = isEod(account);
  let balance = S;
  let peak = S;
  let dayEnd = S;
  let dayStart = S;
  let day: string | null = null;
  const { trades, order, pnl, days } = ledger;
  for (let k = 0; k < ledger.size; k++) {
    const tradeDay = days[k];
    if (tradeDay !== day) {
      if (eod && day !== null) peak = Math.max(peak, dayEnd);
      dayStart = balance;
      day = tradeDay;
    }
    if (!eod) {
      const peakFloating = positiveOrZero(trades[order[k]].peak_floating_profit_usd);
      if (peakFloating > 0) peak = Math.max(peak, balance + peakFloating);
    }
    balance = roundCents(balance + pnl[k]);
    if (eod) dayEnd = balance;
    else peak = Math.max(peak, balance);

    if (account.max_dd_pct > 0) {
      const line = ddFloor(account, peak).floor;
      if (balance <= line) return breachAt('max_loss', tradeDay, trades[order[k]], balance, line);
    }
    if (account.daily_dd_pct > 0) {
      const basis = account.daily_dd_basis === 'initial' ? S : dayStart;
      const line = roundCents(dayStart - (basis * account.daily_dd_pct) / 100);
      if (balance <= line) return breachAt('daily_loss', tradeDay, trades[order[k]], balance, line);
    }
  }
  return null;
}

function breachAt(kind: Breach['kind'], day: string, trade: PeakTrade, equity: number, line: number): Breach {
  return { kind, day, at: trade.close_time, tradeId: trade.id, equity, line, overBy: roundCents(line - equity) };
}

/** The first closed trade that took the balance to the maximum-loss floor or the daily line. */
export function firstBreach(trades: readonly PeakTrade[], account: BreachRules): Breach | null {
  return breachFromLedger(buildLedger(trades, account), account);
}
