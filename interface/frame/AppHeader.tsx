'use client';
import Link from 'next/link';
import { useRouter } from 'next/navigation';
import { useMemo, useRef, useState } from 'react';
import { displayTz, tzLabel, type Account } from '../domain';
import { useData } from '../storage/DataProvider';
import { classNames, currencySymbol, formatMoney, formatTime } from '../kit/format';
import { accountEquity, ACCOUNT_TYPE_COLORS, ACCOUNT_TYPE_LABELS, isBlown, groupAccountsByType } from './frameModel';
import { Clock } from './Clock';
import { Icon } from '../kit/Icon';
import { useJournalActions } from './journalActions';
import { useUi } from './UiProvider';
import { useClickOutside } from '../kit/useClickOutside';
import { useCloseOnEscape } from '../kit/useCloseOnEscape';

const DROPDOWN =
  'absolute right-0 top-full mt-2 z-50 bg-[#0d0d12]/95 backdrop-blur no-blur:bg-[#0d0d12] border border-primary/25 shadow-modal animate-pop';

// The header's buttons keep one line and their size; the account's name gives way instead.
const HEADER_BUTTON = 'h-9 shrink-0 whitespace-nowrap';

const BlownChip = () => <span className="chip shrink-0 bg-danger-fill text-white font-bold">BLOWN</span>;

/** `answer` worked out once per key while the returned function lives. */
function rememberEach<K, V>(answer: (key: K) => V): (key: K) => V {
  const known = new Map<K, V>();
  return (key) => {
    if (known.has(key)) return known.get(key) as V;
    const value = answer(key);
    known.set(key, value);
    return value;
  };
}

/** The active account with its equity, and the list to switch to another one. */
export function AccountSwitcher() {
  const { data, activeAccount } = useData();
  const { setActiveAccount } = useJournalActions();
  const [open, setOpen] = useState(false);
  const ref = useClickOutside<HTMLDivElement>(() => setOpen(false));
  const opener = useRef<HTMLButtonElement>(null);
  useCloseOnEscape(open, () => {
    setOpen(false);
    opener.current?.focus();
  });
  // Only a changed account or new trades recompute the rules; the clock's ticks don't.
  // Each account is looked at when first shown, so the closed list costs nothing at load.
  const blown = useMemo(() => {
    const now = new Date();
    return rememberEach((account: Account) => isBlown(account, data.trades, now));
  }, [data.trades]);
  const groups = useMemo(() => groupAccountsByType(data.accounts), [data.accounts]);
  // Each equity is a pass over every trade: taken once per account record and trade list, not per render.
  const equities = useMemo(
    () => rememberEach((account: Account) => accountEquity(account, data.trades)),
    [data.trades],
  );
  const equityText = (account: Account) => formatMoney(equities(account), { prefix: currencySymbol(account) });

  if (!activeAccount) {
    return (
      <Link href="/settings/" className="btn-ghost h-9">
        <Icon name="add" /> Add an account
      </Link>
    );
  }
  return (
    <div className="relative" ref={ref}>
      <button
        ref={opener}
        type="button"
        aria-haspopup="true"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className="h-9 max-w-full cut-sm bg-black/50 shadow-[inset_0_0_0_1px_#2a2a35] hover:shadow-[inset_0_0_0_1px_rgba(252,238,10,0.6)] flex items-center gap-2 px-3 font-label-data text-label-data transition-shadow focus-visible:outline focus-visible:outline-2 focus-visible:outline-primary"
      >
        <span
          className={classNames('w-2 h-2 rotate-45 shrink-0', ACCOUNT_TYPE_COLORS[activeAccount.type])}
          aria-hidden="true"
        />
        <span className="truncate max-w-[300px]">
          [{ACCOUNT_TYPE_LABELS[activeAccount.type]}] {activeAccount.name} · Equity {equityText(activeAccount)}
        </span>
        {blown(activeAccount) && <BlownChip />}
        <span className="sr-only">Switch account</span>
        <Icon name="arrow_drop_down" size={16} />
      </button>
      {open && (
        <div className={classNames(DROPDOWN, 'w-[380px] p-2')} data-testid="account-list">
          {groups.map((group) => (
            <div key={group.type} className="mb-2" role="group" aria-label={ACCOUNT_TYPE_LABELS[group.type]}>
              <div className="eyebrow px-2 py-1">{ACCOUNT_TYPE_LABELS[group.type]}</div>
              {group.accounts.map((account) => {
                const active = account.id === activeAccount.id;
                return (
                  <button
                    key={account.id}
                    type="button"
                    aria-current={active ? 'true' : undefined}
                    onClick={() => {
                      setActiveAccount(account.id);
                      setOpen(false);
                    }}
                    className={classNames(
                      'w-full flex items-center gap-2 px-2 py-2 text-left hover:bg-white/5 focus-visible:outline focus-visible:outline-2 focus-visible:outline-primary',
                      active && 'bg-primary/10 shadow-[inset_3px_0_0_#fcee0a]',
                    )}
                  >
                    <span
                      className={classNames('w-2 h-2 rounded-full shrink-0', ACCOUNT_TYPE_COLORS[account.type])}
                      aria-hidden="true"
                    />
                    <span className="truncate flex-1 min-w-0">{account.name}</span>
                    {account.is_demo && <span className="chip bg-warn/15 text-warn">DEMO</span>}
                    {blown(account) && <BlownChip />}
                    <span className="font-label-data text-label-data text-on-surface-variant">
                      {equityText(account)}
                    </span>
                  </button>
                );
              })}
            </div>
          ))}
          <div className="border-t border-white/10 pt-2">
            <Link
              href="/settings/"
              onClick={() => setOpen(false)}
              className="flex items-center gap-2 px-2 py-2 text-primary font-label-data text-label-data hover:bg-white/5"
            >
              <Icon name="tune" /> Manage accounts &amp; rules
            </Link>
          </div>
        </div>
      )}
    </div>
  );
}

/** The user's address, a link to the settings and the way out: sign out or switch storage. */
export function UserMenu() {
  const { email, storageKind } = useData();
  const { signOut } = useJournalActions();
  const router = useRouter();
  const [open, setOpen] = useState(false);
  const ref = useClickOutside<HTMLDivElement>(() => setOpen(false));
  const opener = useRef<HTMLButtonElement>(null);
  useCloseOnEscape(open, () => {
    setOpen(false);
    opener.current?.focus();
  });
  const local = storageKind === 'local';
  const leave = async () => {
    try {
      await signOut();
    } catch {
      // The user stays where they are.
      return;
    }
    setOpen(false);
    router.replace('/login/');
  };
  return (
    <div className="relative" ref={ref}>
      <button
        ref={opener}
        type="button"
        title={email ?? ''}
        aria-label="User menu"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className="w-9 h-9 cut-sm bg-tertiary-container flex items-center justify-center focus-visible:outline focus-visible:outline-2 focus-visible:outline-primary"
      >
        <Icon name="person" size={18} className="text-white" />
      </button>
      {open && (
        <div className={classNames(DROPDOWN, 'w-56 p-2 flex flex-col')} role="menu">
          <div className="px-2 py-2 font-label-data text-label-data text-on-surface-variant truncate">{email}</div>
          <Link
            href="/settings/"
            role="menuitem"
            onClick={() => setOpen(false)}
            className="flex items-center gap-2 px-2 py-2 hover:bg-white/5 font-label-data text-label-data"
          >
            <Icon name="settings" /> Settings
          </Link>
          <button
            type="button"
            role="menuitem"
            onClick={() => void leave()}
            className="flex items-center gap-2 px-2 py-2 hover:bg-white/5 text-error font-label-data text-label-data text-left"
          >
            <Icon name={local ? 'swap_horiz' : 'logout'} /> {local ? 'Switch storage' : 'Sign out'}
          </button>
        </div>
      )}
    </div>
  );
}

/** The display zone's time and UTC; only the two times redraw with the clock, the rest of the header stays still. */
function ClockChip() {
  const zone = displayTz;
  return (
    <div
      className="hidden lg:flex shrink-0 whitespace-nowrap h-9 cut-sm bg-black/40 shadow-[inset_0_0_0_1px_#24232e] items-center gap-2 px-3 font-label-data text-label-data"
      data-testid="clock-chip"
    >
      <span className="text-outline">{tzLabel(zone).toUpperCase()}</span>
      <Clock group="header" className="text-primary glow-y" format={(now) => formatTime(now, zone, true)} />
      <span className="text-outline">|</span>
      <span className="text-outline">UTC</span>
      <Clock group="header" format={(now) => formatTime(now, 'UTC', true)} />
    </div>
  );
}

export function AppHeader() {
  const { openDialog, quickRef, setQuickRef } = useUi();
  return (
    <header className="fixed top-0 left-[220px] right-0 h-14 z-40 flex items-center justify-between px-space-lg bg-[#08080b]/85 backdrop-blur no-blur:bg-[#08080b] border-b border-primary/15">
      <div
        className="absolute left-0 right-0 -bottom-px h-px bg-gradient-to-r from-primary/70 via-tertiary-container/40 to-transparent"
        aria-hidden="true"
      />
      <ClockChip />
      {/* Below the xl width two buttons show their icons only, so the row fits the smallest window. */}
      <div className="flex items-center gap-2 ml-auto min-w-0">
        <div data-tour="account-switcher" className="min-w-0">
          <AccountSwitcher />
        </div>
        <button
          type="button"
          className={classNames('btn-go', HEADER_BUTTON)}
          title="Open a trade"
          data-tour="new-trade"
          onClick={() => openDialog('openTrade')}
        >
          <Icon name="add" /> Trade
        </button>
        <button
          type="button"
          className={classNames('btn-ghost', HEADER_BUTTON)}
          title="Log a trade that already happened"
          data-tour="past-trade"
          onClick={() => openDialog('logPast')}
        >
          <Icon name="history" /> <span className="sr-only xl:not-sr-only">Past trade</span>
        </button>
        <button
          type="button"
          className={classNames('btn-primary', HEADER_BUTTON)}
          title="Lot Calculator"
          data-tour="calculator"
          onClick={() => openDialog('calculator')}
        >
          <Icon name="calculate" /> <span className="sr-only xl:not-sr-only">Lot Calculator</span>
        </button>
        <button
          type="button"
          className={classNames(
            'btn-ghost',
            HEADER_BUTTON,
            quickRef && 'text-primary shadow-[inset_0_0_0_1px_#fcee0a]',
          )}
          title="Quick Reference (F1)"
          aria-pressed={quickRef}
          data-tour="quickref"
          onClick={() => setQuickRef((o) => !o)}
        >
          <Icon name={quickRef ? 'bookmark' : 'bookmark_border'} />
          <span className="sr-only">Quick Reference</span>
          <span className="kbd">F1</span>
        </button>
        <UserMenu />
      </div>
    </header>
  );
}
