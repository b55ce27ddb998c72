'use client';
import { usePathname, useRouter } from 'next/navigation';
import { useEffect, type ReactNode } from 'react';
import { useData } from '../storage/DataProvider';
import { watchLoadNotices } from '../storage/loadNotices';
import { AppHeader } from './AppHeader';
import { BrokerAutoSync } from './BrokerAutoSync';
import { QuickReferenceDrawer } from './calculator/QuickReferenceDrawer';
import { DialogLayer } from './dialogs/DialogLayer';
import { Icon } from '../kit/Icon';
import { useJournalActions } from './journalActions';
import { LoadingJournal } from './LoadingJournal';
import { NameTips } from './NameTips';
import { Sidebar } from './Sidebar';
import { useToast } from './toast';
import { Toasts } from './Toasts';

function LoadError() {
  const { error } = useData();
  const actions = useJournalActions();
  const router = useRouter();
  const signOut = async () => {
    try {
      await actions.signOut();
    } catch {
      return; // stays on the error panel
    }
    router.replace('/login/');
  };
  return (
    <div className="h-screen flex items-center justify-center p-space-lg">
      <div className="panel max-w-md w-full p-space-lg flex flex-col gap-space-md" role="alert">
        <h1 className="flex items-center gap-2 font-display text-[18px] font-bold uppercase tracking-wider">
          <Icon name="error" size={22} className="text-error" /> Could not load the journal
        </h1>
        <p className="font-body-dense text-body-dense text-on-surface-variant break-words">{error}</p>
        <div className="flex gap-2">
          <button type="button" className="btn-primary h-9" onClick={() => void actions.refresh()}>
            Retry
          </button>
          <button type="button" className="btn-ghost h-9" onClick={() => void signOut()}>
            Sign out
          </button>
        </div>
      </div>
    </div>
  );
}

/** Every dialog any page can ask for, the broker runner, the drawer and the toasts. */
function GlobalLayer() {
  const toast = useToast();
  // The day's backup is written after the journal shows; a copy that fails is told here.
  useEffect(() => watchLoadNotices((message) => toast(message, 'err')), [toast]);
  return (
    <>
      <DialogLayer />
      <BrokerAutoSync />
      <QuickReferenceDrawer />
      <Toasts />
      <NameTips />
    </>
  );
}

/** The frame: loading line, load-error panel, or sidebar, header, page and the global layer. */
export function AppShell({ children }: { children: ReactNode }) {
  const { status } = useData();
  const router = useRouter();
  const pathname = usePathname();

  useEffect(() => {
    if (status === 'signed_out') router.replace('/login/');
  }, [status, router]);

  if (status === 'loading' || status === 'signed_out') {
    return (
      <div data-journal-status={status}>
        <LoadingJournal />
      </div>
    );
  }
  if (status === 'error') {
    return (
      <div data-journal-status="error">
        <LoadError />
      </div>
    );
  }
  return (
    <div data-journal-status="ready">
      <Sidebar />
      <AppHeader />
      <main className="pl-[220px] pt-14 min-h-screen">
        <div key={pathname} className="p-space-lg page-enter">
          {children}
        </div>
      </main>
      <GlobalLayer />
    </div>
  );
}
