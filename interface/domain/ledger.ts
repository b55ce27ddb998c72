// The closed history of an account with each trade's trading day, built once
// per call and shared by every account rule. Reading an instant's wall clock is
// the costly step of these rules, so each close time is read once and the
// answer is remembered: the dashboard recomputes the same trades every 30 s.

import { roundCents } from './records';
import type { Account, Trade } from './records';
import { tradingDayOf } from './tradingDays';

export type LedgerTrade = Pick<Trade, 'id' | 'status' | 'close_time' | 'pnl_usd'>;

export interface LedgerEntry<T extends LedgerTrade> {
  trade: T;
  /** Net P&L, always a finite number here. */
  pnl: number;
  /** Trading day of the close. */
  day: string;
}

export interface Ledger<T extends LedgerTrade> {
  /** Closed trades with a P&L and a readable close time, in input order. */
  entries: LedgerEntry<T>[];
  /** The same, ordered by close time as text (ties keep input order). */
  history: LedgerEntry<T>[];
  /** P&L per trading day, keys in the order first met, rounded after each trade (as `dayPnl`). */
  daily: Map<string, number>;
}

type DayRules = Pick<Account, 'day_reset_time' | 'day_reset_tz'>;

// Per reset rule (time and zone): close-time text → trading day, or null when unreadable.
const memo = new Map<string, Map<string, string | null>>();
const MEMO_LIMIT = 250_000;

/** Trading day of an instant text under the account's reset rule; null when the text is not an instant. */
export function dayOfText(text: string, rules: DayRules): string | null {
  const ruleKey = `${rules.day_reset_time}|${rules.day_reset_tz}`;
  let days = memo.get(ruleKey);
  if (!days) memo.set(ruleKey, (days = new Map()));
  const known = days.get(text);
  if (known !== undefined) return known;
  const day = Number.isFinite(Date.parse(text)) ? tradingDayOf(text, rules.day_reset_time, rules.day_reset_tz) : null;
  if (days.size >= MEMO_LIMIT) days.clear();
  days.set(text, day);
  return day;
}

function byCloseText<T extends LedgerTrade>(a: LedgerEntry<T>, b: LedgerEntry<T>): number {
  const x = a.trade.close_time as string;
  const y = b.trade.close_time as string;
  return x < y ? -1 : x > y ? 1 : 0;
}

export function buildLedger<T extends LedgerTrade>(trades: readonly T[], rules: DayRules): Ledger<T> {
  const entries: LedgerEntry<T>[] = [];
  const daily = new Map<string, number>();
  for (const trade of trades) {
    const pnl = trade.pnl_usd;
    if (trade.status !== 'closed' || !trade.close_time || typeof pnl !== 'number' || !Number.isFinite(pnl)) continue;
    const day = dayOfText(trade.close_time, rules);
    if (day == null) continue;
    entries.push({ trade, pnl, day });
    daily.set(day, roundCents((daily.get(day) ?? 0) + pnl));
  }
  return { entries, history: entries.slice().sort(byCloseText), daily };
}
