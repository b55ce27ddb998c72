import { classifyResult, rMultiple, type Account, type Trade } from '../domain';
import type { ImageFile } from './adapter';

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

/** File extension for a stored image: from the name, else the MIME type, else "png"; lower case. */
export function imageExtension(file: Pick<ImageFile, 'name' | 'type'>): string {
  const fromName = /\.([A-Za-z0-9]+)$/.exec(file.name ?? '');
  if (fromName) return fromName[1].toLowerCase();
  const slash = (file.type ?? '').indexOf('/');
  const fromType = slash >= 0 ? file.type.slice(slash + 1) : '';
  return (fromType || 'png').toLowerCase();
}
