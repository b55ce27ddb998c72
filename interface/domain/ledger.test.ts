import { describe, expect, it } from 'vitest';
import { accountDefaults } from './defaults';
import { blankTrade } from './records';
import type { Account, Trade } from './records';
import { dayPnl, tradingDayBounds, tradingDayOf } from './tradingDays';
import { buildLedger, clearDayMemo } from './ledger';
import { accountStatus, dayDiscipline } from './accountRules';
import { classifyResult } from './tradeRules';

function rules(reset: string, zone: string): Account {
  return {
    ...accountDefaults,
    id: 'acc',
    name: 'Test',
    type: 'prop',
    starting_balance: 10000,
    day_reset_time: reset,
    day_reset_tz: zone,
    max_trades_per_day: 50,
    created_at: '2024-01-01T00:00:00.000Z',
    updated_at: '2024-01-01T00:00:00.000Z',
  };
}

function trade(i: number, patch: Partial<Trade>): Trade {
  return blankTrade({
    id: `t${i}`,
    account_id: 'acc',
    instrument_id: 'ins',
    direction: 'long',
    status: 'closed',
    open_time: '2024-03-01T00:00:00.000Z',
    entry: 100,
    stop: 99,
    exit: 101,
    lots: 1,
    session: 'London',
    setup: 'General',
    entry_reason: 'x',
    created_at: '2024-01-01T00:00:00.000Z',
    updated_at: '2024-01-01T00:00:00.000Z',
    ...patch,
  });
}

/**
 * Many trades a day around resets and clock changes: close texts drawn from a
 * small pool (so equal texts are common), some with a written offset, plus rows
 * the closed history leaves out (open, no P&L, unreadable close).
 */
function journal(seed: number, count: number): Trade[] {
  let state = seed;
  const random = () => (state = (state * 1_103_515_245 + 12_345) % 2_147_483_648) / 2_147_483_648;
  const anchors = [
    '2024-03-09T21:30:00.000Z', // New York 17:00 reset, the night before clocks go forward
    '2024-03-10T20:30:00.000Z',
    '2024-03-30T23:30:00.000Z', // London midnight, clocks go forward
    '2024-10-26T22:30:00.000Z', // London midnight, clocks go back
    '2024-11-03T04:30:00.000Z', // New York, clocks go back
    '2024-12-31T23:45:00.000Z',
  ].map(Date.parse);
  const pool: string[] = [];
  for (let i = 0; i < Math.max(4, count / 3); i++) {
    const ms = anchors[Math.floor(random() * anchors.length)] + Math.floor(random() * 180) * 60_000;
    const iso = new Date(ms).toISOString();
    pool.push(random() < 0.1 ? iso.replace('.000Z', '+00:00') : iso);
  }
  const trades: Trade[] = [];
  for (let i = 0; i < count; i++) {
    const close = pool[Math.floor(random() * pool.length)];
    const pick = random();
    const pnl = Math.round((random() - 0.45) * 100_000) / 1000;
    const open = new Date(Date.parse(close) - Math.floor(random() * 600) * 60_000).toISOString();
    if (pick < 0.05) trades.push(trade(i, { status: 'open', open_time: open, current_floating_pnl_usd: pnl }));
    else if (pick < 0.08) trades.push(trade(i, { open_time: open, close_time: close, pnl_usd: null }));
    else if (pick < 0.1) trades.push(trade(i, { open_time: open, close_time: 'garbled', pnl_usd: pnl }));
    else {
      const result = random() < 0.3 ? null : pnl > 0 ? 'win' : pnl < 0 ? 'loss' : 'breakeven';
      trades.push(trade(i, { open_time: open, close_time: close, pnl_usd: pnl, result }));
    }
  }
  return trades;
}

function shuffled<T>(list: readonly T[], seed: number): T[] {
  let state = seed;
  const random = () => (state = (state * 1_103_515_245 + 12_345) % 2_147_483_648) / 2_147_483_648;
  const out = [...list];
  for (let i = out.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
}

const byClose = (a: Trade, b: Trade) => ((a.close_time ?? '') < (b.close_time ?? '') ? -1 : 1);

/** The closed history the plain way: filter, read each day, sort a copy. */
function referenceLedger(trades: readonly Trade[], reset: string, zone: string, beforeDay: string) {
  const entries = trades
    .map((t, i) => ({ t, i }))
    .filter(
      ({ t }) =>
        t.status === 'closed' &&
        !!t.close_time &&
        typeof t.pnl_usd === 'number' &&
        Number.isFinite(t.pnl_usd) &&
        Number.isFinite(Date.parse(t.close_time)),
    )
    .map(({ t, i }) => ({ i, pnl: t.pnl_usd as number, day: tradingDayOf(t.close_time as string, reset, zone) }));
  let sumBefore = 0;
  for (const e of entries) if (e.day < beforeDay) sumBefore += e.pnl;
  const close = (i: number) => trades[i].close_time as string;
  const history = [...entries].sort((a, b) => (close(a.i) < close(b.i) ? -1 : close(a.i) > close(b.i) ? 1 : 0));
  return { history, sumBefore, daily: dayPnl(trades, reset, zone) };
}

const ZONES: [string, string][] = [
  ['17:00', 'America/New_York'],
  ['00:00', 'Europe/London'],
  ['08:30', 'Asia/Kolkata'],
  ['00:00', 'UTC'],
];

// The kept trade lists are settled, not frozen (a frozen array is slow to read in the
// desktop's engine): their type is what keeps a caller from changing them.
const readOnlyLists = (status: ReturnType<typeof accountStatus>) => [
  // @ts-expect-error a kept list is read-only
  () => status.closed.push(status.closed[0]),
  // @ts-expect-error a kept list is read-only
  () => status.open.pop(),
];

describe('closed history of the account rules', () => {
  it('matches the plain filter-and-sort on random journals in any input order', () => {
    for (const seed of [1, 2, 3, 4, 5]) {
      const base = journal(seed, 400);
      const orders: [string, Trade[]][] = [
        ['oldest first', [...base].sort(byClose)],
        ['newest first', [...base].sort(byClose).reverse()],
        ['shuffled', shuffled(base, seed)],
      ];
      for (const [reset, zone] of ZONES) {
        for (const [name, trades] of orders) {
          const beforeDay = tradingDayOf('2024-10-27T12:00:00.000Z', reset, zone);
          const want = referenceLedger(trades, reset, zone, beforeDay);
          // The second ledger on a list remembers its days, the third reads them.
          for (const pass of ['first', 'remembering', 'remembered']) {
            const ledger = buildLedger(trades, rules(reset, zone), beforeDay);
            const label = `${seed} ${zone} ${name} ${pass}`;
            expect(ledger.size, label).toBe(want.history.length);
            expect(Array.from(ledger.order.subarray(0, ledger.size)), label).toEqual(want.history.map((e) => e.i));
            expect(Array.from(ledger.pnl.subarray(0, ledger.size)), label).toEqual(want.history.map((e) => e.pnl));
            expect(ledger.days.slice(0, ledger.size), label).toEqual(want.history.map((e) => e.day));
            expect([...ledger.daily], label).toEqual([...want.daily]);
            expect(ledger.sumBefore, label).toBe(want.sumBefore);
          }
        }
      }
    }
  });

  it('reads a close time changed in place in the same list afresh', () => {
    clearDayMemo();
    const account = rules('17:00', 'America/New_York');
    const trades = [
      trade(1, { close_time: '2024-03-05T21:59:00.000Z', pnl_usd: 10 }),
      trade(2, { close_time: '2024-03-05T20:00:00.000Z', pnl_usd: 5 }),
    ];
    for (let read = 0; read < 3; read++) expect([...buildLedger(trades, account).daily]).toEqual([['2024-03-05', 15]]);
    trades[0].close_time = '2024-03-05T22:00:00.000Z';
    trades[1] = { ...trades[1], pnl_usd: 7 };
    expect([...buildLedger(trades, account).daily]).toEqual([
      ['2024-03-06', 10],
      ['2024-03-05', 7],
    ]);
    trades.push(trade(3, { close_time: '2024-03-06T10:00:00.000Z', pnl_usd: 1 }));
    expect([...buildLedger(trades, account).daily]).toEqual([
      ['2024-03-06', 11],
      ['2024-03-05', 7],
    ]);
  });

  it('refuses to read a ledger whose shared lists a newer one has taken', () => {
    const account = rules('00:00', 'UTC');
    const older = buildLedger([trade(1, { close_time: '2024-03-05T10:00:00.000Z', pnl_usd: 1 })], account);
    buildLedger([trade(2, { close_time: '2024-03-06T10:00:00.000Z', pnl_usd: 2 })], account);
    expect(() => older.order).toThrow();
    expect(() => older.days).toThrow();
  });
});

describe('day gate on random journals', () => {
  it('counts what the plain reading of every open and close time counts', () => {
    for (const seed of [11, 12, 13]) {
      const trades = shuffled(journal(seed, 300), seed);
      for (const [reset, zone] of ZONES) {
        const account = rules(reset, zone);
        for (const day of new Set(
          trades.flatMap((t) => (t.close_time === 'garbled' ? [] : [tradingDayOf(t.open_time, reset, zone)])),
        )) {
          const { start, end } = tradingDayBounds(day, reset, zone);
          const opened = trades.filter((t) => {
            const ms = Date.parse(t.open_time);
            return ms >= start.getTime() && ms < end.getTime();
          });
          const closed = trades.filter(
            (t) =>
              t.status === 'closed' &&
              !!t.close_time &&
              Number.isFinite(Date.parse(t.close_time)) &&
              tradingDayOf(t.close_time, reset, zone) === day,
          );
          const results = closed.map((t) => t.result ?? classifyResult(t.pnl_usd, account.breakeven_threshold_usd));
          const gate = dayDiscipline(trades, account, day);
          const label = `${seed} ${zone} ${day}`;
          expect(gate.tradesToday, label).toBe(opened.length);
          expect(gate.winsToday, label).toBe(results.filter((r) => r === 'win').length);
          expect(gate.lossesToday, label).toBe(results.filter((r) => r === 'loss').length);
        }
      }
    }
  });
});

describe('lists that can change', () => {
  // The status and its day totals in order, so equal maps in another order differ.
  const plain = (status: ReturnType<typeof accountStatus>) => ({ ...status, daily: [...status.daily] });
  const account = { ...rules('17:00', 'America/New_York'), max_dd_pct: 0.3, trailing_locks_at_start: false };
  const now = '2024-11-03T05:00:00.000Z';
  const copy = (trades: readonly Trade[]) => trades.map((t) => ({ ...t }));
  // What the status shows apart from the trades it lists (which a change alters in place).
  const figures = ({ closed, open, daily, ...rest }: ReturnType<typeof accountStatus>) => ({
    ...structuredClone(rest),
    daily: [...daily],
    closed: closed.map((t) => t.id),
    open: open.map((t) => t.id),
  });

  // The k-th trade of the closed history.
  const counted = (trades: Trade[], k: number) =>
    trades.filter((t) => t.status === 'closed' && typeof t.pnl_usd === 'number' && t.close_time !== 'garbled')[k];
  // Each change alters a figure the status shows under a real-time peak (end of day reads fewer).
  const changes: [string, (trades: Trade[], realtime: Account) => void][] = [
    ['a P&L', (t) => (counted(t, 10).pnl_usd! += 500)],
    ['a P&L to NaN', (t) => (counted(t, 12).pnl_usd = NaN)],
    ['a close time', (t) => (counted(t, 14).close_time = '2024-11-03T04:59:00.000Z')],
    ['a status', (t) => (counted(t, 16).status = 'open')],
    ['an open time', (t) => (t[18].open_time = '2024-11-03T01:00:00.000Z')],
    ['a result', (t) => (t.find((x) => x.result === 'loss')!.result = 'win')],
    ['an R multiple', (t) => (counted(t, 20).r_multiple = 3)],
    ['a peak floating profit', (t) => (counted(t, 22).peak_floating_profit_usd = 5_000)],
    ["an open trade's floating P&L", (t) => (t.find((x) => x.status === 'open')!.current_floating_pnl_usd = -777)],
    [
      "the breaching trade's id",
      (t, a) => (t.find((x) => x.id === accountStatus(a, copy(t), now).blown?.tradeId)!.id = 'renamed'),
    ],
    ['a trade replaced', (t) => (t[24] = { ...t[24], pnl_usd: 123.45 })],
    [
      'a trade added',
      (t) => t.push(trade(900, { open_time: '2024-11-03T01:00:00.000Z', close_time: now, pnl_usd: -40 })),
    ],
    ['a trade removed', (t) => t.splice(26, 1)],
    ['the last trade removed', (t) => t.pop()],
    ['two trades swapped', (t) => ([t[1], t[30]] = [t[30], t[1]])],
    // Equal figures, but the status lists the new record.
    ['a trade replaced by an equal copy', (t) => (t[28] = { ...t[28] })],
  ];

  it('are read again after any change to a figure the status reads', () => {
    for (const basis of ['eod', 'realtime'] as const) {
      const realtime = { ...account, trailing_basis: basis };
      for (const [name, change] of changes) {
        const trades = copy(journal(41, 300));
        for (let read = 0; read < 3; read++) accountStatus(realtime, trades, now);
        // A copy: the status lists the trades themselves, which the change alters.
        const before = figures(accountStatus(realtime, trades, now));
        change(trades, realtime);
        const want = plain(accountStatus(realtime, copy(trades), now));
        for (const pass of ['changed', 'remembering', 'remembered']) {
          const status = accountStatus(realtime, trades, now);
          expect(plain(status), `${basis} ${name} ${pass}`).toEqual(want);
          // The trades listed are those now in the list, not equal copies of them.
          const listed = new Set(trades);
          expect(
            [...status.closed, ...status.open].every((t) => listed.has(t)),
            `${basis} ${name} ${pass}`,
          ).toBe(true);
        }
        if (basis === 'realtime' && !name.includes('equal copy')) {
          expect(figures(accountStatus(realtime, copy(trades), now)), `${basis} ${name} shows`).not.toEqual(before);
        }
      }
    }
  });

  it('are read again when a frozen record in them is replaced, added or removed', () => {
    const freeze = (t: Trade) => Object.freeze({ ...t });
    const listChanges: [string, (trades: Trade[]) => void][] = [
      ['replaced', (t) => (t[24] = freeze({ ...counted(t, 24), pnl_usd: -5_000 }))],
      [
        'added',
        (t) => t.push(freeze(trade(900, { open_time: '2024-11-03T01:00:00.000Z', close_time: now, pnl_usd: -40 }))),
      ],
      ['removed', (t) => t.splice(t.indexOf(counted(t, 26)), 1)],
      ['the last removed', (t) => t.pop()],
    ];
    for (const [name, change] of listChanges) {
      const trades = journal(43, 300).map(freeze);
      for (let read = 0; read < 3; read++) accountStatus(account, trades, now);
      const before = figures(accountStatus(account, trades, now));
      change(trades);
      const want = plain(accountStatus(account, copy(trades), now));
      for (const pass of ['changed', 'remembering', 'remembered']) {
        expect(plain(accountStatus(account, trades, now)), `${name} ${pass}`).toEqual(want);
      }
      expect(figures(accountStatus(account, copy(trades), now)), `${name} shows`).not.toEqual(before);
    }
  });

  it('hand out kept results no caller can change for the next one', () => {
    const trades = copy(journal(31, 200));
    const want = plain(accountStatus(account, copy(trades), now));
    for (let read = 0; read < 3; read++) accountStatus(account, trades, now);
    const first = accountStatus(account, trades, now);
    expect(readOnlyLists(first)).toHaveLength(2);
    expect(() => first.daily.clear()).toThrow();
    first.peak.used = 0;
    first.gate.reasons.push('wins');
    first.stats.total = -1;
    expect(plain(accountStatus(account, trades, now))).toEqual(want);
  });
});

describe('lists that cannot change', () => {
  const frozen = (trades: readonly Trade[]) => Object.freeze(trades.map((t) => Object.freeze({ ...t })));
  // The status and its day totals in order, so equal maps in another order differ.
  const plain = (status: ReturnType<typeof accountStatus>) => ({ ...status, daily: [...status.daily] });

  it('give the same status as a fresh computation, call after call and rule after rule', () => {
    const variants: Partial<Account>[] = [
      { trailing_basis: 'eod', max_dd_pct: 6, daily_dd_pct: 3 },
      // Differs from the one before in the maximum loss only.
      { trailing_basis: 'eod', max_dd_pct: 0.3, daily_dd_pct: 3 },
      { trailing_basis: 'realtime', max_dd_pct: 6, daily_dd_pct: 3, peak_equity_usd: 10_400 },
      { trailing_basis: 'realtime', max_dd_pct: 4, max_dd_type: 'static', daily_dd_pct: 2, daily_dd_basis: 'initial' },
      { starting_balance: 5_000, max_dd_pct: 3, stop_after_losses: 1, max_trades_per_day: 2 },
      { type: 'live', breakeven_threshold_usd: 5, best_day_pct: 40, min_valid_days: 3 },
    ];
    for (const seed of [21, 22]) {
      const base = journal(seed, 500);
      const kept = frozen(base);
      for (const [reset, zone] of ZONES) {
        for (const variant of variants) {
          const account = { ...rules(reset, zone), ...variant };
          for (const now of ['2024-03-10T21:00:00.000Z', '2024-11-03T05:00:00.000Z', '2025-01-02T12:00:00.000Z']) {
            // A fresh copy each time is never remembered: the reference figures.
            const want = plain(accountStatus(account, [...base], now));
            for (const pass of ['first', 'remembered']) {
              expect(plain(accountStatus(account, kept, now)), `${seed} ${zone} ${now} ${pass}`).toEqual(want);
            }
          }
        }
      }
    }
  });

  it('give each day asked about its own sum before it, whichever day was asked first', () => {
    for (const [reset, zone] of ZONES) {
      const base = journal(41, 300);
      const kept = frozen(base);
      const account = rules(reset, zone);
      const days = ['2024-10-27T12:00:00.000Z', '2024-03-10T21:00:00.000Z', undefined, '2025-01-02T12:00:00.000Z'].map(
        (at) => (at === undefined ? undefined : tradingDayOf(at, reset, zone)),
      );
      for (const beforeDay of [...days, ...days]) {
        // No day asked about: nothing lies before it.
        const want = referenceLedger(base, reset, zone, beforeDay ?? '');
        const ledger = buildLedger(kept, account, beforeDay);
        const label = `${zone} ${beforeDay}`;
        expect(ledger.sumBefore, label).toBe(want.sumBefore);
        expect(Array.from(ledger.order.subarray(0, ledger.size)), label).toEqual(want.history.map((e) => e.i));
        expect([...ledger.daily], label).toEqual([...want.daily]);
      }
    }
  });

  it('hand out results no caller can change for the next one', () => {
    const account = rules('17:00', 'America/New_York');
    const kept = frozen(journal(31, 200));
    const now = '2024-11-03T05:00:00.000Z';
    const first = accountStatus(account, kept, now);
    const want = plain(accountStatus(account, [...kept], now));
    expect(readOnlyLists(first)).toHaveLength(2);
    expect(() => first.daily.set('2024-11-03', 1e6)).toThrow();
    expect(() => first.daily.clear()).toThrow();
    first.peak.used = 0;
    first.gate.reasons.push('wins');
    first.stats.total = -1;
    if (first.blown) first.blown.equity = 0;
    expect(plain(accountStatus(account, kept, now))).toEqual(want);
  });

  it('read a list again when it or its trades can still change', () => {
    const account = rules('17:00', 'America/New_York');
    const now = '2024-03-06T12:00:00.000Z';
    const status = (trades: readonly Trade[]) => {
      const s = accountStatus(account, trades, now);
      return [s.balance, [...s.daily], s.closed.length, s.stats.total];
    };
    const trades = [
      trade(1, { close_time: '2024-03-05T21:59:00.000Z', pnl_usd: 10 }),
      trade(2, { close_time: '2024-03-05T20:00:00.000Z', pnl_usd: 5 }),
    ];
    for (let read = 0; read < 3; read++) expect(status(trades)).toEqual([10_015, [['2024-03-05', 15]], 2, 2]);
    trades[0].close_time = '2024-03-05T22:00:00.000Z';
    trades.push(trade(3, { close_time: '2024-03-06T10:00:00.000Z', pnl_usd: 1 }));
    expect(status(trades)).toEqual([
      10_016,
      [
        ['2024-03-06', 11],
        ['2024-03-05', 5],
      ],
      3,
      3,
    ]);

    // A frozen list whose trades are not frozen: a trade changed in place is read again.
    const loose = Object.freeze([trade(4, { close_time: '2024-03-05T20:00:00.000Z', pnl_usd: 5 })]);
    for (let read = 0; read < 3; read++) expect(status(loose)).toEqual([10_005, [['2024-03-05', 5]], 1, 1]);
    loose[0].pnl_usd = 8;
    loose[0].close_time = '2024-03-05T23:00:00.000Z';
    expect(status(loose)).toEqual([10_008, [['2024-03-06', 8]], 1, 1]);
  });
});
