import { describe, expect, it } from 'vitest';
import { dayPnl, dayStats, tradingDayBounds, tradingDayOf, tradingDayReader, type DayStatsTrade } from './tradingDays';

describe('tradingDayOf', () => {
  it.each([
    // reset at or after noon names the day on which the trading day ends
    ['2024-03-05T16:59:00Z', '17:00', 'UTC', '2024-03-05'],
    ['2024-03-05T17:00:00Z', '17:00', 'UTC', '2024-03-06'],
    ['2024-03-05T11:59:59Z', '12:00', 'UTC', '2024-03-05'],
    ['2024-03-05T12:00:00Z', '12:00', 'UTC', '2024-03-06'],
    // reset before noon names the day on which it begins
    ['2024-03-05T07:59:00Z', '08:00', 'UTC', '2024-03-04'],
    ['2024-03-05T08:00:00Z', '08:00', 'UTC', '2024-03-05'],
    ['2024-03-05T11:59:00Z', '11:59', 'UTC', '2024-03-05'],
    ['2024-03-05T11:58:59Z', '11:59', 'UTC', '2024-03-04'],
    // zones
    ['2024-03-05T23:30:00Z', '00:00', 'Europe/Prague', '2024-03-06'],
    ['2024-03-05T21:59:00Z', '17:00', 'America/New_York', '2024-03-05'],
    ['2024-03-05T22:00:00Z', '17:00', 'America/New_York', '2024-03-06'],
    ['2024-07-05T21:00:00Z', '17:00', 'America/New_York', '2024-07-06'],
    // month and year ends
    ['2024-02-29T17:00:00Z', '17:00', 'UTC', '2024-03-01'],
    ['2024-12-31T22:30:00Z', '17:00', 'America/New_York', '2025-01-01'],
    ['2025-01-01T03:00:00Z', '08:00', 'UTC', '2024-12-31'],
    // seconds are ignored: 16:59:59 is still before a 17:00 reset
    ['2024-03-05T16:59:59.999Z', '17:00', 'UTC', '2024-03-05'],
  ])('%s with reset %s %s → %s', (instant, reset, zone, day) => {
    expect(tradingDayOf(instant, reset, zone)).toBe(day);
  });

  it.each([['24:00'], ['25:30'], ['12:60'], ['-1:00'], ['ab:cd']])('refuses the reset time %j', (reset) => {
    expect(() => tradingDayOf('2024-03-05T12:00:00Z', reset, 'UTC')).toThrow(/between 00:00 and 23:59/);
  });

  it('fails clearly on an unknown zone or an unreadable instant', () => {
    expect(() => tradingDayOf('2024-03-05T12:00:00Z', '00:00', 'Not/AZone')).toThrow('Unknown time zone');
    expect(() => tradingDayOf('yesterday', '00:00', 'UTC')).toThrow('Not a valid time');
  });
});

describe('tradingDayReader', () => {
  const MINUTE = 60_000;
  /** Instants every `step` ms from `from`, `count` of them. */
  function instants(fromIso: string, step: number, count: number): number[] {
    const start = Date.parse(fromIso);
    return Array.from({ length: count }, (_, i) => start + i * step);
  }
  /** A fixed shuffle, so reads jump back and forth between days. */
  function shuffled(list: number[]): number[] {
    const out = [...list];
    let seed = 7;
    for (let i = out.length - 1; i > 0; i--) {
      seed = (seed * 48271) % 2147483647;
      const j = seed % (i + 1);
      [out[i], out[j]] = [out[j], out[i]];
    }
    return out;
  }

  // Every 7 minutes plus a few seconds through each year's clock changes (and across
  // the resets on those days), in order and shuffled, against the one-instant answer.
  it.each([
    ['17:00', 'America/New_York', '2024-03-09T00:00:00Z', '2024-11-02T00:00:00Z'],
    ['00:00', 'Europe/Prague', '2024-03-30T00:00:00Z', '2024-10-26T00:00:00Z'],
    ['02:30', 'Europe/Prague', '2024-03-30T00:00:00Z', '2024-10-26T00:00:00Z'],
    ['01:30', 'America/New_York', '2024-03-09T00:00:00Z', '2024-11-02T00:00:00Z'],
    ['23:59', 'Australia/Lord_Howe', '2024-04-06T00:00:00Z', '2024-10-05T00:00:00Z'],
    ['12:00', 'Asia/Kathmandu', '2024-03-30T00:00:00Z', '2024-10-26T00:00:00Z'],
    ['08:00', 'Africa/Casablanca', '2024-03-09T00:00:00Z', '2024-04-13T00:00:00Z'],
    ['00:00', 'Pacific/Apia', '2011-12-28T00:00:00Z', '2012-03-30T00:00:00Z'],
    ['17:00', 'UTC', '1899-12-30T00:00:00Z', '2024-01-01T00:00:00Z'],
  ])('answers as tradingDayOf for a %s reset in %s', (reset, zone, spring, autumn) => {
    const times = [
      ...instants(spring, 7 * MINUTE + 13_000, 4 * 24 * 9),
      ...instants(autumn, 7 * MINUTE + 13_000, 4 * 24 * 9),
      ...instants('2024-06-01T00:00:00Z', 3_600_000 + 1, 24 * 40),
    ];
    for (const order of [times, shuffled(times)]) {
      const read = tradingDayReader(reset, zone);
      const wrong = order.filter((ms) => read(ms) !== tradingDayOf(ms, reset, zone));
      expect(wrong.map((ms) => new Date(ms).toISOString())).toEqual([]);
    }
  });

  it('reads the instants on either side of a reset and of a UTC midnight', () => {
    const read = tradingDayReader('17:00', 'America/New_York');
    const reset = Date.parse('2024-06-03T21:00:00Z'); // 17:00 in New York
    const midnight = Date.parse('2024-06-04T00:00:00Z');
    for (const ms of [reset - 1, reset, reset - 1, midnight - 1, midnight, reset, midnight + 1])
      expect(read(ms)).toBe(tradingDayOf(ms, '17:00', 'America/New_York'));
    expect(read(reset - 1)).toBe('2024-06-03');
    expect(read(reset)).toBe('2024-06-04');
  });

  it('fails on each read for a bad reset time or an unknown zone', () => {
    const badReset = tradingDayReader('25:00', 'UTC');
    expect(() => badReset(0)).toThrow(/Day reset time/);
    expect(() => badReset(0)).toThrow(/Day reset time/);
    const badZone = tradingDayReader('17:00', 'Mars/Olympus');
    expect(() => badZone(0)).toThrow(/Unknown time zone/);
    expect(() => badZone(0)).toThrow(/Unknown time zone/);
  });
});

describe('tradingDayBounds', () => {
  const hours = (b: { start: Date; end: Date }) => (b.end.getTime() - b.start.getTime()) / 3_600_000;

  it.each([
    ['2024-03-06', '17:00', 'America/New_York', '2024-03-05T22:00:00.000Z', '2024-03-06T22:00:00.000Z', 24],
    ['2024-03-10', '17:00', 'America/New_York', '2024-03-09T22:00:00.000Z', '2024-03-10T21:00:00.000Z', 23],
    ['2024-11-03', '17:00', 'America/New_York', '2024-11-02T21:00:00.000Z', '2024-11-03T22:00:00.000Z', 25],
    ['2024-03-31', '00:00', 'Europe/London', '2024-03-31T00:00:00.000Z', '2024-03-31T23:00:00.000Z', 23],
    ['2024-10-27', '00:00', 'Europe/London', '2024-10-26T23:00:00.000Z', '2024-10-28T00:00:00.000Z', 25],
    ['2024-03-05', '08:00', 'UTC', '2024-03-05T08:00:00.000Z', '2024-03-06T08:00:00.000Z', 24],
    ['2024-03-06', '12:00', 'UTC', '2024-03-05T12:00:00.000Z', '2024-03-06T12:00:00.000Z', 24],
    ['2024-03-01', '00:00', 'Europe/Prague', '2024-02-29T23:00:00.000Z', '2024-03-01T23:00:00.000Z', 24],
  ])('%s with reset %s %s', (key, reset, zone, start, end, length) => {
    const bounds = tradingDayBounds(key, reset, zone);
    expect(bounds.start.toISOString()).toBe(start);
    expect(bounds.end.toISOString()).toBe(end);
    expect(hours(bounds)).toBe(length);
  });

  it.each([
    ['17:00', 'America/New_York'],
    ['00:00', 'Europe/London'],
    ['08:30', 'Asia/Tokyo'],
    ['12:00', 'UTC'],
  ])('agrees with tradingDayOf at both ends (%s %s)', (reset, zone) => {
    for (const key of ['2024-03-10', '2024-03-31', '2024-10-27', '2024-11-03']) {
      const { start, end } = tradingDayBounds(key, reset, zone);
      expect(tradingDayOf(start, reset, zone)).toBe(key);
      expect(tradingDayOf(end.getTime() - 1, reset, zone)).toBe(key);
      expect(tradingDayOf(end, reset, zone)).not.toBe(key);
    }
  });
});

describe('dayStats and dayPnl', () => {
  const closed = (close_time: string | null, pnl_usd: number | null, result: DayStatsTrade['result'] = null) =>
    ({ status: 'closed', close_time, pnl_usd, result }) as DayStatsTrade & { tag?: string };

  it('sums closed trades per trading day of their close, rounding after each trade', () => {
    const trades = [
      closed('2024-03-05T10:00:00Z', 0.006, 'breakeven'),
      closed('2024-03-05T18:00:00Z', 100, 'win'),
      closed('2024-03-05T11:00:00Z', 0.006, 'breakeven'),
      closed('2024-03-04T09:00:00Z', -50.5, 'loss'),
      closed('2024-03-05T12:00:00Z', 1, null),
    ];
    const stats = dayStats(trades, '17:00', 'UTC');
    expect([...stats.keys()]).toEqual(['2024-03-05', '2024-03-06', '2024-03-04']);
    expect(stats.get('2024-03-05')).toEqual({
      day: '2024-03-05',
      pnl: 1.02, // 0.01 + 0.01 + 1: each +0.006 is rounded on its own step
      count: 3,
      wins: 0,
      losses: 0,
      breakevens: 2,
      trades: [trades[0], trades[2], trades[4]],
    });
    expect(stats.get('2024-03-06')).toMatchObject({ pnl: 100, count: 1, wins: 1 });
    expect(stats.get('2024-03-04')).toMatchObject({ pnl: -50.5, count: 1, losses: 1 });
    expect([...dayPnl(trades, '17:00', 'UTC')]).toEqual([
      ['2024-03-05', 1.02],
      ['2024-03-06', 100],
      ['2024-03-04', -50.5],
    ]);
  });

  it('gives 0.02, not 0.01, for two trades of +0.006 on one day', () => {
    const trades = [closed('2024-03-05T10:00:00Z', 0.006), closed('2024-03-05T11:00:00Z', 0.006)];
    expect(dayPnl(trades, '00:00', 'UTC').get('2024-03-05')).toBe(0.02);
  });

  it('leaves out open trades and trades without a close time or P&L', () => {
    const trades: DayStatsTrade[] = [
      { status: 'open', close_time: null, pnl_usd: null, result: null },
      { status: 'open', close_time: '2024-03-05T10:00:00Z', pnl_usd: 5, result: 'win' },
      closed(null, 10, 'win'),
      closed('', 10, 'win'),
      closed('2024-03-05T10:00:00Z', null),
      closed('2024-03-05T10:00:00Z', 3, 'win'),
    ];
    expect([...dayPnl(trades, '00:00', 'UTC')]).toEqual([['2024-03-05', 3]]);
  });

  it('skips a trade with an unreadable close time or P&L instead of failing the account', () => {
    const trades = [
      closed('garbage', 10, 'win'),
      closed('2024-03-05T10:00:00Z', NaN, 'win'),
      closed('2024-03-05T10:00:00Z', -4, 'loss'),
    ];
    expect([...dayPnl(trades, '00:00', 'UTC')]).toEqual([['2024-03-05', -4]]);
  });

  it('fails on an unknown zone or reset time even with no trades to read', () => {
    expect(() => dayStats([], '00:00', 'Nope/Nowhere')).toThrow('Unknown time zone');
    expect(() => dayStats([], '24:00', 'UTC')).toThrow(/between 00:00 and 23:59/);
  });

  it('splits a New York day at 17:00 local time across the spring change', () => {
    const trades = [
      closed('2024-03-09T21:59:00Z', 1), // Sat 16:59 EST → day 2024-03-09
      closed('2024-03-09T22:00:00Z', 2), // Sat 17:00 EST → day 2024-03-10
      closed('2024-03-10T20:59:00Z', 3), // Sun 16:59 EDT → day 2024-03-10
      closed('2024-03-10T21:00:00Z', 4), // Sun 17:00 EDT → day 2024-03-11
    ];
    expect([...dayPnl(trades, '17:00', 'America/New_York')]).toEqual([
      ['2024-03-09', 1],
      ['2024-03-10', 5],
      ['2024-03-11', 4],
    ]);
  });
});
