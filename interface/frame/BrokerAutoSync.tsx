'use client';
// Keeps the broker connections synchronised while the journal is loaded inside the desktop
// program: the broker's runner, told how to run a connection against the journal and how to toast.
import { useEffect, useRef } from 'react';
import { startAutoSync } from '../broker/autoSync';
import { useData } from '../storage/DataProvider';
import { isDesktop } from '../storage/files';
import { useJournalActions } from './journalActions';
import { useToast } from './toast';

export function BrokerAutoSync(): null {
  const { status, data } = useData();
  const actions = useJournalActions();
  const toast = useToast();
  // Each run takes the journal as it stands when the run starts.
  const latest = useRef({ data, toast });
  useEffect(() => {
    latest.current = { data, toast };
  });

  // The actions are new only with a new back-end: the runner then starts again over it.
  useEffect(() => {
    if (status !== 'ready' || !isDesktop()) return;
    return startAutoSync({
      sync: (connection) => actions.syncBroker(connection, latest.current.data),
      notify: (text) => latest.current.toast(text, 'ok'),
    });
  }, [status, actions]);

  return null;
}
