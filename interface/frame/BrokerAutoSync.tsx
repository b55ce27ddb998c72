'use client';
// Keeps the broker connections synchronised while the journal is loaded inside the desktop
// program: the broker's runner, told how to read the journal, reload it and toast.
import { useEffect, useRef } from 'react';
import { startAutoSync } from '../broker/autoSync';
import { useData } from '../storage/DataProvider';
import { isDesktop } from '../storage/files';
import { useJournalActions } from './journalActions';
import { useToast } from './toast';

export function BrokerAutoSync(): null {
  const { status, backend, data } = useData();
  const { refresh } = useJournalActions();
  const toast = useToast();
  // Each run takes the journal as it stands when the run starts.
  const latest = useRef({ data, refresh, toast });
  useEffect(() => {
    latest.current = { data, refresh, toast };
  });

  useEffect(() => {
    if (status !== 'ready' || !isDesktop()) return;
    return startAutoSync({
      backend,
      journal: () => latest.current.data,
      journalChanged: () => latest.current.refresh(),
      notify: (text) => latest.current.toast(text, 'ok'),
    });
  }, [status, backend]);

  return null;
}
