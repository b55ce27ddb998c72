'use client';
// The journal as the pages see it: the loaded data, the load status and the active account
// (`useData`). The back-end and the ways the loaded journal changes are provided apart
// (`JournalAccessContext`), for the journal's actions and storage's read hooks alone.
import {
  createContext,
  startTransition,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import {
  defaultSessionWindows,
  defaultSettings,
  setDisplayTz,
  type Account,
  type Instrument,
  type Trade,
} from '../domain';
import { accountTradesOf } from './accountTrades';
import type { JournalBackend } from './backend';
import { errorMessage } from './errors';
import { getStorageMode, isDesktop } from './files';
import { journalShown, markTime } from './timeline';
import type { JournalData } from './journal';
import { JournalAccessContext, type JournalAccess } from './journalAccess';
import { localStore } from './localBackend';
import { CLOUD_KIND } from './cloud/kind';
import type { SupabaseClient } from '@supabase/supabase-js';

export type DataStatus = 'loading' | 'ready' | 'error' | 'signed_out';

/** What the pages read; every change goes through the journal's actions. */
export interface DataContextValue {
  status: DataStatus;
  error: string | null;
  /** The back-end's `kind`: "local" for the journal folder, else the cloud's. */
  storageKind: string;
  email: string | null;
  data: JournalData;
  activeAccountId: string | null;
  activeAccount: Account | null;
  instrumentsById: ReadonlyMap<string, Instrument>;
  accountsById: ReadonlyMap<string, Account>;
}

export const EMPTY_DATA: JournalData = Object.freeze({
  accounts: [],
  instruments: [],
  settings: defaultSettings(defaultSessionWindows),
  trades: [],
  categories: [],
  entries: [],
  links: [],
  tradeLinks: [],
  payouts: [],
}) as JournalData;

const ACTIVE_ACCOUNT_KEY = 'fh_active_account';

function readDeviceAccount(): string | null {
  try {
    return globalThis.localStorage?.getItem(ACTIVE_ACCOUNT_KEY) ?? null;
  } catch {
    return null;
  }
}

/** The account to show: the current one while it is usable, else the saved choices, else the first prop account. */
export function pickActiveAccount(data: JournalData, current: string | null): string | null {
  const candidates = data.accounts.filter((a) => !a.archived);
  const isCandidate = (id: string | null | undefined) => !!id && candidates.some((a) => a.id === id);
  if (isCandidate(current)) return current;
  for (const saved of [data.settings?.active_account_id, readDeviceAccount()]) if (isCandidate(saved)) return saved!;
  return (candidates.find((a) => a.type === 'prop') ?? candidates[0])?.id ?? null;
}

/** How the provider follows a cloud sign-in; the local back-end has none. */
export interface SessionWatch {
  hasSession(): Promise<boolean>;
  /** Calls back with false on a sign-out or an event without a session; returns the unsubscribe. */
  onChange(listener: (signedIn: boolean) => void): () => void;
}

export interface BackendChoice {
  backend: JournalBackend;
  session?: SessionWatch;
  /** The back-end's first load (`ensureSeed`), when it was started before the provider mounted. */
  loading?: Promise<void>;
}

// The cloud's code (its client library is a large part of the page's code) loads on
// first use: a journal kept on this computer never waits for it.
const sharedCloudClient = () => import('./cloud/client').then((m) => m.getCloudClient());
const loadCloudStore = () => import('./cloud/cloudStore').then((m) => m.cloudStore);

/**
 * A back-end whose code loads when it is first used: `kind` is known at once, and
 * every operation (all return promises) waits for the code, then runs.
 */
export function loadedOnUse(kind: string, load: () => Promise<JournalBackend>): JournalBackend {
  const operations = new Map<PropertyKey, (...args: unknown[]) => Promise<unknown>>();
  return new Proxy({ kind } as JournalBackend, {
    get(target, name) {
      if (name === 'kind') return target.kind;
      // Not a promise itself: awaiting the back-end gives the back-end.
      if (name === 'then' || typeof name === 'symbol') return undefined;
      let operation = operations.get(name);
      if (operation === undefined) {
        operation = async (...args) => {
          const backend = (await load()) as unknown as Record<string, (...a: unknown[]) => Promise<unknown>>;
          return backend[name](...args);
        };
        operations.set(name, operation);
      }
      return operation;
    },
  });
}

/**
 * Follows the cloud client's sign-in. A build without a cloud project has no
 * client, so it never has a session and the frame sends the user to the login page.
 */
export function cloudSession(client: () => SupabaseClient | Promise<SupabaseClient> = sharedCloudClient): SessionWatch {
  return {
    async hasSession() {
      const { data } = await (await client()).auth.getSession();
      return data.session !== null;
    },
    onChange(listener) {
      let subscription: { unsubscribe(): void } | null = null;
      let stopped = false;
      const follow = (c: SupabaseClient) => {
        if (stopped) return;
        try {
          subscription = c.auth.onAuthStateChange((event, session) => {
            if (event === 'SIGNED_OUT' || !session) listener(false);
          }).data.subscription;
        } catch {
          // No client, no events.
        }
      };
      try {
        const got = client();
        if (got instanceof Promise) got.then(follow, () => {});
        else follow(got);
      } catch {
        // No client, no events.
      }
      return () => {
        stopped = true;
        subscription?.unsubscribe();
      };
    },
  };
}

export function cloudBackend(): BackendChoice {
  return { backend: loadedOnUse(CLOUD_KIND, loadCloudStore), session: cloudSession() };
}

/**
 * The journal folder's load, started as soon as this code runs in the desktop program
 * with the folder chosen: the page's code takes a while yet to hydrate and mount the
 * provider, and the load's host calls go on meanwhile. Taken once, by the first mount.
 */
let earlyLocalLoad: Promise<void> | null =
  typeof window !== 'undefined' && isDesktop() && getStorageMode() === 'local' ? localStore.ensureSeed() : null;
// Its failure is the first load's to show.
earlyLocalLoad?.catch(() => {});

/** The back-end for this mount: the journal folder when local storage was chosen, else the cloud. */
export function chooseBackend(): BackendChoice {
  if (getStorageMode() !== 'local') return cloudBackend();
  const loading = earlyLocalLoad ?? undefined;
  earlyLocalLoad = null;
  return { backend: localStore, loading };
}

const DataContext = createContext<DataContextValue | null>(null);

export function DataProvider({
  children,
  choose = chooseBackend,
}: {
  children: ReactNode;
  choose?: () => BackendChoice;
}) {
  const [{ backend, session, loading: startedLoad }] = useState(choose);
  const [status, setStatus] = useState<DataStatus>('loading');
  const [error, setError] = useState<string | null>(null);
  const [email, setEmail] = useState<string | null>(null);
  const [data, setData] = useState<JournalData>(EMPTY_DATA);
  const [activeAccountId, setActiveAccountId] = useState<string | null>(null);
  const activeRef = useRef<string | null>(null);
  const seeded = useRef(false);
  // Each reload takes a number; only the newest one publishes, so a slow older
  // load can never overwrite fresher data. A reload that was overtaken still
  // returns only once the newest one is done, so `mutate` ends on fresh data.
  const reloadSeq = useRef(0);
  const latestReload = useRef<Promise<void>>(Promise.resolve());

  const reload = useCallback(
    async (publish: (show: () => void) => void = (show) => show()) => {
      const seq = ++reloadSeq.current;
      const run = (async () => {
        try {
          const next = await backend.loadAll();
          if (seq !== reloadSeq.current) return;
          markTime('journal-loaded');
          setDisplayTz(next.settings.display_tz);
          const active = pickActiveAccount(next, activeRef.current);
          activeRef.current = active;
          publish(() => {
            setData(next);
            setActiveAccountId(active);
            setStatus('ready');
            setError(null);
          });
        } catch (failure) {
          if (seq !== reloadSeq.current) return;
          setError(errorMessage(failure));
          setStatus('error');
        }
      })();
      latestReload.current = run;
      let awaited = run;
      await run;
      while (latestReload.current !== awaited) {
        awaited = latestReload.current;
        await awaited;
      }
    },
    [backend],
  );

  useEffect(() => {
    let alive = true;
    const firstLoad = async () => {
      markTime('journal-requested');
      try {
        if (!seeded.current) {
          // A load started before the mount is awaited, never run twice (its failure is this one's).
          await (startedLoad ?? backend.ensureSeed());
          seeded.current = true;
          markTime('journal-seeded');
        }
        const who = await backend.userEmail();
        if (alive) setEmail(who);
      } catch (failure) {
        if (!alive) return;
        setError(errorMessage(failure));
        setStatus('error');
        return;
      }
      if (alive) await reload();
    };
    if (!session) {
      void firstLoad();
      return () => {
        alive = false;
      };
    }
    const signedOut = () => {
      reloadSeq.current += 1; // drop any load still under way
      setStatus('signed_out');
      setData(EMPTY_DATA);
    };
    session.hasSession().then(
      (has) => {
        if (!alive) return;
        if (has) void firstLoad();
        else setStatus('signed_out');
      },
      () => alive && setStatus('signed_out'),
    );
    const unsubscribe = session.onChange((signedIn) => {
      if (alive && !signedIn) signedOut();
    });
    return () => {
      alive = false;
      unsubscribe();
    };
  }, [backend, session, reload, startedLoad]);

  useEffect(() => {
    // Runs after the pages under the provider have rendered the loaded journal; parts
    // laid out once measured (the charts) render again in the same task right after
    // this, so the journal counts as shown once that task's work is done.
    if (status === 'ready') queueMicrotask(journalShown);
  }, [status]);

  const setActiveAccount = useCallback(
    (id: string) => {
      activeRef.current = id;
      setActiveAccountId(id);
      try {
        globalThis.localStorage?.setItem(ACTIVE_ACCOUNT_KEY, id);
      } catch {
        // A device that cannot remember the choice still switches now.
      }
      backend.updateSettings({ active_account_id: id }).catch(() => {});
    },
    [backend],
  );

  const mutate = useCallback(
    async <T,>(fn: (b: JournalBackend) => Promise<T>, options?: { paintFirst?: boolean }): Promise<T> => {
      const result = await fn(backend);
      await reload(options?.paintFirst ? startTransition : undefined);
      return result;
    },
    [backend, reload],
  );

  const patchTrade = useCallback((trade: Trade) => {
    setData((current) => ({ ...current, trades: current.trades.map((t) => (t.id === trade.id ? trade : t)) }));
  }, []);

  const patchData = useCallback((next: JournalData | ((current: JournalData) => JournalData)) => {
    setData((current) => (typeof next === 'function' ? next(current) : next));
  }, []);

  const instrumentsById = useMemo(() => new Map(data.instruments.map((i) => [i.id, i])), [data.instruments]);
  const accountsById = useMemo(() => new Map(data.accounts.map((a) => [a.id, a])), [data.accounts]);
  const activeAccount = (activeAccountId !== null ? accountsById.get(activeAccountId) : undefined) ?? null;

  const value = useMemo<DataContextValue>(
    () => ({
      status,
      error,
      storageKind: backend.kind,
      email,
      data,
      activeAccountId,
      activeAccount,
      instrumentsById,
      accountsById,
    }),
    [status, error, backend, email, data, activeAccountId, activeAccount, instrumentsById, accountsById],
  );
  // Unchanged for the provider's life: what only changes the journal does not redraw with it.
  const access = useMemo<JournalAccess>(
    () => ({ backend, reload: () => reload(), mutate, patchTrade, patchData, setActiveAccount }),
    [backend, reload, mutate, patchTrade, patchData, setActiveAccount],
  );

  return (
    <JournalAccessContext.Provider value={access}>
      <DataContext.Provider value={value}>{children}</DataContext.Provider>
    </JournalAccessContext.Provider>
  );
}

export function useData(): DataContextValue {
  const value = useContext(DataContext);
  if (value === null) throw new Error('useData outside DataProvider');
  return value;
}

/** The trades of one account, newest first as in `data`. */
export function useAccountTrades(accountId: string | null | undefined): readonly Trade[] {
  const { data } = useData();
  // Frozen like the records in it: the rules remember what they derive from a
  // list that cannot change, and every screen gets the same list for the account.
  return useMemo(() => accountTradesOf(data.trades, accountId), [data.trades, accountId]);
}
