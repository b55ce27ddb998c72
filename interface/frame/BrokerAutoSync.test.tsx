// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, test, vi } from 'vitest';
import type { JournalData } from '../storage/journal';
import {
  saveConnection,
  syncStatusOf,
  updateSyncStatus,
  type BrokerConnection,
  type SyncResult,
} from '../broker/connections';
import type { SyncOptions } from '../broker/sync';
import { FakeBroker } from '../broker/testing/fakeBroker';
import { FakeHostBridge } from '../broker/testing/fakeHostBridge';
import { freshConnectionMemory } from '../broker/testing/memory';
import { BrokerAutoSync } from './BrokerAutoSync';

const state = vi.hoisted(() => ({
  data: {
    status: 'ready' as string,
    data: { trades: [] } as unknown,
  },
  /** What the journal's actions are built over: a new object only with a new back-end. */
  access: {
    backend: { kind: 'local' } as unknown,
    reload: (() => Promise.resolve()) as () => Promise<void>,
  },
  toast: (() => undefined) as (text: string, kind?: string) => void,
  sync: (() => Promise.resolve(null)) as (
    c: BrokerConnection,
    backend: unknown,
    data: unknown,
    options?: SyncOptions,
  ) => Promise<SyncResult | null>,
}));

vi.mock('../storage/DataProvider', () => ({ useData: () => state.data }));
vi.mock('../storage/journalAccess', () => ({ useJournalAccess: () => state.access }));
vi.mock('./toast', () => ({ useToast: () => (text: string, kind?: string) => state.toast(text, kind) }));
vi.mock('../broker/sync', () => ({
  syncConnection: (c: BrokerConnection, b: unknown, d: unknown, o?: SyncOptions) => state.sync(c, b, d, o),
}));

function connection(id: string): BrokerConnection {
  return {
    id,
    kind: 'tradelocker',
    env: 'live',
    server: 'S',
    email: 'e@x',
    tlAccountId: id,
    accNum: id,
    tlAccountName: id,
    journalAccountId: 'acc-1',
    sinceMs: 0,
    commissions: {},
  };
}

function result(inserted: number, closed: number, updated: number): SyncResult {
  return { inserted, closed, updated, skippedDuplicates: 0, unknownSymbols: [] };
}

let events: string[];
let sync: ReturnType<typeof vi.fn<typeof state.sync>>;

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  freshConnectionMemory();
  new FakeHostBridge(new FakeBroker()).install();
  events = [];
  state.data = { status: 'ready', data: { trades: [] } };
  state.access = {
    backend: { kind: 'local' },
    reload: async () => {
      events.push('reload');
    },
  };
  state.toast = (text, kind) => {
    events.push(`${kind}: ${text}`);
  };
  sync = vi.fn<typeof state.sync>(async (c) => {
    events.push(`sync ${c.id}`);
    return result(0, 0, 0);
  });
  state.sync = sync;
  saveConnection(connection('a'));
  saveConnection(connection('b'));
});

afterEach(() => {
  cleanup();
  FakeHostBridge.uninstall();
  vi.useRealTimers();
});

async function flush(): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
}

describe('BrokerAutoSync', () => {
  it('runs every connection at once, then every 20 s, with the latest journal data', async () => {
    const view = render(<BrokerAutoSync />);
    await flush();
    expect(events).toEqual(['sync a', 'sync b']);
    expect(sync.mock.calls[0][1]).toBe(state.access.backend);

    const newer = { trades: [{ id: 'x' }] } as unknown as JournalData;
    state.data = { ...state.data, data: newer };
    view.rerender(<BrokerAutoSync />);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(19_999);
    });
    expect(sync).toHaveBeenCalledTimes(2);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(sync).toHaveBeenCalledTimes(4);
    expect(sync.mock.calls[2][2]).toBe(newer);
    expect(container(view)).toBe('');
  });

  test.each([
    ['one new trade', result(1, 0, 0), ['reload', 'ok: TradeLocker: 1 trade logged. Add your reason.']],
    ['two new trades', result(2, 0, 0), ['reload', 'ok: TradeLocker: 2 trades logged. Add your reason.']],
    [
      'new and closed trades',
      result(1, 3, 0),
      [
        'reload',
        'ok: TradeLocker: 1 trade logged. Add your reason.',
        'ok: TradeLocker: 3 trades closed. Finish the log.',
      ],
    ],
    ['only floating profit', result(0, 0, 2), ['reload']],
    ['no change', result(0, 0, 0), []],
    ['a failure', null, []],
  ])('after a run with %s: %j', async (_name, outcome, expected) => {
    state.sync = async (c) => (c.id === 'a' ? outcome : result(0, 0, 0));
    render(<BrokerAutoSync />);
    await flush();
    expect(events).toEqual(expected);
  });

  it('reloads without a toast after a run that failed once it had changed the journal', async () => {
    state.sync = async (c, _b, _d, options) => {
      if (c.id === 'a') options?.onJournalChanged?.();
      return null;
    };
    render(<BrokerAutoSync />);
    await flush();
    expect(events).toEqual(['reload']);
  });

  it('sends nothing outside the desktop program', async () => {
    FakeHostBridge.uninstall();
    render(<BrokerAutoSync />);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(60_000);
    });
    expect(sync).not.toHaveBeenCalled();
  });

  it('waits until the journal is ready', async () => {
    state.data = { ...state.data, status: 'loading' };
    const view = render(<BrokerAutoSync />);
    await flush();
    expect(sync).not.toHaveBeenCalled();
    state.data = { ...state.data, status: 'ready' };
    view.rerender(<BrokerAutoSync />);
    await flush();
    expect(sync).toHaveBeenCalledTimes(2);
  });

  it('stops on unmount: the run under way completes and is handled, the next connection is not run', async () => {
    let finish: (r: SyncResult) => void = () => undefined;
    state.sync = (c) => {
      events.push(`sync ${c.id}`);
      return new Promise((resolve) => {
        finish = resolve;
      });
    };
    const view = render(<BrokerAutoSync />);
    await flush();
    view.unmount();
    finish(result(1, 0, 0));
    await flush();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(60_000);
    });
    expect(events).toEqual(['sync a', 'reload', 'ok: TradeLocker: 1 trade logged. Add your reason.']);
  });

  it('starts again when the back-end changes, stopping the old pass', async () => {
    const view = render(<BrokerAutoSync />);
    await flush();
    state.access = { ...state.access, backend: { kind: 'cloud' } };
    view.rerender(<BrokerAutoSync />);
    await flush();
    expect(sync.mock.calls.map((c) => (c[1] as { kind: string }).kind)).toEqual(['local', 'local', 'cloud', 'cloud']);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(20_000);
    });
    // One interval timer only: the old one was cleared.
    expect(sync).toHaveBeenCalledTimes(6);
  });
});

function container(view: ReturnType<typeof render>): string {
  return view.container.innerHTML;
}

describe('BrokerAutoSync when runs fail', () => {
  /** A run of connection "a" that fails as syncConnection records it; "b" is fine. */
  function failingA(status: number, needsLogin = false) {
    state.sync = vi.fn<typeof state.sync>(async (c) => {
      events.push(`sync ${c.id}`);
      if (c.id !== 'a') return result(0, 0, 0);
      updateSyncStatus('a', { running: false, lastError: 'failed', lastErrorStatus: status, needsLogin });
      return null;
    });
  }
  const runsOfA = () => events.filter((e) => e === 'sync a').length;
  async function advance(ms: number) {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(ms);
    });
  }

  it('stops trying a connection whose login was refused until the user reconnects', async () => {
    failingA(401, true);
    render(<BrokerAutoSync />);
    await flush();
    await advance(30 * 60_000);
    expect(runsOfA()).toBe(1);
    expect(events.filter((e) => e === 'sync b').length).toBeGreaterThan(50);
    // A reconnect clears the status: the next pass tries again.
    updateSyncStatus('a', { needsLogin: false, lastError: null, failures: 0, retryAt: null });
    await advance(20_000);
    expect(runsOfA()).toBe(2);
  });

  it('backs off by doubling up to 10 minutes, and one good run resets the wait', async () => {
    failingA(503);
    render(<BrokerAutoSync />);
    await flush();
    // Failures at 0 s, then waits of 40, 80, 160, 320, 600, 600 s (runs fall on the 20-s ticks).
    const times: number[] = [];
    let elapsed = 0;
    let seen = runsOfA();
    times.push(0);
    while (elapsed < 40 * 60_000) {
      await advance(20_000);
      elapsed += 20_000;
      if (runsOfA() > seen) {
        seen = runsOfA();
        times.push(elapsed / 1000);
      }
    }
    const gaps = times.slice(1).map((t, i) => t - times[i]);
    expect(gaps.slice(0, 6)).toEqual([40, 80, 160, 320, 600, 600]);

    state.sync = vi.fn<typeof state.sync>(async (c) => {
      events.push(`sync ${c.id}`);
      return result(0, 0, 0);
    });
    await advance(600_000);
    expect(syncStatusOf('a').failures).toBe(0);
    const before = runsOfA();
    await advance(60_000);
    expect(runsOfA() - before).toBe(3);
  });

  it('leaves a busy broker (429) alone for at least a minute', async () => {
    failingA(429);
    render(<BrokerAutoSync />);
    await flush();
    await advance(40_000);
    expect(runsOfA()).toBe(1);
    await advance(20_000);
    expect(runsOfA()).toBe(2);
  });
});
