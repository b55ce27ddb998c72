import { describe, expect, it } from 'vitest';
import { type Account, type Trade } from '@/domain';
import { testAccount, testTrade } from '@/storage/testing/journalFixture';
import { accountSeries, type ChartPoint } from '@/views/shared/equityPoints';
import { chartWindow, combinedSeries, distinctDays, inScope, rangeStart, windowTrades } from './equitySeries';

const account = (fields: Partial<Account> = {}) => testAccount('acc-1', fields);

function closed(id: string, close: string, pnl: number, fields: Partial<Trade> = {}): Trade {
  return testTrade(id, {
    open_time: close,
    close_time: close,
    pnl_usd: pnl,
    result: pnl > 0 ? 'win' : 'loss',
    peak_floating_profit_usd: null,
    ...fields,
  });
}

const point = (i: number, t: string | null, equity = 0): ChartPoint => ({ i, t, equity, floor: null, pnl: 0, r: null });

describe('scope and range', () => {
  it.each([
    ['prop', 'live', true],
    ['live', 'live', true],
    ['backtest', 'live', false],
    ['backtest', 'backtest', true],
    ['prop', 'backtest', false],
  ] as const)('%s account in %s scope: %s', (type, scope, expected) => {
    expect(inScope({ type }, scope)).toBe(expected);
  });

  it('windows trades by close time, open time while open, on a rolling range', () => {
    const start = rangeStart('7D', '2024-03-20T12:00:00.000Z');
    expect(start).toBe('2024-03-13T12:00:00.000Z');
    expect(rangeStart('ALL', '2024-03-20T12:00:00.000Z')).toBeNull();
    const trades = [
      closed('old', '2024-03-13T11:59:59.000Z', 10),
      closed('edge', '2024-03-13T12:00:00.000Z', 10),
      testTrade('open', { status: 'open', open_time: '2024-03-19T08:00:00.000Z', close_time: null, pnl_usd: null }),
    ];
    expect(windowTrades(trades, start).map((t) => t.id)).toEqual(['edge', 'open']);
    expect(distinctDays(windowTrades(trades, start))).toBe(2);
  });

  it.each([
    ['neighbours on one date', ['2024-03-05T10:00:00Z', '2024-03-05T09:00:00Z', '2024-03-04T23:00:00Z'], 2],
    ['a date met again later', ['2024-03-05T10:00:00Z', '2024-03-04T10:00:00Z', '2024-03-05T08:00:00Z'], 2],
    ['a short text before a longer one it starts', ['2024-03', '2024-03-05T10:00:00Z', '2024-03-05'], 2],
  ])('counts distinct dates with %s', (_, times, count) => {
    const trades = times.map((t, k) => closed(`t${k}`, t, 1));
    expect(distinctDays(trades)).toBe(count);
  });
});

describe('series', () => {
  it('draws the floor only for prop accounts', () => {
    const trades = [closed('b', '2024-03-05T10:00:00.000Z', -50), closed('a', '2024-03-04T10:00:00.000Z', 100)];
    const prop = accountSeries(
      trades,
      account({ max_dd_pct: 10, max_dd_type: 'trailing', trailing_basis: 'realtime', trailing_locks_at_start: false }),
      '2024-03-06T00:00:00.000Z',
    );
    expect(prop.map((p) => [p.i, p.equity, p.floor])).toEqual([
      [0, 10000, 9000],
      [1, 10100, 9100],
      [2, 10050, 9100],
    ]);
    expect(
      accountSeries(trades, account({ type: 'live' }), '2024-03-06T00:00:00.000Z').every((p) => p.floor === null),
    ).toBe(true);
  });

  it('adds several accounts from zero in close order, rounding to cents at every step', () => {
    const trades = [
      closed('x', '2024-03-05T10:00:00.000Z', 0.2, { account_id: 'b' }),
      closed('y', '2024-03-04T10:00:00.000Z', 0.1),
      testTrade('o', { status: 'open', close_time: null, pnl_usd: null }),
    ];
    expect(combinedSeries(trades).map((p) => [p.i, p.t, p.equity])).toEqual([
      [0, null, 0],
      [1, '2024-03-04T10:00:00.000Z', 0.1],
      [2, '2024-03-05T10:00:00.000Z', 0.3],
    ]);
  });

  it('a range starts from the equity reached before it, or shows the first point alone', () => {
    const series = [
      point(0, null, 100),
      point(1, '2024-03-01T00:00:00Z', 110),
      point(2, '2024-03-10T00:00:00Z', 120),
      point(3, '2024-03-12T00:00:00Z', 90),
    ];
    expect(chartWindow(series, '2024-03-05T00:00:00Z').map((p) => p.i)).toEqual([1, 2, 3]);
    expect(chartWindow(series, '2024-02-01T00:00:00Z').map((p) => p.i)).toEqual([0, 1, 2, 3]);
    expect(chartWindow(series, '2024-04-01T00:00:00Z').map((p) => p.i)).toEqual([0]);
    expect(chartWindow(series, null)).toHaveLength(4);
  });
});
