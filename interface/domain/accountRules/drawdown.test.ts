import { describe, expect, it, test } from 'vitest';
import { account, win, openTrade } from '../testing/accountFixture';
import type { Trade } from '../records';
import {
  accountStatus,
  closingPeakReader,
  dailyLossStatus,
  dayStartBalance,
  ddBuffer,
  ddFloor,
  firstBreach,
  peakEquity,
} from '.';

describe('drawdown floor and buffer', () => {
  test.each([
    [10000, 9300, false],
    [10300, 9600, false],
    [10699.99, 9999.99, false],
    [10700, 10000, true],
    [11000, 10000, true],
    [9000, 9300, false], // the floor never sinks below S − A
  ])('trailing with lock: peak %s gives floor %s (locked %s)', (peak, floor, locked) => {
    expect(ddFloor(account(), peak)).toEqual({ floor, maxDdAmount: 700, locked, lockAt: 10700 });
  });

  test.each([
    ['trailing without lock', { trailing_locks_at_start: false }, 11000, 10300],
    ['static', { max_dd_type: 'static' as const }, 11000, 9300],
    ['static', { max_dd_type: 'static' as const }, 9000, 9300],
    ['no maximum loss', { max_dd_pct: 0 }, 10500, 10000],
  ])('%s: peak %s gives floor %s', (_label, patch, peak, floor) => {
    expect(ddFloor(account(patch), peak).floor).toBe(floor);
  });

  test.each([
    [9650, 9600, 700, { buffer: 50, pctOfMax: 50 / 700, warning: true, breached: false }],
    [9950, 9600, 700, { buffer: 350, pctOfMax: 0.5, warning: false, breached: false }],
    [9600, 9600, 700, { buffer: 0, pctOfMax: 0, warning: true, breached: true }],
    [9500, 9600, 0, { buffer: -100, pctOfMax: 0, warning: true, breached: true }],
  ])('ddBuffer(%s, %s, %s)', (equity, floor, max, expected) => {
    expect(ddBuffer(equity, floor, max)).toEqual(expected);
  });
});

describe('peakEquity', () => {
  const eod = account({ trailing_basis: 'eod' });
  const history = [win('2024-03-05T15:00:00.000Z', 500), win('2024-03-04T15:00:00.000Z', 300)];

  it('in end-of-day mode leaves the running day and later ones out of the peak but not the balance', () => {
    expect(peakEquity(history, eod, '2024-03-05')).toMatchObject({
      historyPeak: 10300,
      closedOnlyPeak: 10300,
      used: 10300,
      balance: 10800,
    });
    expect(peakEquity(history, eod, '2024-03-06')).toMatchObject({ historyPeak: 10800, balance: 10800 });
    expect(peakEquity(history, eod)).toMatchObject({ historyPeak: 10800 });
  });

  it('in end-of-day mode ignores intraday highs: a day that ends lower does not raise the peak', () => {
    const day = [win('2024-03-04T10:00:00.000Z', 600), win('2024-03-04T11:00:00.000Z', -400)];
    expect(peakEquity(day, eod, '2024-03-05').historyPeak).toBe(10200);
    expect(peakEquity(day, account(), '2024-03-05').historyPeak).toBe(10600);
  });

  it('in real-time mode follows floating highs of closed and open trades', () => {
    const closedHigh = [win('2024-03-04T15:00:00.000Z', 100, { peak_floating_profit_usd: 250 })];
    expect(peakEquity(closedHigh, account())).toMatchObject({
      closedOnlyPeak: 10100,
      historyPeak: 10250,
      balance: 10100,
    });

    const withOpen = [...closedHigh, openTrade('2024-03-05T09:00:00.000Z', { current_floating_pnl_usd: 400 })];
    expect(peakEquity(withOpen, account()).historyPeak).toBe(10500);

    const losingOpen = [
      ...closedHigh,
      openTrade('2024-03-05T09:00:00.000Z', { current_floating_pnl_usd: -50, peak_floating_profit_usd: 30 }),
    ];
    expect(peakEquity(losingOpen, account()).historyPeak).toBe(10250);
  });

  test.each([
    [10100, 10250, 'history'],
    [10900, 10900, 'override'],
    [null, 10250, 'history'],
  ])('a manual peak of %s gives %s from %s', (override, used, source) => {
    const trades = [win('2024-03-04T15:00:00.000Z', 100, { peak_floating_profit_usd: 250 })];
    const peak = peakEquity(trades, account({ peak_equity_usd: override }));
    expect(peak).toMatchObject({ override, used, source, historyPeak: 10250 });
  });
});

describe('daily loss', () => {
  test.each([
    ['the day start', 10300, { limit: 412, left: 62, used: 350, floorEquity: 9888 }],
    ['the starting balance', 10000, { limit: 400, left: 50, used: 350, floorEquity: 9900 }],
  ])('on %s', (_label, basis, expected) => {
    expect(dailyLossStatus(10300, 4, -200, -150, basis)).toMatchObject(expected);
  });

  it('leaves more than the limit on a profitable day and caps the share at 1', () => {
    expect(dailyLossStatus(10000, 4, 150, 0)).toEqual({
      limit: 400,
      left: 550,
      used: 0,
      pctLeft: 1,
      floorEquity: 9600,
    });
    expect(dailyLossStatus(10000, 0, -150, 0).pctLeft).toBe(0);
  });

  it('derives the day start and the status figures from the trades on both bases', () => {
    const trades = [
      win('2024-03-04T15:00:00.000Z', 300),
      win('2024-03-05T09:00:00.000Z', -200),
      openTrade('2024-03-04T23:00:00.000Z', { current_floating_pnl_usd: -150 }),
    ];
    expect(dayStartBalance(trades, account(), '2024-03-05')).toBe(10300);
    expect(dayStartBalance(trades, account(), '2024-03-04')).toBe(10000);
    const now = '2024-03-05T12:00:00.000Z';
    expect(accountStatus(account(), trades, now).dailyLoss).toMatchObject({
      limit: 412,
      left: 62,
      used: 350,
      floorEquity: 9888,
    });
    expect(accountStatus(account({ daily_dd_basis: 'initial' }), trades, now).dailyLoss).toMatchObject({
      limit: 400,
      left: 50,
    });
  });
});

describe('firstBreach', () => {
  const rules = account({ max_dd_type: 'static' });

  it('reports the daily line before the maximum loss is reached', () => {
    const trades = [
      win('2024-03-05T11:00:00.000Z', -200),
      win('2024-03-05T10:00:00.000Z', -250),
      win('2024-03-05T12:00:00.000Z', -400),
    ];
    const breach = firstBreach(trades, rules);
    expect(breach).toEqual({
      kind: 'daily_loss',
      day: '2024-03-05',
      at: '2024-03-05T11:00:00.000Z',
      tradeId: trades[0].id,
      equity: 9550,
      line: 9600,
      overBy: 50,
    });
  });

  it('reports a trade that crosses both lines at once as a maximum loss', () => {
    const trades = [win('2024-03-04T10:00:00.000Z', -350), win('2024-03-05T10:00:00.000Z', -390)];
    expect(firstBreach(trades, rules)).toMatchObject({
      kind: 'max_loss',
      day: '2024-03-05',
      equity: 9260,
      line: 9300,
      overBy: 40,
    });
  });

  it('measures the daily line from the day start, or from the starting balance on the initial basis', () => {
    // Day start 11000: 4 % of it puts the line at 10560, 4 % of the starting balance at 10600.
    const trades = [win('2024-03-04T10:00:00.000Z', 1000), win('2024-03-05T10:00:00.000Z', -420)];
    expect(firstBreach(trades, rules)).toBeNull();
    expect(firstBreach(trades, account({ max_dd_type: 'static', daily_dd_basis: 'initial' }))).toMatchObject({
      kind: 'daily_loss',
      line: 10600,
      equity: 10580,
      overBy: 20,
    });
  });

  it('follows the trailing floor up with the peak, floating highs included in real-time mode', () => {
    const trades = [
      win('2024-03-04T10:00:00.000Z', 200, { peak_floating_profit_usd: 500 }),
      win('2024-03-06T10:00:00.000Z', -150),
      win('2024-03-07T10:00:00.000Z', -260),
    ];
    // Peak 10500 → floor 9800; the balance reaches 9790.
    expect(firstBreach(trades, account({ daily_dd_pct: 0 }))).toMatchObject({
      kind: 'max_loss',
      line: 9800,
      equity: 9790,
      overBy: 10,
    });
    expect(firstBreach(trades, account({ daily_dd_pct: 0, trailing_basis: 'eod' }))).toBeNull();
  });

  it('lets an end-of-day peak rise only at the end of each day', () => {
    const trades = [
      win('2024-03-04T10:00:00.000Z', 300),
      win('2024-03-05T10:00:00.000Z', 400),
      win('2024-03-05T11:00:00.000Z', -750),
    ];
    // Peak 10300 (not 10700) when the third trade lands at 9950: floor 9600, no breach.
    expect(firstBreach(trades, account({ daily_dd_pct: 0, trailing_basis: 'eod' }))).toBeNull();
    expect(firstBreach(trades, account({ daily_dd_pct: 0 }))).toMatchObject({
      kind: 'max_loss',
      line: 10000,
      equity: 9950,
    });
  });

  it('finds nothing without limits, without trades, or for trades not closed', () => {
    const trades = [win('2024-03-04T10:00:00.000Z', -5000)];
    expect(firstBreach(trades, account({ daily_dd_pct: 0, max_dd_pct: 0 }))).toBeNull();
    expect(firstBreach([], account())).toBeNull();
    expect(
      firstBreach([openTrade('2024-03-04T10:00:00.000Z', { current_floating_pnl_usd: -5000 })], account()),
    ).toBeNull();
  });
});

describe('the peak once an open trade is closed, read from the other trades', () => {
  // A journal in no particular order: close times on a coarse grid (so that several trades
  // share one, and the list's order decides between them), a few closed trades whose close
  // time is missing or unreadable, open trades with and without floating figures.
  function journal(seed: number) {
    let state = seed;
    const random = () => (state = (state * 1_103_515_245 + 12_345) % 2_147_483_648) / 2_147_483_648;
    const cents = (range: number) => Math.round((random() - 0.45) * range * 100) / 100;
    const closeAt = () =>
      `2024-03-${String(4 + Math.floor(random() * 6)).padStart(2, '0')}T${['13', '21', '22'][Math.floor(random() * 3)]}:00:00.000Z`;
    const trades = Array.from({ length: 40 }, (_, i) => {
      const odd = random();
      const floating = random() < 0.4 ? Math.round(random() * 30_000) / 100 : null;
      if (i % 9 === 4)
        return openTrade('2024-03-04T10:00:00.000Z', {
          peak_floating_profit_usd: floating,
          current_floating_pnl_usd: cents(200),
        });
      const close_time = odd < 0.05 ? null : odd < 0.1 ? 'not a time' : closeAt();
      return win(close_time as string, cents(400), { peak_floating_profit_usd: floating });
    });
    const closing = openTrade('2024-03-04T09:00:00.000Z', {
      peak_floating_profit_usd: 80,
      current_floating_pnl_usd: 40,
    });
    trades.splice(Math.floor(random() * trades.length), 0, closing);
    return { trades, closing, closeAt, cents };
  }
  const accounts = [
    account({ trailing_basis: 'realtime' }),
    account({ trailing_basis: 'eod' }),
    account({ trailing_basis: 'realtime', peak_equity_usd: 10_150 }),
    account({ trailing_basis: 'eod', day_reset_time: '17:00', day_reset_tz: 'America/New_York' }),
  ];

  it.each(
    accounts.map((acc) => [
      `${acc.trailing_basis} ${acc.day_reset_time} ${acc.day_reset_tz} override ${acc.peak_equity_usd}`,
      acc,
    ]),
  )('%s: the same as the peak of the closed list, wherever the close falls', (_name, acc) => {
    for (let seed = 1; seed <= 12; seed++) {
      const { trades, closing, closeAt, cents } = journal(seed);
      const peakAfter = closingPeakReader(trades, closing.id, acc);
      const times = [closeAt(), closeAt(), '2024-03-01T00:00:00.000Z', '2024-03-20T00:00:00.000Z', null, 'not a time'];
      // Times shared with trades before and after it in the list: the list's order puts the
      // closing trade among them.
      const at = trades.indexOf(closing);
      const shared = (t: Trade) => t.status === 'closed' && !!t.close_time?.startsWith('2024');
      times.push(trades.slice(0, at).reverse().find(shared)?.close_time ?? null);
      times.push(trades.slice(at + 1).find(shared)?.close_time ?? null);
      for (const closeTime of times)
        for (const [peak, pnl] of [
          [null, cents(500)],
          [0, cents(500)],
          [250, cents(500)],
          [null, 450],
        ] as const) {
          const closed = trades.map((t) =>
            t.id === closing.id
              ? {
                  ...t,
                  status: 'closed' as const,
                  pnl_usd: pnl,
                  close_time: closeTime,
                  peak_floating_profit_usd: peak,
                  current_floating_pnl_usd: null,
                }
              : t,
          );
          expect([seed, closeTime, peak, pnl, peakAfter({ pnl, closeTime, peak })]).toEqual([
            seed,
            closeTime,
            peak,
            pnl,
            peakEquity(closed, acc).used,
          ]);
        }
    }
  });

  it('changes nothing for a trade the list does not hold', () => {
    const trades = [win('2024-03-04T13:00:00.000Z', 300)];
    expect(
      closingPeakReader(
        trades,
        'elsewhere',
        account(),
      )({ pnl: 900, closeTime: '2024-03-05T13:00:00.000Z', peak: null }),
    ).toBe(peakEquity(trades, account()).used);
  });
});
