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

// A trade's result as a small number, so a trade counted in several groups is
// read once.
const WIN = 1;
const LOSS = 2;
const BREAKEVEN = 3;
const OTHER = 0;

function resultCode(result: unknown): number {
  return result === 'win' ? WIN : result === 'loss' ? LOSS : result === 'breakeven' ? BREAKEVEN : OTHER;
}

/**
 * The running totals of one group of counted trades. The figures that add
 * fractions (P&L, R) are summed in the order the trades are added, so a group
 * added in input order gives exactly `summarizeTrades`'s figures.
 */
class Totals {
  total = 0;
  wins = 0;
  losses = 0;
  breakevens = 0;
  pnlSum = 0;
  grossProfit = 0;
  grossLoss = 0;
  hasNegative = false;
  rSum = 0;
  rCount = 0;
  winRSum = 0;
  winRCount = 0;
  lossRSum = 0;
  lossRCount = 0;

  /** Adds one counted trade: its P&L, its R (NaN when it has none) and its `resultCode`. */
  add(pnl: number, r: number, result: number): void {
    this.total++;
    this.pnlSum += pnl;
    // Gross figures go by the sign, so a small positive breakeven adds to the profit.
    if (pnl > 0) this.grossProfit += pnl;
    else if (pnl < 0) {
      this.grossLoss += pnl;
      this.hasNegative = true;
    }
    const hasR = r === r;
    if (hasR) {
      this.rSum += r;
      this.rCount++;
    }
    if (result === WIN) {
      this.wins++;
      if (hasR) {
        this.winRSum += r;
        this.winRCount++;
      }
    } else if (result === LOSS) {
      this.losses++;
      if (hasR) {
        this.lossRSum += r;
        this.lossRCount++;
      }
    } else if (result === BREAKEVEN) {
      this.breakevens++;
    }
  }

  addTrade(t: StatTrade & { pnl_usd: number }): void {
    this.add(t.pnl_usd, isFiniteNumber(t.r_multiple) ? t.r_multiple : NaN, resultCode(t.result));
  }

  summary(): TradeSummary {
    const { total, wins, losses } = this;
    const netPnl = roundCents(this.pnlSum);
    const avgWinR = this.winRCount ? this.winRSum / this.winRCount : null;
    const avgLossR = this.lossRCount ? this.lossRSum / this.lossRCount : null;
    const winRate = total ? wins / total : null;
    const lossRate = total ? losses / total : null;
    return {
      total,
      wins,
      losses,
      breakevens: this.breakevens,
      winRate,
      netPnl,
      avgR: this.rCount ? this.rSum / this.rCount : null,
      avgWinR,
      avgLossR,
      expectancyR: total ? (winRate ?? 0) * (avgWinR ?? 0) + (lossRate ?? 0) * (avgLossR ?? 0) : null,
      expectancyUsd: total ? netPnl / total : null,
      profitFactor: this.hasNegative ? this.grossProfit / Math.abs(this.grossLoss) : null,
      totalR: this.rSum,
    };
  }

  row(key: string): GroupRow {
    return rowOf(key, this.summary());
  }
}

export function summarizeTrades(trades: readonly StatTrade[]): TradeSummary {
  const totals = new Totals();
  for (let i = 0; i < trades.length; i++) {
    const t = trades[i];
    if (isCounted(t)) totals.addTrade(t);
  }
  return totals.summary();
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
  return rowOf(key, summarizeTrades(trades));
}

function rowOf(key: string, s: TradeSummary): GroupRow {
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
  const groups = new Map<string, Totals>();
  for (let i = 0; i < trades.length; i++) {
    const t = trades[i];
    if (!isCounted(t)) continue;
    const raw = keyOf(t);
    const key = raw == null ? 'unset' : String(raw);
    let totals = groups.get(key);
    if (!totals) groups.set(key, (totals = new Totals()));
    totals.addTrade(t);
  }
  const rank = (key: string): number => {
    const i = keyOrder.indexOf(key);
    return i < 0 ? keyOrder.length : i;
  };
  return [...groups.keys()]
    .sort((a, b) => rank(a) - rank(b) || naturalOrder(a, b))
    .map((key) => groups.get(key)!.row(key));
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

/** How trades fared with each checklist item ticked or not, and with all of them ticked. */
export function checklistStats(
  trades: readonly ChecklistTrade[],
  items: readonly Pick<ChecklistItem, 'key' | 'label' | 'kind'>[] = smartMoneyChecklist,
): ChecklistStatRow[] {
  // One pass: each counted trade goes, in input order, to the ticked or unticked
  // totals of every item (the last pair is "all ticked").
  const keys = items.map((item) => item.key);
  const withAll = items.length >= 2;
  const groups = keys.length + (withAll ? 1 : 0);
  const ticked = Array.from({ length: groups }, () => new Totals());
  const unticked = Array.from({ length: groups }, () => new Totals());
  for (let i = 0; i < trades.length; i++) {
    const t = trades[i];
    if (!isCounted(t)) continue;
    const pnl = t.pnl_usd;
    const r = isFiniteNumber(t.r_multiple) ? t.r_multiple : NaN;
    const result = resultCode(t.result);
    const list = t.checklist;
    const ticks = list != null && typeof list === 'object' ? (list as Record<string, unknown>) : null;
    let all = true;
    for (let j = 0; j < keys.length; j++) {
      if (ticks !== null && ticks[keys[j]]) ticked[j].add(pnl, r, result);
      else {
        unticked[j].add(pnl, r, result);
        all = false;
      }
    }
    if (withAll) (all ? ticked : unticked)[keys.length].add(pnl, r, result);
  }
  const rows: ChecklistStatRow[] = items.map((item, j) => ({
    item: item.key,
    label: item.kind === 'bias' ? `${item.label} set` : item.label,
    ticked: ticked[j].row('ticked'),
    unticked: unticked[j].row('unticked'),
  }));
  if (withAll) {
    rows.push({
      item: 'all',
      label: `All ${items.length} ticked`,
      ticked: ticked[keys.length].row('ticked'),
      unticked: unticked[keys.length].row('unticked'),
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
  const followedTotals = new Totals();
  const brokenTotals = new Totals();
  let unanswered = 0;
  for (let i = 0; i < trades.length; i++) {
    const t = trades[i];
    if (!isCounted(t)) continue;
    const answer = t.followed_rules;
    if (answer === true) followedTotals.addTrade(t);
    else if (answer === false) brokenTotals.addTrade(t);
    else if (answer == null) unanswered++;
  }
  const broken = brokenTotals.summary();
  return {
    followed: followedTotals.summary(),
    broken,
    unanswered,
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
  for (let i = 0; i < trades.length; i++) {
    const t = trades[i];
    if (!isCounted(t)) continue;
    const tags = t.mistake_tags;
    if (!Array.isArray(tags) || tags.length === 0) continue;
    for (const tag of tags) {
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

type StreakTrade = StatTrade & Pick<Trade, 'open_time' | 'close_time'>;

// An insertion into a nearly ordered list moves each trade past the few it
// overlaps; past this many moves per trade the list is taken as unordered.
const MOVES_PER_TRADE = 8;

/**
 * Positions in `trades` of the counted trades with a close time, in close order
 * (close times compared as text, ties in input order). A journal comes in order
 * of opening, newest or oldest first, so its close order differs from it only
 * where trades overlap: such a list is put in order by insertion, not sorted.
 */
function closeOrder(trades: readonly StreakTrade[]): Int32Array {
  const positions = new Int32Array(trades.length);
  const closes: string[] = [];
  for (let i = 0; i < trades.length; i++) {
    const t = trades[i];
    if (!isCounted(t) || t.close_time == null || t.close_time === '') continue;
    positions[closes.length] = i;
    closes.push(t.close_time);
  }
  const size = closes.length;
  const order = positions.subarray(0, size);
  if (size > 1 && closes[0] > closes[size - 1]) {
    order.reverse();
    closes.reverse();
  }
  let budget = MOVES_PER_TRADE * size;
  for (let k = 1; k < size; k++) {
    const position = order[k];
    const close = closes[k];
    let j = k - 1;
    while (j >= 0 && (closes[j] > close || (!(closes[j] < close) && order[j] > position))) {
      order[j + 1] = order[j];
      closes[j + 1] = closes[j];
      j--;
    }
    order[j + 1] = position;
    closes[j + 1] = close;
    budget -= k - 1 - j;
    if (budget < 0) {
      return order.sort((x, y) => {
        const a = trades[x].close_time as string;
        const b = trades[y].close_time as string;
        return a < b ? -1 : a > b ? 1 : x - y;
      });
    }
  }
  return order;
}

export function streakStats(trades: readonly StreakTrade[]): StreakStats {
  const order = closeOrder(trades);

  let maxWinStreak = 0;
  let maxLossStreak = 0;
  let kind: StreakKind | null = null;
  let length = 0;
  let minR: number | null = null;
  let maxR: number | null = null;
  let minPnl: number | null = null;
  let maxPnl: number | null = null;
  // Holding times are summed in close order, as they always were.
  let holdSum = 0;
  let holdCount = 0;
  let longestHold = -Infinity;
  let winHoldSum = 0;
  let winHoldCount = 0;
  let lossHoldSum = 0;
  let lossHoldCount = 0;

  for (let k = 0; k < order.length; k++) {
    const t = trades[order[k]] as StreakTrade & { pnl_usd: number };
    const tradeKind: StreakKind = t.result ?? 'breakeven';
    length = tradeKind === kind ? length + 1 : 1;
    kind = tradeKind;
    if (kind === 'win') maxWinStreak = Math.max(maxWinStreak, length);
    if (kind === 'loss') maxLossStreak = Math.max(maxLossStreak, length);

    if (isFiniteNumber(t.r_multiple)) {
      minR = minR == null ? t.r_multiple : Math.min(minR, t.r_multiple);
      maxR = maxR == null ? t.r_multiple : Math.max(maxR, t.r_multiple);
    }
    minPnl = minPnl == null ? t.pnl_usd : Math.min(minPnl, t.pnl_usd);
    maxPnl = maxPnl == null ? t.pnl_usd : Math.max(maxPnl, t.pnl_usd);

    // A trade with an unreadable time has no holding time rather than a NaN one.
    const hold = (instantMsOrNaN(t.close_time) - instantMsOrNaN(t.open_time)) / 60_000;
    if (Number.isFinite(hold)) {
      holdSum += hold;
      holdCount++;
      longestHold = Math.max(longestHold, hold);
      if (t.result === 'win') {
        winHoldSum += hold;
        winHoldCount++;
      } else if (t.result === 'loss') {
        lossHoldSum += hold;
        lossHoldCount++;
      }
    }
  }

  return {
    maxWinStreak,
    maxLossStreak,
    current: kind === null ? null : { kind, length },
    largestLossR: minR != null && minR < 0 ? minR : null,
    largestLossUsd: minPnl != null && minPnl < 0 ? minPnl : null,
    largestWinR: maxR != null && maxR > 0 ? maxR : null,
    largestWinUsd: maxPnl != null && maxPnl > 0 ? maxPnl : null,
    avgHoldMin: holdCount ? holdSum / holdCount : null,
    avgHoldWinMin: winHoldCount ? winHoldSum / winHoldCount : null,
    avgHoldLossMin: lossHoldCount ? lossHoldSum / lossHoldCount : null,
    longestHoldMin: holdCount ? longestHold : null,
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

/** The share of `count` values at or above each level, from how many reached it; null without values. */
function sharesOf(
  levels: readonly number[],
  reached: readonly number[],
  count: number,
): { r: number; share: number | null }[] {
  return levels.map((r, j) => ({ r, share: count === 0 ? null : reached[j] / count }));
}

/** How far trades went against and for their entries, in R, for those with excursion prices. */
export function excursionStats(trades: readonly ExcursionTrade[]): ExcursionStats {
  // One pass: the items, and beside them the counts and sums the figures need,
  // each added in input order.
  const items: ExcursionItem[] = [];
  let tightStops = 0;
  let greedyTargets = 0;
  let mfeCount = 0;
  const targetReached = TARGET_HIT_LEVELS.map(() => 0);
  let winnerMaeCount = 0;
  let winnerMaeSum = 0;
  const winnerMaeReached = WINNER_MAE_LEVELS.map(() => 0);
  let loserMfeCount = 0;
  let loserMfeSum = 0;
  let captureCount = 0;
  let captureSum = 0;
  for (let i = 0; i < trades.length; i++) {
    const t = trades[i];
    if (t.stop == null) continue;
    const risk = Math.abs(t.entry - t.stop);
    if (!(risk > 0) || !Number.isFinite(risk)) continue;
    if (t.max_adverse_price == null && t.max_favorable_price == null) continue;
    const d = t.direction === 'long' ? 1 : -1;
    const maeR = t.max_adverse_price == null ? null : Math.max(0, (d * (t.entry - t.max_adverse_price)) / risk);
    const mfeR = t.max_favorable_price == null ? null : Math.max(0, (d * (t.max_favorable_price - t.entry)) / risk);
    const planned = t.take_profit == null ? null : Math.abs(t.take_profit - t.entry) / risk;
    const flags: ExcursionFlag[] = [];
    const win = t.result === 'win';
    if (win && maeR != null && maeR >= 0.8) {
      flags.push('tight_stop');
      tightStops++;
    }
    if (!win && mfeR != null && (planned != null ? mfeR >= 0.8 * planned : mfeR >= 1)) {
      flags.push('greedy_target');
      greedyTargets++;
    }
    items.push({ id: t.id, maeR, mfeR, plannedR: planned, realizedR: t.r_multiple, flags });

    if (mfeR != null) {
      mfeCount++;
      for (let j = 0; j < TARGET_HIT_LEVELS.length; j++) if (mfeR >= TARGET_HIT_LEVELS[j]) targetReached[j]++;
    }
    if (win) {
      if (maeR != null) {
        winnerMaeCount++;
        winnerMaeSum += maeR;
        for (let j = 0; j < WINNER_MAE_LEVELS.length; j++) if (maeR >= WINNER_MAE_LEVELS[j]) winnerMaeReached[j]++;
      }
      if (mfeR != null && mfeR > 0 && t.r_multiple != null) {
        captureCount++;
        captureSum += t.r_multiple / mfeR;
      }
    } else if (t.result === 'loss' && mfeR != null) {
      loserMfeCount++;
      loserMfeSum += mfeR;
    }
  }

  return {
    covered: items.length,
    items,
    tightStops,
    greedyTargets,
    targetHit: sharesOf(TARGET_HIT_LEVELS, targetReached, mfeCount),
    winnerMae: sharesOf(WINNER_MAE_LEVELS, winnerMaeReached, winnerMaeCount),
    avgWinnerMaeR: winnerMaeCount ? winnerMaeSum / winnerMaeCount : null,
    avgLoserMfeR: loserMfeCount ? loserMfeSum / loserMfeCount : null,
    avgCapture: captureCount ? captureSum / captureCount : null,
  };
}
