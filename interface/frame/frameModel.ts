// The frame's pure rules: navigation entries and the active one, session countdowns,
// account equity and the switcher's grouping and BLOWN set.
import { roundCents, type Account, type AccountType, type Trade } from '../domain';
import { accountStatusOf } from '../storage/accountStatus';
import { accountTradesOf } from '../storage/accountTrades';
import type { IconName } from '../kit/iconNames';

export interface NavItem {
  code: string;
  label: string;
  /** Null for the entry that opens the lot calculator instead of a page. */
  href: string | null;
  icon: IconName;
}

export const NAV_ITEMS: readonly NavItem[] = [
  { code: '01', label: 'Dashboard', href: '/', icon: 'query_stats' },
  { code: '02', label: 'Calendar', href: '/calendar/', icon: 'calendar_today' },
  { code: '03', label: 'Trades', href: '/trades/', icon: 'candlestick_chart' },
  { code: '04', label: 'Chart', href: '/chart/', icon: 'show_chart' },
  { code: '05', label: 'Analytics', href: '/analytics/', icon: 'monitoring' },
  { code: '06', label: 'Calculator', href: null, icon: 'calculate' },
  { code: '07', label: 'Library', href: '/library/', icon: 'menu_book' },
  { code: '08', label: 'Settings', href: '/settings/', icon: 'settings' },
];

/** Whether a navigation entry belongs to the current path ("/trades" counts as "/trades/"). */
export function isNavActive(href: string | null, pathname: string | null | undefined): boolean {
  if (href === null) return false;
  let path = pathname || '/';
  if (!path.endsWith('/')) path += '/';
  return href === '/' ? path === '/' : path.startsWith(href);
}

/** A span of time as "12m", "3h 5m" or "2d 4h"; negative spans count as none. */
export function formatCountdown(milliseconds: number): string {
  const minutes = Math.floor(Math.max(0, milliseconds) / 60000 + 0.5);
  if (minutes < 60) return `${minutes}m`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h ${minutes % 60}m`;
  return `${Math.floor(hours / 24)}d ${hours % 24}h`;
}

/** Session names as shown: the stored "NY" reads "New York". */
export function sessionLabel(name: string): string {
  return name === 'NY' ? 'New York' : name;
}

export const ACCOUNT_TYPES: readonly AccountType[] = ['prop', 'live', 'backtest'];

export const ACCOUNT_TYPE_LABELS: Record<AccountType, string> = {
  prop: 'Prop',
  live: 'Live',
  backtest: 'Backtest',
};

export const ACCOUNT_TYPE_COLORS: Record<AccountType, string> = {
  prop: 'bg-primary-container',
  live: 'bg-secondary',
  backtest: 'bg-warn',
};

/** Starting balance plus closed P&L and the floating P&L of trades still open. */
export function accountEquity(account: Pick<Account, 'id' | 'starting_balance'>, trades: readonly Trade[]): number {
  let equity = account.starting_balance;
  for (const trade of accountTradesOf(trades, account.id)) {
    equity += trade.status === 'closed' ? (trade.pnl_usd ?? 0) : (trade.current_floating_pnl_usd ?? 0);
  }
  return roundCents(equity);
}

/** The unarchived accounts by type, in the order prop, live, backtest; empty groups left out. */
export function groupAccountsByType(accounts: readonly Account[]): { type: AccountType; accounts: Account[] }[] {
  return ACCOUNT_TYPES.map((type) => ({
    type,
    accounts: accounts.filter((a) => !a.archived && a.type === type),
  })).filter((group) => group.accounts.length > 0);
}

/** Whether an unarchived prop account has broken a rule that ends it. */
export function isBlown(account: Account, trades: readonly Trade[], now: Date): boolean {
  if (account.archived || account.type !== 'prop') return false;
  return accountStatusOf(account, accountTradesOf(trades, account.id), now).blown !== null;
}

/** Ids of the unarchived prop accounts whose rules say they are blown at `now`. */
export function blownAccountIds(accounts: readonly Account[], trades: readonly Trade[], now: Date): Set<string> {
  return new Set(accounts.filter((account) => isBlown(account, trades, now)).map((account) => account.id));
}
