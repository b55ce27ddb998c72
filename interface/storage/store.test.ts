import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DailyNote, Payout } from '../domain';
import type { Backup } from './backend';
import { UserError } from './errors';
import { DEMO_ALREADY_LOADED } from './demo';
import { BACKUP_KEYS } from './journalBackup';
import { makeStore } from './store';
import {
  accountFields,
  closeLog,
  emptyJournal,
  GOLD,
  imageFile,
  openFields,
  refusal,
  storeWithAccount,
  testAdapter,
} from './testing/storeFixture';

// Generous: the machine running the suite may be busy.
const WAIT = { timeout: 5000 };

afterEach(() => {
  vi.useRealTimers();
});

describe('loading', () => {
  it('shares one load among the calls that arrive while it runs', async () => {
    const adapter = testAdapter(emptyJournal());
    const store = makeStore(adapter);
    const [data] = await Promise.all([store.loadAll(), store.loadAll(), store.createAccount(accountFields())]);
    expect(adapter.loadCalls).toBe(1);
    expect(data.instruments.map((i) => i.symbol)).toEqual(['XAUUSD', 'EURUSD']);
    await store.loadAll();
    expect(adapter.loadCalls).toBe(1);
  });

  it('fails the waiting calls with the load failure and loads again on the next call', async () => {
    const adapter = testAdapter(emptyJournal());
    adapter.loadFailures.push(new UserError('Your journal files could not be read: unterminated quote.'));
    const store = makeStore(adapter);
    const results = await Promise.allSettled([store.loadAll(), store.createAccount(accountFields())]);
    expect(results.map((r) => r.status)).toEqual(['rejected', 'rejected']);
    expect((results[0] as PromiseRejectedResult).reason.message).toBe(
      'Your journal files could not be read: unterminated quote.',
    );
    expect(adapter.persisted).toHaveLength(0);
    await expect(store.loadAll()).resolves.toMatchObject({ accounts: [] });
    expect(adapter.loadCalls).toBe(2);
  });

  it('stores a library image without loading the journal, and then has nothing to save', async () => {
    const adapter = testAdapter(emptyJournal());
    const store = makeStore(adapter);
    await expect(store.uploadLibraryImage(imageFile('a.png'))).resolves.toMatch(/^sb:\/\/library\/library\//);
    expect(adapter.loadCalls).toBe(0);
    expect(adapter.persisted).toHaveLength(0);
  });

  it('creates the starter journal on first use and saves it once through ensureSeed', async () => {
    const adapter = testAdapter();
    const store = makeStore(adapter);
    await store.ensureSeed();
    expect(adapter.persisted).toHaveLength(1);
    const data = await store.loadAll();
    expect(data.instruments.map((i) => i.symbol)).toEqual(['XAUUSD', 'EURUSD']);
    expect(data.entries[0].title).toBe('My Quillary');
  });

  it('hands out frozen records that no caller can change, trades newest first with equal times in stored order', async () => {
    const { store, account } = await storeWithAccount();
    const early = await store.openTrade(openFields(account.id, { open_time: '2026-03-01T09:00:00.000Z' }));
    const sameA = await store.openTrade(openFields(account.id, { open_time: '2026-03-05T09:00:00.000Z' }));
    const late = await store.openTrade(openFields(account.id, { open_time: '2026-03-09T09:00:00.000Z' }));
    const sameB = await store.openTrade(openFields(account.id, { open_time: '2026-03-05T09:00:00.000Z' }));
    const data = await store.loadAll();
    // Stored order is newest insert first: sameB before sameA.
    expect(data.trades.map((t) => t.id)).toEqual([late.id, sameB.id, sameA.id, early.id]);
    // What the pages get is the store's own record, so changing it must fail instead of reaching the journal.
    expect(() => (data.trades[0].entry = 1)).toThrow(TypeError);
    expect(() => (data.accounts[0].name = 'changed')).toThrow(TypeError);
    expect(() => data.trades[0].mistake_tags!.push('x')).toThrow(TypeError);
    // The lists are read-only by type only: freezing an array makes it slow to read in the desktop's engine.
    // @ts-expect-error a handed-out list is read-only
    expect(typeof data.trades.pop).toBe('function');
    expect(() => (data.settings!.setups = [])).toThrow(TypeError);
    const again = await store.loadAll();
    expect(again.trades[0].entry).toBe(2000);
    expect(again.accounts[0].name).toBe('Main');
    expect(Object.keys(again)).toEqual([
      'accounts',
      'instruments',
      'settings',
      'trades',
      'categories',
      'entries',
      'links',
      'tradeLinks',
      'payouts',
    ]);
  });

  it('gives the adapter kind and label, and signs out without forgetting the journal', async () => {
    const { store, adapter, account } = await storeWithAccount();
    expect(store.kind).toBe('local');
    await expect(store.userEmail()).resolves.toBe('This computer');
    await store.signOut();
    expect(adapter.base.signedOut).toBe(true);
    expect((await store.loadAll()).accounts.map((a) => a.id)).toEqual([account.id]);
    expect(adapter.loadCalls).toBe(1);
  });
});

describe('saving', () => {
  it.each([
    ['ensureSeed', (s: Ctx) => s.store.ensureSeed()],
    ['linkTrade of an existing pair', (s: Ctx) => s.store.linkTrade('t', 'e')],
    ['importTrades of an empty list', (s: Ctx) => s.store.importTrades([])],
    ['clearDemo without demo accounts', (s: Ctx) => s.store.clearDemo()],
    ['updateCategory of an unknown id', (s: Ctx) => s.store.updateCategory('nope', { name: 'x' })],
    ['deleteTrade of an unknown id', (s: Ctx) => s.store.deleteTrade('nope')],
    ['uploadLibraryImage', (s: Ctx) => s.store.uploadLibraryImage(imageFile('a.png'))],
  ])('saves once after %s, even when nothing changed', async (_name, call) => {
    const ctx = await storeWithAccount();
    await ctx.store.linkTrade('t', 'e');
    const before = ctx.adapter.persisted.length;
    await call(ctx);
    expect(ctx.adapter.persisted.length).toBe(before + 1);
  });

  it.each([
    ['loadAll', (s: Ctx) => s.store.loadAll()],
    ['listScreenshots', (s: Ctx) => s.store.listScreenshots([])],
    ['listDailyNotes', (s: Ctx) => s.store.listDailyNotes(s.account.id)],
    ['resolveImage', (s: Ctx) => s.store.resolveImage('https://example.com/a.png')],
    ['exportAll', (s: Ctx) => s.store.exportAll()],
    ['userEmail', (s: Ctx) => s.store.userEmail()],
    ['signOut', (s: Ctx) => s.store.signOut()],
  ])('%s never saves', async (_name, call) => {
    const ctx = await storeWithAccount();
    const before = ctx.adapter.persisted.length;
    await call(ctx);
    expect(ctx.adapter.persisted.length).toBe(before);
  });

  it('lands two trades opened together, the first save storing both, each call after its save', async () => {
    const { store, adapter, account } = await storeWithAccount();
    adapter.holdSaves = true;
    const before = adapter.persisted.length;
    let settled = 0;
    const a = store.openTrade(openFields(account.id, { entry_reason: 'first' })).finally(() => settled++);
    const b = store.openTrade(openFields(account.id, { entry_reason: 'second' })).finally(() => settled++);
    await vi.waitFor(() => expect(adapter.persisted.length).toBe(before + 1), WAIT);
    expect(adapter.persisted[before].trades.map((t) => t.entry_reason)).toEqual(['second', 'first']);
    expect(settled).toBe(0);
    adapter.release();
    await a;
    // One save at a time: the second starts only after the first finished.
    await vi.waitFor(() => expect(adapter.persisted.length).toBe(before + 2), WAIT);
    expect(settled).toBe(1);
    adapter.release();
    await b;
    expect(adapter.base.stored()!.trades).toHaveLength(2);
  });

  it('renders each save from the journal as it stood when the save started', async () => {
    const { store, adapter, account } = await storeWithAccount();
    const trade = await store.openTrade(openFields(account.id));
    adapter.holdSaves = true;
    const first = store.updateTrade(trade.id, { notes: 'first note' });
    await vi.waitFor(() => expect(adapter.pendingSaves).toBe(1), WAIT);
    const view = adapter.persisted.at(-1)!;
    // Changes made while that save is held must not show up in the view it was given.
    const second = store.updateTrade(trade.id, { notes: 'second note' });
    const third = store.createAccount(accountFields({ name: 'Other' }));
    await vi.waitFor(async () => {
      const now = await store.loadAll();
      expect(now.trades[0].notes).toBe('second note');
      expect(now.accounts).toHaveLength(2);
    }, WAIT);
    expect(view.trades[0].notes).toBe('first note');
    expect(view.accounts).toHaveLength(1);
    adapter.holdSaves = false;
    adapter.release();
    await Promise.all([first, second, third]);
    const stored = adapter.base.stored()!;
    expect(stored.trades[0].notes).toBe('second note');
    expect(stored.accounts).toHaveLength(2);
  });

  it('fails the call on a failed save, keeps the change, and the next save stores it', async () => {
    const { store, adapter, account } = await storeWithAccount();
    adapter.saveFailures.push(new UserError('Could not save trades.csv: disk full.'));
    const err = await refusal(store.openTrade(openFields(account.id)));
    expect(err.message).toBe('Could not save trades.csv: disk full.');
    expect((await store.loadAll()).trades).toHaveLength(1);
    expect(adapter.base.stored()!.trades).toHaveLength(0);
    await store.createPayout({ account_id: account.id, date: '2026-03-01', amount: 500, notes: null });
    expect(adapter.base.stored()!.trades).toHaveLength(1);
    expect(adapter.base.stored()!.payouts).toHaveLength(1);
  });

  it('queues no save for a refused operation and leaves the journal as it was', async () => {
    const { store, adapter, account } = await storeWithAccount();
    const before = adapter.persisted.length;
    const snapshot = await store.loadAll();
    await refusal(store.openTrade(openFields(account.id, { entry_reason: '  ' })));
    await refusal(store.createInstrument({ ...GOLD, symbol: 'xauusd' }));
    expect(adapter.persisted.length).toBe(before);
    expect(await store.loadAll()).toEqual(snapshot);
  });
});

type Ctx = Awaited<ReturnType<typeof storeWithAccount>>;

describe('demo data', () => {
  it('adds three demo accounts with their trades and notes, and clearDemo removes exactly them in one save', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-03-11T12:00:00.000Z'));
    const { store, adapter, account } = await storeWithAccount();
    const own = await store.openTrade(openFields(account.id));
    await store.loadDemo();
    const data = await store.loadAll();
    const demoIds = new Set(data.accounts.filter((a) => a.is_demo).map((a) => a.id));
    expect(demoIds.size).toBe(3);
    expect(data.trades.filter((t) => demoIds.has(t.account_id)).length).toBeGreaterThan(10);
    expect((await store.listDailyNotes([...demoIds][0])).length).toBeGreaterThan(0);

    const before = adapter.persisted.length;
    await store.clearDemo();
    expect(adapter.persisted.length).toBe(before + 1);
    const after = await store.loadAll();
    expect(after.accounts.map((a) => a.id)).toEqual([account.id]);
    expect(after.trades.map((t) => t.id)).toEqual([own.id]);
    expect(adapter.base.stored()!.notes).toEqual([]);
  });

  it('refuses a second demo set while one is loaded', async () => {
    const { store, adapter } = await storeWithAccount();
    await store.loadDemo();
    const saves = adapter.persisted.length;
    expect((await refusal(store.loadDemo())).message).toBe(DEMO_ALREADY_LOADED);
    expect(adapter.persisted.length).toBe(saves);
    expect((await store.loadAll()).accounts.filter((a) => a.is_demo)).toHaveLength(3);
  });

  it('never reuses an id the journal already has when the same seed is drawn again', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-03-11T12:00:00.000Z'));
    const { store } = await storeWithAccount();
    await store.loadDemo();
    // Demo accounts kept as real ones (the flag cleared) are no demo set, but still hold the seed's ids.
    for (const demo of (await store.loadAll()).accounts.filter((a) => a.is_demo)) {
      await store.updateAccount(demo.id, { is_demo: false });
    }
    await store.loadDemo();
    const data = await store.loadAll();
    const ids = [...data.accounts, ...data.trades].map((r) => r.id);
    expect(new Set(ids).size).toBe(ids.length);
    // Every demo trade still belongs to an account of its own load.
    const accountIds = new Set(data.accounts.map((a) => a.id));
    expect(data.trades.every((t) => accountIds.has(t.account_id))).toBe(true);
    expect(data.accounts).toHaveLength(7);
    expect(data.accounts.filter((a) => a.is_demo)).toHaveLength(3);
  });
});

describe('export and restore', () => {
  async function populated() {
    const ctx = await storeWithAccount();
    const { store, account } = ctx;
    const trade = await store.logClosedTrade(openFields(account.id), closeLog());
    const entry = await store.createEntry({ title: 'Rules' });
    await store.linkTrade(trade.id, entry.id);
    await store.createLink({
      url: 'https://example.com',
      title: null,
      type: 'article',
      status: 'to read',
      note: null,
      entry_id: entry.id,
    });
    await store.createCategory('Risk', 1);
    await store.upsertDailyNote(account.id, '2026-03-02', { pre_session_plan: 'Plan' });
    await store.createPayout({ account_id: account.id, date: '2026-03-05', amount: 250, notes: null });
    return { ...ctx, trade, entry };
  }

  it('exports a detached copy of every list and the settings, without saving', async () => {
    const { store, adapter, trade } = await populated();
    const before = adapter.persisted.length;
    const backup = await store.exportAll();
    expect(adapter.persisted.length).toBe(before);
    expect(Object.keys(backup)).toEqual(BACKUP_KEYS);
    expect(backup).toMatchObject({ app: 'fernhollow', version: 1 });
    expect(backup.trades[0]).toMatchObject({ id: trade.id, result: 'win', r_multiple: 2 });
    backup.trades[0].entry = 1;
    expect((await store.loadAll()).trades[0].entry).toBe(2000);
  });

  it('restoring an export into the same journal adds nothing', async () => {
    const { store } = await populated();
    const before = await store.loadAll();
    const counts = await store.restore(await store.exportAll());
    expect(counts).toEqual({
      instruments: 0,
      accounts: 0,
      trades: 0,
      daily_notes: 0,
      payouts: 0,
      categories: 0,
      entries: 0,
      links: 0,
    });
    expect(Object.keys(counts)).toEqual([
      'instruments',
      'accounts',
      'trades',
      'daily_notes',
      'payouts',
      'categories',
      'entries',
      'links',
    ]);
    expect(await store.loadAll()).toEqual(before);
  });

  it('restores everything into another journal, moving trades to the instrument of the same symbol', async () => {
    const { store: source, trade } = await populated();
    const backup = await source.exportAll();
    const target = makeStore(
      testAdapter({ ...emptyJournal(), instruments: [{ ...GOLD, id: 'other-gold', symbol: 'xauusd' }] }),
    );
    const counts = await target.restore(backup);
    expect(counts).toMatchObject({
      instruments: 1,
      accounts: 1,
      trades: 1,
      daily_notes: 1,
      payouts: 1,
      categories: 1,
      entries: 1,
      links: 1,
    });
    const data = await target.loadAll();
    expect(data.instruments.map((i) => i.symbol)).toEqual(['xauusd', 'EURUSD']);
    expect(data.trades[0]).toMatchObject({ id: trade.id, instrument_id: 'other-gold' });
    expect(data.tradeLinks).toEqual([{ trade_id: trade.id, entry_id: data.entries[0].id }]);
  });

  it('gives a new instrument whose id is taken a fresh id, and its trades follow it', async () => {
    const { store: source, account } = await storeWithAccount();
    const silver = await source.createInstrument({ ...GOLD, symbol: 'XAGUSD' });
    const trade = await source.openTrade(openFields(account.id, { instrument_id: silver.id }));
    const backup = await source.exportAll();
    const target = makeStore(
      testAdapter({ ...emptyJournal(), instruments: [{ ...GOLD, id: silver.id, symbol: 'US30' }] }),
    );
    await target.restore(backup);
    const data = await target.loadAll();
    const restoredSilver = data.instruments.find((i) => i.symbol === 'XAGUSD')!;
    expect(restoredSilver.id).not.toBe(silver.id);
    expect(data.trades.find((t) => t.id === trade.id)!.instrument_id).toBe(restoredSilver.id);
  });

  it('adds a trade link whose trade already existed, but not one whose entry is missing', async () => {
    const { store, trade, entry } = await populated();
    const backup = await store.exportAll();
    await store.unlinkTrade(trade.id, entry.id);
    backup.trade_links.push({ trade_id: trade.id, entry_id: 'no-such-entry' });
    await store.restore(backup);
    expect((await store.loadAll()).tradeLinks).toEqual([{ trade_id: trade.id, entry_id: entry.id }]);
  });

  it('adds a row once when the backup repeats its id, and never restores settings', async () => {
    const { store: source } = await populated();
    const backup = await source.exportAll();
    backup.payouts.push({ ...backup.payouts[0], amount: 999 });
    backup.settings = { ...backup.settings, display_tz: 'Asia/Tokyo' };
    const target = makeStore(testAdapter(emptyJournal()));
    const counts = await target.restore(backup);
    expect(counts.payouts).toBe(1);
    const data = await target.loadAll();
    expect(data.payouts.map((p) => p.amount)).toEqual([250]);
    expect(data.settings.display_tz).toBe('UTC');
  });

  it.each([
    [
      'a trade with a NaN lot size',
      (b: Backup) => (b.trades[0].lots = NaN),
      'Backup trades item 1: Trade: lots must be a number (got NaN)',
    ],
    [
      'an account flag as text',
      (b: Backup) => ((b.accounts[0] as unknown as Record<string, unknown>).is_demo = 'yes'),
      'Backup accounts item 1: Account: is_demo must be true or false (got "yes")',
    ],
    [
      'a payout without amount',
      (b: Backup) => delete (b.payouts[0] as Partial<Payout>).amount,
      'Backup payouts item 1: Payout: amount is required',
    ],
    [
      'a note without id',
      (b: Backup) => ((b.daily_notes[0] as Partial<DailyNote>).id = ''),
      'Backup daily_notes item 1 has no id',
    ],
    [
      'a trade on an unknown instrument',
      (b: Backup) => (b.trades[0].instrument_id = 'gone'),
      `Trade ${'TRADE'} points to a missing instrument`,
    ],
  ])('refuses a backup with %s and changes nothing', async (_name, spoil, message) => {
    const { store: source, trade } = await populated();
    const backup = await source.exportAll();
    spoil(backup);
    const adapter = testAdapter(emptyJournal());
    const target = makeStore(adapter);
    const before = await target.loadAll();
    const err = await refusal(target.restore(backup));
    expect(err.message).toBe(message.replace('TRADE', trade.id));
    expect(await target.loadAll()).toEqual(before);
    expect(adapter.persisted).toHaveLength(0);
  });
});
