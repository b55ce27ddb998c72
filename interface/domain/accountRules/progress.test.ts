import { describe, expect, it, test } from 'vitest';
import { account, finiteEverywhere } from '../testing/accountFixture';
import {
  consistencyRule,
  countValidDays,
  evaluateConsistency,
  mergePriorConsistency,
  mergePriorValidDays,
  priorHistory,
  profitTargetProgress,
} from '.';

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
