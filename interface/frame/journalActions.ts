'use client';
// Every change a page or dialog makes to the journal, by name: `useJournalActions()`, the one
// door to the back-end (pages and the frame read through `useData` and storage's read hooks).
// Each action decides once how the pages see its change. Most go through `mutate`, so the
// journal reloads after the store is done; the few edits made in place while the user types or
// clicks (an open trade's floating profit, trade notes and excursion prices, library entries
// and links, a category's name) patch the loaded journal instead; daily notes and screenshots,
// which the loaded journal does not hold, do neither. A failure reaches the caller unchanged,
// and nothing is reloaded or patched after it.
import { useMemo } from 'react';
import type { BrokerConnection, SyncResult } from '../broker/connections';
import { syncConnection } from '../broker/sync';
import type { Account, LibraryEntry, LibraryLink, Trade } from '../domain';
import { createAccountOnce, resetBlownAccount, type CreationMemo } from '../storage/accountReset';
import type { ImageFile } from '../storage/adapter';
import type { DailyNoteFields, JournalBackend, NewAccount, ScreenshotStage } from '../storage/backend';
import type { JournalData } from '../storage/journal';
import { useJournalAccess, type JournalAccess } from '../storage/journalAccess';
import { ScreenshotsNotSaved, uploadInTurn } from '../storage/screenshotUploads';

type Backend = JournalBackend;
type Args<K extends keyof Backend> = Backend[K] extends (...args: infer A) => unknown ? A : never;
type Result<K extends keyof Backend> = Backend[K] extends (...args: never[]) => Promise<infer R> ? R : never;

export { ScreenshotsNotSaved } from '../storage/screenshotUploads';

/** The actions over one back-end and one loaded journal; `useJournalActions` builds them for a page. */
export function journalActions({ backend, mutate, reload, patchTrade, patchData, setActiveAccount }: JournalAccess) {
  /**
   * The store's operation, then a reload. A trade form's save paints its toast and closes
   * first (`paintFirst`): the pages' redraw over a large journal follows in the next frames.
   */
  const reloading =
    <K extends keyof Backend>(name: K, paintFirst = false) =>
    (...args: Args<K>): Promise<Result<K>> =>
      mutate((b) => (b[name] as (...a: Args<K>) => Promise<Result<K>>)(...args), { paintFirst });

  const withScreenshots =
    <K extends 'openTrade' | 'closeTrade'>(name: K) =>
    async (...args: Args<K>): Promise<Result<K>> => {
      try {
        return await reloading(name, true)(...args);
      } catch (failure) {
        if (failure instanceof ScreenshotsNotSaved) await reload();
        throw failure;
      }
    };

  /** A trade's fields written and the loaded trade replaced by the stored one. */
  const tradeInPlace = async (tradeId: string, patch: Partial<Trade>) => {
    const stored = await backend.updateTrade(tradeId, patch);
    patchTrade(stored);
    return stored;
  };

  return {
    // The trade's life: the journal reloads after each.
    /**
     * The trade opened or closed with the form's screenshots. Where the trade was stored
     * but an upload failed after it (the cloud's uploads are requests of their own), the
     * journal reloads all the same, so that the change shows.
     */
    openTrade: withScreenshots('openTrade'),
    closeTrade: withScreenshots('closeTrade'),
    logClosedTrade: reloading('logClosedTrade', true),
    completeImport: reloading('completeImport'),
    addReason: reloading('addReason'),
    editTrade: reloading('editTrade'),
    deleteTrade: reloading('deleteTrade'),
    /**
     * A failed import may have stored part of the list (the cloud writes in batches): the
     * journal reloads either way, so that a preview shows what arrived as duplicates.
     */
    importTrades: async (...args: Args<'importTrades'>): Promise<number> => {
      try {
        return await mutate((b) => b.importTrades(...args));
      } catch (failure) {
        await reload();
        throw failure;
      }
    },
    linkTrade: reloading('linkTrade'),
    unlinkTrade: reloading('unlinkTrade'),

    // Accounts, instruments, settings, payouts, demo data and restore: reloaded.
    createAccount: reloading('createAccount'),
    updateAccount: reloading('updateAccount'),
    deleteAccount: reloading('deleteAccount'),
    createInstrument: reloading('createInstrument'),
    updateInstrument: reloading('updateInstrument'),
    deleteInstrument: reloading('deleteInstrument'),
    updateSettings: reloading('updateSettings'),
    createPayout: reloading('createPayout'),
    deletePayout: reloading('deletePayout'),
    loadDemo: reloading('loadDemo'),
    clearDemo: reloading('clearDemo'),
    restore: reloading('restore'),
    /** The first account of the first-run wizard, created once however often finishing is retried. */
    createFirstAccount: (fields: NewAccount, memo: CreationMemo): Promise<Account> =>
      mutate((b) => (memo.created ? b.updateAccount(memo.created.id, fields) : createAccountOnce(b, fields, memo))),
    /**
     * The blown account archived under the given name and a fresh one with its rules started;
     * retried after a failure, only what is left is done.
     */
    resetBlownAccount: (account: Account, archiveName: string): Promise<Account> =>
      mutate((b) => resetBlownAccount(account, b, archiveName)),

    // The library: new and deleted records reload; edits in place patch.
    createCategory: reloading('createCategory'),
    deleteCategory: reloading('deleteCategory'),
    /** New places in the list, one category after another. */
    moveCategories: (moves: readonly { id: string; sort_order: number }[]): Promise<void> =>
      mutate(async (b) => {
        for (const m of moves) await b.updateCategory(m.id, { sort_order: m.sort_order });
      }),
    renameCategory: async (id: string, name: string): Promise<void> => {
      await backend.updateCategory(id, { name });
      patchData((d) => ({ ...d, categories: d.categories.map((c) => (c.id === id ? { ...c, name } : c)) }));
    },
    createEntry: reloading('createEntry'),
    deleteEntry: reloading('deleteEntry'),
    updateEntry: async (id: string, patch: Partial<LibraryEntry>): Promise<LibraryEntry> => {
      const stored = await backend.updateEntry(id, patch);
      patchData((d) => ({ ...d, entries: d.entries.map((e) => (e.id === stored.id ? stored : e)) }));
      return stored;
    },
    createLink: reloading('createLink'),
    deleteLink: reloading('deleteLink'),
    /** Shown at once; the store is told after. */
    updateLink: async (id: string, patch: Partial<LibraryLink>): Promise<void> => {
      patchData((d) => ({ ...d, links: d.links.map((l) => (l.id === id ? { ...l, ...patch } : l)) }));
      await backend.updateLink(id, patch);
    },

    /**
     * One synchronisation run of a broker connection, planned against the given journal. The
     * journal reloads when the run wrote to it, also when it failed after writing part of its
     * plan; a failure is the connection's status, and the result is then null.
     */
    syncBroker: async (connection: BrokerConnection, data: JournalData): Promise<SyncResult | null> => {
      let changedBeforeFailure = false;
      const result = await syncConnection(connection, backend, data, {
        onJournalChanged: () => {
          changedBeforeFailure = true;
        },
      });
      const changed = result ? result.inserted + result.closed + result.updated > 0 : changedBeforeFailure;
      if (changed) await reload();
      return result;
    },

    /** The account shown from now on; the settings remember it in the background, with no reload. */
    setActiveAccount,
    /** The journal loaded again (the load-error panel's "Retry"). */
    refresh: (): Promise<void> => reload(),
    /**
     * Leaves this back-end: the cloud ends its session, the journal on this computer forgets the
     * storage choice ("Switch storage"). Nothing reloads: the caller goes to the login page.
     */
    signOut: (): Promise<void> => backend.signOut(),

    // Edits in place on a trade.
    saveTradeNotes: tradeInPlace,
    saveFloatingProfit: tradeInPlace,

    // Kept by the pages themselves, not in the loaded journal.
    saveDailyNote: (accountId: string, day: string, fields: DailyNoteFields) =>
      backend.upsertDailyNote(accountId, day, fields),
    /** One file after another; the first failure stops the rest. */
    uploadScreenshots: (tradeId: string, files: readonly ImageFile[], stage: ScreenshotStage): Promise<void> =>
      uploadInTurn(backend, tradeId, files, stage),
    deleteScreenshot: (shot: Parameters<Backend['deleteScreenshot']>[0]) => backend.deleteScreenshot(shot),
    uploadLibraryImage: (file: ImageFile) => backend.uploadLibraryImage(file),
  };
}

export type JournalActions = ReturnType<typeof journalActions>;

/** The journal's actions for the back-end in use; the same object for the provider's life. */
export function useJournalActions(): JournalActions {
  const access = useJournalAccess();
  return useMemo(() => journalActions(access), [access]);
}
