// The equity curve: the balance after each closed trade with the floor in force
// at that point.
import type { Account } from '../records';
import { roundCents } from '../records';
import { buildLedger } from '../ledger';
import { tradingDayOf } from '../tradingDays';
import type { InstantInput } from '../time';
import { ddFloor, peakFromLedger } from './drawdown';
import { isEod, positiveOrZero, type BreachRules, type CurveTrade, type FloorRules } from './inputs';

export interface EquityPoint {
  t: string | null;
  tradeId: string | null;
  pnl: number;
  r: number | null;
  equity: number;
  floor: number;
}

/**
 * All that `equityCurve` reads of its clock: the trading day under end-of-day
 * trailing, nothing otherwise. A curve drawn again with the same answer is the same.
 */
export function equityCurveClock(
  account: Pick<Account, 'trailing_basis' | 'day_reset_time' | 'day_reset_tz'>,
  now: InstantInput,
): string | null {
  return isEod(account) ? tradingDayOf(now, account.day_reset_time, account.day_reset_tz) : null;
}

/**
 * `ddFloor(account, peak).floor` for one account, with what does not depend on
 * the peak worked out once and the last answer kept: the peak holds still over
 * most trades of a long curve.
 */
function floorReader(account: FloorRules): (peak: number) => number {
  let known = false;
  let lastPeak = 0;
  let lastFloor = 0;
  return (peak) => {
    if (!known || !Object.is(peak, lastPeak)) {
      lastFloor = ddFloor(account, peak).floor;
      lastPeak = peak;
      known = true;
    }
    return lastFloor;
  };
}

/**
 * Balance after each closed trade with the floor in force at that point. The
 * last floor is the one `accountStatus` shows at `now`: it includes the manual
 * peak and open trades' floating profit, and in end-of-day mode no day from the
 * one running at `now` on.
 */
export function equityCurve<T extends CurveTrade>(
  trades: readonly T[],
  account: BreachRules,
  now: InstantInput = Date.now(),
): EquityPoint[] {
  const S = account.starting_balance;
  const eod = isEod(account);
  const ledger = buildLedger(trades, account);
  const floorAt = floorReader(account);
  const points: EquityPoint[] = [
    { t: null, tradeId: null, pnl: 0, r: null, equity: S, floor: ddFloor(account, S).floor },
  ];
  let balance = S;
  let peak = S;
  let dayEnd = S;
  let day: string | null = null;
  const { order, pnl: pnls, days } = ledger;
  for (let k = 0; k < ledger.size; k++) {
    const trade = trades[order[k]];
    const pnl = pnls[k];
    const tradeDay = days[k];
    if (eod) {
      if (tradeDay !== day && day !== null) peak = Math.max(peak, dayEnd);
      day = tradeDay;
    } else {
      const peakFloating = positiveOrZero(trade.peak_floating_profit_usd);
      if (peakFloating > 0) peak = Math.max(peak, balance + peakFloating);
    }
    balance = roundCents(balance + pnl);
    if (eod) dayEnd = balance;
    else peak = Math.max(peak, balance);
    points.push({
      t: trade.close_time,
      tradeId: trade.id,
      pnl,
      r: trade.r_multiple,
      equity: balance,
      floor: floorAt(peak),
    });
  }
  const upTo = equityCurveClock(account, now);
  const used = peakFromLedger(ledger, trades, account, upTo).used;
  // In end-of-day mode the walk's peak may hold days from `now` on (a close
  // dated after now); the status never counts those, so its peak alone decides.
  points[points.length - 1].floor = ddFloor(account, eod ? used : Math.max(used, peak)).floor;
  return points;
}
