'use client';
import { usePathname, useRouter } from 'next/navigation';
import { useEffect, type ReactNode } from 'react';
import { BrokerAutoSync } from '../broker/BrokerAutoSync';
import type { Account } from '../domain';
import { useData } from '../storage/DataProvider';
import { watchLoadNotices } from '../storage/loadNotices';
import { AppHeader } from './AppHeader';
import { CalculatorDialog } from './calculator/CalculatorDialog';
import { QuickReferenceDrawer } from './calculator/QuickReferenceDrawer';
import { Icon } from './kit/Icon';
import { LoadingJournal } from './LoadingJournal';
import { BlownAccountDialog, useBlownState } from './onboarding/BlownAccountDialog';
import { Sidebar } from './Sidebar';
import { Toasts } from './Toasts';
import { AddReasonDialog } from './trade/AddReasonDialog';
import { CloseTradeDialog } from './trade/CloseTradeDialog';
import { CompleteLogDialog } from './trade/CompleteLogDialog';
import { DeleteTradeDialog } from './trade/DeleteTradeDialog';
import { EditTradeDialog } from './trade/EditTradeDialog';
import { LogPastTradeDialog } from './trade/LogPastTradeDialog';
import { OpenTradeDialog } from './trade/OpenTradeDialog';
import { useUi } from './UiProvider';

function LoadError() {
  const { error, reload, backend } = useData();
  const router = useRouter();
  const signOut = async () => {
    try {
      await backend.signOut();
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
          <button type="button" className="btn-primary h-9" onClick={() => void reload()}>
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

/** Every dialog any page can ask for, the drawer, the broker runner and the toasts. */
function GlobalLayer() {
  const { accountsById, activeAccount, setActiveAccount } = useData();
  const ui = useUi();
  const { openTrade, logPast, toast } = ui;
  // The day's backup is written after the journal shows; a copy that fails is told here.
  useEffect(() => watchLoadNotices((message) => toast(message, 'err')), [toast]);
  let formAccount: Account | null = null;
  if (openTrade)
    formAccount = (openTrade.account_id ? accountsById.get(openTrade.account_id) : undefined) ?? activeAccount;
  else if (logPast) formAccount = activeAccount;
  const breach = useBlownState(formAccount);

  const onReset = (fresh: Account) => {
    setActiveAccount(fresh.id);
    if (openTrade) ui.showOpenTrade({ ...openTrade, account_id: fresh.id });
    ui.toast(`Fresh ${fresh.name} started. The blown one is archived with its trades.`, 'ok');
  };

  return (
    <>
      {formAccount && breach ? (
        <BlownAccountDialog
          account={formAccount}
          breach={breach}
          onNo={() => {
            ui.dismissOpen();
            ui.dismissLogPast();
          }}
          onReset={onReset}
        />
      ) : (
        <>
          {openTrade && <OpenTradeDialog prefill={openTrade} />}
          {logPast && <LogPastTradeDialog />}
        </>
      )}
      {ui.closeTradeId && <CloseTradeDialog key={ui.closeTradeId} tradeId={ui.closeTradeId} />}
      {ui.completeTradeId && <CompleteLogDialog key={ui.completeTradeId} tradeId={ui.completeTradeId} />}
      {ui.editTradeId && <EditTradeDialog key={ui.editTradeId} tradeId={ui.editTradeId} />}
      {ui.deleteTradeId && <DeleteTradeDialog key={ui.deleteTradeId} tradeId={ui.deleteTradeId} />}
      {ui.addReasonTradeId && <AddReasonDialog key={ui.addReasonTradeId} tradeId={ui.addReasonTradeId} />}
      <BrokerAutoSync />
      {ui.calculator && <CalculatorDialog prefill={ui.calculator} />}
      <QuickReferenceDrawer />
      <Toasts />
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
