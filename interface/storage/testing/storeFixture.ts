// Shared set-up for the store's tests: a controllable adapter and sample records.
import { accountDefaults, presetInstrument, type Account, type Instrument } from '../../domain';
import type { PersistenceAdapter } from '../adapter';
import type { NewTradeRecord } from '../../domain/import';
import type { CloseLog, JournalBackend, OpenTradeFields } from '../backend';
import { UserError } from '../errors';
import type { Journal } from '../journal';
import { makeMemoryAdapter, type MemoryAdapter } from './memoryAdapter';
import { makeStore } from '../store';

/** A memory adapter whose loads, saves and image removals a test can fail or hold back. */
export interface TestAdapter extends PersistenceAdapter {
  readonly base: MemoryAdapter;
  loadCalls: number;
  /** Every journal view handed to `persist`, in order. */
  persisted: Journal[];
  /** Failures for the next loads / saves, used up in order. */
  loadFailures: unknown[];
  saveFailures: unknown[];
  failImageRemovals: boolean;
  removedImages: string[];
  /** While set, each save waits for `release()` before it is stored. */
  holdSaves: boolean;
  pendingSaves: number;
  release(): void;
}

export function testAdapter(journal?: Journal): TestAdapter {
  const base = makeMemoryAdapter({ journal, kind: 'local', label: 'This computer' });
  const waiting: (() => void)[] = [];
  const adapter: TestAdapter = {
    base,
    kind: base.kind,
    label: base.label,
    loadCalls: 0,
    persisted: [],
    loadFailures: [],
    saveFailures: [],
    failImageRemovals: false,
    removedImages: [],
    holdSaves: false,
    pendingSaves: 0,
    release() {
      waiting.shift()?.();
    },
    async load() {
      adapter.loadCalls++;
      await Promise.resolve();
      if (adapter.loadFailures.length > 0) throw adapter.loadFailures.shift();
      return base.load();
    },
    async persist(j) {
      adapter.persisted.push(j);
      adapter.pendingSaves++;
      try {
        if (adapter.holdSaves) await new Promise<void>((resolve) => waiting.push(resolve));
        if (adapter.saveFailures.length > 0) throw adapter.saveFailures.shift();
        await base.persist(j);
      } finally {
        adapter.pendingSaves--;
      }
    },
    images: {
      put: (path, file) => base.images.put(path, file),
      url: (path) => base.images.url(path),
      async remove(path) {
        adapter.removedImages.push(path);
        if (adapter.failImageRemovals) throw new Error(`${path}: locked`);
        await base.images.remove(path);
      },
    },
    signOut: () => base.signOut(),
  };
  return adapter;
}

/** An empty journal with the two usual instruments, so tests know every id. */
export function emptyJournal(): Journal {
  return {
    accounts: [],
    instruments: [GOLD, EURO],
    trades: [],
    notes: [],
    shots: [],
    settings: {
      session_windows: [],
      active_account_id: null,
      display_tz: 'UTC',
      checklist_items: [],
      setups: [],
      mistake_tags: [],
      dashboard_layouts: {},
    },
    categories: [],
    entries: [],
    links: [],
    tradeLinks: [],
    payouts: [],
  };
}

export const GOLD: Instrument = { id: 'inst-gold', ...presetInstrument('XAUUSD') };

export const EURO: Instrument = { id: 'inst-euro', ...presetInstrument('EURUSD') };

export function accountFields(over: Partial<Account> = {}): Omit<Account, 'id' | 'created_at' | 'updated_at'> {
  return { ...accountDefaults, name: 'Main', type: 'prop', starting_balance: 10000, ...over };
}

export function openFields(accountId: string, over: Partial<OpenTradeFields> = {}): OpenTradeFields {
  return {
    account_id: accountId,
    instrument_id: GOLD.id,
    direction: 'long',
    open_time: '2026-03-02T09:00:00.000Z',
    entry: 2000,
    stop: 1995,
    take_profit: 2010,
    lots: 1,
    session: 'London',
    h1_bias: 'bull',
    had_sweep: true,
    setup: 'General',
    entry_reason: 'Sweep of the Asian low, BOS up',
    checklist: { h1_bias: 'bull', inside_session: true, sweep: true },
    ...over,
  };
}

export function closeLog(over: Partial<CloseLog> = {}): CloseLog {
  return {
    exit: 2010,
    close_time: '2026-03-02T10:00:00.000Z',
    pnl_usd: 1000,
    fees: 0,
    peak_floating_profit_usd: 1100,
    reflection: 'Waited for the retest',
    followed_rules: true,
    mistake_tags: [],
    rule_break_notes: null,
    ...over,
  };
}

export function importRecord(accountId: string, over: Partial<NewTradeRecord> = {}): NewTradeRecord {
  return {
    account_id: accountId,
    instrument_id: GOLD.id,
    direction: 'short',
    status: 'closed',
    open_time: '2026-03-03T13:00:00.000Z',
    close_time: '2026-03-03T14:00:00.000Z',
    entry: 2000,
    stop: null,
    take_profit: null,
    exit: 1990,
    lots: 0.5,
    fees: 3.5,
    pnl_usd: 496.5,
    session: 'NY',
    h1_bias: null,
    had_sweep: null,
    setup: 'General',
    entry_reason: 'Imported from history.csv. Write the entry reason when completing the log.',
    checklist: { h1_bias: null, inside_session: true, sweep: false, bos: false, fvg: false },
    source: 'import',
    needs_reflection: true,
    reason_pending: true,
    external_id: 'T-1',
    ...over,
  };
}

/** A store over an empty journal with one account, as most tests need. */
export async function storeWithAccount(over: Partial<Account> = {}): Promise<{
  store: JournalBackend;
  adapter: TestAdapter;
  account: Account;
}> {
  const adapter = testAdapter(emptyJournal());
  const store = makeStore(adapter);
  const account = await store.createAccount(accountFields(over));
  return { store, adapter, account };
}

/** The failure of a call that must be refused, for checking its text. */
export async function refusal(call: Promise<unknown>): Promise<UserError> {
  try {
    await call;
  } catch (err) {
    if (err instanceof UserError) return err;
    throw err;
  }
  throw new Error('expected a refusal');
}

/** An image as a browser `File` would give it. */
export function imageFile(name: string, type = 'image/png', bytes = [1, 2, 3]) {
  return { name, type, arrayBuffer: async () => new Uint8Array(bytes).buffer };
}
