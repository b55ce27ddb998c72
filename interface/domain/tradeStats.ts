// Trade statistics for the dashboard, trade list and analytics. Every list
// figure except the excursions looks only at closed trades with a P&L.

import { smartMoneyChecklist } from './defaults';
import { roundCents } from './records';
import type { ChecklistItem, Trade, TradeResult } from './records';
import { instantMsOrNaN } from './time';
import { isFiniteNumber } from './values';

type StatTrade = Pick<Trade, 'status' | 'pnl_usd' | 'result' | 'r_multiple'>;

function isCounted<T extends StatTrade>(t: T): t is T & { pnl_usd: number } {
  return t.status === 'closed' && t.pnl_usd != null;
}

function mean(values: readonly number[]): number | null {
  if (values.length === 0) return null;
  let sum = 0;
  for (const v of values) sum += v;
  return sum / values.length;
}

// ---------------------------------------------------------------------------
// Totals

export interface TradeSummary {
  total: number;
  wins: number;
  losses: number;
  breakevens: number;
  winRate: number | null;
  netPnl: number;
  avgR: number | null;
  avgWinR: number | null;
  avgLossR: number | null;
  expectancyR: number | null;
  expectancyUsd: number | null;
  profitFactor: number | null;
  totalR: number;
}

export function summarizeTrades(trades: readonly StatTrade[]): TradeSummary {
  let total = 0;
  let wins = 0;
  let losses = 0;
  let breakevens = 0;
  let pnlSum = 0;
  let grossProfit = 0;
  let grossLoss = 0;
  let hasNegative = false;
  let rSum = 0;
  let rCount = 0;
  let winRSum = 0;
  let winRCount = 0;
  let lossRSum = 0;
  let lossRCount = 0;
  for (const t of trades) {
    if (!isCounted(t)) continue;
    total++;
    const pnl = t.pnl_usd;
    pnlSum += pnl;
    // Gross figures go by the sign, so a small positive breakeven adds to the profit.
    if (pnl > 0) grossProfit += pnl;
    else if (pnl < 0) {
      grossLoss += pnl;
      hasNegative = true;
    }
    const r = isFiniteNumber(t.r_multiple) ? t.r_multiple : null;
    if (r != null) {
      rSum += r;
      rCount++;
    }
    if (t.result === 'win') {
      wins++;
      if (r != null) {
        winRSum += r;
        winRCount++;
      }
    } else if (t.result === 'loss') {
      losses++;
      if (r != null) {
        lossRSum += r;
        lossRCount++;
      }
    } else if (t.result === 'breakeven') {
      breakevens++;
    }
  }
  const netPnl = roundCents(pnlSum);
  const avgWinR = winRCount ? winRSum / winRCount : null;
  const avgLossR = lossRCount ? lossRSum / lossRCount : null;
  const winRate = total ? wins / total : null;
  const lossRate = total ? losses / total : null;
  return {
    total,
    wins,
    losses,
    breakevens,
    winRate,
    netPnl,
    avgR: rCount ? rSum / rCount : null,
    avgWinR,
    avgLossR,
    expectancyR: total ? (winRate ?? 0) * (avgWinR ?? 0) + (lossRate ?? 0) * (avgLossR ?? 0) : null,
    expectancyUsd: total ? netPnl / total : null,
    profitFactor: hasNegative ? grossProfit / Math.abs(grossLoss) : null,
    totalR: rSum,
  };
}

// ---------------------------------------------------------------------------
// Grouped figures

export interface GroupRow {
  key: string;
  trades: number;
  wins: number;
  losses: number;
  breakevens: number;
  winRate: number | null;
  expectancyR: number | null;
  avgR: number | null;
  totalR: number;
  netPnl: number;
}

export function groupRow(key: string, trades: readonly StatTrade[]): GroupRow {
  const s = summarizeTrades(trades);
  return {
    key,
    trades: s.total,
    wins: s.wins,
    losses: s.losses,
    breakevens: s.breakevens,
    winRate: s.winRate,
    expectancyR: s.expectancyR,
    avgR: s.avgR,
    totalR: s.totalR,
    netPnl: s.netPnl,
  };
}

// Runs of digits compare by value, so "2" sorts before "10".
const naturalOrder = new Intl.Collator('en', { numeric: true }).compare;

export function groupStats<T extends StatTrade>(
  trades: readonly T[],
  keyOf: (trade: T) => string | null | undefined,
  keyOrder: readonly string[] = [],
): GroupRow[] {
  const groups = new Map<string, T[]>();
  for (const t of trades) {
    if (!isCounted(t)) continue;
    const raw = keyOf(t);
    const key = raw == null ? 'unset' : String(raw);
    const list = groups.get(key);
    if (list) list.push(t);
    else groups.set(key, [t]);
  }
  const rank = (key: string): number => {
    const i = keyOrder.indexOf(key);
    return i < 0 ? keyOrder.length : i;
  };
  return [...groups.keys()]
    .sort((a, b) => rank(a) - rank(b) || naturalOrder(a, b))
    .map((key) => groupRow(key, groups.get(key)!));
}

// ---------------------------------------------------------------------------
// Checklist and rules

type ChecklistTrade = StatTrade & Pick<Trade, 'checklist'>;

export interface ChecklistStatRow {
  item: string;
  label: string;
  ticked: GroupRow;
  unticked: GroupRow;
}

function isTicked(trade: ChecklistTrade, key: string): boolean {
  const list = trade.checklist;
  return list != null && typeof list === 'object' && Boolean((list as Record<string, unknown>)[key]);
}

function tickSplit(
  trades: readonly ChecklistTrade[],
  ticked: (t: ChecklistTrade) => boolean,
): { ticked: GroupRow; unticked: GroupRow } {
  const yes: ChecklistTrade[] = [];
  const no: ChecklistTrade[] = [];
  for (const t of trades) (ticked(t) ? yes : no).push(t);
  return { ticked: groupRow('ticked', yes), unticked: groupRow('unticked', no) };
}

/** How trades fared with each checklist item ticked or not, and with all of them ticked. */
export function checklistStats(
  trades: readonly ChecklistTrade[],
  items: readonly Pick<ChecklistItem, 'key' | 'label' | 'kind'>[] = smartMoneyChecklist,
): ChecklistStatRow[] {
  const counted = trades.filter(isCounted);
  const rows: ChecklistStatRow[] = items.map((item) => ({
    item: item.key,
    label: item.kind === 'bias' ? `${item.label} set` : item.label,
    ...tickSplit(counted, (t) => isTicked(t, item.key)),
  }));
  if (items.length >= 2) {
    rows.push({
      item: 'all',
      label: `All ${items.length} ticked`,
      ...tickSplit(counted, (t) => items.every((item) => isTicked(t, item.key))),
    });
  }
  return rows;
}

export interface RulesAdherence {
  followed: TradeSummary;
  broken: TradeSummary;
  unanswered: number;
  costOfBreaksUsd: number;
  costOfBreaksR: number;
}

export function rulesAdherence(trades: readonly (StatTrade & Pick<Trade, 'followed_rules'>)[]): RulesAdherence {
  const counted = trades.filter(isCounted);
  const followed = summarizeTrades(counted.filter((t) => t.followed_rules === true));
  const broken = summarizeTrades(counted.filter((t) => t.followed_rules === false));
  return {
    followed,
    broken,
    unanswered: counted.filter((t) => t.followed_rules == null).length,
    costOfBreaksUsd: broken.netPnl,
    costOfBreaksR: broken.totalR,
  };
}

export interface MistakeRow {
  tag: string;
  count: number;
  totalR: number;
  avgR: number | null;
  netPnl: number;
}

/** What each mistake tag cost, costliest first. */
export function mistakeStats(trades: readonly (StatTrade & Pick<Trade, 'mistake_tags'>)[]): MistakeRow[] {
  const byTag = new Map<string, { count: number; rSum: number; rCount: number; pnl: number }>();
  for (const t of trades) {
    if (!isCounted(t) || !Array.isArray(t.mistake_tags)) continue;
    for (const tag of t.mistake_tags) {
      const key = String(tag);
      let row = byTag.get(key);
      if (!row) byTag.set(key, (row = { count: 0, rSum: 0, rCount: 0, pnl: 0 }));
      row.count++;
      row.pnl += t.pnl_usd;
      if (isFiniteNumber(t.r_multiple)) {
        row.rSum += t.r_multiple;
        row.rCount++;
      }
    }
  }
  return [...byTag.entries()]
    .map(([tag, row]) => ({
      tag,
      count: row.count,
      totalR: row.rSum,
      avgR: row.rCount ? row.rSum / row.rCount : null,
      netPnl: roundCents(row.pnl),
    }))
    .sort((a, b) => a.totalR - b.totalR || a.netPnl - b.netPnl);
}

// ---------------------------------------------------------------------------
// Streaks and holding times

export type StreakKind = TradeResult;

export interface StreakStats {
  maxWinStreak: number;
  maxLossStreak: number;
  current: { kind: StreakKind; length: number } | null;
  largestLossR: number | null;
  largestLossUsd: number | null;
  largestWinR: number | null;
  largestWinUsd: number | null;
  avgHoldMin: number | null;
  avgHoldWinMin: number | null;
  avgHoldLossMin: number | null;
  longestHoldMin: number | null;
}

export function streakStats(trades: readonly (StatTrade & Pick<Trade, 'open_time' | 'close_time'>)[]): StreakStats {
  const history = trades
    .filter(
      (t): t is typeof t & { pnl_usd: number; close_time: string } =>
        isCounted(t) && t.close_time != null && t.close_time !== '',
    )
    .sort((a, b) => (a.close_time < b.close_time ? -1 : a.close_time > b.close_time ? 1 : 0));

  let maxWinStreak = 0;
  let maxLossStreak = 0;
  let current: { kind: StreakKind; length: number } | null = null;
  let minR: number | null = null;
  let maxR: number | null = null;
  let minPnl: number | null = null;
  let maxPnl: number | null = null;
  const holds: number[] = [];
  const winHolds: number[] = [];
  const lossHolds: number[] = [];

  for (const t of history) {
    const kind: StreakKind = t.result ?? 'breakeven';
    current = current && current.kind === kind ? { kind, length: current.length + 1 } : { kind, length: 1 };
    if (kind === 'win') maxWinStreak = Math.max(maxWinStreak, current.length);
    if (kind === 'loss') maxLossStreak = Math.max(maxLossStreak, current.length);

    if (isFiniteNumber(t.r_multiple)) {
      minR = minR == null ? t.r_multiple : Math.min(minR, t.r_multiple);
      maxR = maxR == null ? t.r_multiple : Math.max(maxR, t.r_multiple);
    }
    minPnl = minPnl == null ? t.pnl_usd : Math.min(minPnl, t.pnl_usd);
    maxPnl = maxPnl == null ? t.pnl_usd : Math.max(maxPnl, t.pnl_usd);

    // A trade with an unreadable time has no holding time rather than a NaN one.
    const hold = (instantMsOrNaN(t.close_time) - instantMsOrNaN(t.open_time)) / 60_000;
    if (Number.isFinite(hold)) {
      holds.push(hold);
      if (t.result === 'win') winHolds.push(hold);
      else if (t.result === 'loss') lossHolds.push(hold);
    }
  }

  return {
    maxWinStreak,
    maxLossStreak,
    current,
    largestLossR: minR != null && minR < 0 ? minR : null,
    largestLossUsd: minPnl != null && minPnl < 0 ? minPnl : null,
    largestWinR: maxR != null && maxR > 0 ? maxR : null,
    largestWinUsd: maxPnl != null && maxPnl > 0 ? maxPnl : null,
    avgHoldMin: mean(holds),
    avgHoldWinMin: mean(winHolds),
    avgHoldLossMin: mean(lossHolds),
    longestHoldMin: holds.length ? Math.max(...holds) : null,
  };
}

// ---------------------------------------------------------------------------
// Excursions

type ExcursionTrade = Pick<
  Trade,
  | 'id'
  | 'direction'
  | 'entry'
  | 'stop'
  | 'take_profit'
  | 'result'
  | 'r_multiple'
  | 'max_adverse_price'
  | 'max_favorable_price'
>;

export type ExcursionFlag = 'tight_stop' | 'greedy_target';

export interface ExcursionItem {
  id: string;
  maeR: number | null;
  mfeR: number | null;
  plannedR: number | null;
  realizedR: number | null;
  flags: ExcursionFlag[];
}

export interface ExcursionStats {
  covered: number;
  items: ExcursionItem[];
  tightStops: number;
  greedyTargets: number;
  targetHit: { r: number; share: number | null }[];
  winnerMae: { r: number; share: number | null }[];
  avgWinnerMaeR: number | null;
  avgLoserMfeR: number | null;
  avgCapture: number | null;
}

const TARGET_HIT_LEVELS = [0.5, 1, 1.5, 2, 3];
const WINNER_MAE_LEVELS = [0.25, 0.5, 0.8, 1];

function shareAtLeast(values: readonly number[], level: number): number | null {
  if (values.length === 0) return null;
  return values.filter((v) => v >= level).length / values.length;
}

/** How far trades went against and for their entries, in R, for those with excursion prices. */
export function excursionStats(trades: readonly ExcursionTrade[]): ExcursionStats {
  const items: (ExcursionItem & { result: TradeResult | null })[] = [];
  for (const t of trades) {
    if (t.stop == null) continue;
    const risk = Math.abs(t.entry - t.stop);
    if (!(risk > 0) || !Number.isFinite(risk)) continue;
    if (t.max_adverse_price == null && t.max_favorable_price == null) continue;
    const d = t.direction === 'long' ? 1 : -1;
    const maeR = t.max_adverse_price == null ? null : Math.max(0, (d * (t.entry - t.max_adverse_price)) / risk);
    const mfeR = t.max_favorable_price == null ? null : Math.max(0, (d * (t.max_favorable_price - t.entry)) / risk);
    const planned = t.take_profit == null ? null : Math.abs(t.take_profit - t.entry) / risk;
    const flags: ExcursionFlag[] = [];
    if (t.result === 'win' && maeR != null && maeR >= 0.8) flags.push('tight_stop');
    if (t.result !== 'win' && mfeR != null && (planned != null ? mfeR >= 0.8 * planned : mfeR >= 1))
      flags.push('greedy_target');
    items.push({ id: t.id, maeR, mfeR, plannedR: planned, realizedR: t.r_multiple, flags, result: t.result });
  }

  const mfes = items.flatMap((i) => (i.mfeR == null ? [] : [i.mfeR]));
  const winners = items.filter((i) => i.result === 'win');
  const winnerMaes = winners.flatMap((i) => (i.maeR == null ? [] : [i.maeR]));
  const loserMfes = items.filter((i) => i.result === 'loss').flatMap((i) => (i.mfeR == null ? [] : [i.mfeR]));
  const captures = winners.flatMap((i) =>
    i.mfeR != null && i.mfeR > 0 && i.realizedR != null ? [i.realizedR / i.mfeR] : [],
  );

  return {
    covered: items.length,
    items: items.map(({ result: _result, ...item }) => item),
    tightStops: items.filter((i) => i.flags.includes('tight_stop')).length,
    greedyTargets: items.filter((i) => i.flags.includes('greedy_target')).length,
    targetHit: TARGET_HIT_LEVELS.map((r) => ({ r, share: shareAtLeast(mfes, r) })),
    winnerMae: WINNER_MAE_LEVELS.map((r) => ({ r, share: shareAtLeast(winnerMaes, r) })),
    avgWinnerMaeR: mean(winnerMaes),
    avgLoserMfeR: mean(loserMfes),
    avgCapture: mean(captures),
  };
}
