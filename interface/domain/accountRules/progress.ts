// Progress rules: the best-day consistency rule, the valid trading days and the
// profit target, each with what was made before the journal was kept.
import type { Account, ConsistencyBasis } from '../records';
import { roundCents } from '../records';
import { isFiniteNumber } from '../values';
import { TOLERANCE, numberOrNull, type StartRules } from './inputs';

export interface PriorHistory {
  bestDay: number | null;
  profit: number | null;
  validDays: number | null;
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
