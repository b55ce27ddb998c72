import type { PersistenceAdapter } from './adapter';
import type { JournalBackend } from './backend';
import { DEMO_ALREADY_LOADED, makeDemoData } from './demo';
import { newId, nowIso } from './ids';
import { makeJournalView, snapshotJournal, type Journal } from './journal';
import { UserError } from './errors';
import { exportJournal, restoreJournal } from './journalBackup';
import { checkRecord } from './recordCheck';
import { recordOperations, removeAccount } from './storeRecords';
import type { StoreContext } from './storeContext';
import { tradeOperations } from './storeTrades';

export { UserError, errorMessage } from './errors';
export { newId, nowIso } from './ids';
export type { Journal, JournalData } from './journal';
export type { ImageFile, ImageStore, PersistenceAdapter } from './adapter';
export type * from './backend';
export { CLOSED_CORRECTABLE_FIELDS, OPEN_CORRECTABLE_FIELDS } from './backend';
export { deriveTradeFields, imageExtension } from './derive';
export { starterJournal, STARTER_CATEGORIES, STARTER_INSTRUMENTS } from './starter';
export { makeDemoData } from './demo';

/** Operations that only read (or leave the back-end) and so never save. */
export const NON_PERSISTING_METHODS = [
  'kind',
  'userEmail',
  'signOut',
  'loadAll',
  'listScreenshots',
  'listDailyNotes',
  'resolveImage',
  'exportAll',
] as const;

/**
 * The journal store: the whole journal in memory, loaded once on first need,
 * every change applied there and then saved through the adapter, one save at a time.
 */
export function makeStore(adapter: PersistenceAdapter): JournalBackend {
  let loaded: Journal | null = null;
  let loading: Promise<Journal> | null = null;

  function ensureLoaded(): Promise<Journal> {
    if (loaded) return Promise.resolve(loaded);
    // Callers that arrive while a load runs share it; a failed load is forgotten so the next call retries.
    loading ??= adapter.load().then(
      (journal) => {
        loaded = journal;
        loading = null;
        return journal;
      },
      (err: unknown) => {
        loading = null;
        throw err;
      },
    );
    return loading;
  }

  let saveQueue: Promise<unknown> = Promise.resolve();
  // Images whose screenshot rows are gone from the journal in memory, not yet from storage.
  let imagesToRemove: string[] = [];

  /**
   * Queues one save of the journal as it stands when that save starts. The images
   * of the rows it drops are removed after it, one after another: a stop before
   * then leaves every row with its image, a stop after leaves at most an unused file.
   */
  function queueSave(): Promise<void> {
    const save = async () => {
      if (!loaded) return;
      const due = imagesToRemove;
      imagesToRemove = [];
      try {
        await adapter.persist(snapshotJournal(loaded));
      } catch (error) {
        // The rows are still stored: their images wait for the next save that succeeds.
        imagesToRemove = due.concat(imagesToRemove);
        throw error;
      }
      for (const path of due) {
        try {
          await adapter.images.remove(path);
        } catch {
          // The rows are gone; an image left behind is harmless.
        }
      }
    };
    const done = saveQueue.then(save);
    saveQueue = done.catch(() => undefined);
    return done;
  }

  /** Runs the change, then waits for its own save; a failed save fails the call but keeps the change. */
  function saving<A extends unknown[], R>(op: (...args: A) => Promise<R>): (...args: A) => Promise<R> {
    return async (...args: A) => {
      const result = await op(...args);
      await queueSave();
      return result;
    };
  }

  // What loadAll hands out: the store's own records, frozen, in lists kept from one
  // call to the next while they do not change.
  const view = makeJournalView();

  const ctx: StoreContext = {
    adapter,
    journal: ensureLoaded,
    removeImagesAfterSave(paths) {
      for (const path of paths) imagesToRemove.push(path);
    },
  };
  const trades = tradeOperations(ctx);
  const records = recordOperations(ctx);

  async function ensureSeed(): Promise<void> {
    await ensureLoaded();
  }

  async function loadDemo(): Promise<void> {
    const j = await ensureLoaded();
    if (j.accounts.some((a) => a.is_demo)) throw new UserError(DEMO_ALREADY_LOADED);
    const nowMs = Date.now();
    const demo = makeDemoData(nowMs, j.instruments, j.settings.session_windows, nowMs % 1000);
    // A second load with the same seed draws the same ids; those get fresh ones.
    const taken = new Set<string>([...j.accounts, ...j.trades, ...j.notes].map((r) => r.id));
    const accountIds = new Map<string, string>();
    const fresh = (id: string) => {
      const next = taken.has(id) ? newId() : id;
      taken.add(next);
      return next;
    };
    const accounts = demo.accounts.map((a) => {
      const id = fresh(a.id);
      accountIds.set(a.id, id);
      return checkRecord('accounts', { ...a, id });
    });
    const demoTrades = demo.trades.map((t) =>
      checkRecord('trades', { ...t, id: fresh(t.id), account_id: accountIds.get(t.account_id) ?? t.account_id }),
    );
    const notes = demo.notes.map((n) =>
      checkRecord('daily_notes', { ...n, id: fresh(n.id), account_id: accountIds.get(n.account_id) ?? n.account_id }),
    );
    j.accounts.push(...accounts);
    j.trades.push(...demoTrades);
    j.notes.push(...notes);
  }

  async function clearDemo(): Promise<void> {
    const j = await ensureLoaded();
    for (const id of j.accounts.filter((a) => a.is_demo).map((a) => a.id)) removeAccount(ctx, j, id);
  }

  // Each operation outside NON_PERSISTING_METHODS gets one save after it succeeds;
  // composites (logClosedTrade, clearDemo) work on unwrapped pieces, so they save once.
  const operations: Omit<JournalBackend, 'kind'> = {
    userEmail: async () => adapter.label,
    signOut: () => adapter.signOut(),
    ensureSeed,
    loadAll: async () => view(await ensureLoaded()),
    ...records,
    ...trades,
    loadDemo,
    clearDemo,
    exportAll: async () => exportJournal(await ensureLoaded(), nowIso()),
    restore: async (backup) => restoreJournal(await ensureLoaded(), backup, newId),
  };
  const readOnly = new Set<string>(NON_PERSISTING_METHODS);
  const backend: Record<string, unknown> = { kind: adapter.kind };
  for (const [name, op] of Object.entries(operations)) {
    backend[name] = readOnly.has(name) ? op : saving(op as (...args: unknown[]) => Promise<unknown>);
  }
  return backend as unknown as JournalBackend;
}
