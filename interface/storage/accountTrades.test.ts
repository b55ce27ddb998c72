import { describe, expect, it } from 'vitest';
import { settledMemo } from '../domain/ledger';
import { accountTradesOf } from './accountTrades';
import { testTrade } from './testing/journalFixture';

describe('accountTradesOf', () => {
  // Frozen, as the store hands them out.
  const trades = [
    testTrade('t4', { account_id: 'a' }),
    testTrade('t3', { account_id: 'b' }),
    testTrade('t2', { account_id: 'a' }),
    testTrade('t1', { account_id: 'b' }),
  ].map((t) => Object.freeze(t));

  it("gives each account's trades in list order, settled, the same list on every call", () => {
    const own = accountTradesOf(trades, 'a');
    expect(own.map((t) => t.id)).toEqual(['t4', 't2']);
    expect(accountTradesOf(trades, 'b').map((t) => t.id)).toEqual(['t3', 't1']);
    // Settled: the rules keep what they derive from it from the very first call.
    expect(settledMemo(own)).toBeInstanceOf(Map);
    expect(settledMemo([...own])).toBeNull();
    expect(accountTradesOf(trades, 'a')).toBe(own);
    for (const none of ['nobody', null, undefined, '']) expect(accountTradesOf(trades, none)).toEqual([]);
  });

  it('answers a changed list afresh', () => {
    const before = accountTradesOf(trades, 'a');
    const changed = trades.map((t) => (t.id === 't2' ? { ...t, account_id: 'b' } : t));
    expect(accountTradesOf(changed, 'a').map((t) => t.id)).toEqual(['t4']);
    expect(accountTradesOf(changed, 'b').map((t) => t.id)).toEqual(['t3', 't2', 't1']);
    expect(accountTradesOf(trades, 'a')).toBe(before);
  });
});
