import { describe, expect, it } from 'vitest';
import {
  axisMoney,
  payoutMarkers,
  pointsForColumns,
  POINTS_PER_COLUMN,
  showsDots,
  roundTicks,
  yDomain,
  type ChartPoint,
} from './equityPoints';

const point = (i: number, t: string | null, equity = 0): ChartPoint => ({ i, t, equity, floor: null, pnl: 0, r: null });

describe('payoutMarkers', () => {
  const points = [
    point(0, null),
    point(1, '2024-03-04T22:00:00.000Z'),
    point(2, '2024-03-06T09:00:00.000Z'),
    point(3, '2024-03-08T09:00:00.000Z'),
  ];

  it.each([
    ['before the first trade', '2024-03-01', 1],
    ['on a trade close date (UTC)', '2024-03-04', 1],
    ['between trades', '2024-03-05', 2],
    ['after the last trade', '2024-03-20', 3],
  ])('a payout %s sits at point %i', (_name, date, i) => {
    expect(payoutMarkers(points, [{ date, amount: 1500 }], '$')).toEqual([{ i, label: 'PAYOUT $1,500' }]);
  });

  it('rounds the amount to whole units and needs two points', () => {
    expect(payoutMarkers(points, [{ date: '2024-03-01', amount: 1234.56 }], '€')[0].label).toBe('PAYOUT €1,235');
    expect(payoutMarkers(points.slice(0, 1), [{ date: '2024-03-01', amount: 100 }], '$')).toEqual([]);
  });
});

describe('chart scale', () => {
  it('draws dots below 60 points only', () => {
    expect([1, 59, 60, 200].map(showsDots)).toEqual([true, true, false, false]);
  });

  it('pads the y range around equity, floor and start', () => {
    const points = [
      { ...point(0, null, 10000), floor: 9000 },
      { ...point(1, 't', 11000), floor: 9100 },
    ];
    expect(yDomain(points, 10000, true)).toEqual([9000 - 240, 11000 + 240]);
    expect(yDomain(points, 10000, false)).toEqual([10000 - 120, 11000 + 120]);
    // A flat line still gets air: 0.2 % of the level, at least 1.
    expect(yDomain([point(0, null, 0)], 0, false)).toEqual([-1, 1]);
  });

  it('spans a curve longer than a call can take as arguments', () => {
    const points = Array.from({ length: 300_001 }, (_, i) => ({ ...point(i, 't', 10000 + (i % 1000)), floor: 9000 }));
    points[150_000] = { ...points[150_000], equity: 8000 };
    // 0.12 of the 2999 span each side; the floor at 9000 lies inside either way.
    for (const showFloor of [true, false]) {
      const [lo, hi] = yDomain(points, 10000, showFloor);
      expect(lo).toBeCloseTo(8000 - 359.88, 6);
      expect(hi).toBeCloseTo(10999 + 359.88, 6);
    }
  });

  it.each([
    [10500, '$', '$10.5k'],
    [9999, '$', '$9999'],
    [-250, '$', '-$250'],
    [-12345, '€', '-€12.3k'],
  ])('axis label of %d', (value, prefix, text) => {
    expect(axisMoney(value, prefix)).toBe(text);
  });
});

describe('points drawn across pixel columns', () => {
  const curve = (n: number, floorOf: (i: number) => number | null = () => null) =>
    Array.from({ length: n }, (_, i) => ({
      ...point(i, i === 0 ? null : `t${i}`, Math.round(Math.sin(i * 0.7) * 1000 + i)),
      floor: floorOf(i),
    }));
  const columnOf = (points: ChartPoint[], columns: number) => (p: ChartPoint) =>
    Math.floor(((p.i - points[0].i) / (points[points.length - 1].i - points[0].i)) * columns);
  const extent = (points: readonly ChartPoint[], key: 'equity' | 'floor') => {
    const values = points.map((p) => p[key]).filter((v): v is number => v != null);
    return values.length ? [Math.min(...values), Math.max(...values)] : [];
  };

  it.each([
    ['few points to a column', 100, 50],
    ['an unmeasured width', 1000, 0],
  ])('draws every point with %s', (_, n, columns) => {
    const points = curve(n);
    expect(pointsForColumns(points, columns)).toBe(points);
  });

  it.each([
    ['without a floor', () => null, 2],
    ['with a rising floor', (i: number) => 9000 + Math.floor(i / 7) * 5, 4],
    ['with a floor that moves both ways', (i: number) => 9000 + ((i * 37) % 101), 4],
  ])('keeps each column’s extremes %s', (_, floorOf, most) => {
    const points = curve(20_000, floorOf);
    const columns = 300;
    const drawn = pointsForColumns(points, columns);
    expect(drawn.length).toBeLessThan(points.length / POINTS_PER_COLUMN);
    // Real points, in their order, first and last included.
    expect(drawn[0]).toBe(points[0]);
    expect(drawn[drawn.length - 1]).toBe(points[points.length - 1]);
    for (let k = 1; k < drawn.length; k += 1) expect(drawn[k].i).toBeGreaterThan(drawn[k - 1].i);
    expect(drawn.every((p) => points[p.i] === p)).toBe(true);
    // Per column: the same span of equity, and a step line that reaches the same floors
    // (the floor carried in from the last point kept before the column counts).
    const column = columnOf(points, columns);
    let carried: number | null = points[0].floor;
    for (let c = 0; c <= columns; c += 1) {
      const all = points.filter((p) => column(p) === c);
      const kept = drawn.filter((p) => column(p) === c);
      expect(extent(kept, 'equity')).toEqual(extent(all, 'equity'));
      const [low, high] = extent(all, 'floor');
      if (low !== undefined) {
        const reached = [carried, ...kept.map((p) => p.floor)];
        expect(reached).toContain(low);
        expect(reached).toContain(high);
      }
      if (c > 0 && c < columns) expect(kept.length).toBeLessThanOrEqual(most);
      if (kept.length) carried = kept[kept.length - 1].floor;
    }
  });

  it('keeps one point of a column whose equity stays within a pixel row', () => {
    // Ten points a column; every other column swings by 30, the rest by 4.
    const points = Array.from({ length: 1001 }, (_, i) =>
      point(i, i === 0 ? null : `t${i}`, 1000 + (Math.floor(i / 10) % 2 ? 30 : 4) * (i % 2)),
    );
    const drawn = pointsForColumns(points, 100, 10);
    const column = columnOf(points, 100);
    for (let c = 1; c < 100; c += 1) {
      const all = points.filter((p) => column(p) === c);
      const kept = drawn.filter((p) => column(p) === c);
      if (c % 2) expect(extent(kept, 'equity')).toEqual(extent(all, 'equity'));
      else expect(kept).toEqual([all[0]]);
    }
    // Without a row's value every column keeps its extremes.
    expect(pointsForColumns(points, 100).length).toBeGreaterThan(drawn.length);
  });

  it('follows the indexes of a window that starts late', () => {
    const points = curve(10_000).slice(4000);
    const drawn = pointsForColumns(points, 100);
    expect(drawn[0]).toBe(points[0]);
    expect(drawn[drawn.length - 1]).toBe(points[points.length - 1]);
    expect(extent(drawn, 'equity')).toEqual(extent(points, 'equity'));
  });
});

describe('round y-axis ticks', () => {
  it.each([
    // The curve from the report: uneven ticks before, round thousands now.
    [86_500, 104_300, [87_500, 90_000, 92_500, 95_000, 97_500, 100_000, 102_500]],
    [137_100, 161_800, [140_000, 145_000, 150_000, 155_000, 160_000]],
    [9_880, 11_120, [10_000, 10_200, 10_400, 10_600, 10_800, 11_000]],
    [-260, 140, [-200, -100, 0, 100]],
    // Labels print whole units: no finer step.
    [-1, 2, [-1, 0, 1, 2]],
    [0, 1, [0, 1]],
    [10_020, 10_240, [10_100, 10_200]],
    [480, 530, [480, 490, 500, 510, 520, 530]],
  ])('from %d to %d', (lo, hi, expected) => {
    expect(roundTicks(lo, hi)).toEqual(expected);
  });

  it('steps by 1, 2, 2.5 or 5 times a power of ten, every tick inside the range', () => {
    for (const [lo, hi] of [
      [1234, 5678],
      [12.5, 29.1],
      [149_000, 151_300],
      [-5e6, 3e6],
    ]) {
      const ticks = roundTicks(lo, hi);
      expect(ticks.length).toBeGreaterThanOrEqual(3);
      const step = ticks[1] - ticks[0];
      const mantissa = Number((step / 10 ** Math.floor(Math.log10(step))).toPrecision(6));
      expect([1, 2, 2.5, 5]).toContain(mantissa);
      for (const t of ticks) expect(t >= lo && t <= hi).toBe(true);
    }
  });

  it('gives nothing for an empty or broken range', () => {
    expect(roundTicks(5, 5)).toEqual([]);
    expect(roundTicks(NaN, 5)).toEqual([]);
  });
});
