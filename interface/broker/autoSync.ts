// The synchronisation of every broker connection at once and then every 20 s; a connection
// whose login was refused waits for a reconnect, and a failing one backs off. It knows
// nothing of the screen or the journal: whoever starts it says how one connection is run
// against the journal and how the trader is told.
import { getConnections, syncStatusOf, updateSyncStatus, type BrokerConnection, type SyncResult } from './connections';
import { retryWait, RUN_INTERVAL_MS } from './retrySchedule';

export const AUTO_SYNC_INTERVAL_MS = RUN_INTERVAL_MS;

function trades(n: number): string {
  return `${n} ${n === 1 ? 'trade' : 'trades'}`;
}

export function loggedToast(n: number): string {
  return `TradeLocker: ${trades(n)} logged. Add your reason.`;
}

export function closedToast(n: number): string {
  return `TradeLocker: ${trades(n)} closed. Finish the log.`;
}

export interface AutoSyncHost {
  /**
   * One run of the connection (`syncConnection`) against the journal as it stands when the run
   * starts; the pages see what it wrote before it returns.
   */
  sync(connection: BrokerConnection): Promise<SyncResult | null>;
  /** Tells the trader what a run brought. */
  notify(text: string): void;
}

/** Runs every connection now and then every 20 s; the returned function stops it. */
export function startAutoSync(host: AutoSyncHost): () => void {
  let stopped = false;

  const pass = async () => {
    for (const connection of getConnections()) {
      if (stopped) return;
      const before = syncStatusOf(connection.id);
      // A refused login waits for the user to reconnect; a failing one for its turn.
      if (before.needsLogin) continue;
      if (before.retryAt !== null && Date.now() < before.retryAt) continue;
      const result = await host.sync(connection);
      const after = syncStatusOf(connection.id);
      if (result) {
        updateSyncStatus(connection.id, { failures: 0, retryAt: null });
      } else if (!after.running && after.lastError !== null) {
        const failures = after.failures + 1;
        updateSyncStatus(connection.id, {
          failures,
          retryAt: Date.now() + retryWait(failures, after.lastErrorStatus),
        });
      }
      if (result && result.inserted > 0) host.notify(loggedToast(result.inserted));
      if (result && result.closed > 0) host.notify(closedToast(result.closed));
    }
  };

  void pass();
  const timer = setInterval(() => void pass(), AUTO_SYNC_INTERVAL_MS);
  return () => {
    stopped = true;
    clearInterval(timer);
  };
}
