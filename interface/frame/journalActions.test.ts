import { describe, expect, it } from 'vitest';
import { defaultSessionWindows, defaultSettings } from '../domain';
import type { JournalBackend } from '../storage/backend';
import type { Journal, JournalData } from '../storage/journal';
import { makeStore } from '../storage/store';
import { testAccount, testInstrument, testTrade } from '../storage/testing/journalFixture';
import { makeMemoryAdapter } from '../storage/testing/memoryAdapter';
import { openFields } from '../storage/testing/storeFixture';
import { journalActions, ScreenshotsNotSaved, type JournalActions } from './journalActions';

function journal(): Journal {
  return {
    accounts: [testAccount('acc-1')],
    instruments: [testInstrument()],
    trades: [testTrade('t-open', { status: 'open', close_time: null, exit: null, pnl_usd: null }), testTrade('t-1')],
    notes: [],
    shots: [],
    settings: defaultSettings(defaultSessionWindows),
    categories: [{ id: 'cat-1', name: 'Rules', sort_order: 0 }],
    entries: [],
    links: [],
    tradeLinks: [],
    payouts: [],
  };
}

function setup(patch: (b: JournalBackend) => JournalBackend = (b) => b) {
  const backend = patch(makeStore(makeMemoryAdapter({ journal: journal(), kind: 'local', label: 'This computer' })));
  let loaded: JournalData | null = null;
  const seen = { reloads: 0, tradePatches: [] as string[], dataPatches: 0 };
  const reload = async () => {
    seen.reloads += 1;
    loaded = await backend.loadAll();
  };
  const actions = journalActions({
    backend,
    mutate: async (fn) => {
      const result = await fn(backend);
      await reload();
      return result;
    },
    reload,
    patchTrade: (trade) => seen.tradePatches.push(trade.id),
    patchData: (next) => {
      seen.dataPatches += 1;
      if (loaded && typeof next === 'function') loaded = next(loaded);
    },
    setActiveAccount: () => {},
  });
  return { backend, actions, seen, loaded: () => loaded };
}

const png = (name: string) => ({ name, type: 'image/png', arrayBuffer: async () => new ArrayBuffer(4) }) as File;

describe('how each change reaches the pages', () => {
  const cases: [string, (a: JournalActions) => Promise<unknown>, 'reload' | 'patch' | 'neither'][] = [
    ['opening a trade with screenshots', (a) => a.openTrade(openFields('acc-1'), [png('a.png')]), 'reload'],
    ['editing a trade', (a) => a.editTrade('t-1', { lots: 0.2 }), 'reload'],
    ['deleting a trade', (a) => a.deleteTrade('t-1'), 'reload'],
    ['linking a trade to an entry', (a) => a.linkTrade('t-1', 'e-1'), 'reload'],
    ['changing an account', (a) => a.updateAccount('acc-1', { name: 'Main' }), 'reload'],
    ['changing the settings', (a) => a.updateSettings({ setups: ['Breakout'] }), 'reload'],
    ['moving categories', (a) => a.moveCategories([{ id: 'cat-1', sort_order: 3 }]), 'reload'],
    ['saving trade notes', (a) => a.saveTradeNotes('t-1', { notes: 'held well' }), 'patch'],
    ['saving the floating profit', (a) => a.saveFloatingProfit('t-open', { current_floating_pnl_usd: 12 }), 'patch'],
    ['renaming a category', (a) => a.renameCategory('cat-1', 'Playbook'), 'patch'],
    ['saving a daily note', (a) => a.saveDailyNote('acc-1', '2024-03-04', { pre_session_plan: 'wait' }), 'neither'],
    ['adding screenshots', (a) => a.uploadScreenshots('t-1', [png('a.png')], 'other'), 'neither'],
  ];
  it.each(cases)('%s', async (_name, act, how) => {
    const { actions, seen } = setup();
    await act(actions);
    const patched = seen.tradePatches.length + seen.dataPatches > 0;
    expect({ reloaded: seen.reloads > 0, patched }).toEqual({ reloaded: how === 'reload', patched: how === 'patch' });
  });

  it('patches the loaded journal with what the store kept', async () => {
    const { actions, seen, loaded } = setup();
    await actions.updateSettings({});
    await actions.renameCategory('cat-1', 'Playbook');
    expect(loaded()?.categories).toEqual([{ id: 'cat-1', name: 'Playbook', sort_order: 0 }]);
    const stored = await actions.saveTradeNotes('t-1', { notes: 'held well' });
    expect(stored.notes).toBe('held well');
    expect(seen.tradePatches).toEqual(['t-1']);
  });
});

describe('a refused change', () => {
  it('reaches the caller with the store text, and nothing is reloaded or patched', async () => {
    const { actions, seen } = setup();
    await expect(actions.editTrade('t-1', { stop: null, entry: null as unknown as number })).rejects.toThrow();
    await expect(actions.saveTradeNotes('gone', { notes: 'x' })).rejects.toThrow('Trade not found');
    expect(seen).toEqual({ reloads: 0, tradePatches: [], dataPatches: 0 });
  });
});

describe('a failed import', () => {
  it('still reloads, so that what the store kept before failing shows', async () => {
    const { actions, seen } = setup((b) => ({
      ...b,
      importTrades: async () => {
        throw new Error('batch 2 failed');
      },
    }));
    await expect(actions.importTrades([])).rejects.toThrow('batch 2 failed');
    expect(seen.reloads).toBe(1);
  });
});

describe('opening a trade with screenshots', () => {
  it('reloads when the trade was stored but an upload after it failed, and hands the failure on', async () => {
    const { actions, seen, loaded } = setup((b) => ({
      ...b,
      // As the cloud does: the trade stored, then an upload refused.
      openTrade: async (fields, files = []) => {
        await b.openTrade(fields);
        throw new ScreenshotsNotSaved(files, new Error('quota exceeded'));
      },
    }));
    const failure = await actions.openTrade(openFields('acc-1'), [png('a.png')]).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ScreenshotsNotSaved);
    expect((failure as ScreenshotsNotSaved).notSaved.map((f) => f.name)).toEqual(['a.png']);
    expect(seen.reloads).toBe(1);
    expect(loaded()?.trades).toHaveLength(3);
  });

  it('reloads nothing when the trade was refused', async () => {
    const { actions, seen } = setup();
    await expect(actions.openTrade(openFields('acc-1', { entry_reason: '' }), [png('a.png')])).rejects.toThrow(
      'Reason for entry is required',
    );
    expect(seen.reloads).toBe(0);
  });
});

describe('uploading screenshots', () => {
  it('uploads one after another and names the files the first failure left unsaved', async () => {
    const tried: string[] = [];
    const { actions } = setup((b) => ({
      ...b,
      uploadScreenshot: async (tradeId, file, stage) => {
        tried.push(file.name);
        if (file.name === 'b.png') throw new Error('disk full');
        return b.uploadScreenshot(tradeId, file, stage);
      },
    }));
    const failure = await actions
      .uploadScreenshots('t-1', [png('a.png'), png('b.png'), png('c.png')], 'close')
      .catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ScreenshotsNotSaved);
    expect((failure as ScreenshotsNotSaved).message).toBe('disk full');
    expect((failure as ScreenshotsNotSaved).notSaved.map((f) => f.name)).toEqual(['b.png', 'c.png']);
    expect(tried).toEqual(['a.png', 'b.png']);
  });
});
