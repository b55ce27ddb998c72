import { classifyResult, rMultiple, type Account, type Trade } from '../domain';

// The store's public face names it beside the derived fields; it lives with the other type rules.
export { imageExtension } from './mime';

/** The breakeven band used when a trade's account is missing or has none. */
export const DEFAULT_BREAKEVEN_THRESHOLD = 0.5;

/** The trade with `result` and `r_multiple` worked out again from its figures. */
export function deriveTradeFields(trade: Trade, account: Account | undefined): Trade {
  const threshold = account?.breakeven_threshold_usd ?? DEFAULT_BREAKEVEN_THRESHOLD;
  return {
    ...trade,
    result: classifyResult(trade.pnl_usd, threshold),
    r_multiple: rMultiple(trade.direction, trade.entry, trade.stop, trade.exit),
  };
}
