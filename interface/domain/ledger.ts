// The closed history of an account with each trade's trading day, built once
// per call and shared by every account rule. Reading an instant's wall clock is
// the costly step of these rules, so each close time is read once and the
// answer is remembered: the dashboard recomputes the same trades every 30 s.

import { roundCents } from './records';
import type { Account, Trade } from './records';
import { tradingDayOf } from './tradingDays';

export type LedgerTrade = Pick<Trade, 'id' | 'status' | 'close_time' | 'pnl_usd'>;

// Large journals: a list of tens of thousands of entries is costly to allocate
// (it lands outside the young heap) and small objects per trade cost the
// collector more than the rules themselves, so the ledger keeps one list of days
// beside the caller's own trades and walks those in close order in place.
export interface Ledger<T extends LedgerTrade> {
  /** The trades as given. */
  trades: readonly T[];
  /**
   * Trading day of each trade's close, by position in `trades`; undefined for a
   * trade outside the closed history (not closed, no finite P&L, no readable
   * close time).
   */
  days: (string | undefined)[];
  /** Number of trades in the closed history. */
  size: number;
  /** 1 when the closed history is in ascending close-time order, -1 descending, else 0. */
  direction: 1 | -1 | 0;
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

export function buildLedger<T extends LedgerTrade>(trades: readonly T[], rules: DayRules): Ledger<T> {
  const dayOf = dayReader(rules);
  const n = trades.length;
  const days = new Array<string | undefined>(n);
  const daily = new Map<string, number>();
  let size = 0;
  let ascending = true;
  let descending = true;
  let previous = '';
  // Neighbouring trades mostly share a day: its running sum stays here and
  // goes to the map when the day changes (a new day's key is added at once, so
  // the keys keep the order first met).
  let day: string | undefined;
  let sum = 0;
  for (let i = 0; i < n; i++) {
    const trade = trades[i];
    const pnl = trade.pnl_usd;
    const close = trade.close_time;
    if (trade.status !== 'closed' || !close || typeof pnl !== 'number' || !Number.isFinite(pnl)) continue;
    const tradeDay = dayOf(close);
    if (tradeDay == null) continue;
    if (tradeDay !== day) {
      if (day !== undefined) daily.set(day, sum);
      day = tradeDay;
      const known = daily.get(day);
      if (known === undefined) daily.set(day, (sum = 0));
      else sum = known;
    }
    sum = roundCents(sum + pnl);
    days[i] = day;
    if (size > 0) {
      if (previous > close) ascending = false;
      else if (previous < close) descending = false;
    }
    previous = close;
    size++;
  }
  if (day !== undefined) daily.set(day, sum);
  return { trades, days, size, direction: ascending ? 1 : descending ? -1 : 0, daily };
}

/**
 * Visits the closed history ordered by close time as text (ties keep input
 * order), with each trade's P&L and trading day; stops when `visit` returns true.
 * A journal comes newest or oldest first, so most walks need no sort.
 */
export function walkByClose<T extends LedgerTrade>(
  ledger: Ledger<T>,
  visit: (trade: T, pnl: number, day: string) => boolean | void,
): void {
  const { trades, days } = ledger;
  const n = trades.length;
  const at = (i: number) => visit(trades[i], trades[i].pnl_usd as number, days[i] as string);
  if (ledger.direction === 1) {
    for (let i = 0; i < n; i++) if (days[i] !== undefined && at(i)) return;
    return;
  }
  if (ledger.direction === -1) {
    // From the last trade back, a run of equal close texts in input order.
    let end = n - 1;
    while (end >= 0) {
      if (days[end] === undefined) {
        end--;
        continue;
      }
      const close = trades[end].close_time;
      let start = end;
      for (let j = end - 1; j >= 0; j--) {
        if (days[j] === undefined) continue;
        if (trades[j].close_time !== close) break;
        start = j;
      }
      for (let i = start; i <= end; i++) if (days[i] !== undefined && at(i)) return;
      end = start - 1;
    }
    return;
  }
  const order: number[] = [];
  for (let i = 0; i < n; i++) if (days[i] !== undefined) order.push(i);
  order.sort((x, y) => {
    const a = trades[x].close_time as string;
    const b = trades[y].close_time as string;
    return a < b ? -1 : a > b ? 1 : x - y;
  });
  for (const i of order) if (at(i)) return;
}

/** Forgets every remembered trading day; benchmarks use it to time a cold start. */
export function clearDayMemo(): void {
  memo.clear();
}
