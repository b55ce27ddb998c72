// The day gate: trades opened in the trading day against the limit, and the
// stop-after-wins and stop-after-losses rules, with their texts.
import type { Account } from '../records';
import { listDayReader } from '../ledger';
import { classifyResult } from '../tradeRules';
import { tradingDayBounds } from '../tradingDays';
import { numberOrNull, type GateRules, type GateTrade } from './inputs';

export type GateReason = 'max_trades' | 'losses' | 'wins';

export interface DayGate {
  tradesToday: number;
  maxTrades: number;
  slotsLeft: number;
  winsToday: number;
  lossesToday: number;
  stopAfterLosses: number | null;
  stopAfterWins: number | null;
  done: boolean;
  reasons: GateReason[];
}

/**
 * Cheap first test of an instant text against a trading day: false when its
 * date is more than a day away from the day's bounds (a written offset moves
 * the UTC date by at most a day), so most texts need no parsing at all.
 */
function nearDay(bounds: { start: Date; end: Date }): (text: string) => boolean {
  const low = new Date(bounds.start.getTime() - 86_400_000).toISOString().slice(0, 10);
  const high = new Date(bounds.end.getTime() + 86_400_000).toISOString().slice(0, 10);
  // Compared in place, without cutting the date out of each text.
  return (text) => {
    if (!startsWithDate(text)) return true;
    return text >= low && (text <= high || text.startsWith(high));
  };
}

const ZERO = 48;
const NINE = 57;
const HYPHEN = 45;

/** True when the text begins with dddd-dd-dd. */
function startsWithDate(text: string): boolean {
  if (text.length < 10) return false;
  for (let i = 0; i < 10; i++) {
    const c = text.charCodeAt(i);
    if (i === 4 || i === 7 ? c !== HYPHEN : c < ZERO || c > NINE) return false;
  }
  return true;
}

export function gateFrom(trades: readonly GateTrade[], account: GateRules, dayKey: string): DayGate {
  const bounds = tradingDayBounds(dayKey, account.day_reset_time, account.day_reset_tz);
  const start = bounds.start.getTime();
  const end = bounds.end.getTime();
  const near = nearDay(bounds);
  // Close texts far from the day are never read; those read are remembered by position.
  const dayOf = listDayReader(trades, account);
  let tradesToday = 0;
  let winsToday = 0;
  let lossesToday = 0;
  for (let i = 0; i < trades.length; i++) {
    const t = trades[i];
    if (t.open_time && near(t.open_time)) {
      const opened = Date.parse(t.open_time);
      if (opened >= start && opened < end) tradesToday++;
    }
    if (t.status !== 'closed' || !t.close_time || dayOf(i, t.close_time, near) !== dayKey) continue;
    const result = t.result ?? classifyResult(t.pnl_usd, account.breakeven_threshold_usd);
    if (result === 'win') winsToday++;
    else if (result === 'loss') lossesToday++;
  }
  const maxTrades = account.max_trades_per_day;
  const stopAfterLosses = numberOrNull(account.stop_after_losses);
  const stopAfterWins = numberOrNull(account.stop_after_wins);
  const reasons: GateReason[] = [];
  if (tradesToday >= maxTrades) reasons.push('max_trades');
  if (stopAfterLosses && lossesToday >= stopAfterLosses) reasons.push('losses');
  if (stopAfterWins && winsToday >= stopAfterWins) reasons.push('wins');
  return {
    tradesToday,
    maxTrades,
    slotsLeft: Math.max(0, maxTrades - tradesToday),
    winsToday,
    lossesToday,
    stopAfterLosses,
    stopAfterWins,
    done: reasons.length > 0,
    reasons,
  };
}

/** The day gate: trades opened in the trading day against the limit, and the stop-after-wins/losses rules. */
export function dayDiscipline(trades: readonly GateTrade[], account: GateRules, dayKey: string): DayGate {
  return gateFrom(trades, account, dayKey);
}

export function stopReasonText(
  reason: GateReason | string,
  account: Pick<Account, 'stop_after_losses' | 'stop_after_wins'>,
): string {
  if (reason === 'max_trades') return 'Max trades for today reached';
  if (reason === 'losses') {
    const n = account.stop_after_losses ?? 0;
    return n === 1 ? '1 loss logged today' : `${n} losses logged today`;
  }
  const n = account.stop_after_wins ?? 0;
  return n === 1 ? 'A win is already logged today' : `${n} wins logged today`;
}

/** One line of the day-gate rules: "Max 3 / day · stop after a win or 2 losses". */
export function rulesSummary(
  account: Pick<Account, 'max_trades_per_day' | 'stop_after_losses' | 'stop_after_wins'>,
): string {
  const stops: string[] = [];
  const wins = account.stop_after_wins;
  const losses = account.stop_after_losses;
  if (wins) stops.push(wins === 1 ? 'a win' : `${wins} wins`);
  if (losses) stops.push(losses === 1 ? '1 loss' : `${losses} losses`);
  const head = `Max ${account.max_trades_per_day} / day`;
  return stops.length ? `${head} · stop after ${stops.join(' or ')}` : head;
}
