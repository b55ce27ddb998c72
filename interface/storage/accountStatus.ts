import { accountStatus, type Account, type AccountStatus, type Trade } from '../domain';

// Per settled list of an account's trades (`accountTradesOf`): the status of each account
// record on it, with the second it stands for. After a save the blown-account guard, the
// account switcher, the dashboard and an open trade form all ask for the active account's
// status on the same render; the first one works it out, the others read it.
const byList = new WeakMap<readonly Trade[], WeakMap<Account, { second: number; status: AccountStatus }>>();

/**
 * `accountStatus` of `account` over `trades` (its own trades, as `accountTradesOf` hands
 * them out) at `now`, worked out once per account record, trade list and second. The
 * answer is shared by every caller: read it, never change it.
 */
export function accountStatusOf(account: Account, trades: readonly Trade[], now: Date = new Date()): AccountStatus {
  const second = Math.floor(now.getTime() / 1000);
  let perAccount = byList.get(trades);
  if (!perAccount) {
    perAccount = new WeakMap();
    byList.set(trades, perAccount);
  }
  const known = perAccount.get(account);
  if (known && known.second === second) return known.status;
  const status = accountStatus(account, trades, now);
  perAccount.set(account, { second, status });
  return status;
}
