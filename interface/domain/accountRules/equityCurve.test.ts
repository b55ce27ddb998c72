import { describe, expect, it, test } from 'vitest';
import { account, win, openTrade } from '../testing/accountFixture';
import { accountStatus, equityCurve } from '.';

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
