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

/**
 * Reader of trading days under the account's reset rule: instant text → day,
 * or null when the text is not an instant. Resolve it once per call and use it
 * for every trade.
 */
export function dayReader(rules: DayRules): (text: string) => string | null {
  const reset = rules.day_reset_time;
  const zone = rules.day_reset_tz;
  const ruleKey = `${reset}|${zone}`;
  let days = memo.get(ruleKey);
  if (!days) memo.set(ruleKey, (days = new Map()));
  const known = days;
  return (text) => {
    const day = known.get(text);
    if (day !== undefined) return day;
    const read = Number.isFinite(Date.parse(text)) ? tradingDayOf(text, reset, zone) : null;
    if (known.size >= MEMO_LIMIT) known.clear();
    known.set(text, read);
    return read;
  };
}

function byCloseText<T extends LedgerTrade>(a: LedgerEntry<T>, b: LedgerEntry<T>): number {
  const x = a.trade.close_time as string;
  const y = b.trade.close_time as string;
  return x < y ? -1 : x > y ? 1 : 0;
}

export function buildLedger<T extends LedgerTrade>(trades: readonly T[], rules: DayRules): Ledger<T> {
  const dayOf = dayReader(rules);
  const entries: LedgerEntry<T>[] = [];
  const daily = new Map<string, number>();
  for (const trade of trades) {
    const pnl = trade.pnl_usd;
    if (trade.status !== 'closed' || !trade.close_time || typeof pnl !== 'number' || !Number.isFinite(pnl)) continue;
    const day = dayOf(trade.close_time);
    if (day == null) continue;
    entries.push({ trade, pnl, day });
    daily.set(day, roundCents((daily.get(day) ?? 0) + pnl));
  }
  return { entries, history: entries.slice().sort(byCloseText), daily };
}

/** Forgets every remembered trading day; benchmarks use it to time a cold start. */
export function clearDayMemo(): void {
  memo.clear();
}
