'use client';
// The guard in front of the trade forms for a prop account the rules engine finds blown.
import Link from 'next/link';
import { useMemo, useState } from 'react';
import type { Account, Breach } from '../../domain';
import { errorMessage } from '../../storage/errors';
import { accountStatusOf } from '../../storage/accountStatus';
import { accountTradesOf } from '../../storage/accountTrades';
import { useData } from '../../storage/DataProvider';
import { currencySymbol, formatDayLabel, formatMoney } from '../../kit/format';
import { Icon } from '../../kit/Icon';
import { Spinner } from '../../kit/Spinner';
import { Modal, useModalTitleId } from '../../kit/Modal';
import { useJournalActions } from '../journalActions';

/** The breach that blows a prop account, or null (no account, not a prop account, not blown). */
export function useBlownState(account: Account | null | undefined): Breach | null {
  const { data } = useData();
  return useMemo(() => {
    if (!account || account.type !== 'prop') return null;
    return accountStatusOf(account, accountTradesOf(data.trades, account.id)).blown;
  }, [account, data.trades]);
}

export interface BlownAccountDialogProps {
  account: Account;
  breach: Breach;
  onNo: () => void;
  onReset: (fresh: Account) => void;
}

/** "FTMO 100K hit its max loss on Tue, 05 Mar." */
export function breachLine(account: Pick<Account, 'name'>, breach: Pick<Breach, 'kind' | 'day' | 'at'>): string {
  const what = breach.kind === 'max_loss' ? 'its max loss' : 'its daily loss limit';
  const when = breach.at ? ` on ${formatDayLabel(breach.day)}` : ' with its open positions';
  return `${account.name} hit ${what}${when}.`;
}

/** The blown account's name once archived: "FTMO 100K (blown 05 Mar)". */
export function archivedName(name: string, breachDay: string): string {
  return `${name} (blown ${formatDayLabel(breachDay, { day: '2-digit', month: 'short' })})`;
}

export function BlownAccountDialog({ account, breach, onNo, onReset }: BlownAccountDialogProps) {
  const [busy, setBusy] = useState(false);
  return (
    <Modal width="max-w-lg" onClose={() => !busy && onNo()}>
      <BlownContent account={account} breach={breach} onNo={onNo} onReset={onReset} busy={busy} setBusy={setBusy} />
    </Modal>
  );
}

function BlownContent({
  account,
  breach,
  onNo,
  onReset,
  busy,
  setBusy,
}: BlownAccountDialogProps & { busy: boolean; setBusy: (busy: boolean) => void }) {
  const actions = useJournalActions();
  const [error, setError] = useState<string | null>(null);
  const titleId = useModalTitleId();

  const reset = async () => {
    setBusy(true);
    setError(null);
    try {
      const fresh = await actions.resetBlownAccount(account, archivedName(account.name, breach.day));
      onReset(fresh);
    } catch (failure) {
      setError(errorMessage(failure));
      setBusy(false);
    }
  };

  const balance = formatMoney(account.starting_balance, { prefix: currencySymbol(account) });

  return (
    <div className="dialog-body p-6 flex flex-col gap-4">
      <div className="flex items-center gap-4">
        <div className="w-12 h-12 shrink-0 cut-sm bg-tertiary-container shadow-glow-r flex items-center justify-center">
          <Icon name="dangerous" size={30} fill className="text-white" />
        </div>
        <div className="min-w-0">
          <h2
            id={titleId}
            className="font-display text-[26px] leading-tight font-bold uppercase tracking-[0.12em] text-tertiary-container"
          >
            Account blown
          </h2>
          <p className="font-body-dense text-body-dense text-on-surface-variant">{breachLine(account, breach)}</p>
        </div>
      </div>
      <p className="font-display text-[19px] font-bold">Have you reset the account with your firm?</p>
      <p className="font-body-default text-body-default text-on-surface-variant">
        You can&apos;t log trades on a blown account. If your firm reset it, <b className="text-on-surface">Yes</b>{' '}
        archives this one with all its trades and starts a fresh <b className="text-on-surface">{account.name}</b> with
        the same rules and a {balance} balance.
      </p>
      {error && (
        <p role="alert" className="font-body-dense text-body-dense text-error break-words">
          {error}
        </p>
      )}
      <div className="flex justify-end gap-2">
        <button type="button" className="btn-ghost h-10" disabled={busy} onClick={onNo}>
          No
        </button>
        <button type="button" className="btn-primary h-10" autoFocus disabled={busy} onClick={() => void reset()}>
          {busy ? <Spinner className="w-3.5 h-3.5" /> : <Icon name="restart_alt" size={18} />}
          Yes, I reset it
        </button>
      </div>
      <p className="font-label-micro text-label-micro text-outline">
        Quillary got it wrong? Check the trades, or the starting balance and peak equity in{' '}
        <Link href="/settings/#accounts" onClick={onNo} className="underline text-primary">
          Settings → Accounts
        </Link>
        .
      </p>
    </div>
  );
}
