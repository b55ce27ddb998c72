import { describe, expect, it, vi } from 'vitest';
import type { Screenshot } from '../domain';
import type { JournalBackend } from './backend';
import { UserError } from './errors';
import {
  accountFields,
  closeLog,
  EURO,
  GOLD,
  imageFile,
  openFields,
  refusal,
  storeWithAccount,
} from './testing/storeFixture';

describe('accounts', () => {
  it('gives a new account its own id and timestamps, replacing any given', async () => {
    const { store } = await storeWithAccount();
    const account = await store.createAccount({ ...accountFields(), id: 'given', created_at: 'then' } as never);
    expect(account.id).not.toBe('given');
    expect(account.created_at).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(account.updated_at).toBe(account.created_at);
    expect((await store.loadAll()).accounts.at(-1)!.id).toBe(account.id);
  });

  it('re-classifies the account’s trades at once when its breakeven band changes, and only its own', async () => {
    const { store, account } = await storeWithAccount();
    const other = await store.createAccount(accountFields({ name: 'Other' }));
    const small = await store.logClosedTrade(openFields(account.id), closeLog({ pnl_usd: 3 }));
    const elsewhere = await store.logClosedTrade(openFields(other.id), closeLog({ pnl_usd: 3 }));
    expect(small.result).toBe('win');
    const updated = await store.updateAccount(account.id, { breakeven_threshold_usd: 5, id: 'hijack' });
    expect(updated.id).toBe(account.id);
    const trades = (await store.loadAll()).trades;
    expect(trades.find((t) => t.id === small.id)!.result).toBe('breakeven');
    expect(trades.find((t) => t.id === elsewhere.id)!.result).toBe('win');
    expect((await refusal(store.updateAccount('nope', { name: 'x' }))).message).toBe('Account not found');
  });

  it('deletes an account with its trades, their screenshots, images and links, its notes and payouts', async () => {
    const { store, adapter, account } = await storeWithAccount();
    const other = await store.createAccount(accountFields({ name: 'Other' }));
    const gone = await store.openTrade(openFields(account.id));
    const kept = await store.openTrade(openFields(other.id));
    const shot = await store.uploadScreenshot(gone.id, imageFile('a.png'), 'open');
    await store.uploadScreenshot(kept.id, imageFile('b.png'), 'close');
    await store.linkTrade(gone.id, 'e');
    await store.linkTrade(kept.id, 'e');
    await store.upsertDailyNote(account.id, '2026-03-02', { pre_session_plan: 'a' });
    await store.upsertDailyNote(other.id, '2026-03-02', { pre_session_plan: 'b' });
    await store.createPayout({ account_id: account.id, date: '2026-03-02', amount: 10, notes: null });
    adapter.failImageRemovals = true;
    await store.deleteAccount(account.id);
    expect(adapter.removedImages).toEqual([shot.path]);
    const stored = adapter.base.stored()!;
    expect(stored.accounts.map((a) => a.id)).toEqual([other.id]);
    expect(stored.trades.map((t) => t.id)).toEqual([kept.id]);
    expect(stored.shots.map((s) => s.trade_id)).toEqual([kept.id]);
    expect(stored.tradeLinks).toEqual([{ trade_id: kept.id, entry_id: 'e' }]);
    expect(stored.notes.map((n) => n.account_id)).toEqual([other.id]);
    expect(stored.payouts).toEqual([]);
  });

  it('changes nothing when deleting an unknown account', async () => {
    const { store } = await storeWithAccount();
    const before = await store.loadAll();
    await store.deleteAccount('nope');
    expect(await store.loadAll()).toEqual(before);
  });
});

describe('instruments', () => {
  it.each(['XAUUSD', 'xauusd', 'XauUsd'])('refuses a second instrument with the symbol %s', async (symbol) => {
    const { store } = await storeWithAccount();
    expect((await refusal(store.createInstrument({ ...GOLD, symbol }))).message).toBe(
      'You already have an instrument with this symbol.',
    );
  });

  it('refuses a rename to another instrument’s symbol in any case, but allows re-casing its own', async () => {
    const { store } = await storeWithAccount();
    expect((await refusal(store.updateInstrument(EURO.id, { symbol: 'xauusd' }))).message).toBe(
      'You already have an instrument with this symbol.',
    );
    await expect(store.updateInstrument(GOLD.id, { symbol: 'xauusd', typical_spread: 0.3 })).resolves.toMatchObject({
      id: GOLD.id,
      symbol: 'xauusd',
      typical_spread: 0.3,
    });
    expect((await refusal(store.updateInstrument('nope', { symbol: 'X' }))).message).toBe('Instrument not found');
  });

  it('refuses to delete an instrument that trades use', async () => {
    const { store, account } = await storeWithAccount();
    await store.openTrade(openFields(account.id));
    expect((await refusal(store.deleteInstrument(GOLD.id))).message).toBe(
      'Trades still use this instrument. Delete or move those trades first.',
    );
    await store.deleteInstrument(EURO.id);
    expect((await store.loadAll()).instruments.map((i) => i.id)).toEqual([GOLD.id]);
  });
});

describe('settings', () => {
  it('replaces each given top-level key whole and keeps the others', async () => {
    const { store } = await storeWithAccount();
    await store.updateSettings({ setups: ['A'], dashboard_layouts: { default: [{ id: 'gate', span: 4 }] } });
    await store.updateSettings({ dashboard_layouts: { x: [] } });
    const settings = (await store.loadAll()).settings;
    expect(settings.setups).toEqual(['A']);
    expect(settings.dashboard_layouts).toEqual({ x: [] });
    expect(settings.display_tz).toBe('UTC');
  });
});

describe('screenshots', () => {
  it.each([
    ['shot.PNG', 'image/png', 'png'],
    ['clipboard', 'image/jpeg', 'jpeg'],
    ['', '', 'png'],
  ])('stores %j (%s) under screenshots/<trade>/<id>.%s and lists it with its URL', async (name, type, ext) => {
    const { store, adapter } = await storeWithAccount();
    const shot = await store.uploadScreenshot('t1', imageFile(name, type), 'close');
    expect(shot.path).toBe(`screenshots/t1/${shot.id}.${ext}`);
    expect(shot).toMatchObject({ trade_id: 't1', stage: 'close', caption: null });
    expect(adapter.base.imageBytes(shot.path)).toEqual(new Uint8Array([1, 2, 3]));
    const [listed] = await store.listScreenshots(['t1']);
    expect(listed.url).toMatch(/^data:/);
    expect(adapter.base.stored()!.shots[0]).not.toHaveProperty('url');
  });

  it('records nothing when the image cannot be stored', async () => {
    const { store, adapter } = await storeWithAccount();
    adapter.images.put = async () => {
      throw new Error('screenshots/t1: disk full');
    };
    await expect(store.uploadScreenshot('t1', imageFile('a.png'), 'open')).rejects.toThrow('disk full');
    expect(await store.listScreenshots(['t1'])).toEqual([]);
  });

  it('lists only the given trades’ shots in stored order, null URL for a missing image, and deletes one', async () => {
    const { store, adapter } = await storeWithAccount();
    const a = await store.uploadScreenshot('t1', imageFile('a.png'), 'open');
    await store.uploadScreenshot('t2', imageFile('b.png'), 'open');
    const c = await store.uploadScreenshot('t1', imageFile('c.png'), 'other');
    await adapter.base.images.remove(a.path);
    const listed = await store.listScreenshots(['t1']);
    expect(listed.map((s) => [s.id, s.url === null])).toEqual([
      [a.id, true],
      [c.id, false],
    ]);
    adapter.failImageRemovals = true;
    await store.deleteScreenshot(c);
    expect((await store.listScreenshots(['t1'])).map((s) => s.id)).toEqual([a.id]);
  });

  // A stop between the two steps must leave the image with its row, never the row without it.
  describe.each<
    [string, (store: JournalBackend, ids: { account: string; trade: string; shot: Screenshot }) => Promise<unknown>]
  >([
    ['deleting its account', (store, ids) => store.deleteAccount(ids.account)],
    ['deleting its trade', (store, ids) => store.deleteTrade(ids.trade)],
    ['deleting the screenshot', (store, ids) => store.deleteScreenshot(ids.shot)],
  ])('an image goes only after the save that drops its row: %s', (_name, remove) => {
    async function withShot() {
      const ctx = await storeWithAccount();
      const trade = await ctx.store.openTrade(openFields(ctx.account.id));
      const shot = await ctx.store.uploadScreenshot(trade.id, imageFile('a.png'), 'open');
      return { ...ctx, ids: { account: ctx.account.id, trade: trade.id, shot } };
    }

    it('stays while that save runs and goes once it is stored', async () => {
      const { store, adapter, ids } = await withShot();
      adapter.holdSaves = true;
      const done = remove(store, ids);
      await vi.waitFor(() => expect(adapter.pendingSaves).toBe(1));
      expect(adapter.removedImages).toEqual([]);
      expect(adapter.base.imageBytes(ids.shot.path)).toBeDefined();
      adapter.release();
      await done;
      expect(adapter.base.stored()!.shots).toEqual([]);
      expect(adapter.removedImages).toEqual([ids.shot.path]);
      expect(adapter.base.imageBytes(ids.shot.path)).toBeUndefined();
    });

    it('stays while that save fails, and goes with the next save that succeeds', async () => {
      const { store, adapter, ids } = await withShot();
      adapter.saveFailures.push(new UserError('Could not save screenshots.csv: disk full'));
      await expect(remove(store, ids)).rejects.toThrow('disk full');
      expect(adapter.base.stored()!.shots.map((s) => s.id)).toEqual([ids.shot.id]);
      expect(adapter.removedImages).toEqual([]);
      await store.updateSettings({ setups: ['A'] });
      expect(adapter.base.stored()!.shots).toEqual([]);
      expect(adapter.removedImages).toEqual([ids.shot.path]);
    });
  });

  it('removes no image for a screenshot the journal does not hold', async () => {
    const { store, adapter } = await storeWithAccount();
    const kept = await store.uploadScreenshot('t1', imageFile('a.png'), 'open');
    await store.deleteScreenshot({ ...kept, id: 'unknown' });
    expect(adapter.removedImages).toEqual([]);
    expect((await store.listScreenshots(['t1'])).map((s) => s.id)).toEqual([kept.id]);
  });
});

describe('daily notes', () => {
  it('keeps one note per account and day, the union of both calls with later values winning', async () => {
    const { store, account } = await storeWithAccount();
    const first = await store.upsertDailyNote(account.id, '2026-03-02', {
      pre_session_plan: 'plan',
      post_session_review: 'old',
    });
    const second = await store.upsertDailyNote(account.id, '2026-03-02', { post_session_review: 'review' });
    await store.upsertDailyNote(account.id, '2026-03-03', { pre_session_plan: 'next' });
    expect(second).toMatchObject({ id: first.id, pre_session_plan: 'plan', post_session_review: 'review' });
    const notes = await store.listDailyNotes(account.id);
    expect(notes.map((n) => n.trading_day)).toEqual(['2026-03-02', '2026-03-03']);
    expect(notes[1]).toMatchObject({ post_session_review: null });
    expect(await store.listDailyNotes('other')).toEqual([]);
  });
});

describe('library', () => {
  it('creates entries at the front with their defaults and refuses an unknown one on update', async () => {
    const { store } = await storeWithAccount();
    const first = await store.createEntry({ title: 'One' });
    const second = await store.createEntry({ title: 'Two', pinned: true, tags: ['x'] });
    expect(first).toMatchObject({ category_id: null, tags: [], body_md: '', pinned: false, qr_tab: 'quillary' });
    expect(second).toMatchObject({ pinned: true, tags: ['x'] });
    expect((await store.loadAll()).entries.map((e) => e.id)).toEqual([second.id, first.id]);
    await expect(store.updateEntry(first.id, { body_md: '# Hi' })).resolves.toMatchObject({ body_md: '# Hi' });
    expect((await refusal(store.updateEntry('nope', { title: 'x' }))).message).toBe('Entry not found');
  });

  it('leaves a deleted category’s entries uncategorised', async () => {
    const { store } = await storeWithAccount();
    const category = await store.createCategory('Risk', 1);
    const entry = await store.createEntry({ title: 'Sizing', category_id: category.id });
    await store.updateCategory(category.id, { name: 'Money' });
    expect((await store.loadAll()).categories[0]).toMatchObject({ name: 'Money', sort_order: 1 });
    await store.deleteCategory(category.id);
    const data = await store.loadAll();
    expect(data.categories).toEqual([]);
    expect(data.entries).toMatchObject([{ id: entry.id, category_id: null }]);
  });

  it('turns a deleted entry’s links into links without entry and drops its trade links', async () => {
    const { store } = await storeWithAccount();
    const entry = await store.createEntry({ title: 'Sweeps' });
    const link = await store.createLink({
      url: 'https://a.example',
      title: 'A',
      type: 'video',
      status: 'to read',
      note: null,
      entry_id: entry.id,
    });
    const newer = await store.createLink({
      url: 'https://b.example',
      title: null,
      type: 'book',
      status: 'done',
      note: null,
      entry_id: null,
    });
    await store.linkTrade('t1', entry.id);
    await store.linkTrade('t1', 'other');
    await store.deleteEntry(entry.id);
    const data = await store.loadAll();
    expect(data.links.map((l) => [l.id, l.entry_id])).toEqual([
      [newer.id, null],
      [link.id, null],
    ]);
    expect(data.tradeLinks).toEqual([{ trade_id: 't1', entry_id: 'other' }]);
  });

  it('keeps one link per trade and entry pair; unlinking a missing pair changes nothing', async () => {
    const { store } = await storeWithAccount();
    await store.linkTrade('t1', 'e1');
    await store.linkTrade('t1', 'e1');
    await store.unlinkTrade('t1', 'e2');
    expect((await store.loadAll()).tradeLinks).toEqual([{ trade_id: 't1', entry_id: 'e1' }]);
    await store.unlinkTrade('t1', 'e1');
    expect((await store.loadAll()).tradeLinks).toEqual([]);
  });

  it('updates and deletes links, ignoring unknown ids', async () => {
    const { store } = await storeWithAccount();
    const link = await store.createLink({
      url: 'https://a.example',
      title: null,
      type: 'tool',
      status: 'to read',
      note: null,
      entry_id: null,
    });
    await store.updateLink(link.id, { status: 'reading' });
    await store.updateLink('nope', { status: 'done' });
    expect((await store.loadAll()).links).toMatchObject([{ id: link.id, status: 'reading' }]);
    await store.deleteLink(link.id);
    expect((await store.loadAll()).links).toEqual([]);
  });

  it('stores a library image and resolves its reference; other texts come back unchanged', async () => {
    const { store, adapter } = await storeWithAccount();
    const ref = await store.uploadLibraryImage(imageFile('Chart.WEBP', 'image/webp'));
    expect(ref).toMatch(/^sb:\/\/library\/library\/[^/]+\.webp$/);
    expect(adapter.base.imageBytes(ref.slice('sb://library/'.length))).toBeDefined();
    expect(await store.resolveImage(ref)).toMatch(/^data:image\/webp;base64,/);
    expect(await store.resolveImage('sb://library/library/missing.png')).toBeNull();
    expect(await store.resolveImage('https://example.com/x.png')).toBe('https://example.com/x.png');
  });
});

describe('payouts', () => {
  it('appends and deletes payouts', async () => {
    const { store, account } = await storeWithAccount();
    const a = await store.createPayout({ account_id: account.id, date: '2026-03-01', amount: 100, notes: null });
    const b = await store.createPayout({ account_id: account.id, date: '2026-03-08', amount: 200, notes: 'second' });
    expect((await store.loadAll()).payouts.map((p) => p.id)).toEqual([a.id, b.id]);
    await store.deletePayout(a.id);
    expect((await store.loadAll()).payouts.map((p) => p.id)).toEqual([b.id]);
  });
});

describe('values the journal files could not hold', () => {
  type Ctx = Awaited<ReturnType<typeof storeWithAccount>> & { tradeId: string };
  it.each<[string, (c: Ctx) => Promise<unknown>, string]>([
    [
      'an account balance of NaN',
      (c) => c.store.createAccount(accountFields({ starting_balance: NaN })),
      'Account: starting_balance must be a number (got NaN)',
    ],
    [
      'an infinite drawdown',
      (c) => c.store.updateAccount(c.account.id, { max_dd_pct: Infinity }),
      'Account: max_dd_pct must be a number (got Infinity)',
    ],
    [
      'a missing required number',
      (c) => c.store.createAccount({ ...accountFields(), leverage: undefined } as never),
      'Account: leverage is required',
    ],
    [
      'a flag given as text',
      (c) => c.store.updateAccount(c.account.id, { archived: 'false' as never }),
      'Account: archived must be true or false (got "false")',
    ],
    [
      'a lot step of NaN',
      (c) => c.store.createInstrument({ ...GOLD, symbol: 'NAS100', lot_step: NaN }),
      'Instrument: lot_step must be a number (got NaN)',
    ],
    [
      'an open trade with NaN lots',
      (c) => c.store.openTrade(openFields(c.account.id, { lots: NaN })),
      'Trade: lots must be a number (got NaN)',
    ],
    [
      'a floating P&L of NaN',
      (c) => c.store.updateTrade(c.tradeId, { current_floating_pnl_usd: NaN }),
      'Trade: current_floating_pnl_usd must be a number (got NaN)',
    ],
    [
      'a payout amount as text',
      (c) => c.store.createPayout({ account_id: c.account.id, date: '2026-03-01', amount: '5' as never, notes: null }),
      'Payout: amount must be a number (got "5")',
    ],
    [
      'a pinned flag of null',
      (c) => c.store.createEntry({ title: 'x', pinned: null as never }),
      'Library entry: pinned is required',
    ],
    [
      'a sort order of NaN',
      (c) => c.store.createCategory('x', NaN),
      'Library category: sort_order must be a number (got NaN)',
    ],
    [
      'tags as plain text',
      (c) => c.store.createEntry({ title: 'x', tags: 'a,b' as never }),
      'Library entry: tags must be a list or an object',
    ],
  ])('refuses %s and saves nothing', async (_name, call, message) => {
    const base = await storeWithAccount();
    const ctx = { ...base, tradeId: (await base.store.openTrade(openFields(base.account.id))).id };
    const before = await ctx.store.loadAll();
    const saves = ctx.adapter.persisted.length;
    expect((await refusal(call(ctx))).message).toBe(message);
    expect(await ctx.store.loadAll()).toEqual(before);
    expect(ctx.adapter.persisted.length).toBe(saves);
  });
});
