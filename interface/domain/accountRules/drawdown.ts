// Drawdown and daily loss: the high-water mark a trailing drawdown follows, the
// maximum-loss floor and the room above it, the day's loss allowance, and the
// first closed trade that reached either line.
import { roundCents } from '../records';
import { buildLedger, type Ledger, type LedgerTrade } from '../ledger';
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
    let floating = 0;
    for (const t of trades) {
      if (t.status !== 'open') continue;
      floating += Math.max(
        positiveOrZero(t.peak_floating_profit_usd),
        isFiniteNumber(t.current_floating_pnl_usd) ? t.current_floating_pnl_usd : 0,
        0,
      );
    }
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
