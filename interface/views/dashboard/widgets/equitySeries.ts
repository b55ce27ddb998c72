// The equity panel's figures: scope, range window and chart series.
// Pure: the numbers come from the rules engine's curve; this only shapes them for the chart.
import { roundCents, type Account, type InstantInput, type Trade } from '@/domain';
import type { ChartPoint } from '@/views/shared/equityPoints';

export type Scope = 'live' | 'backtest';
export type RangeKey = '7D' | '30D' | '90D' | 'ALL';

export const RANGE_DAYS: Readonly<Record<RangeKey, number | null>> = { '7D': 7, '30D': 30, '90D': 90, ALL: null };

const DAY_MS = 86_400_000;

export function inScope(account: Pick<Account, 'type'>, scope: Scope): boolean {
  return scope === 'backtest' ? account.type === 'backtest' : account.type !== 'backtest';
}

/** The range's first instant as ISO text, or null for all time; a rolling window from `now`. */
export function rangeStart(range: RangeKey, now: InstantInput): string | null {
  const days = RANGE_DAYS[range];
  if (days == null) return null;
  const ms = now instanceof Date ? now.getTime() : new Date(now).getTime();
  return new Date(ms - days * DAY_MS).toISOString();
}

/** Trades closed (opened, while open) at or after the start; ISO texts compare as instants. */
export function windowTrades<T extends Pick<Trade, 'close_time' | 'open_time' | 'status'>>(
  trades: readonly T[],
  start: string | null,
): readonly T[] {
  if (start == null) return trades;
  return trades.filter((t) => (t.status === 'open' ? t.open_time : (t.close_time ?? t.open_time)) >= start);
}

/** Several accounts' P&L added from zero, closed trades in close order. */
export function combinedSeries(trades: readonly Trade[]): ChartPoint[] {
  const closed = trades
    .filter((t) => t.status === 'closed' && typeof t.pnl_usd === 'number' && Number.isFinite(t.pnl_usd))
    .sort((a, b) => {
      const x = a.close_time ?? '';
      const y = b.close_time ?? '';
      return x < y ? -1 : x > y ? 1 : 0;
    });
  const points: ChartPoint[] = [{ i: 0, t: null, equity: 0, floor: null, pnl: 0, r: null }];
  let total = 0;
  closed.forEach((t, k) => {
    total = roundCents(total + (t.pnl_usd as number));
    points.push({ i: k + 1, t: t.close_time, equity: total, floor: null, pnl: t.pnl_usd as number, r: t.r_multiple });
  });
  return points;
}

/** The points a range draws: the one it starts from, then those inside it; the first point alone when none is. */
export function chartWindow(points: readonly ChartPoint[], start: string | null): readonly ChartPoint[] {
  if (start == null) return points;
  const inRange = points.slice(1).filter((p) => p.t != null && p.t >= start);
  if (inRange.length === 0) return points.slice(0, 1);
  const before = points.find((p) => p.i === inRange[0].i - 1);
  return before ? [before, ...inRange] : inRange;
}

/** Distinct UTC dates among the trades: close date, or open date while open. */
export function distinctDays(trades: readonly Pick<Trade, 'status' | 'open_time' | 'close_time'>[]): number {
  const days = new Set<string>();
  // Neighbours mostly share a date: theirs is not cut out again.
  let last = '';
  for (const t of trades) {
    const text = t.status === 'open' ? t.open_time : (t.close_time ?? t.open_time);
    if (last.length === 10 && text.startsWith(last)) continue;
    last = text.slice(0, 10);
    days.add(last);
  }
  return days.size;
}
