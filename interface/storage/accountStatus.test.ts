import { describe, expect, it } from 'vitest';
import { accountStatus } from '../domain';
import { accountStatusOf } from './accountStatus';
import { accountTradesOf } from './accountTrades';
import { testAccount, testTrade } from './testing/journalFixture';

describe('accountStatusOf', () => {
  const prop = Object.freeze(testAccount('a', { type: 'prop', starting_balance: 10_000, max_dd_pct: 5 }));
  const journal = [
    testTrade('t2', { account_id: 'a', close_time: '2024-03-05T10:00:00.000Z', pnl_usd: -200 }),
    testTrade('t1', { account_id: 'a', close_time: '2024-03-04T10:00:00.000Z', pnl_usd: 100 }),
    testTrade('other', { account_id: 'b', pnl_usd: -9_000 }),
  ].map((t) => Object.freeze(t));
  const now = new Date('2024-03-06T12:00:00.400Z');

  it('answers as the rules do, once per account record, trade list and second', () => {
    const own = accountTradesOf(journal, 'a');
    const first = accountStatusOf(prop, own, now);
    expect(first).toEqual(accountStatus(prop, own, now));
    expect(first.balance).toBe(9_900);
    // Another caller in the same second gets the same answer, not a second pass over the trades.
    expect(accountStatusOf(prop, own, new Date('2024-03-06T12:00:00.900Z'))).toBe(first);
    // A later second, or the account's record changed, is worked out again.
    const later = accountStatusOf(prop, own, new Date('2024-03-06T12:00:01.000Z'));
    expect(later).not.toBe(first);
    expect(later.balance).toBe(9_900);
    const edited = { ...prop, starting_balance: 20_000 };
    expect(accountStatusOf(edited, own, now).balance).toBe(19_900);
  });

  it('works a changed journal out afresh, and keeps the answer for the list it had', () => {
    const own = accountTradesOf(journal, 'a');
    const before = accountStatusOf(prop, own, now);
    const saved = [
      Object.freeze(testTrade('t3', { account_id: 'a', close_time: '2024-03-06T09:00:00.000Z', pnl_usd: -400 })),
      ...journal,
    ];
    const after = accountStatusOf(prop, accountTradesOf(saved, 'a'), now);
    expect(after.balance).toBe(9_500);
    expect(after.closed.map((t) => t.id)).toContain('t3');
    expect(accountStatusOf(prop, own, now)).toBe(before);
    expect(before.balance).toBe(9_900);
  });
});
