import { describe, expect, it } from 'vitest';
import { testAccount, testTrade } from '../storage/testing/journalFixture';
import {
  accountEquity,
  blownAccountIds,
  formatCountdown,
  groupAccountsByType,
  isNavActive,
  NAV_ITEMS,
  sessionLabel,
} from './frameModel';

describe('navigation', () => {
  const active = (path: string | null) =>
    NAV_ITEMS.filter((item) => isNavActive(item.href, path)).map((item) => item.label);
  it.each([
    ['/', ['Dashboard']],
    [null, ['Dashboard']],
    ['', ['Dashboard']],
    ['/trades', ['Trades']],
    ['/trades/', ['Trades']],
    ['/settings/', ['Settings']],
    ['/library/x/', ['Library']],
    ['/login/', []],
  ])('path %j makes %j active', (path, labels) => {
    expect(active(path)).toEqual(labels);
  });

  it('lists eight entries in order; only the calculator has no route and is never active', () => {
    expect(NAV_ITEMS.map((i) => i.code)).toEqual(['01', '02', '03', '04', '05', '06', '07', '08']);
    expect(NAV_ITEMS.filter((i) => i.href === null).map((i) => i.label)).toEqual(['Calculator']);
  });
});

describe('formatCountdown', () => {
  it.each([
    [29_999, '0m'],
    [30_000, '1m'],
    [-5_000, '0m'],
    [59 * 60_000 + 29_999, '59m'],
    [59 * 60_000 + 30_000, '1h 0m'],
    [90 * 60_000, '1h 30m'],
    [25 * 3_600_000, '1d 1h'],
    [24 * 3_600_000 - 1, '1d 0h'],
  ])('%d ms reads %s', (ms, text) => {
    expect(formatCountdown(ms)).toBe(text);
  });

  it('names New York in full and other sessions as stored', () => {
    expect(sessionLabel('NY')).toBe('New York');
    expect(sessionLabel('London')).toBe('London');
  });
});

describe('account switcher', () => {
  const prop = testAccount('p1', { name: 'Prop one', type: 'prop', starting_balance: 10_000 });
  const live = testAccount('l1', { name: 'Live', type: 'live', starting_balance: 500 });
  const back = testAccount('b1', { name: 'Back', type: 'backtest' });
  const prop2 = testAccount('p2', { name: 'Prop two', type: 'prop' });
  const archived = testAccount('p3', { name: 'Old', type: 'prop', archived: true });

  it('groups unarchived accounts as prop, live, backtest in journal order, leaving out empty groups', () => {
    const groups = groupAccountsByType([back, prop, archived, live, prop2]);
    expect(groups.map((g) => [g.type, g.accounts.map((a) => a.id)])).toEqual([
      ['prop', ['p1', 'p2']],
      ['live', ['l1']],
      ['backtest', ['b1']],
    ]);
    expect(groupAccountsByType([live]).map((g) => g.type)).toEqual(['live']);
  });

  it('equity adds closed P&L and the floating P&L of open trades of that account only', () => {
    const trades = [
      testTrade('t1', { account_id: 'p1', status: 'closed', pnl_usd: 120.1, current_floating_pnl_usd: 999 }),
      testTrade('t2', { account_id: 'p1', status: 'open', pnl_usd: 999, current_floating_pnl_usd: -20.05 }),
      testTrade('t3', { account_id: 'p1', status: 'open', pnl_usd: null, current_floating_pnl_usd: null }),
      testTrade('t4', { account_id: 'l1', status: 'closed', pnl_usd: 5 }),
    ];
    expect(accountEquity(prop, trades)).toBe(10_100.05);
    expect(accountEquity(live, trades)).toBe(505);
    expect(accountEquity(back, [])).toBe(back.starting_balance);
  });

  it('marks blown only unarchived prop accounts', () => {
    const now = new Date('2024-03-05T12:00:00Z');
    // A loss past the whole max drawdown blows any account with such rules.
    const bigLoss = (id: string, account: string) =>
      testTrade(id, {
        account_id: account,
        status: 'closed',
        open_time: '2024-03-04T10:00:00Z',
        close_time: '2024-03-04T11:00:00Z',
        pnl_usd: -50_000,
      });
    const accounts = [prop, live, back, archived];
    const trades = accounts.map((a, i) => bigLoss(`x${i}`, a.id));
    expect([...blownAccountIds(accounts, trades, now)]).toEqual(['p1']);
    expect([...blownAccountIds([prop], [], now)]).toEqual([]);
  });
});
