'use client';
import { useState } from 'react';
import type { Account } from '../../domain';
import { Chip } from '../../kit/Chip';
import { Icon } from '../../kit/Icon';
import { classNames, currencySymbol, formatMoney } from '../../kit/format';
import { useToast } from '../../frame/toast';
import { useData } from '../../storage/DataProvider';
import { errorMessage } from '../../storage/errors';
import { AccountForm } from './AccountForm';
import { SettingsSection } from './SettingsSection';
import { useConfirm } from '../../frame/confirm';
import { useJournalActions } from '../../frame/journalActions';
import { accountTradesOf } from '../../storage/accountTrades';

const TYPE_TONE: Record<string, 'blue' | 'green' | 'amber'> = { prop: 'blue', live: 'green' };

export function deletePrompt(name: string, trades: number): string {
  return `Delete "${name}" and its ${trades} trades, notes and payouts permanently?\nType the account name to confirm.`;
}

export function AccountsSection() {
  const { data, activeAccountId } = useData();
  const actions = useJournalActions();
  const toast = useToast();
  const { askTyped } = useConfirm();
  const [open, setOpen] = useState<null | 'new' | string>(() => (data.accounts.length === 0 ? 'new' : null));

  const archive = async (account: Account) => {
    try {
      await actions.updateAccount(account.id, { archived: !account.archived });
    } catch (failure) {
      toast(errorMessage(failure), 'err');
    }
  };

  const remove = async (account: Account) => {
    const count = accountTradesOf(data.trades, account.id).length;
    const answer = await askTyped(deletePrompt(account.name, count));
    if (answer !== account.name) return;
    try {
      await actions.deleteAccount(account.id);
      toast('Account deleted', 'info');
    } catch (failure) {
      toast(errorMessage(failure), 'err');
    }
  };

  return (
    <SettingsSection
      id="accounts"
      icon="account_balance"
      title="Accounts & prop rules"
      sub="Every rule is editable per account. Each account has its own stats and calendar."
      right={
        <button type="button" className="btn-primary" onClick={() => setOpen('new')}>
          <Icon name="add" size={14} />
          New account
        </button>
      }
    >
      {open === 'new' && <AccountForm account={null} onDone={() => setOpen(null)} />}
      {data.accounts.length === 0 && open !== 'new' && (
        <p className="font-body-dense text-body-dense text-outline">No accounts yet.</p>
      )}
      {data.accounts.map((account) => {
        const active = account.id === activeAccountId;
        const prefix = currencySymbol(account);
        return (
          <div key={account.id} className="flex flex-col gap-2">
            <div
              data-testid="account-row"
              className={classNames(
                'rounded-lg border p-space-sm flex flex-wrap items-center justify-between gap-2',
                account.archived ? 'border-outline-variant/20 opacity-60' : 'border-outline-variant/30',
              )}
            >
              <div className="flex flex-wrap items-center gap-2 min-w-0">
                <Chip tone={TYPE_TONE[account.type] ?? 'amber'}>{account.type}</Chip>
                <span className="font-headline-sm text-headline-sm">{account.name}</span>
                {account.is_demo && <Chip tone="amber">demo</Chip>}
                {account.archived && <Chip tone="muted">archived</Chip>}
                {active && <Chip tone="green">active</Chip>}
              </div>
              <div className="flex flex-wrap items-center gap-[10px] font-label-data text-label-data text-on-surface-variant">
                <span>Start {formatMoney(account.starting_balance, { prefix })}</span>
                <span>Risk {formatMoney(account.risk_per_trade_usd, { prefix })}</span>
                {account.type === 'prop' && (
                  <span>
                    DD {account.daily_dd_pct}% / {account.max_dd_pct}% {account.max_dd_type}
                  </span>
                )}
                <span>
                  Reset {account.day_reset_time} {account.day_reset_tz}
                </span>
                {!active && !account.archived && (
                  <button type="button" className="btn-ghost h-6" onClick={() => actions.setActiveAccount(account.id)}>
                    Make active
                  </button>
                )}
                <button
                  type="button"
                  className="btn-ghost h-6"
                  aria-expanded={open === account.id}
                  onClick={() => setOpen(open === account.id ? null : account.id)}
                >
                  <Icon name="tune" size={13} />
                  {open === account.id ? 'Close' : 'Edit rules'}
                </button>
                <button type="button" className="btn-ghost h-6" onClick={() => void archive(account)}>
                  {account.archived ? 'Unarchive' : 'Archive'}
                </button>
                <button
                  type="button"
                  title="Delete account and all its trades"
                  aria-label={`Delete ${account.name}`}
                  className="text-outline hover:text-tertiary"
                  onClick={() => void remove(account)}
                >
                  <Icon name="delete" size={16} />
                </button>
              </div>
            </div>
            {open === account.id && <AccountForm account={account} onDone={() => setOpen(null)} />}
          </div>
        );
      })}
    </SettingsSection>
  );
}
