'use client';
import { useLayoutEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { Area, CartesianGrid, ComposedChart, Line, ReferenceLine, Tooltip, XAxis, YAxis } from 'recharts';
import { dayKey, displayTz, zonedParts } from '@/domain';
import { formatDayLabel, formatMoney, formatR } from '@/kit/format';
import {
  axisMoney,
  pointsForColumns,
  roundTicks,
  showsDots,
  yDomain,
  type ChartPoint,
  type PayoutMarker,
} from './equityPoints';

export { payoutMarkers, type ChartPoint, type PayoutMarker } from './equityPoints';

const TICK = { fill: '#878693', fontSize: 10, fontFamily: 'var(--font-mono)' };
const SHORT_DAY: Intl.DateTimeFormatOptions = { day: '2-digit', month: 'short' };
const NO_LINES = () => [];

function closeDay(t: string): string {
  return dayKey(zonedParts(t, displayTz));
}

export interface EquityTooltipProps {
  active?: boolean;
  payload?: ReadonlyArray<{ payload?: ChartPoint }>;
  prefix: string;
  start: number;
}

/** What the pointer is on: the trade, its balance, its P&L and the room above the floor. */
export function EquityTooltip({ active, payload, prefix, start }: EquityTooltipProps) {
  const point = active && payload && payload.length ? payload[0]?.payload : undefined;
  if (!point) return null;
  const money = (v: number, sign = false) => formatMoney(v, { prefix, sign });
  const isTrade = point.t != null;
  return (
    <div className="bg-surface-container-high cut-sm px-space-md py-space-sm shadow-[inset_0_0_0_1px_#3a3946] font-label-data text-label-data min-w-[200px]">
      <div className="flex justify-between gap-space-md text-outline">
        <span>{isTrade ? `TRADE #${point.i} · ${formatDayLabel(closeDay(point.t!))}` : 'START'}</span>
        {point.r != null && (
          <span className={point.r >= 0 ? 'text-secondary' : 'text-tertiary-container'}>{formatR(point.r)}</span>
        )}
      </div>
      <div className="font-metric-large text-metric-large font-bold text-on-surface">{money(point.equity)}</div>
      {isTrade && (
        <div className={point.pnl >= 0 ? 'text-secondary' : 'text-tertiary-container'}>
          {money(point.pnl, true)} this trade · {money(point.equity - start, true)} total
        </div>
      )}
      {point.floor != null && (
        <div className="text-outline">Buffer above floor: {money(point.equity - point.floor, true)}</div>
      )}
    </div>
  );
}

/** The point numbered `i`: points are numbered in a row, so it is found by its place. */
function pointAt(points: readonly ChartPoint[], i: number): ChartPoint | undefined {
  const guess = points.length ? points[i - points[0].i] : undefined;
  return guess?.i === i ? guess : points.find((p) => p.i === i);
}

/** The chart box's height in CSS pixels (its `h-[320px]`). */
const BOX_HEIGHT = 320;

interface BoxSize {
  /** CSS pixels. */
  width: number;
  height: number;
}

/** An element's size in CSS pixels, renewed as it resizes; null until measured. */
function useBoxSize(ref: RefObject<HTMLElement | null>): BoxSize | null {
  const [size, setSize] = useState<BoxSize | null>(null);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const measure = () =>
      setSize((last) => {
        const width = element.clientWidth;
        const height = element.clientHeight;
        return last && last.width === width && last.height === height ? last : { width, height };
      });
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref]);
  return size;
}

export interface EquityChartProps {
  points: readonly ChartPoint[];
  start: number;
  prefix: string;
  showFloor: boolean;
  startLabel?: string;
  markers?: PayoutMarker[];
}

/** The equity curve with the start line, the drawdown floor's steps and payout marks. */
export function EquityChart({
  points,
  start,
  prefix,
  showFloor,
  startLabel = 'START',
  markers = [],
}: EquityChartProps) {
  const plot = useRef<HTMLDivElement>(null);
  // The curve is laid out once its box is measured (before the first paint), not first
  // for a guessed size and then again; the chart is given that size rather than
  // measuring the box a second time itself.
  const measured = useBoxSize(plot);
  const size = measured && measured.width > 0 && measured.height > 0 ? measured : null;
  // A long curve has many points to a pixel; drawing a few per pixel keeps its look and is fast.
  const domain = useMemo(() => yDomain(points, start, showFloor), [points, start, showFloor]);
  const ticks = useMemo(() => roundTicks(domain[0], domain[1]), [domain]);
  const drawn = useMemo(() => {
    if (size === null) return [];
    const ratio = window.devicePixelRatio || 1;
    // The box's full height: the plot, shorter by its margins and the x axis, has at most
    // three quarters of these rows, so this is under a pixel row's value.
    const rows = BOX_HEIGHT * ratio;
    return pointsForColumns(points, Math.ceil(size.width * ratio), (domain[1] - domain[0]) / rows);
  }, [points, size, domain]);
  const last = points[points.length - 1];
  const money = (v: number) => formatMoney(v, { prefix });
  const dots = showsDots(points.length);
  const lastFloor = showFloor ? last?.floor : null;
  return (
    <div
      className="relative w-full h-[320px] bg-surface-container-lowest rounded p-space-sm"
      data-testid="equity-chart"
      data-points={points.length}
      data-dots={dots ? 'on' : 'off'}
    >
      <div className="absolute top-space-sm left-space-md z-10 pointer-events-none flex flex-wrap gap-x-space-lg gap-y-1 font-label-micro text-label-micro">
        <span className="flex items-center gap-1 text-on-surface-variant">
          <span className="inline-block w-4 h-0.5 bg-primary" aria-hidden="true" />
          Equity ({last ? money(last.equity) : money(start)})
        </span>
        {showFloor && lastFloor != null && (
          <span className="flex items-center gap-1 text-error">
            <span className="inline-block w-4 border-t-2 border-dashed border-tertiary-container" aria-hidden="true" />
            Drawdown floor ({money(lastFloor)})
          </span>
        )}
        <span className="flex items-center gap-1 text-outline">
          <span className="inline-block w-4 border-t border-dotted border-outline" aria-hidden="true" />
          {startLabel} {money(start)}
        </span>
      </div>
      <div ref={plot} className="w-full h-full">
        {size !== null && (
          <ComposedChart
            // Focusable, with the arrow keys moving the tooltip from point to point.
            accessibilityLayer
            width={size.width}
            height={size.height}
            data={drawn as ChartPoint[]}
            margin={{ top: 36, right: 16, bottom: 4, left: 4 }}
          >
            <defs>
              <linearGradient id="eqGrad" x1="0" y1="0" x2="0" y2="1">
                <stop offset="0%" stopColor="#fcee0a" stopOpacity={0.25} />
                <stop offset="100%" stopColor="#fcee0a" stopOpacity={0} />
              </linearGradient>
            </defs>
            {/* No vertical lines are drawn, so none are placed: the default placement formats and
              measures a label for every point on the x axis. */}
            <CartesianGrid
              stroke="#2a2a35"
              strokeOpacity={0.25}
              vertical={false}
              verticalCoordinatesGenerator={NO_LINES}
            />
            <XAxis
              dataKey="i"
              type="number"
              domain={['dataMin', 'dataMax']}
              allowDecimals={false}
              tickFormatter={(i: number) => {
                const p = pointAt(points, i);
                if (!p) return '';
                return p.t == null ? 'Start' : formatDayLabel(closeDay(p.t), SHORT_DAY);
              }}
              tickLine={false}
              axisLine={{ stroke: '#2a2a35' }}
              tick={TICK}
              height={24}
              tickMargin={6}
              minTickGap={40}
              padding={{ left: 8, right: 8 }}
            />
            <YAxis
              domain={domain}
              ticks={ticks}
              interval={0}
              tickFormatter={(v: number) => axisMoney(v, prefix)}
              tickLine={false}
              axisLine={false}
              width={56}
              tick={TICK}
            />
            <Tooltip content={<EquityTooltip prefix={prefix} start={start} />} cursor={{ stroke: '#2a2a35' }} />
            <ReferenceLine y={start} stroke="#878693" strokeOpacity={0.5} strokeDasharray="2 2" />
            {markers.map((m, k) => (
              <ReferenceLine
                key={`${m.i}-${k}`}
                x={m.i}
                stroke="#00f0ff"
                strokeOpacity={0.8}
                strokeDasharray="3 3"
                label={{
                  value: m.label,
                  position: 'insideTopRight',
                  fill: '#00f0ff',
                  fontSize: 10,
                  fontFamily: 'var(--font-mono)',
                }}
              />
            ))}
            <Area
              type="monotone"
              dataKey="equity"
              stroke="#fcee0a"
              strokeWidth={2}
              fill="url(#eqGrad)"
              dot={dots ? { r: 2, fill: '#fcee0a', stroke: 'none' } : false}
              activeDot={{ r: 4, fill: '#060608', stroke: '#fcee0a', strokeWidth: 2 }}
              isAnimationActive={false}
            />
            {showFloor && (
              <Line
                type="stepAfter"
                dataKey="floor"
                stroke="#ff003c"
                strokeWidth={1.75}
                strokeDasharray="5 4"
                dot={false}
                isAnimationActive={false}
              />
            )}
          </ComposedChart>
        )}
      </div>
    </div>
  );
}
