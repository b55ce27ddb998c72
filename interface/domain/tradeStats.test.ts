import { describe, expect, it } from 'vitest';
import type { Trade, TradeResult } from './records';
import {
  checklistStats,
  excursionStats,
  groupStats,
  mistakeStats,
  rulesAdherence,
  streakStats,
  summarizeTrades,
} from './tradeStats';

let seq = 0;
/** A closed trade with the fields the statistics read; the rest is irrelevant here. */
function closed(pnl: number | null, result: TradeResult | null, r: number | null, extra: Partial<Trade> = {}): Trade {
  seq++;
  return {
    id: `t${seq}`,
    status: 'closed',
    pnl_usd: pnl,
    result,
    r_multiple: r,
    open_time: '2024-03-05T10:00:00.000Z',
    close_time: `2024-03-05T11:${String(seq % 60).padStart(2, '0')}:00.000Z`,
    direction: 'long',
    entry: 100,
    stop: 98,
    take_profit: null,
    checklist: null,
    followed_rules: null,
    mistake_tags: [],
    max_adverse_price: null,
    max_favorable_price: null,
    setup: 'General',
    ...extra,
  } as Trade;
}

describe('summarizeTrades', () => {
  it('gives zeros and nulls for no trades', () => {
    expect(summarizeTrades([])).toEqual({
      total: 0,
      wins: 0,
      losses: 0,
      breakevens: 0,
      winRate: null,
      netPnl: 0,
      avgR: null,
      avgWinR: null,
      avgLossR: null,
      expectancyR: null,
      expectancyUsd: null,
      profitFactor: null,
      totalR: 0,
    });
  });

  it('counts only closed trades with a P&L and computes rates, expectancy and profit factor', () => {
    const trades = [
      closed(200, 'win', 2),
      closed(100.005, 'win', null),
      closed(-100, 'loss', -1),
      closed(0.3, 'breakeven', 0.03), // a positive breakeven adds to gross profit
      closed(null, null, null),
      { ...closed(500, 'win', 5), status: 'open' as const },
    ];
    const s = summarizeTrades(trades);
    expect(s).toMatchObject({ total: 4, wins: 2, losses: 1, breakevens: 1, winRate: 0.5, netPnl: 200.31 });
    expect(s.avgR).toBeCloseTo((2 - 1 + 0.03) / 3, 12);
    expect(s.avgWinR).toBe(2);
    expect(s.avgLossR).toBe(-1);
    expect(s.expectancyR).toBeCloseTo(0.5 * 2 + 0.25 * -1, 12);
    expect(s.expectancyUsd).toBeCloseTo(200.31 / 4, 12);
    expect(s.profitFactor).toBeCloseTo(300.305 / 100, 12);
    expect(s.totalR).toBeCloseTo(1.03, 12);
  });

  it('has no profit factor without a losing P&L and counts a missing average R as 0 in expectancy', () => {
    const s = summarizeTrades([closed(50, 'win', null), closed(-0.2, 'breakeven', null)]);
    expect(s.profitFactor).toBeCloseTo(250, 9);
    const onlyWins = summarizeTrades([closed(50, 'win', null)]);
    expect(onlyWins.profitFactor).toBeNull();
    expect(onlyWins.expectancyR).toBe(0);
  });
});

describe('groupStats', () => {
  it('orders groups by the given key order, then naturally, with missing keys as "unset"', () => {
    const trades = [
      closed(10, 'win', 1, { setup: '10' }),
      closed(10, 'win', 1, { setup: '2' }),
      closed(-5, 'loss', -1, { setup: 'B' }),
      closed(10, 'win', 1, { setup: 'A' }),
      closed(10, 'win', 1, { setup: null as unknown as string }),
      closed(-5, 'loss', -0.5, { setup: 'A' }),
      { ...closed(99, 'win', 9, { setup: 'Z' }), status: 'open' as const },
    ];
    const rows = groupStats(trades, (t) => t.setup, ['B']);
    expect(rows.map((r) => r.key)).toEqual(['B', '2', '10', 'A', 'unset']);
    expect(rows.find((r) => r.key === 'A')).toEqual({
      key: 'A',
      trades: 2,
      wins: 1,
      losses: 1,
      breakevens: 0,
      winRate: 0.5,
      expectancyR: 0.5 * 1 + 0.5 * -0.5,
      avgR: 0.25,
      totalR: 0.5,
      netPnl: 5,
    });
  });
});

describe('checklistStats', () => {
  const items = [
    { key: 'h1_bias', label: 'H1 bias', kind: 'bias' as const },
    { key: 'sweep', label: 'Liquidity sweep', kind: 'check' as const },
  ];

  it('splits ticked from unticked per item, counts a bias pick as ticked, and adds an "all" row', () => {
    const trades = [
      closed(10, 'win', 1, { checklist: { h1_bias: 'bull', sweep: true } }),
      closed(-5, 'loss', -1, { checklist: { h1_bias: null, sweep: true } }),
      closed(-5, 'loss', -1, { checklist: null }),
      closed(20, 'win', 2, { checklist: { h1_bias: 'range', sweep: false } }),
    ];
    const rows = checklistStats(trades, items);
    expect(rows.map((r) => [r.item, r.label, r.ticked.trades, r.unticked.trades])).toEqual([
      ['h1_bias', 'H1 bias set', 2, 2],
      ['sweep', 'Liquidity sweep', 2, 2],
      ['all', 'All 2 ticked', 1, 3],
    ]);
    expect(rows[2].ticked.key).toBe('ticked');
    expect(rows[2].unticked.key).toBe('unticked');
    expect(rows[2].ticked.netPnl).toBe(10);
  });

  it('gives one row and no "all" row for a single item, and uses the five default items otherwise', () => {
    expect(checklistStats([], [items[1]])).toHaveLength(1);
    expect(checklistStats([]).map((r) => r.item)).toEqual(['h1_bias', 'inside_session', 'sweep', 'bos', 'fvg', 'all']);
  });
});

describe('rulesAdherence and mistakeStats', () => {
  it('separates followed, broken and unanswered closes and prices the breaks', () => {
    const trades = [
      closed(50, 'win', 1, { followed_rules: true }),
      closed(-80, 'loss', -1.6, { followed_rules: false }),
      closed(-20.005, 'loss', -0.4, { followed_rules: false }),
      closed(10, 'win', 0.2, { followed_rules: null }),
      { ...closed(10, 'win', 0.2, { followed_rules: null }), status: 'open' as const },
    ];
    const r = rulesAdherence(trades);
    expect(r.followed.total).toBe(1);
    expect(r.broken.total).toBe(2);
    expect(r.unanswered).toBe(1);
    expect(r.costOfBreaksUsd).toBe(-100.01);
    expect(r.costOfBreaksR).toBeCloseTo(-2, 12);
  });

  it('costs each tag, counts a repeated tag twice and lists the costliest first', () => {
    const trades = [
      closed(-100, 'loss', -1, { mistake_tags: ['revenge', 'oversized'] }),
      closed(-50, 'loss', null, { mistake_tags: ['revenge', 'revenge'] }),
      closed(30, 'win', 0.6, { mistake_tags: ['early entry'] }),
      closed(-40, 'loss', -1, { mistake_tags: ['oversized'] }),
      closed(-10, 'loss', 0, { mistake_tags: null }),
    ];
    expect(mistakeStats(trades)).toEqual([
      { tag: 'oversized', count: 2, totalR: -2, avgR: -1, netPnl: -140 },
      { tag: 'revenge', count: 3, totalR: -1, avgR: -1, netPnl: -200 },
      { tag: 'early entry', count: 1, totalR: 0.6, avgR: 0.6, netPnl: 30 },
    ]);
  });

  it('breaks a tie in R by the P&L', () => {
    const rows = mistakeStats([
      closed(-10, 'loss', null, { mistake_tags: ['a'] }),
      closed(-30, 'loss', null, { mistake_tags: ['b'] }),
    ]);
    expect(rows.map((r) => [r.tag, r.avgR])).toEqual([
      ['b', null],
      ['a', null],
    ]);
  });
});

describe('streakStats', () => {
  const at = (minute: number) => `2024-03-05T12:${String(minute).padStart(2, '0')}:00.000Z`;

  it('walks trades by close time: W W B W gives a best win streak of 2 and a current win streak of 1', () => {
    const trades = [
      closed(10, 'win', 1, { close_time: at(40) }),
      closed(10, 'win', 1, { close_time: at(10) }),
      closed(0, 'breakeven', 0, { close_time: at(30) }),
      closed(10, 'win', 1, { close_time: at(20) }),
    ];
    const s = streakStats(trades);
    expect(s.maxWinStreak).toBe(2);
    expect(s.maxLossStreak).toBe(0);
    expect(s.current).toEqual({ kind: 'win', length: 1 });
  });

  it('treats a missing result as breakeven and reports extremes and holding times', () => {
    const trades = [
      closed(-30, 'loss', -1.5, { open_time: '2024-03-05T12:00:00.000Z', close_time: at(30) }),
      closed(-10, 'loss', -0.5, { open_time: '2024-03-05T12:00:00.000Z', close_time: at(40) }),
      closed(5, null, null, { open_time: '2024-03-05T12:00:00.000Z', close_time: at(50) }),
      closed(25, 'win', 2.5, { open_time: '2024-03-05T12:50:00.000Z', close_time: at(55) }),
      closed(1, 'win', 0.1, { open_time: 'unreadable', close_time: at(56) }),
      closed(1, 'win', 0.1, { close_time: null }),
    ];
    const s = streakStats(trades);
    expect(s).toMatchObject({
      maxWinStreak: 2,
      maxLossStreak: 2,
      current: { kind: 'win', length: 2 },
      largestLossR: -1.5,
      largestLossUsd: -30,
      largestWinR: 2.5,
      largestWinUsd: 25,
      avgHoldLossMin: 35,
      avgHoldWinMin: 5,
      longestHoldMin: 50,
    });
    expect(s.avgHoldMin).toBeCloseTo((30 + 40 + 50 + 5) / 4, 12);
  });

  describe('trades closed at the same time keep their order in the list, whichever way the list runs', () => {
    const first = closed(10, 'win', 1, { close_time: at(10) });
    const loss = closed(-10, 'loss', -1, { close_time: at(20) });
    const win = closed(10, 'win', 1, { close_time: at(20) });
    it.each([
      ['oldest first, loss listed first', [first, loss, win], 1, 'win'],
      ['oldest first, win listed first', [first, win, loss], 2, 'loss'],
      ['newest first, loss listed first', [loss, win, first], 1, 'win'],
      ['newest first, win listed first', [win, loss, first], 2, 'loss'],
      ['in no order', [win, first, loss], 2, 'loss'],
    ])('%s', (_label, trades, maxWinStreak, currentKind) => {
      const s = streakStats(trades);
      expect(s.maxWinStreak).toBe(maxWinStreak);
      expect(s.current).toEqual({ kind: currentKind, length: 1 });
    });
  });

  it('gives the same figures for a long list in order, newest first or shuffled', () => {
    let seed = 3;
    const random = () => (seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648) / 2_147_483_648;
    const start = Date.UTC(2024, 0, 1);
    const inOrder = Array.from({ length: 400 }, (_, i) => {
      const close = start + i * 3_600_000 + 1_000;
      const pnl = Math.round((random() - 0.5) * 10_000) / 100;
      return closed(pnl, pnl > 0 ? 'win' : pnl < 0 ? 'loss' : 'breakeven', pnl / 7, {
        open_time: new Date(close - Math.floor(random() * 7_000_000)).toISOString(),
        close_time: new Date(close).toISOString(),
      });
    });
    const shuffled = [...inOrder];
    for (let i = shuffled.length - 1; i > 0; i--) {
      const j = Math.floor(random() * (i + 1));
      [shuffled[i], shuffled[j]] = [shuffled[j], shuffled[i]];
    }
    const expected = streakStats(inOrder);
    expect(expected.maxWinStreak).toBeGreaterThan(1);
    expect(streakStats([...inOrder].reverse())).toEqual(expected);
    expect(streakStats(shuffled)).toEqual(expected);
  });

  it('reads a journal with more holding times than one call takes arguments', () => {
    const start = Date.UTC(2020, 0, 1);
    const trades = Array.from({ length: 200_000 }, (_, i) =>
      closed(1, 'win', 1, {
        open_time: new Date(start + i * 600_000).toISOString(),
        close_time: new Date(start + i * 600_000 + (i === 7 ? 3_600_000 : 60_000)).toISOString(),
      }),
    );
    const s = streakStats(trades);
    expect(s.longestHoldMin).toBe(60);
    expect(s.maxWinStreak).toBe(200_000);
  });

  it('reads holding times from close times written with an offset', () => {
    const s = streakStats([
      closed(10, 'win', 1, { open_time: '2024-03-05T10:00:00.000Z', close_time: '2024-03-05T13:30:00+02:00' }),
    ]);
    expect(s.avgHoldMin).toBe(90);
  });

  it('gives nulls for no trades and for one-sided extremes', () => {
    expect(streakStats([])).toMatchObject({ current: null, avgHoldMin: null, longestHoldMin: null, largestWinR: null });
    const onlyLosses = streakStats([closed(-5, 'loss', -0.5)]);
    expect(onlyLosses.largestWinUsd).toBeNull();
    expect(onlyLosses.largestWinR).toBeNull();
  });
});

describe('excursionStats', () => {
  const trade = (patch: Partial<Trade>) => closed(0, 'win', 1, { entry: 100, stop: 98, ...patch });

  it('converts excursion prices to R on both sides and flags tight stops and greedy targets', () => {
    const items = excursionStats([
      trade({
        id: 'w',
        stop: 95,
        result: 'win',
        r_multiple: 2,
        take_profit: 110,
        max_adverse_price: 96,
        max_favorable_price: 112.5,
      }),
      trade({
        id: 's',
        direction: 'short',
        stop: 102,
        result: 'loss',
        r_multiple: -1,
        take_profit: 93,
        max_favorable_price: 96,
      }),
      trade({ id: 'n', result: 'breakeven', r_multiple: 0, take_profit: null, max_favorable_price: 102 }),
      trade({ id: 'o', result: 'loss', r_multiple: -1, max_adverse_price: 97, max_favorable_price: 99 }), // MFE below entry → 0
      trade({ id: 'x', stop: null, max_adverse_price: 97 }),
      trade({ id: 'y', stop: 100, max_adverse_price: 97 }),
      trade({ id: 'z' }),
    ]);
    expect(items.covered).toBe(4);
    expect(items.items.map((i) => [i.id, i.maeR, i.mfeR, i.plannedR, i.realizedR, i.flags])).toEqual([
      ['w', 0.8, 2.5, 2, 2, ['tight_stop']],
      ['s', null, 2, 3.5, -1, []],
      ['n', null, 1, null, 0, ['greedy_target']],
      ['o', 1.5, 0, null, -1, []],
    ]);
    expect(items.tightStops).toBe(1);
    expect(items.greedyTargets).toBe(1);
    expect(items.targetHit).toEqual([
      { r: 0.5, share: 0.75 },
      { r: 1, share: 0.75 },
      { r: 1.5, share: 0.5 },
      { r: 2, share: 0.5 },
      { r: 3, share: 0 },
    ]);
    expect(items.winnerMae.map((w) => w.share)).toEqual([1, 1, 1, 0]);
    expect(items.avgWinnerMaeR).toBe(0.8);
    expect(items.avgLoserMfeR).toBe(1);
    expect(items.avgCapture).toBeCloseTo(2 / 2.5, 12);
  });

  it('flags a loser that ran 80 % of the way to its target as a greedy target', () => {
    const s = excursionStats([trade({ result: 'loss', take_profit: 105, max_favorable_price: 104 })]);
    expect(s.items[0].flags).toEqual(['greedy_target']);
  });

  it('gives null shares and averages when nothing is covered', () => {
    const s = excursionStats([]);
    expect(s.covered).toBe(0);
    expect(s.targetHit.every((t) => t.share === null)).toBe(true);
    expect(s.winnerMae.every((t) => t.share === null)).toBe(true);
    expect([s.avgWinnerMaeR, s.avgLoserMfeR, s.avgCapture]).toEqual([null, null, null]);
  });
});
