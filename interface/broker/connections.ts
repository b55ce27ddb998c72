// Saved broker connections (device-local, in browser storage), the status of
// each connection's synchronisation, and one shared session per login.
import { useSyncExternalStore } from 'react';
import { isRecord } from '../domain';
import { BrokerError, deleteBrokerSecret, type BrokerEnv, type TokenPair } from './client';
import type { CommissionTable } from './plan';
import { TradeLockerSession } from './session';

export const CONNECTIONS_KEY = 'fh_broker_connections';

export interface BrokerConnection {
  id: string;
  kind: 'tradelocker';
  env: BrokerEnv;
  server: string;
  email: string;
  tlAccountId: string;
  accNum: string;
  tlAccountName: string;
  journalAccountId: string;
  sinceMs: number;
  commissions: CommissionTable;
}

export interface SyncResult {
  inserted: number;
  closed: number;
  updated: number;
  skippedDuplicates: number;
  unknownSymbols: string[];
}

export interface BrokerSyncStatus {
  running: boolean;
  lastOk: number | null;
  lastError: string | null;
  /** The broker's HTTP status for the last failure (0 when it was not reached). */
  lastErrorStatus: number | null;
  needsLogin: boolean;
  lastResult: SyncResult | null;
  /** Failed background runs in a row, and when the background runner may try again. */
  failures: number;
  retryAt: number | null;
}

/** The identity of one TradeLocker login. */
export interface BrokerLogin {
  env: string;
  server: string;
  email: string;
}

export function idleSyncStatus(): BrokerSyncStatus {
  return {
    running: false,
    lastOk: null,
    lastError: null,
    lastErrorStatus: null,
    needsLogin: false,
    lastResult: null,
    failures: 0,
    retryAt: null,
  };
}

/** What the broker link keeps in memory for the life of the page. */
export interface ConnectionMemory {
  /** The saved connections as last read or written; null until first read. */
  connections: BrokerConnection[] | null;
  statuses: Map<string, BrokerSyncStatus>;
  sessions: Map<string, TradeLockerSession>;
  listeners: Set<() => void>;
  version: number;
}

export function createConnectionMemory(): ConnectionMemory {
  return { connections: null, statuses: new Map(), sessions: new Map(), listeners: new Set(), version: 0 };
}

/** The page's one connection memory. */
export const connectionMemory: ConnectionMemory = createConnectionMemory();

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

function notify(): void {
  connectionMemory.version += 1;
  for (const listener of [...connectionMemory.listeners]) listener();
}

function readStored(): BrokerConnection[] {
  let text: string | null = null;
  try {
    text = storage()?.getItem(CONNECTIONS_KEY) ?? null;
  } catch {
    return [];
  }
  if (text == null) return [];
  try {
    const value: unknown = JSON.parse(text);
    if (!Array.isArray(value)) return [];
    // Items that are not objects could not be synchronised or shown; they are left out.
    return value.filter((c): c is BrokerConnection => isRecord(c));
  } catch {
    return [];
  }
}

function writeList(list: BrokerConnection[]): void {
  connectionMemory.connections = list;
  try {
    storage()?.setItem(CONNECTIONS_KEY, JSON.stringify(list));
  } catch {
    // Storage full or blocked: the list lives in memory for this page.
  }
  notify();
}

export function getConnections(): BrokerConnection[] {
  if (connectionMemory.connections === null) connectionMemory.connections = readStored();
  return connectionMemory.connections;
}

export function saveConnection(connection: BrokerConnection): void {
  writeList([...getConnections().filter((c) => c.id !== connection.id), connection]);
}

export function sameLogin(a: BrokerLogin, b: BrokerLogin): boolean {
  return a.env === b.env && a.server === b.server && a.email.toLowerCase() === b.email.toLowerCase();
}

export async function removeConnection(id: string): Promise<void> {
  const list = getConnections();
  const removed = list.find((c) => c.id === id);
  const rest = list.filter((c) => c.id !== id);
  writeList(rest);
  if (removed && !rest.some((c) => sameLogin(c, removed))) {
    try {
      await deleteBrokerSecret(new TradeLockerSession(removed.env, removed.server, removed.email).key);
    } catch {
      // Removing a connection never fails; a vault entry left behind is harmless.
    }
  }
  connectionMemory.statuses.delete(id);
  notify();
}

export function syncStatusOf(id: string): BrokerSyncStatus {
  return connectionMemory.statuses.get(id) ?? idleSyncStatus();
}

export function updateSyncStatus(id: string, patch: Partial<BrokerSyncStatus>): void {
  connectionMemory.statuses.set(id, { ...syncStatusOf(id), ...patch });
  notify();
}

export function subscribeBrokerSync(listener: () => void): () => void {
  connectionMemory.listeners.add(listener);
  return () => {
    connectionMemory.listeners.delete(listener);
  };
}

export function brokerSyncVersion(): number {
  return connectionMemory.version;
}

/** The connections and their statuses; the caller re-renders on every change. */
export function useBrokerSync(): {
  connections: BrokerConnection[];
  status: (id: string) => BrokerSyncStatus;
} {
  useSyncExternalStore(subscribeBrokerSync, brokerSyncVersion, () => 0);
  return { connections: getConnections(), status: syncStatusOf };
}

/**
 * The session of a connection's login, shared by every connection of that
 * login. Sessions are told apart exactly as their vault entries are (server
 * as typed, e-mail without case), so one login never uses another's entry.
 */
export function sessionFor(login: BrokerLogin): TradeLockerSession {
  const cacheKey = [login.env, login.server, login.email.toLowerCase()].join('|');
  let session = connectionMemory.sessions.get(cacheKey);
  if (!session) {
    session = new TradeLockerSession(login.env, login.server, login.email);
    connectionMemory.sessions.set(cacheKey, session);
  }
  return session;
}

/**
 * Keeps the tokens of a new login for a connection that needs one. The login
 * must be the connection's own: another login's tokens never go under this
 * connection's vault entry.
 */
export async function reconnectConnection(
  connection: BrokerConnection,
  login: BrokerLogin,
  pair: TokenPair,
  password: string | null,
): Promise<void> {
  if (!sameLogin(connection, login)) {
    throw new BrokerError(
      `This connection belongs to ${connection.email} on ${connection.server} (${connection.env}). Log in with that login to reconnect it.`,
    );
  }
  await sessionFor(connection).start(pair, password);
  // A fresh login: the background runner may try this connection again at once.
  updateSyncStatus(connection.id, {
    needsLogin: false,
    lastError: null,
    lastErrorStatus: null,
    failures: 0,
    retryAt: null,
  });
}
