// The equity chart's points and what is drawn from them: an account's curve as points, payout
// markers, the y scale, the dots rule, axis labels and the thinning of long curves. Pure;
// shared by the pages that draw an equity curve.
import { equityCurve, type Account, type InstantInput, type Payout, type Trade } from '@/domain';

export interface ChartPoint {
  i: number;
  t: string | null;
  equity: number;
  floor: number | null;
  pnl: number;
  r: number | null;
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

export interface PayoutMarker {
  i: number;
  label: string;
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

/**
 * Round y-axis ticks inside [lo, hi]: about `target` of them, evenly spaced by 1, 2, 2.5 or 5
 * times a power of ten, and never finer than the labels print (see `axisMoney`), so that no two
 * labels round to uneven figures.
 */
export function roundTicks(lo: number, hi: number, target = 5): number[] {
  if (!Number.isFinite(lo) || !Number.isFinite(hi) || hi <= lo) return [];
  const rough = (hi - lo) / target;
  const magnitude = 10 ** Math.floor(Math.log10(rough));
  // Labels show whole units below 10,000 and tenths of a thousand above: a step is a multiple of that.
  const resolution = Math.max(Math.abs(lo), Math.abs(hi)) >= 10_000 ? 100 : 1;
  const allowed = [1, 2, 2.5, 5, 10]
    .map((m) => Number((m * magnitude).toPrecision(12)))
    .filter((s) => s % resolution === 0);
  // The allowed step nearest the rough one.
  const step = allowed.length
    ? allowed.reduce((best, s) => (Math.abs(s - rough) < Math.abs(best - rough) ? s : best))
    : resolution;
  const ticks: number[] = [];
  for (let k = Math.ceil(lo / step); k * step <= hi; k++) ticks.push(Number((k * step).toPrecision(12)));
  return ticks;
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
