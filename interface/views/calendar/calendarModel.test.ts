import { describe, expect, it } from 'vitest';
import { dayStats, type Trade } from '../../domain';
import { testTrade } from '../../storage/testing/journalFixture';
import {
  dayMapOf,
  monthEntries,
  monthFigures,
  monthHeatColour,
  monthWeeks,
  moveDay,
  showsWeekend,
  shiftMonth,
  weekTotal,
  yearHeatColour,
  yearWeeks,
} from './calendarModel';

const closed = (id: string, close: string, pnl: number, extra: Partial<Trade> = {}) =>
  testTrade(id, {
    close_time: close,
    open_time: close,
    pnl_usd: pnl,
    r_multiple: pnl > 0 ? 1 : -1,
    result: pnl > 0 ? 'win' : 'loss',
    ...extra,
  });

describe('month grid', () => {
  it.each([
    // March 2024 starts on a Friday and ends on a Sunday: five rows from Mon 26 Feb.
    [{ year: 2024, month: 3 }, '2024-02-26', '2024-03-31', 5],
    // April 2024 starts on a Monday: the first row begins on the 1st.
    [{ year: 2024, month: 4 }, '2024-04-01', '2024-05-05', 5],
    // February 2021: 1st a Monday, 28 days, exactly four rows.
    [{ year: 2021, month: 2 }, '2021-02-01', '2021-02-28', 4],
    // September 2024 starts on a Sunday: six rows.
    [{ year: 2024, month: 9 }, '2024-08-26', '2024-10-06', 6],
  ])('%o runs from %s to %s in %i rows', (ym, first, last, rows) => {
    const weeks = monthWeeks(ym);
    expect(weeks).toHaveLength(rows);
    expect(weeks[0][0]).toBe(first);
    expect(weeks.at(-1)!.at(-1)).toBe(last);
    expect(weeks.every((w) => w.length === 7)).toBe(true);
  });

  it('wraps months across years', () => {
    expect(shiftMonth({ year: 2024, month: 1 }, -1)).toEqual({ year: 2023, month: 12 });
    expect(shiftMonth({ year: 2024, month: 12 }, 1)).toEqual({ year: 2025, month: 1 });
  });

  it('cuts trades at a 17:00 New York reset: a close at 18:00 counts on the next day', () => {
    const trades = [
      closed('a', '2024-03-05T22:00:00.000Z', 50), // 17:00 New York: the new day (Wed 6th)
      closed('b', '2024-03-05T21:59:00.000Z', -20), // 16:59: still Tue 5th
      closed('c', '2024-03-05T23:00:00.000Z', 10), // 18:00: Wed 6th
    ];
    const days = dayStats(trades, '17:00', 'America/New_York');
    expect([...days.keys()].sort()).toEqual(['2024-03-05', '2024-03-06']);
    expect(days.get('2024-03-06')!.pnl).toBe(60);
    expect(days.get('2024-03-05')!.pnl).toBe(-20);
  });
});

describe('weekend columns', () => {
  const ym = { year: 2024, month: 3 };
  it.each([
    ['a Saturday trade in the month', ['2024-03-09T10:00:00.000Z'], true],
    ['weekday trades only', ['2024-03-05T10:00:00.000Z', '2024-03-29T10:00:00.000Z'], false],
    // Sun 25 Feb and Sat 6 Apr sit in neighbouring months, and Feb 26–29 share the first row.
    ['weekend trades only in neighbouring months', ['2024-02-25T10:00:00.000Z', '2024-04-06T10:00:00.000Z'], false],
    ['a Sunday trade on the last day', ['2024-03-31T10:00:00.000Z'], true],
  ])('%s', (_name, closes, expected) => {
    const days = dayStats(
      closes.map((c, i) => closed(`t${i}`, c, 10)),
      '00:00',
      'UTC',
    );
    expect(showsWeekend(monthEntries(ym, days))).toBe(expected);
  });
});

describe('week totals and month figures', () => {
  const ym = { year: 2024, month: 3 };
  const trades = [
    closed('feb', '2024-02-27T10:00:00.000Z', 500), // neighbouring month in row 1: never counted
    closed('a', '2024-03-01T10:00:00.000Z', 100),
    closed('b', '2024-03-01T11:00:00.000Z', -40),
    closed('c', '2024-03-05T10:00:00.000Z', 0.3, { result: 'breakeven', r_multiple: null }),
    closed('d', '2024-03-06T10:00:00.000Z', -100, { followed_rules: false }),
    closed('e', '2024-03-07T10:00:00.000Z', 100),
  ];
  const days = dayStats(trades, '00:00', 'UTC');
  const entries = monthEntries(ym, days);
  const fig = monthFigures(entries, 0.5);

  it('counts only the shown month, with the breakeven threshold and earliest ties', () => {
    expect(fig.net).toBe(60.3);
    expect(fig.trades).toBe(5);
    // +0.30 is tinted green yet counts as breakeven under the 0.5 threshold.
    expect([fig.green, fig.red, fig.breakeven]).toEqual([2, 1, 1]);
    expect(fig.best?.day).toBe('2024-03-07');
    expect(fig.worst?.day).toBe('2024-03-06');
    expect(fig.max).toBe(100);
    expect(fig.ruleBreakDays).toBe(1);
    expect(monthHeatColour(0.3, fig.max)).toMatch(/^rgba\(0,255,159,/);
  });

  it('the earlier of two equal best days wins', () => {
    const tied = dayStats(
      [closed('x', '2024-03-20T10:00:00.000Z', 60), closed('y', '2024-03-10T10:00:00.000Z', 60)],
      '00:00',
      'UTC',
    );
    const tie = monthFigures(monthEntries(ym, tied), 0.5);
    expect(tie.best?.day).toBe('2024-03-10');
  });

  it('week totals leave out the neighbouring month and mark future weeks pending', () => {
    const weeks = monthWeeks(ym);
    const w1 = weekTotal(weeks[0], ym, days, '2024-03-08', fig.net);
    expect(w1).toMatchObject({ trades: 2, net: 60, r: 0, pending: false });
    expect(w1.shareOfMonth).toBeCloseTo((60 / 60.3) * 100);
    const w2 = weekTotal(weeks[1], ym, days, '2024-03-08', fig.net);
    expect(w2).toMatchObject({ trades: 3, net: 0.3, r: 0 });
    const w4 = weekTotal(weeks[3], ym, days, '2024-03-08', fig.net);
    expect(w4).toMatchObject({ trades: 0, net: 0, pending: true, shareOfMonth: null });
  });
});

describe('heat colours', () => {
  it.each([
    [0, 100, undefined, 'rgba(255,157,0,0.55)'],
    [50, 0, undefined, undefined],
    [100, 100, 'rgba(0,255,159,0.4)', 'rgba(0,255,159,0.9)'],
    [-50, 100, 'rgba(255,0,60,0.24)', 'rgba(255,0,60,0.54)'],
    [-500, 100, 'rgba(255,0,60,0.4)', 'rgba(255,0,60,0.9)'],
  ])('pnl %d of max %d', (pnl, max, month, year) => {
    expect(monthHeatColour(pnl, max)).toBe(month);
    expect(yearHeatColour(pnl, max)).toBe(year);
  });
});

describe('year heatmap columns', () => {
  it.each([
    [2024, '2024-01-01', 53], // 1 January 2024 is a Monday
    [2023, '2022-12-26', 53],
    [2028, '2027-12-27', 53],
  ])('%i starts on %s', (year, first, count) => {
    const weeks = yearWeeks(year);
    expect(weeks[0][0]).toBe(first);
    expect(weeks.length).toBe(count);
    expect(weeks.at(-1)!.some((k) => k === `${year}-12-31`)).toBe(true);
  });
});

describe('keyboard moves', () => {
  it.each([
    ['ArrowLeft', '2024-03-05', '2024-03-04'],
    ['ArrowRight', '2024-03-31', '2024-04-01'],
    ['ArrowUp', '2024-03-05', '2024-02-27'],
    ['ArrowDown', '2024-03-05', '2024-03-12'],
    ['Home', '2024-03-07', '2024-03-04'],
    ['Enter', '2024-03-07', null],
  ])('%s from %s', (key, from, to) => {
    expect(moveDay(from, key, 7)).toBe(to);
  });
  it('End goes to Friday with five columns', () => expect(moveDay('2024-03-05', 'End', 5)).toBe('2024-03-08'));
});

describe('day map per trade list', () => {
  const list = [
    testTrade('late', { close_time: '2024-03-05T23:30:00.000Z', pnl_usd: 30, result: 'win' }),
    testTrade('early', { close_time: '2024-03-05T10:00:00.000Z', pnl_usd: -10, result: 'loss' }),
  ];

  it('is the same map while the list is the same, and is built anew for a changed list or rule', () => {
    const days = dayMapOf(list, '17:00', 'America/New_York');
    expect(days).toEqual(dayStats(list, '17:00', 'America/New_York'));
    expect(dayMapOf(list, '17:00', 'America/New_York')).toBe(days);
    // 23:30 UTC is past 17:00 in New York: the next trading day there, the same day in UTC.
    expect([...days.keys()].sort()).toEqual(['2024-03-05', '2024-03-06']);
    expect([...dayMapOf(list, '00:00', 'UTC').keys()]).toEqual(['2024-03-05']);
    const saved = [testTrade('new', { close_time: '2024-03-05T11:00:00.000Z', pnl_usd: 5, result: 'win' }), ...list];
    expect(dayMapOf(saved, '17:00', 'America/New_York').get('2024-03-05')?.pnl).toBe(-5);
  });

  it('is empty under a reset rule that cannot be read', () => {
    expect(dayMapOf(list, '25:99', 'UTC').size).toBe(0);
    expect(dayMapOf(list, '17:00', 'Not/AZone').size).toBe(0);
  });
});
