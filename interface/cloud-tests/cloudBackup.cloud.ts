// Export and restore of the cloud journal, against real Postgres.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Backup } from '../storage/backend';
import { validateBackup } from '../storage/backup';
import { BACKUP_KEYS } from '../storage/journalBackup';
import type { CloudService } from './service/server';
import {
  closeLog,
  importRecord,
  instrument,
  newAccount,
  newUser,
  openFields,
  startService,
  tableRequests,
} from './cloudFixture';

let svc: CloudService;
beforeAll(async () => {
  svc = await startService();
});
afterAll(async () => {
  await svc?.close();
});

const uuid = () => crypto.randomUUID();
const instrumentRow = (id: string, symbol: string) => ({
  id,
  symbol,
  contract_size: 1,
  lot_step: 0.01,
  min_lot: 0.01,
  value_per_unit_per_lot: 1,
  typical_spread: 1,
  pip_size: 1,
  price_decimals: 1,
  distance_unit: 'usd' as const,
});

/** A backup as another journal would write it: one account, the given instruments, one trade on each. */
function foreignBackup(instruments: ReturnType<typeof instrumentRow>[], owner: string | null = null): Backup {
  const account = { id: uuid(), name: 'Restored', type: 'live', starting_balance: 500, is_demo: false, user_id: owner };
  const trades = instruments.map((ins, n) => ({
    ...openFields(account.id, ins.id, {
      entry: 100,
      stop: 90,
      take_profit: 120,
      open_time: `2026-11-0${n + 1}T08:00:00.000Z`,
    }),
    id: uuid(),
    status: 'open',
    user_id: owner,
  }));
  const entry = {
    id: uuid(),
    title: 'Playbook',
    tags: [],
    body_md: '',
    pinned: false,
    qr_tab: 'quillary',
    category_id: null,
    user_id: owner,
  };
  return {
    app: 'fernhollow',
    version: 1,
    exported_at: '2026-12-01T00:00:00.000Z',
    accounts: [account],
    instruments: instruments.map((i) => ({ ...i, user_id: owner })),
    trades,
    daily_notes: [
      {
        id: uuid(),
        account_id: account.id,
        trading_day: '2026-11-02',
        pre_session_plan: 'Plan',
        post_session_review: null,
        user_id: owner,
      },
    ],
    payouts: [{ id: uuid(), account_id: account.id, date: '2026-11-30', amount: 250, notes: null, user_id: owner }],
    categories: [{ id: uuid(), name: 'Restored', sort_order: 8, user_id: owner }],
    entries: [entry],
    links: [
      {
        id: uuid(),
        url: 'https://example.com',
        title: null,
        type: 'tool',
        status: 'done',
        note: null,
        entry_id: entry.id,
        user_id: owner,
      },
    ],
    trade_links: trades.map((t) => ({ trade_id: t.id, entry_id: entry.id, user_id: owner })),
    settings: {},
  } as unknown as Backup;
}

describe('export', () => {
  it('holds every row with its owner, the settings completed from the defaults, and passes the backup check', async () => {
    const user = await newUser(svc, 'export');
    const account = await newAccount(user.store);
    await user.store.logClosedTrade(openFields(account.id, (await instrument(user.store)).id), closeLog());
    await user.store.updateSettings({ setups: ['Breaker'] });
    const doc = await user.store.exportAll();
    expect(Object.keys(doc)).toEqual(BACKUP_KEYS);
    expect(doc).toMatchObject({ app: 'fernhollow', version: 1 });
    expect(doc.trades[0]).toMatchObject({ user_id: user.userId, result: 'win' });
    expect(doc.categories).toHaveLength(7);
    expect(doc.settings).toMatchObject({ setups: ['Breaker'], dashboard_layouts: {} });
    expect(validateBackup(JSON.parse(JSON.stringify(doc)))).toMatchObject({ ok: true });
  });
});

describe('restore', () => {
  it('restoring a journal into itself adds nothing', async () => {
    const user = await newUser(svc, 'self');
    const account = await newAccount(user.store);
    const t = await user.store.openTrade(openFields(account.id, (await instrument(user.store)).id));
    const entry = await user.store.createEntry({ title: 'E' });
    await user.store.linkTrade(t.id, entry.id);
    const counts = await user.store.restore(await user.store.exportAll());
    expect(counts).toEqual({
      instruments: 0,
      categories: 0,
      accounts: 0,
      trades: 0,
      daily_notes: 0,
      payouts: 0,
      entries: 0,
      links: 0,
      trade_links: 0,
    });
  });

  it('adds a foreign journal under the signed-in user, matching symbols exactly', async () => {
    const user = await newUser(svc, 'foreign');
    const xau = await instrument(user.store, 'XAUUSD');
    const backup = foreignBackup(
      [instrumentRow(uuid(), 'XAUUSD'), instrumentRow(uuid(), 'xauusd')],
      crypto.randomUUID(),
    );
    const counts = await user.store.restore(backup);
    expect(counts).toEqual({
      instruments: 1,
      categories: 1,
      accounts: 1,
      trades: 2,
      daily_notes: 1,
      payouts: 1,
      entries: 1,
      links: 1,
      trade_links: 2,
    });

    const data = await user.store.exportAll();
    const lower = data.instruments.find((i) => i.symbol === 'xauusd')!;
    expect(lower.id).toBe(backup.instruments[1].id);
    const tradeOf = (id: string) => data.trades.find((t) => t.id === id)!;
    expect(tradeOf(backup.trades[0].id).instrument_id).toBe(xau.id);
    expect(tradeOf(backup.trades[1].id).instrument_id).toBe(lower.id);
    const owners = new Set(
      [...data.accounts, ...data.trades, ...data.instruments, ...data.entries].map(
        (r) => (r as unknown as { user_id: string }).user_id,
      ),
    );
    expect([...owners]).toEqual([user.userId]);

    // A second run finds everything in place.
    expect(Object.values(await user.store.restore(backup)).every((n) => n === 0)).toBe(true);
  });

  it('gives an instrument whose id is taken under another symbol a new id, and moves its trades with it', async () => {
    const other = await newUser(svc, 'holder');
    const theirs = await other.store.createInstrument(instrumentRow(uuid(), 'NAS100'));
    const user = await newUser(svc, 'clash');
    const mine = await user.store.createInstrument(instrumentRow(uuid(), 'US30'));

    const backup = foreignBackup([instrumentRow(theirs.id, 'GER40'), instrumentRow(mine.id, 'SPX500')]);
    const counts = await user.store.restore(backup);
    expect(counts.instruments).toBe(2);
    expect(counts.trades).toBe(2);

    const data = await user.store.exportAll();
    const ger = data.instruments.find((i) => i.symbol === 'GER40')!;
    const spx = data.instruments.find((i) => i.symbol === 'SPX500')!;
    expect([ger.id, spx.id]).not.toContain(theirs.id);
    expect([ger.id, spx.id]).not.toContain(mine.id);
    const bySymbol = Object.fromEntries(
      data.trades.map((t) => [data.instruments.find((i) => i.id === t.instrument_id)!.symbol, t.id]),
    );
    expect(bySymbol).toEqual({ GER40: backup.trades[0].id, SPX500: backup.trades[1].id });
    // The other user's instrument is untouched.
    expect((await other.store.loadAll()).instruments.find((i) => i.id === theirs.id)?.symbol).toBe('NAS100');
  });

  it('sends each table in batches of 200 rows', async () => {
    const user = await newUser(svc, 'restore-batches');
    const backup = foreignBackup([]);
    const xau = await instrument(user.store);
    backup.trades = Array.from({ length: 450 }, (_, i) => ({
      ...importRecord(backup.accounts[0].id, xau.id, i),
      id: uuid(),
    })) as never;
    const before = svc.requests.length;
    const counts = await user.store.restore(backup);
    expect(counts.trades).toBe(450);
    expect(tableRequests(svc, 'trades', 'POST', before).map((r) => (r.body as unknown[]).length)).toEqual([
      200, 200, 50,
    ]);
    // Empty lists send nothing.
    expect(tableRequests(svc, 'instruments', 'POST', before)).toEqual([]);
  });

  it('fails at the first refused batch with its text, keeping what went in before', async () => {
    const user = await newUser(svc, 'restore-fail');
    const backup = foreignBackup([instrumentRow(uuid(), 'DAX')]);
    backup.trades[0].stop = 200;
    await expect(user.store.restore(backup)).rejects.toThrow(
      'Stop must be below entry for a BUY and above entry for a SELL.',
    );
    const data = await user.store.loadAll();
    expect(data.accounts.map((a) => a.name)).toEqual(['Restored']);
    expect(data.trades).toEqual([]);
  });
});

describe('moving a journal between this computer and the cloud', () => {
  it('a backup of the local journal restores whole into the cloud, and the cloud export restores locally', async () => {
    const { makeStore } = await import('../storage/store');
    const { makeMemoryAdapter } = await import('../storage/testing/memoryAdapter');
    const local = makeStore(makeMemoryAdapter());
    await local.ensureSeed();
    await local.loadDemo();
    const demoTrade = (await local.loadAll()).trades[0];
    const entry = (await local.loadAll()).entries[0];
    await local.linkTrade(demoTrade.id, entry.id);
    await local.createLink({
      url: 'https://example.com/x',
      title: 'X',
      type: 'video',
      status: 'reading',
      note: null,
      entry_id: entry.id,
    });
    const localDoc = JSON.parse(JSON.stringify(await local.exportAll()));
    expect(validateBackup(localDoc).ok).toBe(true);

    const user = await newUser(svc, 'mover');
    const seeded = await user.store.loadAll();
    const counts = await user.store.restore(localDoc);
    // Both journals hold the starter instruments, categories and template entry (the same symbols,
    // names, title and text under ids of their own): those are not added again; everything else is new.
    expect(counts).toEqual({
      instruments: 0,
      categories: 0,
      accounts: 3,
      trades: localDoc.trades.length,
      daily_notes: localDoc.daily_notes.length,
      payouts: 0,
      entries: 0,
      links: 1,
      trade_links: 1,
    });
    const cloud = await user.store.loadAll();
    expect(cloud.categories).toEqual(seeded.categories);
    expect(cloud.entries.map((e) => e.id)).toEqual(seeded.entries.map((e) => e.id));
    // What pointed at the local template entry points at the cloud's own.
    expect(cloud.tradeLinks).toEqual([{ trade_id: demoTrade.id, entry_id: seeded.entries[0].id }]);
    expect(cloud.links.map((l) => l.entry_id)).toEqual([seeded.entries[0].id]);
    const symbolOf = (data: { instruments: readonly { id: string; symbol: string }[] }, id: string) =>
      data.instruments.find((i) => i.id === id)?.symbol;
    const localData = await local.loadAll();
    for (const t of localData.trades) {
      const there = cloud.trades.find((c) => c.id === t.id)!;
      expect(symbolOf(cloud, there.instrument_id)).toBe(symbolOf(localData, t.instrument_id));
      expect([there.result, there.pnl_usd, there.status]).toEqual([t.result, t.pnl_usd, t.status]);
    }

    const cloudDoc = JSON.parse(JSON.stringify(await user.store.exportAll()));
    expect(validateBackup(cloudDoc).ok).toBe(true);
    const back = await makeStore(makeMemoryAdapter()).restore(cloudDoc);
    expect(back.trades).toBe(localDoc.trades.length);
  });

  it('restores a local journal whose ids were made without a UUID generator, keeping those ids', async () => {
    // Where the web view has no UUID generator, local ids are base-36 time, a hyphen and a random tail.
    const fallback = new Map<string, string>();
    const text = JSON.stringify(foreignBackup([instrumentRow(uuid(), 'FALLBACK')])).replace(
      /[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/g,
      (id) =>
        fallback.get(id) ??
        (fallback.set(id, `m${fallback.size}x7k2q-${Math.random().toString(36).slice(2)}`), fallback.get(id)!),
    );
    const doc = JSON.parse(text) as Backup;
    const user = await newUser(svc, 'fallback-ids');
    const counts = await user.store.restore(doc);
    expect(counts).toEqual({
      instruments: 1,
      categories: 1,
      accounts: 1,
      trades: 1,
      daily_notes: 1,
      payouts: 1,
      entries: 1,
      links: 1,
      trade_links: 1,
    });
    const data = await user.store.loadAll();
    const trade = data.trades.find((t) => t.id === doc.trades[0].id)!;
    expect(trade.account_id).toBe(doc.accounts[0].id);
    expect(data.instruments.find((i) => i.id === trade.instrument_id)?.symbol).toBe('FALLBACK');
    expect(data.tradeLinks).toEqual([{ trade_id: trade.id, entry_id: doc.entries[0].id }]);
    // Such a record is then changed and removed like any other.
    await user.store.updateSettings({ active_account_id: doc.accounts[0].id });
    expect((await user.store.loadAll()).settings.active_account_id).toBe(doc.accounts[0].id);
    await user.store.deleteAccount(doc.accounts[0].id);
    expect((await user.store.loadAll()).trades.find((t) => t.id === trade.id)).toBeUndefined();
  });
});
