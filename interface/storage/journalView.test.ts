import { describe, expect, it } from 'vitest';
import type { Trade } from '../domain';
import type { JournalBackend } from './backend';
import { UserError } from './errors';
import { nextTradeChange, tradesNewestFirst } from './journal';
import { testTrade } from './testing/journalFixture';
import { closeLog, importRecord, openFields, storeWithAccount } from './testing/storeFixture';

const DAY1 = '2026-03-01T09:00:00.000Z';
const DAY2 = '2026-03-02T09:00:00.000Z';
const DAY3 = '2026-03-03T09:00:00.000Z';

/** The order a full stable sort of the stored list gives: what loadAll has always promised. */
async function sortedFromScratch(store: JournalBackend): Promise<string[]> {
  return tradesNewestFirst((await store.exportAll()).trades as Trade[]).map((t) => t.id);
}

describe('the journal view that loadAll hands out', () => {
  it('keeps the newest-first order, ties in stored order, through every kind of change', async () => {
    const { store, adapter, account } = await storeWithAccount();
    const opened: Trade[] = [];
    // Several trades on the same open times, so ties decide much of the order.
    for (const time of [DAY1, DAY2, DAY1, DAY3, DAY2, DAY1]) {
      opened.push(await store.openTrade(openFields(account.id, { open_time: time })));
    }
    await store.loadAll();
    const other = await store.createAccount({ ...(await store.loadAll()).accounts[0], name: 'Other' });
    const steps: [string, () => Promise<unknown>][] = [
      ['open at the front', () => store.openTrade(openFields(account.id, { open_time: DAY2 }))],
      [
        'import a batch at the front',
        () =>
          store.importTrades([
            importRecord(account.id, { open_time: DAY1 }),
            importRecord(other.id, { open_time: DAY3 }),
            importRecord(account.id, { open_time: DAY1 }),
          ]),
      ],
      ['close in place', () => store.closeTrade(opened[2].id, closeLog({ close_time: '2026-03-04T00:00:00.000Z' }))],
      ['move by a new open time', () => store.editTrade(opened[0].id, { open_time: DAY3 })],
      ['move onto a tie', () => store.editTrade(opened[3].id, { open_time: DAY1 })],
      ['delete one', () => store.deleteTrade(opened[1].id)],
      ['derive an account again', () => store.updateAccount(account.id, { breakeven_threshold_usd: 2000 })],
      ['delete an account', () => store.deleteAccount(other.id)],
      ['append demo trades', () => store.loadDemo()],
      [
        'restore trades at the end',
        () =>
          store.restore({
            ...adapter.base.stored()!,
            app: 'fernhollow',
            version: 1,
            exported_at: DAY1,
            trades: [
              testTrade('restored-1', {
                account_id: account.id,
                open_time: DAY2,
                instrument_id: opened[0].instrument_id,
              }),
            ],
          } as never),
      ],
      ['clear the demo', () => store.clearDemo()],
    ];
    for (const [name, step] of steps) {
      await step();
      expect(
        (await store.loadAll()).trades.map((t) => t.id),
        name,
      ).toEqual(await sortedFromScratch(store));
    }
  });

  it('shares unchanged records and lists across a change, and freezes what it hands out', async () => {
    const { store, account } = await storeWithAccount();
    const a = await store.openTrade(openFields(account.id, { open_time: DAY1 }));
    await store.openTrade(openFields(account.id, { open_time: DAY2 }));
    const before = await store.loadAll();
    expect(await store.loadAll()).toBe(before);

    await store.closeTrade(a.id, closeLog());
    const after = await store.loadAll();
    expect(after).not.toBe(before);
    expect(after.trades).not.toBe(before.trades);
    expect(after.trades[0]).toBe(before.trades[0]);
    expect(after.trades[1]).not.toBe(before.trades[1]);
    expect(after.trades[1]).toMatchObject({ id: a.id, status: 'closed' });
    expect(Object.isFrozen(after.trades[1])).toBe(true);
    for (const key of [
      'accounts',
      'instruments',
      'settings',
      'categories',
      'entries',
      'links',
      'tradeLinks',
    ] as const) {
      expect(after[key], key).toBe(before[key]);
    }

    // A refused change hands out the very same view.
    await expect(store.closeTrade('missing', closeLog())).rejects.toThrow('Trade not found');
    expect(await store.loadAll()).toBe(after);
    // What an operation returns is the caller's own copy.
    const returned = await store.updateTrade(a.id, { notes: 'n' });
    returned.notes = 'changed by the caller';
    expect((await store.loadAll()).trades[1].notes).toBe('n');
  });

  it('shows a change whose save failed, and the next save stores it', async () => {
    const { store, adapter, account } = await storeWithAccount();
    const trade = await store.openTrade(openFields(account.id));
    const before = await store.loadAll();
    adapter.saveFailures.push(new UserError('Could not save trades.csv: disk full.'));
    await expect(store.closeTrade(trade.id, closeLog())).rejects.toThrow('Could not save trades.csv: disk full.');
    const shown = await store.loadAll();
    expect(shown.trades[0]).toMatchObject({ id: trade.id, status: 'closed' });
    expect(shown.accounts).toBe(before.accounts);
    await store.updateSettings({ setups: ['A'] });
    expect(adapter.base.stored()!.trades[0]).toMatchObject({ id: trade.id, status: 'closed' });
  });
});

describe('nextTradeChange', () => {
  const t = (id: string, open_time: string) => testTrade(id, { open_time });
  const [a, b, c, d, e] = [t('a', DAY1), t('b', DAY2), t('c', DAY1), t('d', DAY3), t('e', DAY2)];
  const moved = (x: Trade, time: string) => ({ ...x, open_time: time });
  const bMoved = moved(b, DAY1);
  const cSame = { ...c, notes: 'new' };
  const cases: [string, Trade[], Trade[]][] = [
    ['nothing changed', [a, b, c], [a, b, c]],
    ['replaced, same time', [a, b, c, d], [a, b, cSame, d]],
    ['replaced onto a tie', [a, b, c, d], [a, bMoved, c, d]],
    ['added at the front on ties', [a, b, c], [e, d, a, b, c]],
    ['added at the end on ties', [a, b], [a, b, c, e]],
    ['removed', [a, b, c, d, e], [b, d]],
    ['removed and added at once', [a, b, c], [e, a, b]],
    ['reordered: sorted from scratch', [a, b, c, d], [d, c, b, a]],
  ];
  it.each(cases)('%s', (_name, before, after) => {
    expect(nextTradeChange(before, tradesNewestFirst(before), after).order).toEqual(tradesNewestFirst(after));
  });
});

describe('tradesNewestFirst', () => {
  const t = (id: string, open_time: string) => testTrade(id, { open_time });
  const [a, b, c, d] = [t('a', DAY1), t('b', DAY2), t('c', DAY1), t('d', DAY3)];
  // Lists already newest first come back as they are (ties included); any other is sorted stably.
  const cases: [string, Trade[], string[]][] = [
    ['empty', [], []],
    ['already newest first', [d, b, a], ['d', 'b', 'a']],
    ['newest first with a tie', [d, b, a, c], ['d', 'b', 'a', 'c']],
    ['one out of place at the end', [d, a, c, b], ['d', 'b', 'a', 'c']],
    ['oldest first, ties in stored order', [c, a, b, d], ['d', 'b', 'c', 'a']],
  ];
  it.each(cases)('%s', (_name, trades, ids) => {
    const sorted = tradesNewestFirst(trades);
    expect(sorted.map((x) => x.id)).toEqual(ids);
    expect(sorted).not.toBe(trades);
  });
});
