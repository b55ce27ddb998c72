import { describe, expect, it } from 'vitest';
import { accountDefaults, defaultSessionWindows, weekdayOf, type SessionWindow, type Trade } from '../domain';
import { DEMO_OPEN_TRADE_AGE_MS, demoRandom, demoUuid, makeDemoData } from './demo';
import { checkRecord } from './recordCheck';
import { EURO, GOLD } from './testing/storeFixture';

// 2026-03-11 is a Wednesday, 2026-03-14 a Saturday.
const WEDNESDAY_NOON = '2026-03-11T12:00:00.000Z';
const SATURDAY_NOON = '2026-03-14T12:00:00.000Z';
const instruments = [GOLD, EURO];
const windows = defaultSessionWindows as SessionWindow[];

const dayOf = (t: Trade) => t.open_time.slice(0, 10);

describe('demoRandom and demoUuid', () => {
  it('draws the same sequence for the same seed, a different one for another, all in [0, 1)', () => {
    const a = demoRandom(7);
    const b = demoRandom(7);
    const c = demoRandom(8);
    const drawsA = Array.from({ length: 1000 }, a);
    expect(Array.from({ length: 1000 }, b)).toEqual(drawsA);
    expect(Array.from({ length: 5 }, c)).not.toEqual(drawsA.slice(0, 5));
    expect(drawsA.every((r) => r >= 0 && r < 1)).toBe(true);
  });

  it('takes the seed modulo 2^32', () => {
    expect(demoRandom(2 ** 32 + 7)()).toBe(demoRandom(7)());
  });

  it('draws ids of the version-4 UUID shape', () => {
    const r = demoRandom(123);
    for (let i = 0; i < 200; i++) {
      expect(demoUuid(r)).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    }
  });
});

describe('makeDemoData', () => {
  it('is deterministic for the same now, instruments, windows and seed, ids included', () => {
    const one = makeDemoData(WEDNESDAY_NOON, instruments, windows, 42);
    expect(makeDemoData(new Date(WEDNESDAY_NOON), instruments, windows, 42)).toEqual(one);
    expect(makeDemoData(WEDNESDAY_NOON, instruments, windows, 43).accounts[0].id).not.toBe(one.accounts[0].id);
    expect(makeDemoData(WEDNESDAY_NOON, instruments, windows).accounts.map((a) => a.id)).toEqual(
      makeDemoData(SATURDAY_NOON, [], windows, 7).accounts.map((a) => a.id),
    );
  });

  it('builds the three demo accounts from the account defaults', () => {
    const { accounts } = makeDemoData(WEDNESDAY_NOON, instruments, windows);
    expect(accounts).toEqual([
      expect.objectContaining({
        ...accountDefaults,
        is_demo: true,
        name: 'Demo · Prop $2K',
        type: 'prop',
        starting_balance: 2000,
        broker: 'Upcomers (demo)',
      }),
      expect.objectContaining({
        name: 'Demo · Live $500',
        type: 'live',
        starting_balance: 500,
        broker: 'Demo',
        risk_per_trade_usd: 5,
        max_dd_pct: 10,
      }),
      expect.objectContaining({
        name: 'Demo · Backtest',
        type: 'backtest',
        starting_balance: 10000,
        broker: 'Demo',
        risk_per_trade_usd: 50,
        max_trades_per_day: 3,
      }),
    ]);
    for (const account of accounts) {
      expect(account).toMatchObject({ is_demo: true, created_at: WEDNESDAY_NOON, updated_at: WEDNESDAY_NOON });
    }
  });

  it('makes records the journal files can hold, with unique ids, trades on weekdays only', () => {
    const { accounts, trades, notes } = makeDemoData(WEDNESDAY_NOON, instruments, windows, 3);
    for (const t of trades) checkRecord('trades', t);
    for (const n of notes) checkRecord('daily_notes', n);
    for (const a of accounts) checkRecord('accounts', a);
    const ids = [...accounts, ...trades, ...notes].map((r) => r.id);
    expect(new Set(ids).size).toBe(ids.length);
    expect(trades.every((t) => ![0, 6].includes(weekdayOf(dayOf(t))))).toBe(true);
    expect(trades.filter((t) => t.status === 'closed').every((t) => t.close_time! >= t.open_time)).toBe(true);
  });

  it('opens one prop trade 37 minutes 14 seconds before now on a weekday, none at the weekend', () => {
    const weekday = makeDemoData(WEDNESDAY_NOON, instruments, windows);
    const open = weekday.trades.filter((t) => t.status === 'open');
    expect(open).toHaveLength(1);
    expect(open[0]).toMatchObject({ account_id: weekday.accounts[0].id, exit: null, pnl_usd: null });
    expect(Date.parse(open[0].open_time)).toBe(Date.parse(WEDNESDAY_NOON) - DEMO_OPEN_TRADE_AGE_MS);
    expect(open[0].current_floating_pnl_usd).toBeGreaterThan(0);
    expect(weekday.trades.at(-1)).toBe(open[0]);
    const weekend = makeDemoData(SATURDAY_NOON, instruments, windows);
    expect(weekend.trades.filter((t) => t.status === 'open')).toEqual([]);
  });

  it('gives notes only to the prop account, only on days it traded', () => {
    const { accounts, trades, notes } = makeDemoData(WEDNESDAY_NOON, instruments, windows, 11);
    expect(notes.length).toBeGreaterThan(0);
    const propDays = new Set(trades.filter((t) => t.account_id === accounts[0].id).map(dayOf));
    for (const note of notes) {
      expect(note.account_id).toBe(accounts[0].id);
      expect(propDays.has(note.trading_day)).toBe(true);
    }
  });

  it.each([1, 7, 99, 500])('never trades again on a day after a win (seed %i)', (seed) => {
    const { trades } = makeDemoData(WEDNESDAY_NOON, instruments, windows, seed);
    const byDay = new Map<string, Trade[]>();
    for (const t of trades.filter((t) => t.status === 'closed')) {
      const key = `${t.account_id} ${dayOf(t)}`;
      byDay.set(key, [...(byDay.get(key) ?? []), t]);
    }
    for (const day of byDay.values()) {
      expect(day.length).toBeLessThanOrEqual(2);
      if (day.length === 2) {
        expect(day[0].result).not.toBe('win');
        expect(day[1].open_time > day[0].close_time!).toBe(true);
      }
    }
  });

  it('keeps derived fields consistent with the trade figures', () => {
    const { trades } = makeDemoData(WEDNESDAY_NOON, instruments, windows);
    for (const t of trades.filter((t) => t.status === 'closed')) {
      const sign = t.direction === 'long' ? 1 : -1;
      expect(t.r_multiple).toBeCloseTo((sign * (t.exit! - t.entry)) / Math.abs(t.entry - t.stop!), 9);
      expect(t.followed_rules).toBe(t.mistake_tags!.length === 0);
      expect(t.updated_at).toBe(t.close_time);
      expect(t.created_at).toBe(t.open_time);
    }
  });

  it('has the three accounts and nothing else without XAUUSD and EURUSD', () => {
    const demo = makeDemoData(WEDNESDAY_NOON, [{ ...GOLD, symbol: 'xauusd' }], windows);
    expect(demo.accounts).toHaveLength(3);
    expect(demo.trades).toEqual([]);
    expect(demo.notes).toEqual([]);
  });

  it('trades only EURUSD with 7 per lot in fees when it is the only one', () => {
    const { trades } = makeDemoData(WEDNESDAY_NOON, [EURO], windows);
    expect(trades.length).toBeGreaterThan(0);
    for (const t of trades) {
      expect(t.instrument_id).toBe(EURO.id);
      if (t.status === 'closed') expect(t.fees).toBeCloseTo(7 * t.lots, 2);
    }
  });

  it('places every trade in the first window when there is no London or NY', () => {
    const custom: SessionWindow[] = [
      { name: 'Alpha', start: '06:00', end: '20:00', tz: 'UTC', enabled: true },
      { name: 'Beta', start: '06:00', end: '20:00', tz: 'Asia/Tokyo', enabled: true },
    ];
    const { trades } = makeDemoData(WEDNESDAY_NOON, instruments, custom);
    expect(trades.length).toBeGreaterThan(0);
    expect(new Set(trades.map((t) => t.session))).toEqual(new Set(['Alpha']));
  });

  it('falls back to the default windows when given none', () => {
    expect(makeDemoData(WEDNESDAY_NOON, instruments, []).trades.length).toBeGreaterThan(0);
  });
});
