import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Trade } from '../domain';
import type { JournalBackend } from '../storage/backend';
import { testAccount, testInstrument, testJournal } from '../storage/testing/journalFixture';
import type { JournalData } from '../storage/journal';
import { makeStore } from '../storage/store';
import { makeMemoryAdapter } from '../storage/testing/memoryAdapter';
import { sessionFor, syncStatusOf, updateSyncStatus, type BrokerConnection } from './connections';
import { NOT_LOGGED_IN } from './session';
import { ACCOUNT_GONE, REQUEST_SPACING_MS, syncConnection } from './sync';
import { FakeBroker, type Row } from './testing/fakeBroker';
import { FakeHostBridge } from './testing/fakeHostBridge';
import { freshConnectionMemory, freshSyncMemory } from './testing/memory';

const NOW = Date.UTC(2026, 0, 5, 12, 0);
const SINCE = Date.UTC(2026, 0, 5, 8, 0);
const H = 3_600_000;

let broker: FakeBroker;
let bridge: FakeHostBridge;
let backend: JournalBackend;

function connection(over: Partial<BrokerConnection> = {}): BrokerConnection {
  return {
    id: 'c1',
    kind: 'tradelocker',
    env: 'live',
    server: 'FIRM-Live',
    email: 'trader@example.com',
    tlAccountId: '1001',
    accNum: '7',
    tlAccountName: 'Main',
    journalAccountId: 'acc-1',
    sinceMs: SINCE,
    commissions: { XAUUSD: { perLot: 3.5, pct: 0 } },
    ...over,
  };
}

// Rows in the broker's default layouts.
function positionRow(
  id: string,
  side: string,
  qty: number,
  price: number,
  openMs: number,
  pl: number | null,
  instrument = 100,
): Row {
  return [id, instrument, 'r', side, qty, price, `SL-${id}`, null, openMs, pl, 's'];
}
function stopOrderRow(id: string, stopPrice: number): Row {
  return [id, 100, 'r', 1, 'sell', 'stop', 'New', 0, null, null, stopPrice, 'GTC', null, NOW, NOW, false, null];
}
function fillRow(
  id: string,
  positionId: string,
  side: string,
  qty: number,
  price: number,
  atMs: number,
  isOpen: boolean,
): Row {
  return [
    id,
    100,
    'r',
    qty,
    side,
    'market',
    'Filled',
    qty,
    price,
    null,
    null,
    'IOC',
    null,
    atMs,
    atMs,
    isOpen,
    positionId,
    null,
    null,
    null,
    null,
    's',
  ];
}

async function run(conn: BrokerConnection, data: JournalData, onJournalChanged?: () => void) {
  const pending = syncConnection(conn, backend, data, { onJournalChanged });
  await vi.runAllTimersAsync();
  return pending;
}

async function journal(): Promise<JournalData> {
  return backend.loadAll();
}

function brokerTrades(data: JournalData): Trade[] {
  return data.trades.filter((t) => t.external_id?.startsWith('tl:'));
}

beforeEach(async () => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  freshConnectionMemory();
  freshSyncMemory();
  broker = new FakeBroker();
  broker.accountData('1001').instruments = [
    { tradableInstrumentId: 100, name: 'XAUUSD.pro' },
    { tradableInstrumentId: 300, name: 'DE40' },
  ];
  bridge = new FakeHostBridge(broker).install();
  const j = testJournal();
  j.trades = [];
  j.accounts = [testAccount('acc-1'), testAccount('acc-2', { name: 'Archived', archived: true })];
  j.instruments = [testInstrument('ins-1', 'XAUUSD')];
  j.settings = {
    ...j.settings,
    session_windows: [{ name: 'London', start: '08:00', end: '12:00', tz: 'UTC', enabled: true }],
    setups: ['Breakout', 'Range'],
  };
  backend = makeStore(makeMemoryAdapter({ journal: j }));
  await sessionFor(connection()).start(broker.issueTokens(), null);
});

afterEach(() => {
  FakeHostBridge.uninstall();
  vi.useRealTimers();
});

describe('syncConnection', () => {
  it('reads the account in order, spaced, and logs new open and closed positions', async () => {
    const d = broker.accountData('1001');
    d.positions = [positionRow('P1', 'buy', 1, 2000, NOW - H, 12.5)];
    d.orders = [stopOrderRow('SL-P1', 1990)];
    d.ordersHistory = [
      fillRow('F1', 'C1', 'buy', 2, 2010, SINCE + H, true),
      fillRow('F2', 'C1', 'sell', 2, 2015, SINCE + 2 * H, false),
    ];

    const pending = syncConnection(connection(), backend, await journal());
    await vi.advanceTimersByTimeAsync(0);
    const paths = () => broker.requests.map((r) => new URL(r.url).pathname.replace('/backend-api', ''));
    expect(paths()).toEqual(['/trade/config', '/trade/accounts/1001/instruments', '/trade/accounts/1001/positions']);
    expect(syncStatusOf('c1').running).toBe(true);
    await vi.advanceTimersByTimeAsync(REQUEST_SPACING_MS - 1);
    expect(paths()).toHaveLength(3);
    await vi.advanceTimersByTimeAsync(1);
    expect(paths().at(-1)).toBe('/trade/accounts/1001/orders');
    await vi.advanceTimersByTimeAsync(REQUEST_SPACING_MS);
    expect(broker.requests.at(-1)!.url).toBe(
      `https://live.tradelocker.com/backend-api/trade/accounts/1001/ordersHistory?from=${SINCE - 60_000}`,
    );
    expect(broker.requests.every((r) => r.headers.accNum === '7')).toBe(true);

    const result = await pending;
    expect(result).toEqual({ inserted: 2, closed: 0, updated: 0, skippedDuplicates: 0, unknownSymbols: [] });
    expect(syncStatusOf('c1')).toMatchObject({
      running: false,
      lastOk: NOW + 2 * REQUEST_SPACING_MS,
      lastError: null,
      lastErrorStatus: null,
      needsLogin: false,
      lastResult: result,
    });

    const trades = brokerTrades(await journal());
    const open = trades.find((t) => t.external_id === 'tl:7:P1')!;
    expect(open).toMatchObject({
      status: 'open',
      stop: 1990,
      current_floating_pnl_usd: 12.5,
      setup: 'Breakout',
      source: 'import',
      needs_reflection: true,
      reason_pending: true,
    });
    const closed = trades.find((t) => t.external_id === 'tl:7:C1')!;
    expect(closed).toMatchObject({
      status: 'closed',
      entry: 2010,
      exit: 2015,
      lots: 2,
      fees: 7,
      pnl_usd: 993,
      session: 'London',
    });
  });

  it('follows floating profit and closes the trade once the history shows the close', async () => {
    const d = broker.accountData('1001');
    d.positions = [positionRow('P1', 'buy', 1, 2000, SINCE + H, 12.5)];
    await run(connection(), await journal());
    const configRequests = broker.count('/trade/config');

    d.positions = [positionRow('P1', 'buy', 1, 2000, SINCE + H, -4)];
    expect(await run(connection(), await journal())).toMatchObject({ inserted: 0, updated: 1, closed: 0 });
    expect(brokerTrades(await journal())[0].current_floating_pnl_usd).toBe(-4);

    d.positions = [];
    d.ordersHistory = [
      fillRow('F1', 'P1', 'buy', 1, 2000, SINCE + H, true),
      fillRow('F2', 'P1', 'sell', 1, 1995, NOW, false),
    ];
    expect(await run(connection(), await journal())).toMatchObject({ inserted: 0, updated: 0, closed: 1 });
    expect(brokerTrades(await journal())[0]).toMatchObject({
      status: 'closed',
      exit: 1995,
      pnl_usd: -503.5,
      fees: 3.5,
      current_floating_pnl_usd: null,
    });

    // Configuration and instrument names are fetched once per connection.
    expect(broker.count('/trade/config')).toBe(configRequests);
    expect(broker.count('/instruments')).toBe(1);
  });

  it('reads the history from the oldest open broker trade of the account', async () => {
    const d = broker.accountData('1001');
    d.positions = [positionRow('OLD', 'buy', 1, 2000, SINCE + H, 1)];
    await run(connection(), await journal());
    // A later start instant: the open trade still sets where the history begins.
    await run(connection({ sinceMs: NOW }), await journal());
    expect(new URL(broker.requests.at(-1)!.url).searchParams.get('from')).toBe(String(SINCE + H - 60_000));
  });

  it('encodes a broker account id as one path segment', async () => {
    broker.accounts = [{ id: 'a/b c?', accNum: '7' }];
    broker.accountData('a/b c?');
    await run(connection({ tlAccountId: 'a/b c?' }), await journal());
    expect(broker.requests[1].url).toBe(
      'https://live.tradelocker.com/backend-api/trade/accounts/a%2Fb%20c%3F/instruments',
    );
    expect(syncStatusOf('c1').lastError).toBeNull();
  });

  it('returns null and changes nothing while a run of the connection is in progress', async () => {
    const first = syncConnection(connection(), backend, await journal());
    const statusDuring = syncStatusOf('c1');
    expect(await syncConnection(connection(), backend, await journal())).toBeNull();
    expect(syncStatusOf('c1')).toBe(statusDuring);
    await vi.runAllTimersAsync();
    expect(await first).not.toBeNull();
  });

  it('fails every run for a deleted journal account, and serves an archived one', async () => {
    expect(await run(connection({ journalAccountId: 'gone' }), await journal())).toBeNull();
    expect(syncStatusOf('c1')).toMatchObject({ lastError: ACCOUNT_GONE, needsLogin: false, running: false });
    expect(broker.requests).toHaveLength(0);

    broker.accountData('1001').positions = [positionRow('P1', 'buy', 1, 2000, SINCE + H, 1)];
    await run(connection({ id: 'c2', journalAccountId: 'acc-2' }), await journal());
    expect((await journal()).trades.filter((t) => t.account_id === 'acc-2')).toHaveLength(1);
  });

  it('keeps the last success through a failure and clears the failure on the next success', async () => {
    const ok = await run(connection(), await journal());
    const lastOk = syncStatusOf('c1').lastOk;
    broker.overrides.set('/positions', { status: 500, body: '{"message":"Internal error"}' });
    expect(await run(connection(), await journal())).toBeNull();
    expect(syncStatusOf('c1')).toMatchObject({
      running: false,
      lastOk,
      lastError: 'TradeLocker 500: Internal error',
      lastErrorStatus: 500,
      needsLogin: false,
      lastResult: ok,
    });

    bridge.vault.clear();
    broker.revokeAccessTokens();
    broker.overrides.clear();
    await run(connection(), await journal());
    expect(syncStatusOf('c1')).toMatchObject({ lastError: NOT_LOGGED_IN, needsLogin: true });

    await sessionFor(connection()).start(broker.issueTokens(), null);
    await run(connection(), await journal());
    expect(syncStatusOf('c1')).toMatchObject({ lastError: null, needsLogin: false });
  });

  it('asks for the configuration again when fetching it failed', async () => {
    broker.overrides.set('/trade/config', { status: 503, body: '' });
    await run(connection(), await journal());
    expect(syncStatusOf('c1').lastError).toBe('TradeLocker 503: request failed');
    broker.overrides.clear();
    await run(connection(), await journal());
    expect(broker.count('/trade/config')).toBe(2);
    expect(syncStatusOf('c1').lastError).toBeNull();
  });

  it('turns a non-broker failure into the status text', async () => {
    const failing = { ...backend, importTrades: async () => Promise.reject('disk full') } as JournalBackend;
    broker.accountData('1001').positions = [positionRow('P1', 'buy', 1, 2000, SINCE + H, 1)];
    const pending = syncConnection(connection(), failing, await journal());
    await vi.runAllTimersAsync();
    expect(await pending).toBeNull();
    expect(syncStatusOf('c1')).toMatchObject({ lastError: 'disk full', needsLogin: false });
  });

  it('reports unmatched broker instruments', async () => {
    broker.accountData('1001').positions = [positionRow('X', 'buy', 1, 15000, SINCE + H, 1, 300)];
    expect(await run(connection(), await journal())).toMatchObject({ inserted: 0, unknownSymbols: ['DE40'] });
  });

  it('uses the column layouts of the configuration', async () => {
    broker.config = {
      d: {
        positionsConfig: {
          columns: [
            { id: 'side' },
            { id: 'id' },
            { id: 'tradableInstrumentId' },
            { id: 'qty' },
            { id: 'avgPrice' },
            { id: 'openDate' },
          ],
        },
      },
    };
    broker.accountData('1001').positions = [['sell', 'S1', 100, 0.5, 2100, SINCE + H]];
    await run(connection(), await journal());
    expect(brokerTrades(await journal())[0]).toMatchObject({
      external_id: 'tl:7:S1',
      direction: 'short',
      lots: 0.5,
      entry: 2100,
    });
  });
});

describe('syncConnection against journal data older than its own changes', () => {
  it('does not insert again after a run that failed half-way', async () => {
    const d = broker.accountData('1001');
    d.positions = [positionRow('P2', 'buy', 1, 2000, SINCE + 2 * H, 1)];
    d.ordersHistory = [
      fillRow('F1', 'P1', 'buy', 1, 2000, SINCE + H, true),
      fillRow('F2', 'P1', 'sell', 1, 2010, NOW - 1000, false),
    ];
    // An open trade for P1 from an earlier run, which this run closes.
    await backend.importTrades([
      {
        account_id: 'acc-1',
        instrument_id: 'ins-1',
        direction: 'long',
        status: 'open',
        open_time: new Date(SINCE + H).toISOString(),
        close_time: null,
        entry: 2000,
        stop: null,
        take_profit: null,
        exit: null,
        lots: 1,
        fees: 0,
        pnl_usd: null,
        session: 'London',
        h1_bias: null,
        had_sweep: null,
        setup: 'General',
        entry_reason: 'x',
        checklist: null,
        source: 'import',
        needs_reflection: true,
        reason_pending: true,
        external_id: 'tl:7:P1',
      },
    ]);
    const stale = await journal();
    const flaky = {
      ...backend,
      syncClose: vi.fn(async () => Promise.reject(new Error('Save failed'))),
    } as JournalBackend;

    const changed = vi.fn();
    const pending = syncConnection(connection(), flaky, stale, { onJournalChanged: changed });
    await vi.runAllTimersAsync();
    expect(await pending).toBeNull();
    expect(changed).toHaveBeenCalledOnce();
    expect(
      brokerTrades(await journal())
        .map((t) => t.external_id)
        .sort(),
    ).toEqual(['tl:7:P1', 'tl:7:P2']);

    // The caller still holds the data of before the failed run.
    expect(await run(connection(), stale)).toMatchObject({ inserted: 0, closed: 1 });
    const after = brokerTrades(await journal());
    expect(after).toHaveLength(2);
    expect(after.find((t) => t.external_id === 'tl:7:P1')).toMatchObject({ status: 'closed', exit: 2010 });
  });

  it('does not insert again when the caller has not reloaded after a successful run', async () => {
    broker.accountData('1001').positions = [positionRow('P1', 'buy', 1, 2000, SINCE + H, 1)];
    const stale = await journal();
    await run(connection(), stale);
    expect(await run(connection(), stale)).toMatchObject({ inserted: 0 });
    expect(brokerTrades(await journal())).toHaveLength(1);
  });

  it('plans against the given data once it shows the earlier changes', async () => {
    broker.accountData('1001').positions = [positionRow('P1', 'buy', 1, 2000, SINCE + H, 1)];
    await run(connection(), await journal());
    const loads = vi.spyOn(backend, 'loadAll');
    const fresh = await journal();
    loads.mockClear();
    await run(connection(), fresh);
    expect(loads).not.toHaveBeenCalled();
  });

  it('reports no partial change when a run fails before applying anything', async () => {
    updateSyncStatus('c1', { lastOk: 1 });
    const changed = vi.fn();
    broker.overrides.set('/orders', { status: 500, body: '' });
    await run(connection(), await journal(), changed);
    expect(changed).not.toHaveBeenCalled();
    expect(syncStatusOf('c1').lastOk).toBe(1);
  });
});
