// @vitest-environment jsdom
import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, test } from 'vitest';
import {
  CONNECTIONS_KEY,
  getConnections,
  idleSyncStatus,
  reconnectConnection,
  removeConnection,
  saveConnection,
  sessionFor,
  syncStatusOf,
  updateSyncStatus,
  useBrokerSync,
  type BrokerConnection,
} from './connections';
import { FakeBroker } from './testing/fakeBroker';
import { FakeHostBridge } from './testing/fakeHostBridge';
import { freshConnectionMemory } from './testing/memory';

let bridge: FakeHostBridge;

function connection(id: string, over: Partial<BrokerConnection> = {}): BrokerConnection {
  return {
    id,
    kind: 'tradelocker',
    env: 'live',
    server: 'FIRM',
    email: 'trader@example.com',
    tlAccountId: `tl-${id}`,
    accNum: `n-${id}`,
    tlAccountName: 'Main',
    journalAccountId: 'acc-1',
    sinceMs: 1,
    commissions: {},
    ...over,
  };
}

beforeEach(() => {
  localStorage.clear();
  freshConnectionMemory();
  bridge = new FakeHostBridge(new FakeBroker()).install();
});

afterEach(() => {
  cleanup();
  FakeHostBridge.uninstall();
});

describe('connection store', () => {
  test.each([
    ['a missing key', null],
    ['text that is not JSON', '{oops'],
    ['JSON that is not a list', '{"id":"x"}'],
  ])('reads %s as no connections', (_name, stored) => {
    if (stored != null) localStorage.setItem(CONNECTIONS_KEY, stored);
    expect(getConnections()).toEqual([]);
  });

  it('replaces unreadable stored text on the next save', () => {
    localStorage.setItem(CONNECTIONS_KEY, 'not json');
    saveConnection(connection('a'));
    expect(JSON.parse(localStorage.getItem(CONNECTIONS_KEY)!)).toEqual([connection('a')]);
  });

  it('reads storage once and returns the same list until a change', () => {
    localStorage.setItem(CONNECTIONS_KEY, JSON.stringify([connection('a')]));
    const first = getConnections();
    localStorage.setItem(CONNECTIONS_KEY, '[]');
    expect(getConnections()).toBe(first);
    expect(first.map((c) => c.id)).toEqual(['a']);
  });

  it('moves an edited connection to the end and writes compact JSON', () => {
    saveConnection(connection('a'));
    saveConnection(connection('b'));
    saveConnection(connection('a', { sinceMs: 99 }));
    expect(getConnections().map((c) => [c.id, c.sinceMs])).toEqual([
      ['b', 1],
      ['a', 99],
    ]);
    expect(localStorage.getItem(CONNECTIONS_KEY)).toBe(JSON.stringify(getConnections()));
  });

  it('keeps working in memory when storage refuses the write', () => {
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = () => {
      throw new Error('QuotaExceededError');
    };
    try {
      saveConnection(connection('a'));
      expect(getConnections().map((c) => c.id)).toEqual(['a']);
    } finally {
      Storage.prototype.setItem = setItem;
    }
  });

  test.each([
    [
      'another connection of the same login (e-mail in other case) remains',
      connection('b', { email: 'TRADER@example.com' }),
      true,
    ],
    ['the remaining connection has another server', connection('b', { server: 'firm' }), false],
    ['the remaining connection has another environment', connection('b', { env: 'demo' }), false],
  ])('keeps the vault entry on removal when %s: %s', async (_name, other, kept) => {
    const key = 'tradelocker/live/FIRM/trader@example.com';
    bridge.vault.set(key, '{"refreshToken":"r"}');
    saveConnection(connection('a'));
    saveConnection(other);
    await removeConnection('a');
    expect(bridge.vault.has(key)).toBe(kept);
    expect(getConnections().map((c) => c.id)).toEqual(['b']);
  });

  it('drops the status on removal and never fails, even when the vault does', async () => {
    saveConnection(connection('a'));
    updateSyncStatus('a', { lastError: 'x' });
    bridge.failures.set('secret_delete', 'Platform secure storage failure: Windows error code 5');
    await expect(removeConnection('a')).resolves.toBeUndefined();
    expect(syncStatusOf('a')).toEqual(idleSyncStatus());
    await expect(removeConnection('missing')).resolves.toBeUndefined();
    expect(bridge.count('secret_delete')).toBe(1);
  });

  it('merges status updates into the idle status', () => {
    updateSyncStatus('a', { running: true });
    updateSyncStatus('a', { lastOk: 5 });
    expect(syncStatusOf('a')).toEqual({ ...idleSyncStatus(), running: true, lastOk: 5 });
  });

  it('re-renders subscribers on every change of the list or a status', async () => {
    let renders = 0;
    const hook = renderHook(() => {
      renders += 1;
      return useBrokerSync();
    });
    const before = renders;
    act(() => saveConnection(connection('a')));
    act(() => updateSyncStatus('a', { running: true }));
    expect(renders).toBe(before + 2);
    expect(hook.result.current.connections.map((c) => c.id)).toEqual(['a']);
    expect(hook.result.current.status('a').running).toBe(true);
    expect(hook.result.current.status('none')).toEqual(idleSyncStatus());
  });
});

describe('sessions', () => {
  it('shares one session per login, e-mail compared without case', () => {
    expect(sessionFor(connection('a'))).toBe(sessionFor(connection('b', { email: 'Trader@Example.COM' })));
  });

  it('keeps logins on servers that differ in case apart, as their vault entries are', () => {
    const upper = sessionFor(connection('a'));
    const lower = sessionFor(connection('b', { server: 'firm' }));
    expect(lower).not.toBe(upper);
    expect(lower.key).toBe('tradelocker/live/firm/trader@example.com');
  });

  it('stores a reconnect under the connection own login', async () => {
    const conn = connection('a');
    await reconnectConnection(
      conn,
      { env: 'live', server: 'FIRM', email: 'Trader@example.com' },
      { accessToken: 'a', refreshToken: 'r' },
      'pw',
    );
    expect(JSON.parse(bridge.vault.get('tradelocker/live/FIRM/trader@example.com')!)).toEqual({
      refreshToken: 'r',
      password: 'pw',
    });
  });

  test.each([
    ['another e-mail', { env: 'live', server: 'FIRM', email: 'other@example.com' }],
    ['another server', { env: 'live', server: 'OTHER', email: 'trader@example.com' }],
    ['another environment', { env: 'demo', server: 'FIRM', email: 'trader@example.com' }],
  ])('refuses to keep the tokens of %s for a reconnect', async (_name, login) => {
    await expect(
      reconnectConnection(connection('a'), login, { accessToken: 'a', refreshToken: 'r' }, null),
    ).rejects.toThrow(
      'This connection belongs to trader@example.com on FIRM (live). Log in with that login to reconnect it.',
    );
    expect(bridge.vault.size).toBe(0);
  });
});
