// The equity panel's figures: scope, range window, chart series and payout markers.
// Pure: the numbers come from the rules engine's curve; this only shapes them for the chart.
import { equityCurve, roundCents, type Account, type InstantInput, type Payout, type Trade } from '@/domain';

export type Scope = 'live' | 'backtest';
export type RangeKey = '7D' | '30D' | '90D' | 'ALL';

export const RANGE_DAYS: Readonly<Record<RangeKey, number | null>> = { '7D': 7, '30D': 30, '90D': 90, ALL: null };

const DAY_MS = 86_400_000;

export interface ChartPoint {
  i: number;
  t: string | null;
  equity: number;
  floor: number | null;
  pnl: number;
  r: number | null;
}

export interface PayoutMarker {
  i: number;
  label: string;
}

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

/** One account's curve as chart points; the floor is drawn only for prop accounts. */
export function accountSeries(trades: readonly Trade[], account: Account, now: InstantInput): ChartPoint[] {
  const prop = account.type === 'prop';
  return equityCurve(trades, account, now).map((p, i) => ({
    i,
    t: p.t,
    equity: p.equity,
    floor: prop ? p.floor : null,
    pnl: p.pnl,
    r: p.r,
  }));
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

const wholeAmount = new Intl.NumberFormat('en-US', { maximumFractionDigits: 0 });

/** Each payout at the first trade closed on or after its date (UTC), else at the last point. */
export function payoutMarkers(
  points: readonly Pick<ChartPoint, 'i' | 't'>[],
  payouts: readonly Pick<Payout, 'date' | 'amount'>[],
  prefix: string,
): PayoutMarker[] {
  if (points.length < 2) return [];
  const last = points[points.length - 1];
  return payouts.map((payout) => {
    const at = points.find((p) => p.t != null && p.t.slice(0, 10) >= payout.date) ?? last;
    return { i: at.i, label: `PAYOUT ${prefix}${wholeAmount.format(payout.amount)}` };
  });
}

/** The chart's y range: every equity, the floors when drawn and the start line, with some air. */
export function yDomain(points: readonly ChartPoint[], start: number, showFloor: boolean): [number, number] {
  // A loop, not Math.min(...values): a long curve would pass more arguments than a call may take.
  let lo = start;
  let hi = start;
  for (const p of points) {
    lo = Math.min(lo, p.equity);
    hi = Math.max(hi, p.equity);
    if (showFloor && p.floor != null) {
      lo = Math.min(lo, p.floor);
      hi = Math.max(hi, p.floor);
    }
  }
  const pad = Math.max((hi - lo) * 0.12, 0.002 * Math.abs(hi), 1);
  return [lo - pad, hi + pad];
}

/** Dots mark each trade on short curves only. */
export const DOT_LIMIT = 60;

export function showsDots(count: number): boolean {
  return count < DOT_LIMIT;
}

/** "$10.5k" from 10,000 up, else whole units ("-$250"). */
export function axisMoney(value: number, prefix: string): string {
  const abs = Math.abs(value);
  const body = abs >= 10_000 ? `${(abs / 1000).toFixed(1)}k` : abs.toFixed(0);
  return `${value < 0 ? '-' : ''}${prefix}${body}`;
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

/**
 * The points to draw across `columns` pixel columns. While there are few per column all
 * are drawn; beyond that each column keeps the points with its lowest and highest equity,
 * in their order (only its first point when all its equities lie within `rowValue`, the
 * amount less than a pixel row spans, so the line would cover the same pixels either way), and
 * those with its lowest and highest floor where the floor drawn so far does not already
 * stand there. The whole curve's first and last points always stay. The line then covers
 * the same pixels with a few points per column (every one a real point for the tooltip),
 * which is what the chart's cost and memory grow with.
 */
export function pointsForColumns(points: readonly ChartPoint[], columns: number, rowValue = 0): readonly ChartPoint[] {
  const n = points.length;
  if (!(columns >= 1) || n <= POINTS_PER_COLUMN * columns) return points;
  const first = points[0].i;
  const span = points[n - 1].i - first;
  if (!(span > 0)) return points;
  const columnOf = (p: ChartPoint) => Math.floor(((p.i - first) / span) * columns);
  const kept: ChartPoint[] = [points[0]];
  // The floor the step line stands at after the last kept point.
  let floorDrawn = points[0].floor;
  const picks: number[] = [];
  let start = 1;
  while (start < n - 1) {
    const column = columnOf(points[start]);
    let lowEquity = start;
    let highEquity = start;
    let lowFloor = -1;
    let highFloor = -1;
    let k = start;
    for (; k < n - 1; k += 1) {
      const p = points[k];
      if (k !== start && columnOf(p) !== column) break;
      if (p.equity < points[lowEquity].equity) lowEquity = k;
      if (p.equity > points[highEquity].equity) highEquity = k;
      if (p.floor != null) {
        if (lowFloor < 0 || p.floor < points[lowFloor].floor!) lowFloor = k;
        if (highFloor < 0 || p.floor > points[highFloor].floor!) highFloor = k;
      }
    }
    picks.length = 0;
    if (points[highEquity].equity - points[lowEquity].equity <= rowValue) picks.push(start);
    else picks.push(lowEquity, highEquity);
    if (lowFloor >= 0 && points[lowFloor].floor !== floorDrawn) picks.push(lowFloor);
    if (highFloor >= 0 && points[highFloor].floor !== floorDrawn) picks.push(highFloor);
    picks.sort((a, b) => a - b);
    for (let m = 0; m < picks.length; m += 1) {
      if (m > 0 && picks[m] === picks[m - 1]) continue;
      kept.push(points[picks[m]]);
      floorDrawn = points[picks[m]].floor;
    }
    start = k;
  }
  kept.push(points[n - 1]);
  return kept;
}

/** Below this many points per pixel column a curve is drawn whole. */
export const POINTS_PER_COLUMN = 2;
