import { describe, expect, it, test } from 'vitest';
import { account, trade, win, openTrade, finiteEverywhere } from '../testing/accountFixture';
import { buildLedger } from '../ledger';
import { dayPnl } from '../tradingDays';
import { accountStatus, sameStatus } from '.';

describe('accountStatus', () => {
  const now = '2024-03-05T12:00:00.000Z';

  it('gathers balance, equity and the figures of today in field order', () => {
    const trades = [
      win('2024-03-04T10:00:00.000Z', 300),
      win('2024-03-05T09:00:00.000Z', -120.5),
      win('2024-03-05T10:00:00.000Z', 20.25),
      trade({ close_time: '2024-03-05T10:30:00.000Z', pnl_usd: null }), // closed without a P&L: not counted
      openTrade('2024-03-05T11:00:00.000Z', { current_floating_pnl_usd: -40.1 }),
      openTrade('2024-03-05T11:30:00.000Z'),
    ];
    const s = accountStatus(account(), trades, now);
    expect(Object.keys(s)).toEqual([
      'today',
      'bounds',
      'daily',
      'closed',
      'open',
      'realized',
      'balance',
      'openFloating',
      'equity',
      'todayRealized',
      'peak',
      'floor',
      'buffer',
      'dayStart',
      'dailyLoss',
      'consistency',
      'valid',
      'gate',
      'prior',
      'target',
      'passed',
      'blown',
      'stats',
      'msToReset',
    ]);
    expect(s).toMatchObject({
      today: '2024-03-05',
      realized: 199.75,
      balance: 10199.75,
      openFloating: -40.1,
      equity: 10159.65,
      todayRealized: -100.25,
      dayStart: 10300,
      blown: null,
      passed: false,
      msToReset: 12 * 3_600_000,
    });
    expect(s.closed).toHaveLength(3);
    expect(s.open).toHaveLength(2);
    expect([...s.daily]).toEqual([
      ['2024-03-04', 300],
      ['2024-03-05', -100.25],
    ]);
    expect(s.gate.tradesToday).toBe(5);
    expect(s.stats.total).toBe(3);
    expect(s.bounds).toEqual({
      start: new Date('2024-03-05T00:00:00.000Z'),
      end: new Date('2024-03-06T00:00:00.000Z'),
    });
  });

  test.each([
    ['16:00 New York', '2024-03-05T21:00:00.000Z', '2024-03-05', 3_600_000],
    ['17:00 New York, the reset itself', '2024-03-05T22:00:00.000Z', '2024-03-06', 86_400_000],
    ['the start of the day on which clocks go forward', '2024-03-09T22:00:00.000Z', '2024-03-10', 23 * 3_600_000],
    ['one minute before that short day ends', '2024-03-10T20:59:00.000Z', '2024-03-10', 60_000],
    ['17:00 New York in summer time', '2024-03-10T21:00:00.000Z', '2024-03-11', 86_400_000],
  ])('counts the time to the next reset at %s', (_label, at, today, ms) => {
    const s = accountStatus(account({ day_reset_time: '17:00', day_reset_tz: 'America/New_York' }), [], at);
    expect(s.today).toBe(today);
    expect(s.msToReset).toBe(ms);
  });

  it('keeps a breach found in the history even after the balance recovers', () => {
    const trades = [win('2024-03-04T10:00:00.000Z', -450), win('2024-03-04T12:00:00.000Z', 2000)];
    const s = accountStatus(account(), trades, now);
    expect(s.blown).toMatchObject({
      kind: 'daily_loss',
      day: '2024-03-04',
      tradeId: trades[0].id,
      equity: 9550,
      line: 9600,
      overBy: 50,
    });
    expect(s.buffer.breached).toBe(false);
  });

  it('finds a maximum-loss breach in the present equity when open trades sink it', () => {
    const trades = [openTrade('2024-03-05T09:00:00.000Z', { current_floating_pnl_usd: -750 })];
    const s = accountStatus(account({ daily_dd_pct: 0 }), trades, now);
    expect(s.blown).toEqual({
      kind: 'max_loss',
      day: '2024-03-05',
      at: null,
      tradeId: null,
      equity: 9250,
      line: 9300,
      overBy: 50,
    });
  });

  it('finds a daily breach in the present state', () => {
    const trades = [
      win('2024-03-05T09:00:00.000Z', -300),
      openTrade('2024-03-05T10:00:00.000Z', { current_floating_pnl_usd: -150 }),
    ];
    const s = accountStatus(account(), trades, now);
    expect(s.blown).toEqual({
      kind: 'daily_loss',
      day: '2024-03-05',
      at: null,
      tradeId: null,
      equity: 9550,
      line: 9600,
      overBy: 50,
    });
  });

  test.each(['live', 'backtest'] as const)('never blows a %s account, which can still pass its target', (type) => {
    const trades = [win('2024-03-04T10:00:00.000Z', -900), win('2024-03-05T10:00:00.000Z', 1800)];
    const s = accountStatus(account({ type, profit_target_pct: 5, max_dd_type: 'static' }), trades, now);
    expect(s.blown).toBeNull();
    expect(s.target.reached).toBe(true);
    expect(s.passed).toBe(true);
    expect(
      accountStatus(account({ type: 'prop', profit_target_pct: 5, max_dd_type: 'static' }), trades, now),
    ).toMatchObject({
      blown: { kind: 'max_loss' },
      passed: false,
    });
  });

  it('passes only when the target, valid days and consistency are all met', () => {
    const trades = [
      win('2024-03-01T10:00:00.000Z', 400),
      win('2024-03-02T10:00:00.000Z', 300),
      win('2024-03-04T10:00:00.000Z', 300),
    ];
    const base = { profit_target_pct: 10, min_valid_days: 3, best_day_pct: 50, max_dd_pct: 10 };
    expect(accountStatus(account(base), trades, now).passed).toBe(true);
    expect(accountStatus(account({ ...base, min_valid_days: 4 }), trades, now).passed).toBe(false);
    expect(accountStatus(account({ ...base, best_day_pct: 30 }), trades, now).passed).toBe(false);
    expect(accountStatus(account({ ...base, profit_target_pct: 11 }), trades, now).passed).toBe(false);
  });

  it('passes an account without a maximum-loss rule, whose buffer is meaningless', () => {
    const trades = [win('2024-03-04T10:00:00.000Z', 600)];
    const s = accountStatus(
      account({ max_dd_pct: 0, trailing_locks_at_start: false, profit_target_pct: 5 }),
      trades,
      now,
    );
    expect(s.buffer.breached).toBe(true); // the floor follows the peak at no distance
    expect(s.blown).toBeNull();
    expect(s.passed).toBe(true);
  });

  it('keeps Infinity and NaN out with a starting balance of 0 and a best-day percentage of 0', () => {
    const trades = [win('2024-03-04T10:00:00.000Z', 300), win('2024-03-05T10:00:00.000Z', -100)];
    for (const patch of [
      {
        starting_balance: 0,
        profit_target_pct: 8,
        best_day_pct: 30,
        consistency_basis: 'profit_target' as const,
        min_valid_day_profit_pct: 1,
      },
      { best_day_pct: 0, profit_target_pct: 8 },
      { starting_balance: 0, max_dd_pct: 0, daily_dd_pct: 0, best_day_pct: 0 },
    ]) {
      const s = accountStatus(account(patch), trades, now);
      expect(finiteEverywhere(s)).toEqual([]);
      expect(s.consistency.ok).toBe(true);
    }
    expect(accountStatus(account({ starting_balance: 0, profit_target_pct: 8 }), trades, now).target.enabled).toBe(
      false,
    );
  });

  it("uses the end-of-day peak up to today, so today's profit lifts the floor only tomorrow", () => {
    const eod = account({ trailing_basis: 'eod' });
    const trades = [win('2024-03-04T15:00:00.000Z', 300), win('2024-03-05T09:00:00.000Z', 500)];
    expect(accountStatus(eod, trades, now)).toMatchObject({
      balance: 10800,
      peak: { used: 10300 },
      floor: { floor: 9600 },
    });
    expect(accountStatus(eod, trades, '2024-03-06T09:00:00.000Z')).toMatchObject({
      peak: { used: 10800 },
      floor: { floor: 10000, locked: true },
    });
  });

  it('survives a closed trade with an unreadable close time: counted in the balance, in no day', () => {
    const trades = [win('2024-03-04T10:00:00.000Z', 100), win('not a time', 50)];
    const s = accountStatus(account(), trades, now);
    expect(s.balance).toBe(10150);
    expect([...s.daily]).toEqual([['2024-03-04', 100]]);
    expect(s.blown).toBeNull();
  });

  it('raises the platform error for an unknown zone', () => {
    expect(() => accountStatus(account({ day_reset_tz: 'Mars/Olympus' }), [], now)).toThrow(RangeError);
  });
});

describe('sameStatus', () => {
  const trades = [
    win('2024-03-04T10:00:00.000Z', 300),
    openTrade('2024-03-05T11:00:00.000Z', { current_floating_pnl_usd: -40 }),
  ];
  const at = (now: string, list = trades) => accountStatus(account(), list, now);
  const noon = at('2024-03-05T12:00:00.000Z');

  test.each([
    ['a later second of the same day, only the time to the reset run down', at('2024-03-05T12:00:30.000Z'), true],
    ['the same second again, its day sums kept from the first call', at('2024-03-05T12:00:00.000Z'), true],
    ['the next trading day', at('2024-03-06T12:00:00.000Z'), false],
    ['one more closed trade', at('2024-03-05T12:00:30.000Z', [...trades, win('2024-03-05T11:30:00.000Z', 50)]), false],
    [
      'a moved floating P&L',
      at('2024-03-05T12:00:30.000Z', [trades[0], { ...trades[1], current_floating_pnl_usd: -41 }]),
      false,
    ],
    ['no status', null, false],
  ])('against %s: %s', (_, other, same) => {
    expect(sameStatus(noon, other)).toBe(same);
  });

  it('holds for no status on either side', () => {
    expect(sameStatus(null, null)).toBe(true);
  });
});

describe('day sums shared by the account rules', () => {
  it('match dayPnl exactly, sub-cent amounts, bad rows and input order included', () => {
    const trades = [
      win('2024-03-05T10:00:00.000Z', 0.006),
      win('2024-03-05T11:00:00.000Z', 0.006),
      win('2024-03-04T23:59:59.999Z', 1.005),
      win('garbled', 7),
      trade({ close_time: '2024-03-05T12:00:00.000Z', pnl_usd: null }),
      openTrade('2024-03-05T12:00:00.000Z', { pnl_usd: 3 }),
      win('2024-03-03T10:00:00+05:00', -2.675),
      trade({ close_time: '', pnl_usd: 4 }),
    ];
    for (const [reset, zone] of [
      ['00:00', 'UTC'],
      ['17:00', 'America/New_York'],
      ['08:30', 'Asia/Kolkata'],
    ]) {
      const rules = account({ day_reset_time: reset, day_reset_tz: zone });
      expect([...buildLedger(trades, rules).daily]).toEqual([...dayPnl(trades, reset, zone)]);
    }
  });
});
