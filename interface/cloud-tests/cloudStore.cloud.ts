// The cloud journal against real Postgres through the loopback service and the
// real cloud client: life cycle, refusals, cascades, settings, bulk writes.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { defaultChecklist, defaultSessionWindows } from '../domain';
import type { JournalBackend } from '../storage/backend';
import { makeCloudStore } from '../storage/cloud/cloudStore';
import { checkCloudResult } from '../storage/cloud/errors';
import type { CloudService } from './service/server';
import {
  closeLog,
  importRecord,
  instrument,
  newAccount,
  newUser,
  openFields,
  plainClient,
  startService,
  tableRequests,
  type TestUser,
} from './cloudFixture';

let svc: CloudService;
beforeAll(async () => {
  svc = await startService();
});
afterAll(async () => {
  await svc?.close();
});

async function journalWithTrade(name: string) {
  const user = await newUser(svc, name);
  const account = await newAccount(user.store);
  const xau = await instrument(user.store);
  return { user, store: user.store, account, xau };
}

describe('trade life cycle', () => {
  it('opens, closes, edits and deletes a trade with the figures derived by the database', async () => {
    const { store, account, xau } = await journalWithTrade('life');
    const opened = await store.openTrade(openFields(account.id, xau.id));
    expect(opened).toMatchObject({
      status: 'open',
      result: null,
      r_multiple: null,
      account_id: account.id,
      fees: 0,
      source: 'manual',
    });
    expect(opened.id).toMatch(/^[0-9a-f-]{36}$/);

    const closed = await store.closeTrade(opened.id, closeLog());
    expect(closed).toMatchObject({ status: 'closed', result: 'win', r_multiple: 2, pnl_usd: 30 });

    const edited = await store.editTrade(opened.id, { pnl_usd: -0.4, exit: 2649.9 });
    expect(edited).toMatchObject({ result: 'breakeven', pnl_usd: -0.4 });
    expect(edited.r_multiple).toBeCloseTo(-0.02, 6);

    const noted = await store.updateTrade(opened.id, { notes: 'Held through news.' });
    expect(noted.notes).toBe('Held through news.');
    expect((await store.loadAll()).trades.map((t) => t.id)).toEqual([opened.id]);

    await store.deleteTrade(opened.id);
    expect((await store.loadAll()).trades).toEqual([]);
  });

  it('logs a closed trade in one insert, and refuses an incomplete log without adding anything', async () => {
    const { store, account, xau } = await journalWithTrade('logged');
    const before = svc.requests.length;
    const logged = await store.logClosedTrade(openFields(account.id, xau.id), closeLog({ pnl_usd: -25, exit: 2645 }));
    expect(logged).toMatchObject({ status: 'closed', result: 'loss', r_multiple: -1 });
    expect(tableRequests(svc, 'trades', 'POST', before)).toHaveLength(1);

    await expect(store.logClosedTrade(openFields(account.id, xau.id), closeLog({ reflection: '  ' }))).rejects.toThrow(
      'The trade log is incomplete (exit, P&L, reflection and the rules answer are required to close).',
    );
    expect((await store.loadAll()).trades).toHaveLength(1);
  });

  it('closes a broker position once; a second close fails and changes nothing', async () => {
    const { store, account, xau } = await journalWithTrade('sync');
    const [imported] = await importAndRead(store, [
      importRecord(account.id, xau.id, 1, {
        status: 'open',
        close_time: null,
        exit: null,
        pnl_usd: null,
        current_floating_pnl_usd: 12,
      }),
    ]);
    const close = { exit: 2652, close_time: '2026-01-01T00:10:00.000Z', pnl_usd: 6, fees: 0 };
    const closed = await store.syncClose(imported.id, close);
    expect(closed).toMatchObject({
      status: 'closed',
      current_floating_pnl_usd: null,
      result: 'win',
      needs_reflection: true,
    });

    await expect(store.syncClose(imported.id, { ...close, pnl_usd: 99 })).rejects.toThrow();
    expect((await store.loadAll()).trades[0].pnl_usd).toBe(6);
  });

  it('takes an imported trade through its reason and its log', async () => {
    const { store, account, xau } = await journalWithTrade('imported');
    const [trade] = await importAndRead(store, [importRecord(account.id, xau.id, 1)]);
    expect(trade).toMatchObject({ status: 'closed', needs_reflection: true, reason_pending: true, result: 'win' });

    const reason = {
      entry_reason: 'London sweep.',
      checklist: { h1_bias: 'bull' as const, inside_session: true },
      h1_bias: 'bull' as const,
      had_sweep: true,
    };
    expect(await store.addReason(trade.id, reason)).toMatchObject({ ...reason, reason_pending: false });
    // The reason is now fixed: writing it again with other words is refused.
    await expect(store.addReason(trade.id, { ...reason, entry_reason: 'Another story.' })).rejects.toThrow(
      'Entry_reason is locked after the trade is opened',
    );

    const completed = await store.completeImport(trade.id, {
      ...reason,
      stop: 2645,
      reflection: 'Fine.',
      followed_rules: true,
      mistake_tags: [],
      rule_break_notes: null,
    });
    expect(completed).toMatchObject({
      needs_reflection: false,
      reason_pending: false,
      r_multiple: 1,
      reflection: 'Fine.',
    });
  });

  it('re-derives the results of an account whose breakeven threshold changes', async () => {
    const { store, account, xau } = await journalWithTrade('threshold');
    const t = await store.logClosedTrade(openFields(account.id, xau.id), closeLog({ pnl_usd: 3 }));
    expect(t.result).toBe('win');
    const updated = await store.updateAccount(account.id, { breakeven_threshold_usd: 5 });
    expect(updated.breakeven_threshold_usd).toBe(5);
    expect((await store.loadAll()).trades[0].result).toBe('breakeven');
  });
});

async function importAndRead(store: JournalBackend, list: ReturnType<typeof importRecord>[]) {
  expect(await store.importTrades(list as never)).toBe(list.length);
  return (await store.loadAll()).trades;
}

describe('database refusals as plain texts', () => {
  it.each([
    [
      'a stop on the wrong side',
      (s: JournalBackend, a: string, i: string) => s.openTrade(openFields(a, i, { stop: 2655 })),
      'Stop must be below entry for a BUY and above entry for a SELL.',
    ],
    [
      'a short with its stop below the entry',
      (s: JournalBackend, a: string, i: string) => s.openTrade(openFields(a, i, { direction: 'short', stop: 2645 })),
      'Stop must be below entry for a BUY and above entry for a SELL.',
    ],
    [
      'a close without the rules answer',
      async (s: JournalBackend, a: string, i: string) =>
        s.closeTrade((await s.openTrade(openFields(a, i))).id, closeLog({ followed_rules: null })),
      'The trade log is incomplete (exit, P&L, reflection and the rules answer are required to close).',
    ],
    [
      'a second instrument with the same symbol',
      (s: JournalBackend) =>
        s.createInstrument({
          symbol: 'XAUUSD',
          contract_size: 100,
          lot_step: 0.01,
          min_lot: 0.01,
          value_per_unit_per_lot: 100,
          typical_spread: 0.2,
          pip_size: 0.1,
          price_decimals: 2,
          distance_unit: 'usd',
        }),
      'You already have an instrument with this symbol.',
    ],
    [
      'deleting an instrument that trades use',
      async (s: JournalBackend, a: string, i: string) => {
        await s.openTrade(openFields(a, i));
        await s.deleteInstrument(i);
      },
      'Trades still use this instrument. Delete or move those trades first.',
    ],
    [
      'a broker ticket imported twice into one account',
      async (s: JournalBackend, a: string, i: string) => {
        await s.importTrades([importRecord(a, i, 1)] as never);
        await s.importTrades([importRecord(a, i, 2, { external_id: 'T-1' })] as never);
      },
      'A trade with this broker ticket is already in this account.',
    ],
    [
      'a changed entry reason',
      async (s: JournalBackend, a: string, i: string) =>
        s.updateTrade((await s.openTrade(openFields(a, i))).id, { entry_reason: 'Rewritten.' }),
      'Entry_reason is locked after the trade is opened',
    ],
    [
      'a changed checklist',
      async (s: JournalBackend, a: string, i: string) =>
        s.updateTrade((await s.openTrade(openFields(a, i))).id, { checklist: { h1_bias: 'bear' } }),
      'Entry_reason is locked after the trade is opened',
    ],
  ])('%s', async (_, act, text) => {
    const { store, account, xau } = await journalWithTrade('refusal');
    await expect(act(store, account.id, xau.id)).rejects.toThrow(text);
  });

  it('a refused change leaves the stored trade as it was', async () => {
    const { store, account, xau } = await journalWithTrade('unchanged');
    const t = await store.openTrade(openFields(account.id, xau.id));
    await expect(store.updateTrade(t.id, { entry_reason: 'Rewritten.', notes: 'x' })).rejects.toThrow('locked');
    const [stored] = (await store.loadAll()).trades;
    expect(stored).toMatchObject({ entry_reason: t.entry_reason, notes: null });
  });

  it('allows a closed import that still waits for its log', async () => {
    const { store, account, xau } = await journalWithTrade('waiting');
    await expect(
      store.importTrades([importRecord(account.id, xau.id, 1, { reflection: null, followed_rules: null })] as never),
    ).resolves.toBe(1);
  });
});

describe('cascades', () => {
  it('deleting an account removes its trades, their screenshots and links, its notes and payouts', async () => {
    const { user, store, account, xau } = await journalWithTrade('cascade');
    const other = await newAccount(store, { name: 'Other' });
    const t = await store.openTrade(openFields(account.id, xau.id));
    const kept = await store.openTrade(openFields(other.id, xau.id));
    const entry = await store.createEntry({ title: 'Notes' });
    await store.linkTrade(t.id, entry.id);
    await store.linkTrade(kept.id, entry.id);
    await store.upsertDailyNote(account.id, '2026-12-01', { pre_session_plan: 'Plan' });
    await store.createPayout({ account_id: account.id, date: '2026-12-02', amount: 100, notes: null });
    await user.client
      .from('trade_screenshots')
      .insert({ trade_id: t.id, path: `${user.userId}/${t.id}/1-a.png`, stage: 'open' });

    await store.deleteAccount(account.id);
    const data = await store.loadAll();
    expect(data.accounts.map((a) => a.id)).toEqual([other.id]);
    expect(data.trades.map((x) => x.id)).toEqual([kept.id]);
    expect(data.tradeLinks).toEqual([{ trade_id: kept.id, entry_id: entry.id }]);
    expect(data.payouts).toEqual([]);
    expect(await store.listDailyNotes(account.id)).toEqual([]);
    expect((await user.client.from('trade_screenshots').select('id')).data).toEqual([]);
  });

  it('deleting a category or an entry keeps what refers to it, cut loose', async () => {
    const { store, account, xau } = await journalWithTrade('library');
    const cat = await store.createCategory('Setups', 9);
    expect(cat).toEqual({ id: expect.any(String), name: 'Setups', sort_order: 9 });
    const entry = await store.createEntry({ title: 'FVG', category_id: cat.id });
    const link = await store.createLink({
      url: 'https://example.com/fvg',
      title: 'FVG',
      type: 'article',
      status: 'to read',
      note: null,
      entry_id: entry.id,
    });
    const t = await store.openTrade(openFields(account.id, xau.id));
    await store.linkTrade(t.id, entry.id);
    await store.linkTrade(t.id, entry.id);
    expect((await store.loadAll()).tradeLinks).toEqual([{ trade_id: t.id, entry_id: entry.id }]);

    await store.deleteCategory(cat.id);
    expect((await store.loadAll()).entries.find((e) => e.id === entry.id)?.category_id).toBeNull();
    await store.deleteEntry(entry.id);
    const data = await store.loadAll();
    expect(data.links.find((l) => l.id === link.id)?.entry_id).toBeNull();
    expect(data.tradeLinks).toEqual([]);
  });

  it('deleting a trade removes its screenshot rows and objects', async () => {
    const { user, store, account, xau } = await journalWithTrade('trade-delete');
    const t = await store.openTrade(openFields(account.id, xau.id));
    const shot = await store.uploadScreenshot(
      t.id,
      { name: 'a.png', type: 'image/png', arrayBuffer: async () => new Uint8Array([1]).buffer },
      'open',
    );
    expect((await user.client.storage.from('screenshots').list(`${user.userId}/${t.id}`)).data).toHaveLength(1);
    await store.deleteTrade(t.id);
    expect((await user.client.from('trade_screenshots').select('id')).data).toEqual([]);
    const listed = await user.client.storage.from('screenshots').list(`${user.userId}/${t.id}`);
    expect(listed.data ?? []).toEqual([]);
    expect(shot.path.startsWith(`${user.userId}/${t.id}/`)).toBe(true);
  });
});

describe('settings', () => {
  it('reads all defaults when the user has no settings row yet', async () => {
    const user = await newUser(svc, 'unseeded', false);
    const { settings } = await user.store.loadAll();
    expect(settings.session_windows).toEqual(defaultSessionWindows);
    expect(settings.checklist_items).toEqual(defaultChecklist);
    expect(settings).toMatchObject({ active_account_id: null, setups: [], dashboard_layouts: {} });
  });

  it('merges a patch key by key and completes empty values from the defaults', async () => {
    const { user, store, account } = await journalWithTrade('settings');
    await store.updateSettings({ display_tz: 'Asia/Tokyo', setups: ['Breaker'] });
    await store.updateSettings({ active_account_id: account.id });
    await user.client
      .from('user_settings')
      .update({ checklist_items: [], dashboard_layouts: null })
      .eq('user_id', user.userId);
    const { settings } = await store.loadAll();
    expect(settings).toMatchObject({
      display_tz: 'Asia/Tokyo',
      setups: ['Breaker'],
      active_account_id: account.id,
      dashboard_layouts: {},
    });
    expect(settings.checklist_items).toEqual(defaultChecklist);
  });

  it('hands out the day reset time without seconds', async () => {
    const { store } = await journalWithTrade('reset');
    const created = await newAccount(store, { day_reset_time: '08:30' });
    expect(created.day_reset_time).toBe('08:30');
    const byId = <T extends { id: string }>(list: readonly T[]) => list.find((x) => x.id === created.id)!;
    expect(byId((await store.loadAll()).accounts).day_reset_time).toBe('08:30');
    expect(byId((await store.exportAll()).accounts).day_reset_time).toBe('08:30:00');
  });

  it('refuses to write settings without a sign-in', async () => {
    const store = makeCloudStore(() => plainClient(svc));
    await expect(store.updateSettings({ display_tz: 'UTC' })).rejects.toThrow('Not signed in');
    await expect(
      store.uploadLibraryImage({ name: 'a.png', type: '', arrayBuffer: async () => new ArrayBuffer(1) }),
    ).rejects.toThrow('Not signed in');
  });

  it('keeps one daily note per account and day, later values winning', async () => {
    const { store, account } = await journalWithTrade('notes');
    await store.upsertDailyNote(account.id, '2026-12-01', { pre_session_plan: 'Plan', post_session_review: 'Draft' });
    const note = await store.upsertDailyNote(account.id, '2026-12-01', { post_session_review: 'Done' });
    expect(note).toMatchObject({ pre_session_plan: 'Plan', post_session_review: 'Done' });
    expect(await store.listDailyNotes(account.id)).toHaveLength(1);
  });
});

describe('bulk writes and whole-table reads', () => {
  it('imports 450 trades as three requests of 200, 200 and 50 rows, in list order', async () => {
    const { store, account, xau } = await journalWithTrade('import450');
    const list = Array.from({ length: 450 }, (_, i) => importRecord(account.id, xau.id, i));
    const before = svc.requests.length;
    expect(await store.importTrades(list as never)).toBe(450);
    const posts = tableRequests(svc, 'trades', 'POST', before);
    expect(posts.map((r) => (r.body as unknown[]).length)).toEqual([200, 200, 50]);
    expect(posts.flatMap((r) => (r.body as { external_id: string }[]).map((t) => t.external_id))).toEqual(
      list.map((t) => t.external_id),
    );
  });

  it('stops at the first failing batch and keeps the batches before it', async () => {
    const { store, account, xau } = await journalWithTrade('import-fail');
    const list = Array.from({ length: 250 }, (_, i) => importRecord(account.id, xau.id, i));
    list[230] = { ...list[230], external_id: 'T-3' };
    await expect(store.importTrades(list as never)).rejects.toThrow(
      'A trade with this broker ticket is already in this account.',
    );
    expect((await store.loadAll()).trades).toHaveLength(200);
  });

  it('reads and exports every row of a journal larger than one page', async () => {
    const { store, account, xau } = await journalWithTrade('paging');
    const list = Array.from({ length: 1205 }, (_, i) => importRecord(account.id, xau.id, i));
    await store.importTrades(list as never);
    const before = svc.requests.length;
    const { trades } = await store.loadAll();
    expect(trades).toHaveLength(1205);
    expect(new Set(trades.map((t) => t.id)).size).toBe(1205);
    expect(trades.every((t, i) => i === 0 || trades[i - 1].open_time >= t.open_time)).toBe(true);
    expect(tableRequests(svc, 'trades', 'GET', before)).toHaveLength(2);
    expect((await store.exportAll()).trades).toHaveLength(1205);
  });
});

describe('two users', () => {
  let a: TestUser;
  let b: TestUser;
  let accountId: string;
  let tradeId: string;
  beforeAll(async () => {
    a = await newUser(svc, 'alice');
    b = await newUser(svc, 'bob');
    accountId = (await newAccount(a.store, { name: 'Alice' })).id;
    tradeId = (await a.store.openTrade(openFields(accountId, (await instrument(a.store)).id))).id;
    await a.store.updateSettings({ display_tz: 'Asia/Tokyo' });
  });

  it('never shows one user the rows of another', async () => {
    const seen = await b.store.loadAll();
    expect(seen.accounts).toEqual([]);
    expect(seen.trades).toEqual([]);
    expect(seen.settings.display_tz).not.toBe('Asia/Tokyo');
    expect(seen.instruments.map((i) => i.symbol)).toEqual(['XAUUSD', 'EURUSD']);
    expect((await b.store.exportAll()).accounts).toEqual([]);
  });

  it.each([
    ['update an account', () => b.store.updateAccount(accountId, { name: 'Mine now' })],
    ['close a trade', () => b.store.closeTrade(tradeId, closeLog())],
    ['change a trade', () => b.store.updateTrade(tradeId, { notes: 'x' })],
    ['trade on the account', async () => b.store.openTrade(openFields(accountId, (await instrument(b.store)).id))],
  ])('refuses to let another user %s', async (_, act) => {
    await expect(act()).rejects.toThrow();
    const [trade] = (await a.store.loadAll()).trades;
    expect(trade).toMatchObject({ status: 'open', notes: null });
  });

  it.each([
    ['a daily note on the account', () => b.store.upsertDailyNote(accountId, '2026-12-01', { pre_session_plan: 'x' })],
    [
      'a payout from the account',
      () => b.store.createPayout({ account_id: accountId, date: '2026-12-01', amount: 1, notes: null }),
    ],
    ['a link to the trade', async () => b.store.linkTrade(tradeId, (await b.store.createEntry({ title: 'Mine' })).id)],
    [
      'a screenshot row on the trade',
      async () =>
        checkCloudResult(
          await b.client.from('trade_screenshots').insert({ trade_id: tradeId, path: `${b.userId}/x.png` }),
        ),
    ],
    [
      'an entry in a category of the other user',
      async () => b.store.createEntry({ title: 'x', category_id: (await a.store.loadAll()).categories[0].id }),
    ],
  ])('refuses %s of another user', async (_, act) => {
    await expect(act()).rejects.toThrow('that is not yours');
    expect(await a.store.listDailyNotes(accountId)).toEqual([]);
  });

  it('deletes nothing of another user', async () => {
    await b.store.deleteAccount(accountId);
    await b.store.deleteTrade(tradeId);
    await b.store.clearDemo();
    const data = await a.store.loadAll();
    expect(data.accounts.map((x) => x.id)).toEqual([accountId]);
    expect(data.trades.map((x) => x.id)).toEqual([tradeId]);
  });
});
