import { settleList, type Trade } from '../domain';

const EMPTY: readonly Trade[] = Object.freeze([]);

// Per list of the journal's trades: every account's own trades, split in one pass.
// The header, the dashboard and the equity panel all ask for the active account's
// trades on the same render; handing them the same settled list lets the rules keep
// what they derive from it, so the account's status is worked out once, not per caller.
const byList = new WeakMap<readonly Trade[], Map<string, readonly Trade[]>>();

/**
 * The trades of `trades` whose account is `accountId`, in the same order, settled.
 * The same list comes back for as long as `trades` is the same list.
 */
export function accountTradesOf(trades: readonly Trade[], accountId: string | null | undefined): readonly Trade[] {
  if (!accountId) return EMPTY;
  let split = byList.get(trades);
  if (!split) {
    const lists = new Map<string, Trade[]>();
    for (const trade of trades) {
      const own = lists.get(trade.account_id);
      if (own) own.push(trade);
      else lists.set(trade.account_id, [trade]);
    }
    for (const own of lists.values()) settleList(own);
    split = lists;
    byList.set(trades, split);
  }
  return split.get(accountId) ?? EMPTY;
}
