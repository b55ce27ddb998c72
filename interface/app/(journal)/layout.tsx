'use client';
import type { ReactNode } from 'react';
import { LoadingJournal } from '../../frame/LoadingJournal';
import { DataProvider, useData } from '../../storage/DataProvider';

/** Shows the page once the journal is loaded; until the frame takes over, plainly. */
function JournalGate({ children }: { children: ReactNode }) {
  const { status, error, reload } = useData();
  if (status === 'error') {
    return (
      <div role="alert" data-journal-status="error">
        <h2>Could not load the journal</h2>
        <p data-testid="load-error">{error}</p>
        <button type="button" onClick={() => void reload()}>
          Retry
        </button>
      </div>
    );
  }
  if (status !== 'ready')
    return (
      <div data-journal-status={status}>
        <LoadingJournal />
      </div>
    );
  return <div data-journal-status="ready">{children}</div>;
}

export default function JournalLayout({ children }: { children: ReactNode }) {
  return (
    <DataProvider>
      <JournalGate>{children}</JournalGate>
    </DataProvider>
  );
}
