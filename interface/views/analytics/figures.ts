// The figures the analytics panels show, each kept per trade list: the page reads them
// back when it is opened again on an unchanged journal, and `warmup.ts` works them out
// ahead of the page's first opening.
import {
  checklistStats,
  equityCurveClock,
  excursionStats,
  mistakeStats,
  rulesAdherence,
  streakStats,
  type Account,
  type ChecklistItem,
  type ChecklistStatRow,
  type GroupRow,
  type Trade,
} from '../../domain';
import { accountSeries, type ChartPoint } from '../shared/equityPoints';
import { breakdownRows, perList, tradesInView, type AnalyticsMode } from './analyticsModel';

/** The breakdown the page opens with. */
export const OPENING_BREAKDOWN = 'session';

/** Which accounts the page opens on: the active account's kind, and that account alone. */
export function openingChoice(active: Account | null): { mode: AnalyticsMode; filter: string } {
  return { mode: active?.type === 'backtest' ? 'backtest' : 'live', filter: active?.id ?? 'all' };
}

/** The account picked in the filter, or null for all of the mode's accounts. */
export function pickedAccount(eligible: readonly Account[], filter: string): Account | null {
  return filter === 'all' ? null : (eligible.find((a) => a.id === filter) ?? null);
}

/** The trades in view for the accounts on show and the range's cut-off; the same list while nothing changes. */
export function viewTrades(
  trades: readonly Trade[],
  eligible: readonly Account[],
  picked: Account | null,
  cutoff: string | null,
): readonly Trade[] {
  return tradesInView(trades, new Set(picked ? [picked.id] : eligible.map((a) => a.id)), cutoff);
}

/** The checklist items the panel compares: the enabled ones. */
export function enabledItems(items: readonly ChecklistItem[]): readonly ChecklistItem[] {
  return items.filter((i) => i.enabled);
}

export const closedOf = perList((trades) => trades.filter((t) => t.status === 'closed'));
export const needsLogOf = perList((trades) => trades.filter((t) => t.needs_reflection).length);
export const adherenceOf = perList(rulesAdherence);
export const mistakesOf = perList(mistakeStats);
export const streaksOf = perList(streakStats);
export const excursionsOf = perList(excursionStats);

const rowsByBreakdown = perList(() => new Map<string, GroupRow[]>());

/** The rows of one breakdown of `trades`. */
export function breakdownRowsOf(trades: readonly Trade[], breakdown: string): GroupRow[] {
  const kept = rowsByBreakdown(trades);
  let rows = kept.get(breakdown);
  if (!rows) kept.set(breakdown, (rows = breakdownRows(trades, breakdown)));
  return rows;
}

// Per trade list, the rows for each set of items (by their content).
const rowsByItems = perList(() => new Map<string, ChecklistStatRow[]>());

/** Each item's ticked-against-not rows over `trades`. */
export function checklistRowsOf(trades: readonly Trade[], items: readonly ChecklistItem[]): ChecklistStatRow[] {
  const kept = rowsByItems(trades);
  const key = JSON.stringify(items);
  let rows = kept.get(key);
  if (!rows) kept.set(key, (rows = checklistStats(trades, items)));
  return rows;
}

const pointsByAccount = perList(() => new WeakMap<Account, { clock: string | null; points: ChartPoint[] }>());

/**
 * One account's equity curve as chart points, from that account's own trades. Kept while
 * the curve's clock (its trading day, under end-of-day trailing) reads the same.
 */
export function equityPointsOf(accountTrades: readonly Trade[], acc: Account, now = Date.now()): ChartPoint[] {
  const kept = pointsByAccount(accountTrades);
  const clock = equityCurveClock(acc, now);
  let entry = kept.get(acc);
  if (!entry || entry.clock !== clock) {
    let points: ChartPoint[] = [];
    try {
      points = accountSeries(accountTrades, acc, now);
    } catch {
      points = [];
    }
    kept.set(acc, (entry = { clock, points }));
  }
  return entry.points;
}
