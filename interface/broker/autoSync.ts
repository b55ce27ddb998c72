// The synchronisation of every broker connection at once and then every 20 s; a connection
// whose login was refused waits for a reconnect, and a failing one backs off. It knows
// nothing of the screen: whoever starts it says how the journal is read, how the pages
// learn of a change and how the trader is told.
import type { JournalBackend } from '../storage/backend';
import type { JournalData } from '../storage/journal';
import { getConnections, syncStatusOf, updateSyncStatus } from './connections';
import { retryWait, RUN_INTERVAL_MS } from './retrySchedule';
import { syncConnection } from './sync';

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
  backend: JournalBackend;
  /** The journal as it stands now; each run takes it when the run starts. */
  journal(): JournalData;
  /** A run wrote to the journal: the pages must see it. */
  journalChanged(): Promise<void>;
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
      let changedBeforeFailure = false;
      const result = await syncConnection(connection, host.backend, host.journal(), {
        onJournalChanged: () => {
          changedBeforeFailure = true;
        },
      });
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
      const changed = result ? result.inserted + result.closed + result.updated > 0 : changedBeforeFailure;
      if (!changed) continue;
      try {
        await host.journalChanged();
      } catch {
        // The provider reports a failed load through its own status.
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
