// @vitest-environment jsdom
import { act, cleanup, render, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, test, vi } from 'vitest';
import { defaultSessionWindows, defaultSettings, displayTz, type Account } from '../domain';
import type { JournalBackend } from './backend';
import {
  DataProvider,
  EMPTY_DATA,
  pickActiveAccount,
  cloudSession,
  loadedOnUse,
  useAccountTrades,
  useData,
  type BackendChoice,
  type DataContextValue,
  type SessionWatch,
} from './DataProvider';
import { useJournalAccess, type JournalAccess } from './journalAccess';
import { testAccount, testJournal, testTrade } from './testing/journalFixture';
import type { JournalData } from './journal';
import { makeStore, UserError } from './store';
import { makeMemoryAdapter } from './testing/memoryAdapter';
import { cloudStore } from './cloud/cloudStore';
import type { SupabaseClient } from '@supabase/supabase-js';

function journalData(fields: Partial<JournalData> = {}): JournalData {
  const j = testJournal();
  return {
    accounts: j.accounts,
    instruments: j.instruments,
    settings: j.settings,
    trades: j.trades,
    categories: j.categories,
    entries: j.entries,
    links: j.links,
    tradeLinks: j.tradeLinks,
    payouts: j.payouts,
    ...fields,
  };
}

/** A back-end whose loads are answered by hand, to order overlapping reloads. */
function fakeBackend() {
  const loads: { resolve: (d: JournalData) => void; reject: (e: unknown) => void }[] = [];
  const backend = {
    kind: 'local',
    ensureSeed: vi.fn(async () => {}),
    userEmail: vi.fn(async () => 'This computer'),
    loadAll: vi.fn(
      () =>
        new Promise<JournalData>((resolve, reject) => {
          loads.push({ resolve, reject });
        }),
    ),
    updateSettings: vi.fn(async () => {}),
  };
  return { backend: backend as unknown as JournalBackend & typeof backend, loads };
}

/** What the pages read and, beside it, what the journal's actions are built over. */
type Provided = DataContextValue & JournalAccess;

function mount(choice: BackendChoice) {
  let current!: Provided;
  function Probe() {
    current = { ...useData(), ...useJournalAccess() };
    return null;
  }
  render(
    <DataProvider choose={() => choice}>
      <Probe />
    </DataProvider>,
  );
  return () => current;
}

beforeEach(() => localStorage.clear());
afterEach(cleanup);

describe('pickActiveAccount', () => {
  const accounts: Account[] = [
    testAccount('live', { type: 'live' }),
    testAccount('archived', { archived: true }),
    testAccount('prop-1'),
    testAccount('prop-2'),
  ];
  const data = (active: string | null = null, list = accounts) =>
    journalData({ accounts: list, settings: { ...defaultSettings(defaultSessionWindows), active_account_id: active } });

  test.each<[string, JournalData, string | null, string | null, string | null]>([
    ['keeps a usable current account', data('prop-2'), 'live', 'prop-1', 'live'],
    ['never keeps an archived one: the settings choice comes next', data('prop-2'), 'archived', 'prop-1', 'prop-2'],
    ['then the device choice', data('archived'), null, 'prop-2', 'prop-2'],
    ['then the first prop account', data('gone'), null, 'gone-too', 'prop-1'],
    ['then the first account', data(null, [accounts[0], accounts[1]]), null, null, 'live'],
    ['none when all are archived', data(null, [accounts[1]]), 'archived', 'archived', null],
  ])('%s', (_name, journal, current, device, expected) => {
    if (device !== null) localStorage.setItem('fh_active_account', device);
    expect(pickActiveAccount(journal, current)).toBe(expected);
  });
});

describe('DataProvider', () => {
  it('refuses useData outside the provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => renderHook(() => useData())).toThrow('useData outside DataProvider');
  });

  it('uses the cloud without a storage choice and, without a session, is signed out', async () => {
    let data!: Provided;
    function Probe() {
      data = { ...useData(), ...useJournalAccess() };
      return null;
    }
    render(
      <DataProvider>
        <Probe />
      </DataProvider>,
    );
    await waitFor(() => expect(data.status).toBe('signed_out'));
    expect(data.backend.kind).toBe(cloudStore.kind);
    expect(data.storageKind).toBe(cloudStore.kind);
    // Its operations are the cloud store's, once its code has loaded.
    const outcome = (call: Promise<unknown>) =>
      call.then(
        (value) => ({ value }),
        (error) => ({ error: String(error) }),
      );
    expect(await outcome(data.backend.userEmail())).toEqual(await outcome(cloudStore.userEmail()));
  });

  it("loads a back-end's code on its first operation, once, and runs each operation on it", async () => {
    const real = { kind: 'cloud', userEmail: vi.fn(async () => 'me@example.test'), deleteTrade: vi.fn(async () => {}) };
    const load = vi.fn(async () => real as unknown as JournalBackend);
    const backend = loadedOnUse('cloud', load);
    expect(backend.kind).toBe('cloud');
    expect(backend.userEmail).toBe(backend.userEmail);
    // Awaiting the back-end itself (a promise's result) neither loads nor calls anything.
    expect(await Promise.resolve(backend)).toBe(backend);
    expect(load).not.toHaveBeenCalled();
    await expect(backend.userEmail()).resolves.toBe('me@example.test');
    await backend.deleteTrade('tr-1');
    expect(real.deleteTrade).toHaveBeenCalledWith('tr-1');
    expect(load).toHaveBeenCalledTimes(2);

    const failing = loadedOnUse('cloud', async () => {
      throw new Error('Loading chunk 12 failed.');
    });
    await expect(failing.userEmail()).rejects.toThrow('Loading chunk 12 failed.');
  });

  it('follows the cloud sign-in: a session, sign-out events and events without a session', async () => {
    let emit!: (event: string, session: unknown) => void;
    const unsubscribe = vi.fn();
    const client = {
      auth: {
        getSession: async () => ({ data: { session: { user: {} } } }),
        onAuthStateChange: (cb: typeof emit) => {
          emit = cb;
          return { data: { subscription: { unsubscribe } } };
        },
      },
    } as unknown as SupabaseClient;
    const watch = cloudSession(() => client);
    expect(await watch.hasSession()).toBe(true);
    const seen: boolean[] = [];
    const stop = watch.onChange((signedIn) => seen.push(signedIn));
    emit('TOKEN_REFRESHED', { user: {} });
    emit('SIGNED_OUT', null);
    emit('USER_UPDATED', null);
    expect(seen).toEqual([false, false]);
    stop();
    expect(unsubscribe).toHaveBeenCalled();
    const unconfigured = cloudSession(() => {
      throw new Error('This build has no cloud project configured.');
    });
    await expect(unconfigured.hasSession()).rejects.toThrow();
    expect(() => unconfigured.onChange(() => {})()).not.toThrow();

    // A client whose code is still loading: its events are followed once it is there,
    // and not at all when the watch has stopped before.
    const later = cloudSession(async () => client);
    const late: boolean[] = [];
    later.onChange((signedIn) => late.push(signedIn));
    await vi.waitFor(() => {
      emit('SIGNED_OUT', null);
      expect(late).toEqual([false]);
    });
    const stoppedEarly = vi.fn();
    later.onChange(stoppedEarly)();
    await new Promise((resolve) => setTimeout(resolve, 0));
    emit('SIGNED_OUT', null);
    expect(stoppedEarly).not.toHaveBeenCalled();
  });

  it('seeds, loads and publishes the journal with the display zone and the active account', async () => {
    const { backend, loads } = fakeBackend();
    const ctx = mount({ backend });
    expect(ctx().status).toBe('loading');
    expect(ctx().data).toBe(EMPTY_DATA);
    await waitFor(() => expect(loads).toHaveLength(1));
    act(() => loads[0].resolve(journalData()));
    await waitFor(() => expect(ctx().status).toBe('ready'));
    expect(backend.ensureSeed).toHaveBeenCalledTimes(1);
    expect(ctx().email).toBe('This computer');
    expect(ctx().activeAccount?.id).toBe('acc-1');
    expect(ctx().instrumentsById.get('ins-1')?.symbol).toBe('XAUUSD');
    expect(ctx().accountsById.get('acc-1')?.name).toBe('Challenge 10k');
    expect(displayTz).toBe('Europe/Prague');
  });

  test.each<[string, boolean]>([
    ['finishes', true],
    ['fails', false],
  ])('waits for a first load started before the mount, never starting another: it %s', async (_name, succeeds) => {
    const { backend, loads } = fakeBackend();
    let settle!: () => void;
    let fail!: (error: unknown) => void;
    const loading = new Promise<void>((resolve, reject) => {
      settle = resolve;
      fail = reject;
    });
    const ctx = mount({ backend, loading });
    // Nothing is asked of the back-end while the early load runs.
    await act(async () => {});
    expect(backend.userEmail).not.toHaveBeenCalled();
    expect(ctx().status).toBe('loading');
    if (succeeds) {
      await act(async () => settle());
      await waitFor(() => expect(loads).toHaveLength(1));
      act(() => loads[0].resolve(journalData()));
      await waitFor(() => expect(ctx().status).toBe('ready'));
    } else {
      await act(async () => fail(new UserError('Your journal files could not be read: x')));
      expect(ctx().status).toBe('error');
      expect(ctx().error).toBe('Your journal files could not be read: x');
      expect(loads).toHaveLength(0);
    }
    expect(backend.ensureSeed).not.toHaveBeenCalled();
  });

  it('retries a failed first load with a reload, without seeding again', async () => {
    const { backend, loads } = fakeBackend();
    backend.ensureSeed.mockRejectedValueOnce(new UserError('Your journal files could not be read: x'));
    const ctx = mount({ backend });
    await waitFor(() => expect(ctx().status).toBe('error'));
    expect(ctx().error).toBe('Your journal files could not be read: x');
    expect(loads).toHaveLength(0);
    let done!: Promise<void>;
    act(() => {
      done = ctx().reload();
    });
    act(() => loads[0].resolve(journalData()));
    await act(() => done);
    expect(ctx().status).toBe('ready');
    expect(ctx().error).toBeNull();
    expect(backend.ensureSeed).toHaveBeenCalledTimes(1);
  });

  it('keeps the previous data when a reload fails', async () => {
    const { backend, loads } = fakeBackend();
    const ctx = mount({ backend });
    await waitFor(() => expect(loads).toHaveLength(1));
    act(() => loads[0].resolve(journalData()));
    await waitFor(() => expect(ctx().status).toBe('ready'));
    const before = ctx().data;
    act(() => void ctx().reload());
    await act(async () => loads[1].reject(new Error('disk gone')));
    expect(ctx().status).toBe('error');
    expect(ctx().error).toBe('disk gone');
    expect(ctx().data).toBe(before);
  });

  test.each([
    ['the older finishes first', [1, 2]],
    ['the newer finishes first', [2, 1]],
  ])('publishes only the newest of overlapping reloads: %s', async (_name, order) => {
    const { backend, loads } = fakeBackend();
    const ctx = mount({ backend });
    await waitFor(() => expect(loads).toHaveLength(1));
    act(() => loads[0].resolve(journalData()));
    await waitFor(() => expect(ctx().status).toBe('ready'));
    let olderDone = false;
    act(() => {
      void ctx()
        .reload()
        .then(() => (olderDone = true));
      void ctx().reload();
    });
    const results = [
      null,
      journalData({ trades: [testTrade('older')] }),
      journalData({ trades: [testTrade('newer')] }),
    ];
    await act(async () => loads[order[0]].resolve(results[order[0]]!));
    if (order[0] === 1) {
      // The overtaken reload publishes nothing and waits for the newest one.
      expect(ctx().data.trades.map((t) => t.id)).toEqual(['tr-1', 'tr-2']);
      expect(olderDone).toBe(false);
    }
    await act(async () => loads[order[1]].resolve(results[order[1]]!));
    expect(ctx().data.trades.map((t) => t.id)).toEqual(['newer']);
    expect(olderDone).toBe(true);
  });

  it('sets the active account at once, remembers it on the device and in the background settings, without reloading', async () => {
    const { backend, loads } = fakeBackend();
    const accounts = [testAccount('a1'), testAccount('a2')];
    const ctx = mount({ backend });
    await waitFor(() => expect(loads).toHaveLength(1));
    act(() => loads[0].resolve(journalData({ accounts })));
    await waitFor(() => expect(ctx().activeAccountId).toBe('a1'));
    backend.updateSettings.mockRejectedValueOnce(new Error('ignored'));
    act(() => ctx().setActiveAccount('a2'));
    expect(ctx().activeAccount?.id).toBe('a2');
    expect(localStorage.getItem('fh_active_account')).toBe('a2');
    expect(backend.updateSettings).toHaveBeenCalledWith({ active_account_id: 'a2' });
    expect(loads).toHaveLength(1);
    expect(ctx().status).toBe('ready');
  });

  it('patches a trade or the whole data in place', async () => {
    const { backend, loads } = fakeBackend();
    const ctx = mount({ backend });
    await waitFor(() => expect(loads).toHaveLength(1));
    act(() => loads[0].resolve(journalData()));
    await waitFor(() => expect(ctx().status).toBe('ready'));
    act(() => ctx().patchTrade(testTrade('tr-2', { notes: 'patched' })));
    expect(ctx().data.trades.map((t) => [t.id, t.notes])).toEqual([
      ['tr-1', null],
      ['tr-2', 'patched'],
    ]);
    act(() => ctx().patchData((d) => ({ ...d, categories: [] })));
    expect(ctx().data.categories).toEqual([]);
    expect(loads).toHaveLength(1);
  });

  it('mutate: a failure passes through without reload; a later success reloads and shows both changes', async () => {
    const adapter = makeMemoryAdapter({ journal: testJournal() });
    const failing = { ...adapter, persist: vi.fn(adapter.persist) };
    const backend = makeStore(failing);
    const loadAll = vi.spyOn(backend, 'loadAll');
    const ctx = mount({ backend });
    await waitFor(() => expect(ctx().status).toBe('ready'));
    const loadsBefore = loadAll.mock.calls.length;

    failing.persist.mockRejectedValueOnce(new UserError('Could not save trades.csv: full'));
    let failure: unknown;
    await act(async () => {
      failure = await ctx()
        .mutate((b) => b.updateTrade('tr-1', { notes: 'first' }))
        .catch((e: unknown) => e);
    });
    expect(failure).toBeInstanceOf(UserError);
    expect((failure as Error).message).toBe('Could not save trades.csv: full');
    expect(loadAll.mock.calls.length).toBe(loadsBefore);

    let result: unknown;
    await act(async () => {
      result = await ctx().mutate((b) => b.updateTrade('tr-2', { notes: 'second' }));
    });
    expect((result as { id: string }).id).toBe('tr-2');
    const notes = Object.fromEntries(ctx().data.trades.map((t) => [t.id, t.notes]));
    expect(notes).toEqual({ 'tr-1': 'first', 'tr-2': 'second' });
  });

  it("mutate publishes the store's records: unchanged ones and lists keep their identity, nothing can change them", async () => {
    const backend = makeStore(makeMemoryAdapter({ journal: testJournal() }));
    const ctx = mount({ backend });
    await waitFor(() => expect(ctx().status).toBe('ready'));
    const before = ctx().data;
    const accountsById = ctx().accountsById;
    const [first, second] = before.trades;
    // The page holds the store's own records, not a copy of them.
    expect((await backend.loadAll()).trades[0]).toBe(first);

    await act(async () => {
      await ctx().mutate((b) => b.updateTrade(second.id, { notes: 'changed' }));
    });
    const after = ctx().data;
    expect(after.trades[0]).toBe(first);
    expect(after.trades[1]).toMatchObject({ id: second.id, notes: 'changed' });
    expect(after.accounts).toBe(before.accounts);
    expect(after.instruments).toBe(before.instruments);
    // So the maps and memoised figures over them are not built again.
    expect(ctx().accountsById).toBe(accountsById);
    expect(() => {
      after.trades[1].notes = 'changed by a page';
    }).toThrow(TypeError);
    expect((await backend.loadAll()).trades[1].notes).toBe('changed');

    // A change that alters nothing the pages see publishes the very same data.
    await act(async () => {
      await ctx().mutate((b) => b.linkTrade(first.id, 'en-1'));
    });
    const linked = ctx().data;
    expect(linked.trades).toBe(after.trades);
    await act(async () => {
      await ctx().mutate((b) => b.linkTrade(first.id, 'en-1'));
    });
    expect(ctx().data).toBe(linked);
  });

  it('keeps the back-end and its change functions the same object while the journal reloads', async () => {
    // The broker runner restarts when they change: a reload must not start a run of its own.
    const backend = makeStore(makeMemoryAdapter({ journal: testJournal() }));
    const seen = new Set<JournalAccess>();
    function Probe() {
      useData();
      seen.add(useJournalAccess());
      return null;
    }
    render(
      <DataProvider choose={() => ({ backend })}>
        <Probe />
      </DataProvider>,
    );
    await waitFor(() => expect(seen.size).toBe(1));
    const [access] = seen;
    await act(async () => {
      await access.mutate((b) => b.updateTrade('tr-1', { notes: 'changed' }));
    });
    await act(async () => {
      access.setActiveAccount('acc-1');
      await access.reload();
    });
    expect(seen).toEqual(new Set([access]));
  });

  it('empties the data and signs out on a cloud sign-out event', async () => {
    const { backend, loads } = fakeBackend();
    let listener!: (signedIn: boolean) => void;
    const unsubscribe = vi.fn();
    const session: SessionWatch = {
      hasSession: async () => true,
      onChange: (l) => {
        listener = l;
        return unsubscribe;
      },
    };
    const ctx = mount({ backend, session });
    await waitFor(() => expect(loads).toHaveLength(1));
    act(() => loads[0].resolve(journalData()));
    await waitFor(() => expect(ctx().status).toBe('ready'));
    act(() => listener(true));
    expect(ctx().status).toBe('ready');
    act(() => listener(false));
    expect(ctx().status).toBe('signed_out');
    expect(ctx().data).toBe(EMPTY_DATA);
    cleanup();
    expect(unsubscribe).toHaveBeenCalled();
  });
});

describe('useAccountTrades', () => {
  it("gives one account's trades in data order, and none without an account", async () => {
    const { backend, loads } = fakeBackend();
    const trades = [testTrade('t3'), testTrade('t2', { account_id: 'other' }), testTrade('t1')];
    const wrapper = ({ children }: { children: ReactNode }) => (
      <DataProvider choose={() => ({ backend })}>{children}</DataProvider>
    );
    const { result, rerender } = renderHook(({ id }: { id: string | null }) => useAccountTrades(id), {
      wrapper,
      initialProps: { id: 'acc-1' as string | null },
    });
    await waitFor(() => expect(loads).toHaveLength(1));
    await act(async () => loads[0].resolve(journalData({ trades })));
    expect(result.current.map((t) => t.id)).toEqual(['t3', 't1']);
    const first = result.current;
    rerender({ id: 'acc-1' });
    expect(result.current).toBe(first);
    rerender({ id: null });
    expect(result.current).toEqual([]);
  });
});
