// Account rules: how an account stands against its firm's limits at an instant —
// peak and drawdown floor, daily loss, consistency, valid days, profit target,
// breaches and the day gate — gathered in the `accountStatus` snapshot.

import { roundCents } from './records';
import type { Account, ConsistencyBasis, Trade } from './records';
import { instantMs, type InstantInput } from './time';
import { tradingDayBounds, tradingDayOf } from './tradingDays';
import {
  buildLedger,
  ledgerWith,
  listDayReader,
  remember,
  settledMemo,
  settleList,
  type Ledger,
  type LedgerTrade,
} from './ledger';
import { classifyResult } from './tradeRules';
import { summarizeTrades, type TradeSummary } from './tradeStats';
import { isFiniteNumber } from './values';

/** Comparisons of money against a rule limit allow this much for float noise. */
const TOLERANCE = 0.000000001;

// ---------------------------------------------------------------------------
// Result types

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

export interface PriorHistory {
  bestDay: number | null;
  profit: number | null;
  validDays: number | null;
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

export interface ConsistencyRule {
  pct: number | null;
  basis: ConsistencyBasis | string;
  targetAmount: number | null;
}

export interface ConsistencyResult {
  basis: ConsistencyBasis | string;
  bestDay: number;
  bestDayKey: string | null;
  totalProfit: number;
  todayPnl: number;
  bestOtherDay: number;
  enabled: boolean;
  bestDayPctOfTotal: number | null;
  ok: boolean;
  requiredTotal: number;
  moreNeeded: number;
  todayCeiling: number;
  maxBestDay: number | null;
}

export interface ValidDaysResult {
  threshold: number;
  count: number;
  required: number;
  remaining: number;
  days: string[];
}

export interface ProfitTargetResult {
  enabled: boolean;
  target: number;
  made: number;
  left: number;
  progress: number;
  reached: boolean;
}

export type GateReason = 'max_trades' | 'losses' | 'wins';

export interface DayGate {
  tradesToday: number;
  maxTrades: number;
  slotsLeft: number;
  winsToday: number;
  lossesToday: number;
  stopAfterLosses: number | null;
  stopAfterWins: number | null;
  done: boolean;
  reasons: GateReason[];
}

export interface EquityPoint {
  t: string | null;
  tradeId: string | null;
  pnl: number;
  r: number | null;
  equity: number;
  floor: number;
}

export interface AccountStatus {
  today: string;
  bounds: { start: Date; end: Date };
  daily: Map<string, number>;
  closed: readonly Trade[];
  open: readonly Trade[];
  realized: number;
  balance: number;
  openFloating: number;
  equity: number;
  todayRealized: number;
  peak: PeakEquityResult;
  floor: DdFloorResult;
  buffer: DdBufferResult;
  dayStart: number;
  dailyLoss: DailyLossResult;
  consistency: ConsistencyResult;
  valid: ValidDaysResult;
  gate: DayGate;
  prior: PriorHistory;
  target: ProfitTargetResult;
  passed: boolean;
  blown: Breach | null;
  stats: TradeSummary;
  msToReset: number;
}

// ---------------------------------------------------------------------------
// Inputs: each function names the account fields and trade fields it reads.

type StartRules = Pick<Account, 'starting_balance'>;
type DayRules = Pick<Account, 'day_reset_time' | 'day_reset_tz'>;
type FloorRules = StartRules & Pick<Account, 'max_dd_pct' | 'max_dd_type' | 'trailing_locks_at_start'>;
type PeakRules = StartRules & DayRules & Pick<Account, 'trailing_basis' | 'peak_equity_usd'>;
type BreachRules = PeakRules & FloorRules & Pick<Account, 'daily_dd_pct' | 'daily_dd_basis'>;
type GateRules = DayRules &
  Pick<Account, 'max_trades_per_day' | 'stop_after_losses' | 'stop_after_wins' | 'breakeven_threshold_usd'>;

type FloatingTrade = Pick<Trade, 'status' | 'peak_floating_profit_usd' | 'current_floating_pnl_usd'>;
type PeakTrade = LedgerTrade & FloatingTrade;
type GateTrade = LedgerTrade & Pick<Trade, 'open_time' | 'result'>;
type CurveTrade = PeakTrade & Pick<Trade, 'r_multiple'>;

function numberOrNull(value: unknown): number | null {
  return isFiniteNumber(value) ? value : null;
}

function isEod(account: Pick<Account, 'trailing_basis'>): boolean {
  return account.trailing_basis === 'eod';
}

function positiveOrZero(value: unknown): number {
  return isFiniteNumber(value) && value > 0 ? value : 0;
}

// ---------------------------------------------------------------------------
// History before the journal

export function priorHistory(
  account: Pick<Account, 'prior_best_day_usd' | 'prior_profit_usd' | 'prior_valid_days'>,
): PriorHistory {
  return {
    bestDay: numberOrNull(account.prior_best_day_usd),
    profit: numberOrNull(account.prior_profit_usd),
    validDays: numberOrNull(account.prior_valid_days),
  };
}

// ---------------------------------------------------------------------------
// Peak, floor and buffer

function peakFromLedger<T extends PeakTrade>(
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
// Consistency

// A best-day percentage of 0 (or less) or a target worth nothing cannot be met
// or divided by; such a rule reads as not set.
function normalizeRule(rule: ConsistencyRule | number | null | undefined): ConsistencyRule {
  const raw: ConsistencyRule =
    typeof rule === 'number' || rule == null ? { pct: rule ?? null, basis: 'total_profit', targetAmount: null } : rule;
  return {
    pct: isFiniteNumber(raw.pct) && raw.pct > 0 ? raw.pct : null,
    basis: raw.basis ?? 'total_profit',
    targetAmount: isFiniteNumber(raw.targetAmount) && raw.targetAmount > 0 ? raw.targetAmount : null,
  };
}

export function consistencyRule(
  account: StartRules & Pick<Account, 'best_day_pct' | 'consistency_basis' | 'profit_target_pct'>,
): ConsistencyRule {
  const targetPct = account.profit_target_pct;
  const hasTarget = isFiniteNumber(targetPct) && targetPct !== 0;
  return normalizeRule({
    pct: account.best_day_pct,
    basis: account.consistency_basis || 'total_profit',
    targetAmount: hasTarget ? roundCents((account.starting_balance * targetPct) / 100) : null,
  });
}

function judgeConsistency(
  best: number,
  bestDayKey: string | null,
  totalProfit: number,
  todayPnl: number,
  bestOther: number,
  rule: ConsistencyRule,
): ConsistencyResult {
  const share = totalProfit > 0 && best > 0 ? (best / totalProfit) * 100 : null;
  const base = {
    basis: rule.basis,
    bestDay: roundCents(best),
    bestDayKey,
    totalProfit,
    todayPnl,
    bestOtherDay: roundCents(bestOther),
  };
  const { pct, targetAmount } = rule;
  if (pct == null) {
    return {
      ...base,
      enabled: false,
      bestDayPctOfTotal: share,
      ok: true,
      requiredTotal: 0,
      moreNeeded: 0,
      todayCeiling: 0,
      maxBestDay: null,
    };
  }
  if (rule.basis === 'profit_target') {
    const cap = targetAmount != null ? roundCents((targetAmount * pct) / 100) : null;
    return {
      ...base,
      enabled: true,
      bestDayPctOfTotal: targetAmount != null && best > 0 ? (best / targetAmount) * 100 : null,
      ok: cap == null || best <= cap + TOLERANCE,
      requiredTotal: 0,
      moreNeeded: 0,
      todayCeiling: cap == null ? 0 : roundCents(Math.max(0, cap - todayPnl)),
      maxBestDay: cap,
    };
  }
  const required = best > 0 ? roundCents(best / (pct / 100)) : 0;
  return {
    ...base,
    enabled: true,
    bestDayPctOfTotal: share,
    ok: share == null || share <= pct + TOLERANCE,
    requiredTotal: required,
    moreNeeded: roundCents(Math.max(0, required - totalProfit)),
    todayCeiling: roundCents(Math.max(0, bestOther - todayPnl)),
    maxBestDay: null,
  };
}

/**
 * The best-day rule over a map of day P&Ls. Under the total-profit basis the
 * best day may be at most `pct` % of all days together; under the profit-target
 * basis at most `pct` % of the target.
 */
export function evaluateConsistency(
  daily: ReadonlyMap<string, number>,
  rule: ConsistencyRule | number | null,
  today: string,
): ConsistencyResult {
  let best = 0;
  let bestKey: string | null = null;
  let bestOther = 0;
  let total = 0;
  for (const [day, pnl] of daily) {
    total += pnl;
    if (pnl > best) {
      best = pnl;
      bestKey = day;
    }
    if (day !== today && pnl > bestOther) bestOther = pnl;
  }
  return judgeConsistency(best, bestKey, roundCents(total), daily.get(today) ?? 0, bestOther, normalizeRule(rule));
}

/** Folds in the best day and profit made before the journal was kept. */
export function mergePriorConsistency(
  result: ConsistencyResult,
  prior: Pick<PriorHistory, 'bestDay' | 'profit'>,
  rule: ConsistencyRule | number | null,
): ConsistencyResult {
  if (prior.bestDay == null && prior.profit == null) return result;
  const priorBest = prior.bestDay ?? 0;
  return judgeConsistency(
    Math.max(result.bestDay, priorBest),
    priorBest > result.bestDay ? null : result.bestDayKey,
    roundCents(result.totalProfit + (prior.profit ?? 0)),
    result.todayPnl,
    Math.max(result.bestOtherDay, priorBest),
    normalizeRule(rule),
  );
}

// ---------------------------------------------------------------------------
// Valid days and target

/** Days that made at least the minimum profit (every traded day when the minimum is 0 or less). */
export function countValidDays(
  daily: ReadonlyMap<string, number>,
  startingBalance: number,
  minDayProfitPct: number,
  requiredDays: number,
): ValidDaysResult {
  const threshold = roundCents((startingBalance * minDayProfitPct) / 100);
  const days: string[] = [];
  for (const [day, pnl] of daily) if (minDayProfitPct <= 0 || pnl >= threshold - TOLERANCE) days.push(day);
  days.sort();
  return {
    threshold,
    count: days.length,
    required: requiredDays,
    remaining: Math.max(0, requiredDays - days.length),
    days,
  };
}

export function mergePriorValidDays(
  result: ValidDaysResult,
  priorValidDays: number | null | undefined,
): ValidDaysResult {
  if (!isFiniteNumber(priorValidDays)) return result;
  const count = result.count + Math.max(0, Math.floor(priorValidDays + 0.5));
  return { ...result, count, remaining: Math.max(0, result.required - count) };
}

/** Progress of the closed balance towards the profit target; floating profit never reaches it. */
export function profitTargetProgress(
  account: StartRules & Pick<Account, 'profit_target_pct'>,
  balance: number,
): ProfitTargetResult {
  const S = account.starting_balance;
  const pct = account.profit_target_pct;
  const target = isFiniteNumber(pct) && pct !== 0 ? roundCents((S * pct) / 100) : 0;
  // A target worth nothing (no percentage, or a starting balance of 0) is no target.
  if (!(target > 0)) return { enabled: false, target: 0, made: 0, left: 0, progress: 0, reached: false };
  const made = roundCents(balance - S);
  return {
    enabled: true,
    target,
    made,
    left: roundCents(Math.max(0, target - made)),
    progress: Math.min(1, Math.max(0, made / target)),
    reached: made >= target - TOLERANCE,
  };
}

// ---------------------------------------------------------------------------
// Breaches

function breachFromLedger(ledger: Ledger<PeakTrade>, account: BreachRules): Breach | null {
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

// ---------------------------------------------------------------------------
// Day gate

/**
 * Cheap first test of an instant text against a trading day: false when its
 * date is more than a day away from the day's bounds (a written offset moves
 * the UTC date by at most a day), so most texts need no parsing at all.
 */
function nearDay(bounds: { start: Date; end: Date }): (text: string) => boolean {
  const low = new Date(bounds.start.getTime() - 86_400_000).toISOString().slice(0, 10);
  const high = new Date(bounds.end.getTime() + 86_400_000).toISOString().slice(0, 10);
  // Compared in place, without cutting the date out of each text.
  return (text) => {
    if (!startsWithDate(text)) return true;
    return text >= low && (text <= high || text.startsWith(high));
  };
}

const ZERO = 48;
const NINE = 57;
const HYPHEN = 45;

/** True when the text begins with dddd-dd-dd. */
function startsWithDate(text: string): boolean {
  if (text.length < 10) return false;
  for (let i = 0; i < 10; i++) {
    const c = text.charCodeAt(i);
    if (i === 4 || i === 7 ? c !== HYPHEN : c < ZERO || c > NINE) return false;
  }
  return true;
}

function gateFrom(trades: readonly GateTrade[], account: GateRules, dayKey: string): DayGate {
  const bounds = tradingDayBounds(dayKey, account.day_reset_time, account.day_reset_tz);
  const start = bounds.start.getTime();
  const end = bounds.end.getTime();
  const near = nearDay(bounds);
  // Close texts far from the day are never read; those read are remembered by position.
  const dayOf = listDayReader(trades, account);
  let tradesToday = 0;
  let winsToday = 0;
  let lossesToday = 0;
  for (let i = 0; i < trades.length; i++) {
    const t = trades[i];
    if (t.open_time && near(t.open_time)) {
      const opened = Date.parse(t.open_time);
      if (opened >= start && opened < end) tradesToday++;
    }
    if (t.status !== 'closed' || !t.close_time || dayOf(i, t.close_time, near) !== dayKey) continue;
    const result = t.result ?? classifyResult(t.pnl_usd, account.breakeven_threshold_usd);
    if (result === 'win') winsToday++;
    else if (result === 'loss') lossesToday++;
  }
  const maxTrades = account.max_trades_per_day;
  const stopAfterLosses = numberOrNull(account.stop_after_losses);
  const stopAfterWins = numberOrNull(account.stop_after_wins);
  const reasons: GateReason[] = [];
  if (tradesToday >= maxTrades) reasons.push('max_trades');
  if (stopAfterLosses && lossesToday >= stopAfterLosses) reasons.push('losses');
  if (stopAfterWins && winsToday >= stopAfterWins) reasons.push('wins');
  return {
    tradesToday,
    maxTrades,
    slotsLeft: Math.max(0, maxTrades - tradesToday),
    winsToday,
    lossesToday,
    stopAfterLosses,
    stopAfterWins,
    done: reasons.length > 0,
    reasons,
  };
}

/** The day gate: trades opened in the trading day against the limit, and the stop-after-wins/losses rules. */
export function dayDiscipline(trades: readonly GateTrade[], account: GateRules, dayKey: string): DayGate {
  return gateFrom(trades, account, dayKey);
}

export function stopReasonText(
  reason: GateReason | string,
  account: Pick<Account, 'stop_after_losses' | 'stop_after_wins'>,
): string {
  if (reason === 'max_trades') return 'Max trades for today reached';
  if (reason === 'losses') {
    const n = account.stop_after_losses ?? 0;
    return n === 1 ? '1 loss logged today' : `${n} losses logged today`;
  }
  const n = account.stop_after_wins ?? 0;
  return n === 1 ? 'A win is already logged today' : `${n} wins logged today`;
}

/** One line of the day-gate rules: "Max 3 / day · stop after a win or 2 losses". */
export function rulesSummary(
  account: Pick<Account, 'max_trades_per_day' | 'stop_after_losses' | 'stop_after_wins'>,
): string {
  const stops: string[] = [];
  const wins = account.stop_after_wins;
  const losses = account.stop_after_losses;
  if (wins) stops.push(wins === 1 ? 'a win' : `${wins} wins`);
  if (losses) stops.push(losses === 1 ? '1 loss' : `${losses} losses`);
  const head = `Max ${account.max_trades_per_day} / day`;
  return stops.length ? `${head} · stop after ${stops.join(' or ')}` : head;
}

// ---------------------------------------------------------------------------
// Equity curve

/**
 * All that `equityCurve` reads of its clock: the trading day under end-of-day
 * trailing, nothing otherwise. A curve drawn again with the same answer is the same.
 */
export function equityCurveClock(
  account: Pick<Account, 'trailing_basis' | 'day_reset_time' | 'day_reset_tz'>,
  now: InstantInput,
): string | null {
  return isEod(account) ? tradingDayOf(now, account.day_reset_time, account.day_reset_tz) : null;
}

/**
 * Balance after each closed trade with the floor in force at that point. The
 * last floor is the one `accountStatus` shows at `now`: it includes the manual
 * peak and open trades' floating profit, and in end-of-day mode no day from the
 * one running at `now` on.
 */
export function equityCurve<T extends CurveTrade>(
  trades: readonly T[],
  account: BreachRules,
  now: InstantInput = Date.now(),
): EquityPoint[] {
  const S = account.starting_balance;
  const eod = isEod(account);
  const ledger = buildLedger(trades, account);
  const points: EquityPoint[] = [
    { t: null, tradeId: null, pnl: 0, r: null, equity: S, floor: ddFloor(account, S).floor },
  ];
  let balance = S;
  let peak = S;
  let dayEnd = S;
  let day: string | null = null;
  const { order, pnl: pnls, days } = ledger;
  for (let k = 0; k < ledger.size; k++) {
    const trade = trades[order[k]];
    const pnl = pnls[k];
    const tradeDay = days[k];
    if (eod) {
      if (tradeDay !== day && day !== null) peak = Math.max(peak, dayEnd);
      day = tradeDay;
    } else {
      const peakFloating = positiveOrZero(trade.peak_floating_profit_usd);
      if (peakFloating > 0) peak = Math.max(peak, balance + peakFloating);
    }
    balance = roundCents(balance + pnl);
    if (eod) dayEnd = balance;
    else peak = Math.max(peak, balance);
    points.push({
      t: trade.close_time,
      tradeId: trade.id,
      pnl,
      r: trade.r_multiple,
      equity: balance,
      floor: ddFloor(account, peak).floor,
    });
  }
  const upTo = equityCurveClock(account, now);
  const used = peakFromLedger(ledger, trades, account, upTo).used;
  // In end-of-day mode the walk's peak may hold days from `now` on (a close
  // dated after now); the status never counts those, so its peak alone decides.
  points[points.length - 1].floor = ddFloor(account, eod ? used : Math.max(used, peak)).floor;
  return points;
}

// ---------------------------------------------------------------------------
// The snapshot

type StatusAccount = BreachRules &
  GateRules &
  Pick<
    Account,
    | 'type'
    | 'best_day_pct'
    | 'consistency_basis'
    | 'profit_target_pct'
    | 'min_valid_days'
    | 'min_valid_day_profit_pct'
    | 'prior_best_day_usd'
    | 'prior_profit_usd'
    | 'prior_valid_days'
  >;

// Kept in place of "no breach", which a memo cannot hold as undefined.
const NO_BREACH: Breach = { kind: 'max_loss', day: '', at: null, tradeId: null, equity: 0, line: 0, overBy: 0 };

/** The closed and open trades and their sums, in one pass. */
function scanTrades(trades: readonly Trade[]): {
  closed: Trade[];
  open: Trade[];
  realizedSum: number;
  floatingSum: number;
} {
  // Sized once: growing a list of tens of thousands step by step costs more than the scan.
  const closed = new Array<Trade>(trades.length);
  let closedCount = 0;
  const open: Trade[] = [];
  let realizedSum = 0;
  let floatingSum = 0;
  for (const t of trades) {
    if (t.status === 'closed' && t.pnl_usd != null) {
      closed[closedCount++] = t;
      if (isFiniteNumber(t.pnl_usd)) realizedSum += t.pnl_usd;
    } else if (t.status === 'open') {
      open.push(t);
      if (isFiniteNumber(t.current_floating_pnl_usd)) floatingSum += t.current_floating_pnl_usd;
    }
  }
  closed.length = closedCount;
  return { closed, open, realizedSum, floatingSum };
}

/** How the account stands against every limit at `now`; computed from the account's own trades. */
export function accountStatus(account: StatusAccount, trades: readonly Trade[], now: InstantInput): AccountStatus {
  const S = account.starting_balance;
  const reset = account.day_reset_time;
  const zone = account.day_reset_tz;
  const nowMs = instantMs(now);
  const today = tradingDayOf(nowMs, reset, zone);
  const bounds = tradingDayBounds(today, reset, zone);
  // A list unchanged since the last call keeps what was derived from it; small results are copied per caller.
  // What is kept may read only the trade fields the ledger's watch compares (`Watched` there).
  const kept = settledMemo(trades);
  const ledger = ledgerWith(kept, trades, account, today);
  const daily = ledger.daily;
  const keep = <V>(key: string, make: () => V): V => {
    if (!kept) return make();
    let value = kept.get(key) as V | undefined;
    if (value === undefined) remember(kept, key, (value = make()));
    return value;
  };

  // Kept lists are shared by every caller, so they are settled: read-only to them all.
  const scan = keep('status|scan', () => {
    const fresh = scanTrades(trades);
    if (kept) {
      settleList(fresh.closed);
      settleList(fresh.open);
    }
    return fresh;
  });
  const { closed, open } = scan;
  const realized = roundCents(scan.realizedSum);
  const balance = roundCents(S + realized);
  const openFloating = roundCents(scan.floatingSum);
  const equity = roundCents(balance + openFloating);
  const todayRealized = daily.get(today) ?? 0;

  // Only the open trades add floating profit to the peak.
  const peakUpTo = isEod(account) ? today : null;
  const peak = {
    ...keep(`status|peak|${reset}|${zone}|${S}|${account.trailing_basis}|${account.peak_equity_usd}|${peakUpTo}`, () =>
      peakFromLedger(ledger, open, account, peakUpTo),
    ),
  };
  const floor = ddFloor(account, peak.used);
  const buffer = ddBuffer(equity, floor.floor, floor.maxDdAmount);
  const dayStart = roundCents(S + ledger.sumBefore);
  const dailyLoss = dailyLossStatus(
    dayStart,
    account.daily_dd_pct,
    todayRealized,
    openFloating,
    account.daily_dd_basis === 'initial' ? S : dayStart,
  );
  const prior = priorHistory(account);
  const rule = consistencyRule(account);
  const consistency = mergePriorConsistency(evaluateConsistency(daily, rule, today), prior, rule);
  const valid = mergePriorValidDays(
    countValidDays(daily, S, account.min_valid_day_profit_pct, account.min_valid_days),
    prior.validDays,
  );
  const gateKept = keep(
    `status|gate|${reset}|${zone}|${today}|${account.max_trades_per_day}|${account.stop_after_losses}|` +
      `${account.stop_after_wins}|${account.breakeven_threshold_usd}`,
    () => gateFrom(trades, account, today),
  );
  const gate = { ...gateKept, reasons: [...gateKept.reasons] };
  const target = profitTargetProgress(account, balance);

  let blown: Breach | null = null;
  if (account.type === 'prop') {
    const first = keep(
      `status|breach|${reset}|${zone}|${S}|${account.trailing_basis}|${account.max_dd_pct}|${account.max_dd_type}|` +
        `${account.trailing_locks_at_start}|${account.daily_dd_pct}|${account.daily_dd_basis}`,
      () => breachFromLedger(ledger, account) ?? NO_BREACH,
    );
    blown = first === NO_BREACH ? null : { ...first };
    if (!blown && account.max_dd_pct > 0 && buffer.breached) {
      blown = {
        kind: 'max_loss',
        day: today,
        at: null,
        tradeId: null,
        equity,
        line: floor.floor,
        overBy: roundCents(floor.floor - equity),
      };
    } else if (!blown && account.daily_dd_pct > 0 && dailyLoss.limit > 0 && dailyLoss.left <= 0) {
      blown = {
        kind: 'daily_loss',
        day: today,
        at: null,
        tradeId: null,
        equity,
        line: dailyLoss.floorEquity,
        overBy: roundCents(-dailyLoss.left),
      };
    }
  }
  // Without a maximum-loss rule the buffer means nothing, as for `blown`.
  const bufferOk = !(account.max_dd_pct > 0) || !buffer.breached;
  const passed =
    target.enabled && target.reached && valid.remaining === 0 && consistency.ok && bufferOk && blown == null;

  return {
    today,
    bounds,
    daily,
    closed,
    open,
    realized,
    balance,
    openFloating,
    equity,
    todayRealized,
    peak,
    floor,
    buffer,
    dayStart,
    dailyLoss,
    consistency,
    valid,
    gate,
    prior,
    target,
    passed,
    blown,
    stats: { ...keep('status|stats', () => summarizeTrades(trades)) },
    msToReset: bounds.end.getTime() - nowMs,
  };
}
