import { afterEach, describe, expect, it } from 'vitest';
import { setDisplayTz, type Trade } from '../../domain';
import { testAccount, testTrade } from '../../storage/testing/journalFixture';
import {
  breakdownRows,
  cutoffIso,
  eligibleAccounts,
  filterTrades,
  groupLabel,
  holdText,
  perList,
  streakText,
  tradesInView,
} from './analyticsModel';

afterEach(() => setDisplayTz('Europe/Bucharest'));

const t = (id: string, fields: Partial<Trade>) => testTrade(id, fields);

describe('breakdown orders', () => {
  it.each([
    [
      'session: listed order, then unset after other',
      'session',
      [
        t('a', { session: null }),
        t('b', { session: 'other' }),
        t('c', { session: 'NY' }),
        t('d', { session: 'Asia' }),
        t('e', { session: '' }),
      ],
      ['Asia', 'NY', 'other', 'unset'],
    ],
    [
      'sweep: null is unknown',
      'sweep',
      [t('a', { had_sweep: null }), t('b', { had_sweep: false }), t('c', { had_sweep: true })],
      ['swept', 'no sweep', 'unknown'],
    ],
    [
      'direction: natural order',
      'direction',
      [t('a', { direction: 'short' }), t('b', { direction: 'long' })],
      ['long (buy)', 'short (sell)'],
    ],
    [
      'hour: numbers compared as numbers in the display zone',
      'hour',
      [
        t('a', { open_time: '2024-03-04T21:00:00.000Z' }),
        t('b', { open_time: '2024-03-04T07:00:00.000Z' }),
        t('c', { open_time: '2024-03-04T00:30:00.000Z' }),
      ],
      ['02:00', '09:00', '23:00'],
    ],
  ])('%s', (_name, breakdown, trades, keys) => {
    expect(breakdownRows(trades, breakdown).map((r) => r.key)).toEqual(keys);
  });

  it('weekday follows the display zone, Monday first', () => {
    // 23:30 UTC on Sunday is Monday in Bucharest, still Sunday in New York.
    const trades = [
      t('a', { open_time: '2024-03-03T23:30:00.000Z' }),
      t('b', { open_time: '2024-03-09T10:00:00.000Z' }),
    ];
    expect(breakdownRows(trades, 'weekday').map((r) => r.key)).toEqual(['Mon', 'Sat']);
    setDisplayTz('America/New_York');
    expect(breakdownRows(trades, 'weekday').map((r) => r.key)).toEqual(['Sat', 'Sun']);
  });

  it('open trades and trades without P&L form no groups', () => {
    const rows = breakdownRows([t('a', { status: 'open', pnl_usd: null }), t('b', { pnl_usd: null })], 'session');
    expect(rows).toEqual([]);
  });

  it('labels', () => {
    expect(['NY', 'london', 'long (buy)', 'unset'].map(groupLabel)).toEqual([
      'New York',
      'London',
      'Long (buy)',
      'Unset',
    ]);
  });
});

describe('trades in view', () => {
  const now = Date.parse('2024-03-31T12:00:00.000Z');
  it('a close 31 days back is outside 30D; an open trade opened yesterday is inside by its open time', () => {
    const cutoff = cutoffIso('30D', now);
    const trades = [
      t('old', { close_time: '2024-02-29T11:00:00.000Z' }),
      t('open', { status: 'open', close_time: null, open_time: '2024-03-30T12:00:00.000Z' }),
      t('other-account', { account_id: 'acc-2' }),
    ];
    expect(filterTrades(trades, new Set(['acc-1']), cutoff).map((x) => x.id)).toEqual(['open']);
    expect(filterTrades(trades, new Set(['acc-1', 'acc-2']), cutoffIso('ALL', now)).map((x) => x.id)).toEqual([
      'old',
      'open',
      'other-account',
    ]);
  });

  it('hands out one list per journal list and choice, so figures drawn from it are kept', () => {
    const trades = [t('a', {}), t('b', { account_id: 'acc-2' })];
    const one = new Set(['acc-1']);
    const first = tradesInView(trades, one, null);
    expect(first.map((x) => x.id)).toEqual(['a']);
    // The same accounts in another order or another Set are the same choice.
    expect(tradesInView(trades, new Set(['acc-1']), null)).toBe(first);
    expect(tradesInView(trades, new Set(['acc-2', 'acc-1']), null)).toBe(
      tradesInView(trades, new Set(['acc-1', 'acc-2']), null),
    );
    // Another cut-off, or a changed journal list, is read anew.
    expect(tradesInView(trades, one, cutoffIso('30D', now))).not.toBe(first);
    const changed = [...trades, t('c', {})];
    expect(tradesInView(changed, one, null).map((x) => x.id)).toEqual(['a', 'c']);

    let runs = 0;
    const count = perList((list) => (runs++, list.length));
    expect([count(first), count(first), count(changed)]).toEqual([1, 1, 3]);
    expect(runs).toBe(2);
  });

  it('live mode takes prop and live accounts, never archived ones', () => {
    const accounts = [
      testAccount('p', { type: 'prop' }),
      testAccount('l', { type: 'live' }),
      testAccount('b', { type: 'backtest' }),
      testAccount('x', { type: 'live', archived: true }),
    ];
    expect(eligibleAccounts(accounts, 'live').map((a) => a.id)).toEqual(['p', 'l']);
    expect(eligibleAccounts(accounts, 'backtest').map((a) => a.id)).toEqual(['b']);
  });
});

describe('record texts', () => {
  it.each([
    [null, '—'],
    [59.6, '1h 0m'],
    [119.6, '2h 0m'],
    [12.2, '12m'],
  ])('hold %s reads %s', (min, text) => expect(holdText(min)).toBe(text));
  it.each([
    [{ kind: 'win', length: 1 }, '1 win'],
    [{ kind: 'loss', length: 3 }, '3 losses'],
    [{ kind: 'breakeven', length: 2 }, '2 BE'],
    [null, '—'],
  ])('streak %o reads %s', (current, text) => expect(streakText(current)).toBe(text));
});
