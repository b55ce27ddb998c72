import { describe, expect, it, test } from 'vitest';
import { accountDefaults, blankTrade } from './records';
import type { Account, Trade } from './records';
import { dayPnl } from './tradingDays';
import { buildLedger } from './ledger';
import {
  accountStatus,
  consistencyRule,
  countValidDays,
  dailyLossStatus,
  dayDiscipline,
  dayStartBalance,
  ddBuffer,
  ddFloor,
  equityCurve,
  evaluateConsistency,
  firstBreach,
  mergePriorConsistency,
  mergePriorValidDays,
  peakEquity,
  priorHistory,
  profitTargetProgress,
  rulesSummary,
  stopReasonText,
} from './accountRules';

// S 10000, trailing 7 % locking at the start (A 700, lock at 10700), daily 4 % of the day start, UTC midnight.
function account(patch: Partial<Account> = {}): Account {
  return {
    ...accountDefaults,
    id: 'acc',
    name: 'Test',
    type: 'prop',
    starting_balance: 10000,
    created_at: '2024-01-01T00:00:00.000Z',
    updated_at: '2024-01-01T00:00:00.000Z',
    ...patch,
  };
}

let seq = 0;
function trade(patch: Partial<Trade>): Trade {
  seq++;
  return blankTrade({
    id: `t${seq}`,
    account_id: 'acc',
    instrument_id: 'ins',
    direction: 'long',
    status: 'closed',
    open_time: patch.close_time ?? '2024-03-01T00:00:00.000Z',
    entry: 100,
    stop: 99,
    exit: 101,
    lots: 1,
    setup: 'General',
    entry_reason: 'test',
    reflection: 'ok',
    followed_rules: true,
    created_at: '2024-01-01T00:00:00.000Z',
    updated_at: '2024-01-01T00:00:00.000Z',
    ...patch,
  });
}

/** A closed trade of `pnl` at the given instant, with its result as the store derives it. */
const win = (close_time: string, pnl: number, patch: Partial<Trade> = {}) =>
  trade({ close_time, pnl_usd: pnl, result: pnl > 0.5 ? 'win' : pnl < -0.5 ? 'loss' : 'breakeven', ...patch });
const openTrade = (open_time: string, patch: Partial<Trade> = {}) =>
  trade({ status: 'open', open_time, exit: null, reflection: null, followed_rules: null, ...patch });

function finiteEverywhere(value: unknown, path = 'status'): string[] {
  if (typeof value === 'number') return Number.isFinite(value) ? [] : [path];
  if (value instanceof Map) return [...value.entries()].flatMap(([k, v]) => finiteEverywhere(v, `${path}.${k}`));
  if (Array.isArray(value)) return value.flatMap((v, i) => finiteEverywhere(v, `${path}[${i}]`));
  if (value && typeof value === 'object' && !(value instanceof Date)) {
    return Object.entries(value).flatMap(([k, v]) => finiteEverywhere(v, `${path}.${k}`));
  }
  return [];
}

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

describe('consistency', () => {
  const days = new Map([
    ['2024-03-01', 100],
    ['2024-03-02', 400],
    ['2024-03-03', -50],
    ['2024-03-04', 150],
  ]);
  const today = '2024-03-04';

  it('on total profit: the best day against all days together', () => {
    const r = evaluateConsistency(days, { pct: 20, basis: 'total_profit', targetAmount: null }, today);
    expect(r).toMatchObject({
      enabled: true,
      bestDay: 400,
      bestDayKey: '2024-03-02',
      totalProfit: 600,
      todayPnl: 150,
      bestOtherDay: 400,
      ok: false,
      requiredTotal: 2000,
      moreNeeded: 1400,
      todayCeiling: 250,
      maxBestDay: null,
    });
    expect(r.bestDayPctOfTotal).toBeCloseTo(66.67, 2);
    expect(Object.keys(r)).toEqual([
      'basis',
      'bestDay',
      'bestDayKey',
      'totalProfit',
      'todayPnl',
      'bestOtherDay',
      'enabled',
      'bestDayPctOfTotal',
      'ok',
      'requiredTotal',
      'moreNeeded',
      'todayCeiling',
      'maxBestDay',
    ]);
  });

  it('on the profit target: the best day against a share of the target', () => {
    const r = evaluateConsistency(days, { pct: 20, basis: 'profit_target', targetAmount: 1000 }, today);
    expect(r).toMatchObject({
      enabled: true,
      maxBestDay: 200,
      bestDayPctOfTotal: 40,
      ok: false,
      todayCeiling: 50,
      requiredTotal: 0,
    });
  });

  test.each([
    ['exactly at the limit', 100, true],
    ['a cent over', 100.01, false],
  ])('tolerates float noise: a best day %s of 20 %%', (_label, best, ok) => {
    // 0.2 × 100 is 20.000000000000004 in binary.
    const map = new Map([
      ['a', best],
      ['b', 100],
      ['c', 100],
      ['d', 100],
      ['e', 100],
    ]);
    expect(evaluateConsistency(map, 20, 'z').ok).toBe(ok);
  });

  it('with every day losing has no best day and passes', () => {
    const r = evaluateConsistency(
      new Map([
        ['a', -10],
        ['b', -20],
      ]),
      30,
      'b',
    );
    expect(r).toMatchObject({ bestDay: 0, bestDayKey: null, ok: true, bestDayPctOfTotal: null, requiredTotal: 0 });
  });

  it('keeps the first of two equal best days', () => {
    expect(
      evaluateConsistency(
        new Map([
          ['x', 50],
          ['y', 50],
        ]),
        50,
        'z',
      ).bestDayKey,
    ).toBe('x');
  });

  it('folds in a prior best day and prior profit', () => {
    const rule = { pct: 20, basis: 'total_profit', targetAmount: null };
    const r = evaluateConsistency(days, rule, today);
    const merged = mergePriorConsistency(r, { bestDay: 500, profit: 1000 }, rule);
    expect(merged).toMatchObject({
      bestDay: 500,
      bestDayKey: null,
      totalProfit: 1600,
      bestOtherDay: 500,
      requiredTotal: 2500,
      moreNeeded: 900,
    });
    expect(mergePriorConsistency(r, { bestDay: 300, profit: null }, rule).bestDayKey).toBe('2024-03-02');
    expect(mergePriorConsistency(r, { bestDay: null, profit: null }, rule)).toBe(r);
  });

  test.each([
    ['a best-day percentage of 0', { best_day_pct: 0 }],
    ['a negative best-day percentage', { best_day_pct: -5 }],
    ['no best-day percentage', { best_day_pct: null }],
  ])('reads %s as no rule, without dividing by zero', (_label, patch) => {
    const rule = consistencyRule(account(patch));
    expect(rule.pct).toBeNull();
    const r = evaluateConsistency(days, rule, today);
    expect(r).toMatchObject({
      enabled: false,
      ok: true,
      requiredTotal: 0,
      moreNeeded: 0,
      todayCeiling: 0,
      maxBestDay: null,
    });
    expect(finiteEverywhere(r)).toEqual([]);
  });

  it('builds the rule from the account: target amount only with a target, basis defaulting to total profit', () => {
    expect(consistencyRule(account({ best_day_pct: 30, profit_target_pct: 8 }))).toEqual({
      pct: 30,
      basis: 'total_profit',
      targetAmount: 800,
    });
    expect(
      consistencyRule(account({ best_day_pct: 30, profit_target_pct: 0, consistency_basis: 'profit_target' })),
    ).toEqual({
      pct: 30,
      basis: 'profit_target',
      targetAmount: null,
    });
    // A starting balance of 0 makes a target worth nothing: the cap is not set rather than dividing by 0.
    const zero = evaluateConsistency(
      days,
      consistencyRule(
        account({ starting_balance: 0, best_day_pct: 30, profit_target_pct: 8, consistency_basis: 'profit_target' }),
      ),
      today,
    );
    expect(zero).toMatchObject({ enabled: true, ok: true, maxBestDay: null, bestDayPctOfTotal: null });
  });
});

describe('valid days and target', () => {
  const days = new Map([
    ['2024-03-04', 50],
    ['2024-03-01', 100],
    ['2024-03-02', 49.99],
    ['2024-03-03', -20],
  ]);

  test.each([
    [0.5, ['2024-03-01', '2024-03-04']],
    [0, ['2024-03-01', '2024-03-02', '2024-03-03', '2024-03-04']],
    [-1, ['2024-03-01', '2024-03-02', '2024-03-03', '2024-03-04']],
  ])('at %s %% of the balance the valid days are %j', (pct, valid) => {
    const r = countValidDays(days, 10000, pct, 5);
    expect(r.days).toEqual(valid);
    expect(r.count).toBe(valid.length);
    expect(r.remaining).toBe(5 - valid.length);
  });

  test.each([
    [2.5, 5, 0],
    [2.4, 4, 1],
    [-3, 2, 3],
    [null, 2, 3],
  ])('a prior count of %s makes %s valid days, %s remaining', (prior, count, remaining) => {
    const r = mergePriorValidDays(countValidDays(days, 10000, 0.5, 5), prior);
    expect(r).toMatchObject({ count, remaining, days: ['2024-03-01', '2024-03-04'] });
  });

  test.each([
    [
      'no target',
      { profit_target_pct: null },
      10500,
      { enabled: false, target: 0, made: 0, progress: 0, reached: false },
    ],
    ['a 0 % target', { profit_target_pct: 0 }, 10500, { enabled: false }],
    [
      'half way',
      { profit_target_pct: 8 },
      10400,
      { enabled: true, target: 800, made: 400, left: 400, progress: 0.5, reached: false },
    ],
    ['reached', { profit_target_pct: 8 }, 10800, { enabled: true, left: 0, progress: 1, reached: true }],
    ['under water', { profit_target_pct: 8 }, 9900, { made: -100, left: 900, progress: 0 }],
    [
      'a starting balance of 0',
      { profit_target_pct: 8, starting_balance: 0 },
      500,
      { enabled: false, progress: 0, reached: false },
    ],
  ])('profit target with %s', (_label, patch, balance, expected) => {
    expect(profitTargetProgress(account(patch), balance)).toMatchObject(expected);
  });

  it('reads the history from before the journal', () => {
    expect(priorHistory(account({ prior_best_day_usd: 500, prior_valid_days: 3 }))).toEqual({
      bestDay: 500,
      profit: null,
      validDays: 3,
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

describe('day gate', () => {
  const day = '2024-03-05';
  const rules = account({ max_trades_per_day: 3, stop_after_losses: 2, stop_after_wins: 1 });

  it('closes at once with a limit of 0 trades', () => {
    expect(dayDiscipline([], account({ max_trades_per_day: 0 }), day)).toMatchObject({
      done: true,
      reasons: ['max_trades'],
      slotsLeft: 0,
    });
  });

  it('counts trades opened in the trading day and wins and losses closed in it', () => {
    const trades = [
      openTrade('2024-03-05T08:00:00.000Z'),
      win('2024-03-05T09:30:00.000Z', -40, { open_time: '2024-03-04T23:00:00.000Z' }), // opened the day before
      win('2024-03-05T10:30:00.000Z', -30, { open_time: '2024-03-05T10:00:00.000Z', result: null }), // result derived
      win('2024-03-04T10:30:00.000Z', 90, { open_time: '2024-03-04T10:00:00.000Z' }),
      openTrade('2024-03-05T01:00:00+02:00'), // 23:00 the day before in UTC
      openTrade('2024-03-06T01:00:00+02:00'), // 23:00 today in UTC
      openTrade('Tue, 05 Mar 2024 10:00:00 GMT'), // another readable form
      openTrade('not a time'),
    ];
    expect(dayDiscipline(trades, rules, day)).toEqual({
      tradesToday: 4,
      maxTrades: 3,
      slotsLeft: 0,
      winsToday: 0,
      lossesToday: 2,
      stopAfterLosses: 2,
      stopAfterWins: 1,
      done: true,
      reasons: ['max_trades', 'losses'],
    });
  });

  it('lists every reason in order', () => {
    const trades = [
      win('2024-03-05T09:00:00.000Z', 50),
      win('2024-03-05T10:00:00.000Z', -50),
      win('2024-03-05T11:00:00.000Z', -50),
    ];
    expect(dayDiscipline(trades, rules, day).reasons).toEqual(['max_trades', 'losses', 'wins']);
    expect(
      dayDiscipline(trades, account({ stop_after_losses: 0, stop_after_wins: null, max_trades_per_day: 5 }), day),
    ).toMatchObject({
      done: false,
      reasons: [],
    });
  });

  it('follows the account reset: a 17:00 New York day runs from 22:00 UTC the evening before', () => {
    const ny = account({ day_reset_time: '17:00', day_reset_tz: 'America/New_York', max_trades_per_day: 1 });
    const trades = [openTrade('2024-03-05T22:30:00.000Z')];
    expect(dayDiscipline(trades, ny, '2024-03-06').tradesToday).toBe(1);
    expect(dayDiscipline(trades, ny, '2024-03-05').tradesToday).toBe(0);
  });

  test.each([
    ['max_trades', {}, 'Max trades for today reached'],
    ['losses', { stop_after_losses: 1 }, '1 loss logged today'],
    ['losses', { stop_after_losses: 3 }, '3 losses logged today'],
    ['wins', { stop_after_wins: 1 }, 'A win is already logged today'],
    ['wins', { stop_after_wins: 2 }, '2 wins logged today'],
    ['wins', { stop_after_wins: null }, '0 wins logged today'],
  ])('stopReasonText(%s) with %j', (reason, patch, text) => {
    expect(stopReasonText(reason, account(patch))).toBe(text);
  });

  test.each([
    [{ max_trades_per_day: 3, stop_after_wins: 1, stop_after_losses: 2 }, 'Max 3 / day · stop after a win or 2 losses'],
    [{ max_trades_per_day: 3 }, 'Max 3 / day'],
    [{ max_trades_per_day: 2, stop_after_losses: 1 }, 'Max 2 / day · stop after 1 loss'],
    [{ max_trades_per_day: 5, stop_after_wins: 2, stop_after_losses: 0 }, 'Max 5 / day · stop after 2 wins'],
  ])('rulesSummary(%j)', (patch, text) => {
    expect(rulesSummary(account(patch))).toBe(text);
  });
});

describe('equityCurve', () => {
  it('starts at the balance and follows each closed trade in close order with its floor', () => {
    const trades = [
      win('2024-03-05T10:00:00.000Z', -100, { r_multiple: -1 }),
      win('2024-03-04T10:00:00.000Z', 500, { r_multiple: 5 }),
      openTrade('2024-03-05T11:00:00.000Z'),
    ];
    expect(equityCurve(trades, account(), '2024-03-06T00:00:00.000Z')).toEqual([
      { t: null, tradeId: null, pnl: 0, r: null, equity: 10000, floor: 9300 },
      { t: '2024-03-04T10:00:00.000Z', tradeId: trades[1].id, pnl: 500, r: 5, equity: 10500, floor: 9800 },
      { t: '2024-03-05T10:00:00.000Z', tradeId: trades[0].id, pnl: -100, r: -1, equity: 10400, floor: 9800 },
    ]);
  });

  it('ends on the floor that includes the manual peak and open floating profit', () => {
    const trades = [
      win('2024-03-04T10:00:00.000Z', 100),
      openTrade('2024-03-05T09:00:00.000Z', { current_floating_pnl_usd: 300 }),
    ];
    const curve = equityCurve(trades, account({ peak_equity_usd: 10250 }), '2024-03-05T12:00:00.000Z');
    expect(curve.at(-1)?.floor).toBe(9700);
    expect(equityCurve([], account({ peak_equity_usd: 10250 }), '2024-03-05T12:00:00.000Z')).toEqual([
      { t: null, tradeId: null, pnl: 0, r: null, equity: 10000, floor: 9550 },
    ]);
  });

  test.each([
    ['the running day', '2024-03-05T12:00:00.000Z', 9600, []],
    ['the next day', '2024-03-06T12:00:00.000Z', 10000, []],
    // a close dated after now: the running day's end still does not raise the floor
    ['the running day, with a trade closed after it', '2024-03-05T12:00:00.000Z', 9600, ['2024-03-06T15:00:00.000Z']],
  ])('in end-of-day mode agrees with the status floor on %s', (_label, now, floor, laterCloses) => {
    const eod = account({ trailing_basis: 'eod' });
    const trades = [
      win('2024-03-04T15:00:00.000Z', 300),
      win('2024-03-05T15:00:00.000Z', 500),
      ...laterCloses.map((close) => win(close, 100)),
    ];
    const curve = equityCurve(trades, eod, now);
    expect(curve.at(-1)?.floor).toBe(floor);
    expect(accountStatus(eod, trades, now).floor.floor).toBe(floor);
  });
});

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
