// One synchronisation run of one broker connection: read the broker account,
// plan the journal changes and apply them through the journal store.
import { isRecord } from '../domain';
import { errorMessage } from '../storage/errors';
import type { JournalBackend } from '../storage/backend';
import type { JournalData } from '../storage/journal';
import { BrokerError } from './client';
import { sessionFor, syncStatusOf, updateSyncStatus, type BrokerConnection, type SyncResult } from './connections';
import { DEFAULT_COLUMNS, closedPositions, columnLayout, decodeRows, mapOrders, openPositions } from './decode';
import { planSync, type SyncPlan } from './plan';

export const ACCOUNT_GONE = 'The journal account for this connection no longer exists.';

/** Pause between the positions, orders and history requests of one run. */
export const REQUEST_SPACING_MS = 1100;
/** The history is read from a minute before the oldest instant that matters. */
const HISTORY_MARGIN_MS = 60_000;

/**
 * What a run does with the journal: reads it afresh when the data it was handed is too old,
 * and writes its plan. The journal's actions hand the store in use.
 */
export type SyncJournal = Pick<JournalBackend, 'loadAll' | 'importTrades' | 'syncClose' | 'updateTrade'>;

export interface SyncOptions {
  /** Called when a run failed after it had already changed the journal. */
  onJournalChanged?: () => void;
}

/**
 * Changes that runs of a connection made (or may have made, when a call
 * failed half-way) and that the journal data handed to a later run must
 * already show; otherwise that run plans against a fresh load instead.
 */
interface Applied {
  inserted: { accountId: string; externalId: string }[];
  closedIds: string[];
}

/** What synchronisation keeps for the life of the page, per connection id. */
export interface SyncMemory {
  /** The broker's configuration and instrument names: fetched once, only on success. */
  config: Map<string, unknown>;
  instrumentNames: Map<string, Map<string, string>>;
  applied: Map<string, Applied>;
}

export function createSyncMemory(): SyncMemory {
  return { config: new Map(), instrumentNames: new Map(), applied: new Map() };
}

/** The page's one synchronisation memory. */
export const syncMemory: SyncMemory = createSyncMemory();

function listUnderD(reply: unknown, key: string): unknown[] {
  const d = isRecord(reply) ? reply.d : undefined;
  const list = isRecord(d) ? d[key] : undefined;
  return Array.isArray(list) ? list : [];
}

function instrumentNames(reply: unknown): Map<string, string> {
  const names = new Map<string, string>();
  for (const item of listUnderD(reply, 'instruments')) {
    if (!isRecord(item) || item.tradableInstrumentId == null) continue;
    names.set(String(item.tradableInstrumentId), item.name == null ? '' : String(item.name));
  }
  return names;
}

function pause(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

function reflects(data: JournalData, applied: Applied): boolean {
  const inserted = applied.inserted.every(({ accountId, externalId }) =>
    data.trades.some((t) => t.account_id === accountId && t.external_id === externalId),
  );
  const closed = applied.closedIds.every((id) => data.trades.some((t) => t.id === id && t.status === 'closed'));
  return inserted && closed;
}

/** The journal to plan against: the caller's, unless it predates this connection's own changes. */
async function currentJournal(connectionId: string, journal: SyncJournal, data: JournalData): Promise<JournalData> {
  const applied = syncMemory.applied.get(connectionId);
  if (!applied || reflects(data, applied)) {
    syncMemory.applied.delete(connectionId);
    return data;
  }
  const fresh = await journal.loadAll();
  syncMemory.applied.delete(connectionId);
  return fresh;
}

function ledgerOf(connectionId: string): Applied {
  let applied = syncMemory.applied.get(connectionId);
  if (!applied) {
    applied = { inserted: [], closedIds: [] };
    syncMemory.applied.set(connectionId, applied);
  }
  return applied;
}

async function applyPlan(
  connectionId: string,
  accountId: string,
  plan: SyncPlan,
  journal: SyncJournal,
  progress: { changed: boolean },
): Promise<void> {
  const ledger = ledgerOf(connectionId);
  if (plan.inserts.length > 0) {
    // Noted before the call: a failure half-way may still have stored some of them.
    for (const t of plan.inserts) ledger.inserted.push({ accountId, externalId: t.external_id as string });
    progress.changed = true;
    await journal.importTrades(plan.inserts);
  }
  for (const close of plan.closes) {
    ledger.closedIds.push(close.id);
    progress.changed = true;
    await journal.syncClose(close.id, close.input);
  }
  for (const change of plan.floating) {
    progress.changed = true;
    await journal.updateTrade(change.id, { current_floating_pnl_usd: change.pnl });
  }
}

async function runSync(
  connection: BrokerConnection,
  journal: SyncJournal,
  given: JournalData,
  progress: { changed: boolean },
): Promise<SyncResult> {
  const data = await currentJournal(connection.id, journal, given);
  const account = data.accounts.find((a) => a.id === connection.journalAccountId);
  if (!account) throw new BrokerError(ACCOUNT_GONE, 0, false);

  const session = sessionFor(connection);
  const accNum = connection.accNum;
  // The account id comes from the broker: kept to one path segment.
  const accountPath = `/trade/accounts/${encodeURIComponent(connection.tlAccountId)}`;

  if (!syncMemory.config.has(connection.id))
    syncMemory.config.set(connection.id, await session.get('/trade/config', accNum));
  if (!syncMemory.instrumentNames.has(connection.id)) {
    syncMemory.instrumentNames.set(
      connection.id,
      instrumentNames(await session.get(`${accountPath}/instruments`, accNum)),
    );
  }
  const config = syncMemory.config.get(connection.id);
  const positionsLayout = columnLayout(config, 'positionsConfig') ?? DEFAULT_COLUMNS.positions;
  const ordersLayout = columnLayout(config, 'ordersConfig') ?? DEFAULT_COLUMNS.orders;
  const historyLayout = columnLayout(config, 'ordersHistoryConfig') ?? DEFAULT_COLUMNS.orders;

  const openBrokerPrefix = `tl:${accNum}:`;
  const openTimes = data.trades
    .filter((t) => t.account_id === account.id && t.status === 'open' && t.external_id?.startsWith(openBrokerPrefix))
    .map((t) => Date.parse(t.open_time))
    .filter((ms) => Number.isFinite(ms));
  const from = Math.min(connection.sinceMs, ...openTimes) - HISTORY_MARGIN_MS;

  const positionsReply = await session.get(`${accountPath}/positions`, accNum);
  await pause(REQUEST_SPACING_MS);
  const ordersReply = await session.get(`${accountPath}/orders`, accNum);
  await pause(REQUEST_SPACING_MS);
  const historyReply = await session.get(`${accountPath}/ordersHistory`, accNum, { from });

  const working = mapOrders(decodeRows(ordersLayout, listUnderD(ordersReply, 'orders')));
  const history = mapOrders(decodeRows(historyLayout, listUnderD(historyReply, 'ordersHistory')));
  const open = openPositions(decodeRows(positionsLayout, listUnderD(positionsReply, 'positions')), working);
  const closed = closedPositions(history);

  const plan = planSync({
    account,
    accNum,
    trades: data.trades,
    instruments: data.instruments,
    symbolOf: syncMemory.instrumentNames.get(connection.id) ?? new Map(),
    open,
    closed,
    sinceMs: connection.sinceMs,
    commissions: connection.commissions ?? {},
    windows: data.settings?.session_windows ?? [],
    setup: data.settings?.setups?.[0],
  });

  await applyPlan(connection.id, account.id, plan, journal, progress);
  return {
    inserted: plan.inserts.length,
    closed: plan.closes.length,
    updated: plan.floating.length,
    skippedDuplicates: plan.skippedDuplicates,
    unknownSymbols: plan.unknownSymbols,
  };
}

function asBrokerError(failure: unknown): BrokerError {
  if (failure instanceof BrokerError) return failure;
  return new BrokerError(errorMessage(failure));
}

/**
 * One run of one connection. Never throws: a failure goes to the connection's
 * status and gives null, as does a call while a run of it is in progress.
 */
export async function syncConnection(
  connection: BrokerConnection,
  journal: SyncJournal,
  data: JournalData,
  options: SyncOptions = {},
): Promise<SyncResult | null> {
  if (syncStatusOf(connection.id).running) return null;
  updateSyncStatus(connection.id, { running: true });
  const progress = { changed: false };
  try {
    const result = await runSync(connection, journal, data, progress);
    updateSyncStatus(connection.id, {
      running: false,
      lastOk: Date.now(),
      lastError: null,
      lastErrorStatus: null,
      needsLogin: false,
      lastResult: result,
    });
    return result;
  } catch (failure) {
    const error = asBrokerError(failure);
    updateSyncStatus(connection.id, {
      running: false,
      lastError: error.message,
      lastErrorStatus: error.status,
      needsLogin: error.needsLogin,
    });
    if (progress.changed) options.onJournalChanged?.();
    return null;
  }
}
