'use client';
// What the pages read of the journal beyond the loaded data: screenshots, daily notes, stored
// images and the backup, asked of the back-end in use. One hook each, so that every page that
// shows, say, a trade's screenshots fetches them the same way.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import type { DailyNote } from '../domain';
import type { Backup, ScreenshotWithUrl } from './backend';
import { useData } from './DataProvider';
import { useJournalAccess } from './journalAccess';

/** The screenshots of the given trades; a failed listing reads as none. */
export function useScreenshots(tradeIds: readonly string[]): {
  shots: ScreenshotWithUrl[];
  loading: boolean;
  reload: () => void;
} {
  const { backend } = useJournalAccess();
  const key = tradeIds.join(',');
  const [shots, setShots] = useState<ScreenshotWithUrl[]>([]);
  const [loading, setLoading] = useState(false);
  const [round, setRound] = useState(0);

  useEffect(() => {
    if (key === '') {
      setShots([]);
      return;
    }
    let alive = true;
    setLoading(true);
    backend
      .listScreenshots(key.split(','))
      .then(
        (list) => alive && setShots(list),
        () => alive && setShots([]),
      )
      .finally(() => alive && setLoading(false));
    return () => {
      alive = false;
    };
  }, [key, backend, round]);

  const reload = useCallback(() => setRound((n) => n + 1), []);
  return { shots, loading, reload };
}

/** How an account's notes list stands: a failed load must not look like "no notes". */
export type NotesState = 'loading' | 'ready' | 'error';

/**
 * The account's daily notes, loaded on mount, after every reload of the journal, on a change
 * of account and on `refresh` (after a save).
 */
export function useDailyNotes(accountId: string): { notes: DailyNote[]; state: NotesState; refresh: () => void } {
  const { backend } = useJournalAccess();
  const { data } = useData();
  const [notes, setNotes] = useState<DailyNote[]>([]);
  const [state, setState] = useState<NotesState>('loading');
  const request = useRef(0);

  const load = useCallback(async () => {
    const mine = ++request.current;
    // A refresh keeps the notes it has; only a first load (or one after a failure) waits.
    setState((current) => (current === 'ready' ? current : 'loading'));
    let list: DailyNote[] | null = null;
    try {
      list = await backend.listDailyNotes(accountId);
    } catch {
      list = null;
    }
    if (mine !== request.current) return;
    // A journal on this computer answers before the page is first painted: drawing its notes
    // at once keeps "Loading notes…" (and a second paint of the page) out of the first frame.
    flushSync(() => {
      setNotes(list ?? []);
      setState(list ? 'ready' : 'error');
    });
  }, [backend, accountId]);
  const refresh = useCallback(() => void load(), [load]);

  // Started as the page is put in place rather than after its first paint.
  useLayoutEffect(() => {
    setState('loading');
  }, [accountId]);
  useLayoutEffect(() => {
    void load();
  }, [load, data]);

  return { notes, state, refresh };
}

/** The address a stored image ("sb://library/…") is shown from; any other reference as it is. */
export function useImageResolver(): (ref: string) => Promise<string | null> {
  const { backend } = useJournalAccess();
  return useCallback((ref: string) => backend.resolveImage(ref), [backend]);
}

/** The whole journal as a backup document, read when asked. */
export function useBackupExport(): () => Promise<Backup> {
  const { backend } = useJournalAccess();
  return useCallback(() => backend.exportAll(), [backend]);
}
