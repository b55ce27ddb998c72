'use client';
// The invisible runner that synchronises every broker connection at once and
// then every 20 s while the journal is loaded inside the desktop program; a connection
// whose login was refused waits for a reconnect, and a failing one backs off.
import { useEffect, useRef } from 'react';
import { useUi } from '../frame/UiProvider';
import { useData } from '../storage/DataProvider';
import { isDesktop } from '../storage/files';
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

export function BrokerAutoSync(): null {
  const { status, backend, data, reload } = useData();
  const { toast } = useUi();
  // Each run takes the journal as it stands when the run starts.
  const latest = useRef({ data, reload, toast });
  useEffect(() => {
    latest.current = { data, reload, toast };
  });

  useEffect(() => {
    if (status !== 'ready' || !isDesktop()) return;
    let stopped = false;

    const pass = async () => {
      for (const connection of getConnections()) {
        if (stopped) return;
        const before = syncStatusOf(connection.id);
        // A refused login waits for the user to reconnect; a failing one for its turn.
        if (before.needsLogin) continue;
        if (before.retryAt !== null && Date.now() < before.retryAt) continue;
        let changedBeforeFailure = false;
        const result = await syncConnection(connection, backend, latest.current.data, {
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
          await latest.current.reload();
        } catch {
          // The provider reports a failed load through its own status.
        }
        if (result && result.inserted > 0) latest.current.toast(loggedToast(result.inserted), 'ok');
        if (result && result.closed > 0) latest.current.toast(closedToast(result.closed), 'ok');
      }
    };

    void pass();
    const timer = setInterval(() => void pass(), AUTO_SYNC_INTERVAL_MS);
    return () => {
      stopped = true;
      clearInterval(timer);
    };
  }, [status, backend]);

  return null;
}
