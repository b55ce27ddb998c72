// The account's status snapshot: every rule figure of one account at one
// instant, gathered from the rule families, with what it derives from an
// unchanged trade list kept from one call to the next.
import { dequal } from 'dequal';
import type { Account, Trade } from '../records';
import { roundCents } from '../records';
import { ledgerWith, remember, settledMemo, settleList } from '../ledger';
import { instantMs, type InstantInput } from '../time';
import { tradingDayBounds, tradingDayOf } from '../tradingDays';
import { summarizeTrades, type TradeSummary } from '../tradeStats';
import { isFiniteNumber } from '../values';
import { gateFrom, type DayGate } from './dayGate';
import {
  breachFromLedger,
  dailyLossStatus,
  ddBuffer,
  ddFloor,
  peakFromLedger,
  type Breach,
  type DailyLossResult,
  type DdBufferResult,
  type DdFloorResult,
  type PeakEquityResult,
} from './drawdown';
import { isEod, type BreachRules, type GateRules } from './inputs';
import {
  consistencyRule,
  countValidDays,
  evaluateConsistency,
  mergePriorConsistency,
  mergePriorValidDays,
  priorHistory,
  profitTargetProgress,
  type ConsistencyResult,
  type PriorHistory,
  type ProfitTargetResult,
  type ValidDaysResult,
} from './progress';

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

/**
 * Whether two statuses of one account say the same thing, the running `msToReset` aside: a
 * later snapshot that finds nothing new need not be drawn again.
 */
export function sameStatus(a: AccountStatus | null, b: AccountStatus | null): boolean {
  if (a === b) return true;
  if (!a || !b) return false;
  // The day sums may come as a kept (sealed) map on one side and a fresh one on the other.
  const { daily: daysA, msToReset: _runningA, ...restA } = a;
  const { daily: daysB, msToReset: _runningB, ...restB } = b;
  if (daysA.size !== daysB.size) return false;
  for (const [day, pnl] of daysA) if (!daysB.has(day) || daysB.get(day) !== pnl) return false;
  return dequal(restA, restB);
}
