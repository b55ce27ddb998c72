// Trading days: prop firms count limits per day that begins at a wall-clock time
// in a zone (midnight in Prague, 17:00 in New York), not at UTC midnight.

import { roundCents, type Trade } from './records';
import {
  addDays,
  assertKnownZone,
  DAY_MS,
  dayKey,
  instantMsOrNaN,
  parseDayKey,
  steadyZoneOffset,
  zonedParts,
  zonedToUtc,
  type InstantInput,
} from './time';

/** A reset at or after this minute names the trading day after the calendar day it begins on. */
const NOON = 720;

/**
 * Minutes of a day reset time. A time outside 00:00–23:59 would silently shift
 * every trading day, so it is refused.
 */
function resetMinutes(resetTime: string): number {
  const [hours = '', minutes = ''] = String(resetTime ?? '').split(':');
  const h = Number(hours || 0);
  const m = Number(minutes || 0);
  const inRange = Number.isInteger(h) && Number.isInteger(m) && h >= 0 && h <= 23 && m >= 0 && m <= 59;
  if (!inRange) {
    throw new RangeError(
      `Day reset time must be HH:MM between 00:00 and 23:59, not ${JSON.stringify(String(resetTime))}`,
    );
  }
  return h * 60 + m;
}

function tradingDayAt(instant: InstantInput, reset: number, zone: string): string {
  const p = zonedParts(instant, zone);
  const key = dayKey(p);
  const shift = (p.hour * 60 + p.minute < reset ? -1 : 0) + (reset >= NOON ? 1 : 0);
  return shift === 0 ? key : addDays(key, shift);
}

/**
 * The trading-day key of an instant. The instant at exactly the reset time
 * belongs to the new day; a reset at or after 12:00 names the day after the one
 * on which it begins (a 17:00 New York day is named after the day it ends).
 */
export function tradingDayOf(instant: InstantInput, resetTime: string, zone: string): string {
  return tradingDayAt(instant, resetMinutes(resetTime), zone);
}

/**
 * `tradingDayOf` for many instants (epoch ms) under one reset rule, for reading a
 * journal's trades. Neighbouring trades mostly share a trading day, so the reader keeps
 * the span of instants around the last one read over which the day cannot change: within
 * one UTC day on a steady offset, the wall clock runs with UTC and the day changes only
 * where the wall clock passes the reset time. An instant in that span is answered without
 * reading its wall clock; a day with a clock change is read instant by instant. A bad
 * reset time or zone fails on each read, as `tradingDayOf` does.
 */
export function tradingDayReader(resetTime: string, zone: string): (ms: number) => string {
  let reset: number | undefined;
  let from = 0;
  let to = 0; // empty until the first steady read
  let known = '';
  return (ms) => {
    if (ms >= from && ms < to) return known;
    reset ??= resetMinutes(resetTime);
    const day = tradingDayAt(ms, reset, zone);
    const offset = steadyZoneOffset(ms, zone);
    if (offset === null) {
      to = from; // nothing is known around a clock change
      return day;
    }
    const utcDayStart = Math.floor(ms / DAY_MS) * DAY_MS;
    const wall = ms + offset;
    const resetMs = reset * 60_000;
    const lastReset = Math.floor((wall - resetMs) / DAY_MS) * DAY_MS + resetMs - offset;
    from = Math.max(utcDayStart, lastReset);
    to = Math.min(utcDayStart + DAY_MS, lastReset + DAY_MS);
    known = day;
    return day;
  };
}

/** First instant of the trading day (`start`) and of the next one (`end`); 23 or 25 hours across a clock change. */
export function tradingDayBounds(key: string, resetTime: string, zone: string): { start: Date; end: Date } {
  const reset = resetMinutes(resetTime);
  const hour = Math.floor(reset / 60);
  const minute = reset % 60;
  const begins = reset < NOON ? key : addDays(key, -1);
  const ends = addDays(begins, 1);
  const b = parseDayKey(begins);
  const e = parseDayKey(ends);
  return {
    start: zonedToUtc(b.year, b.month, b.day, hour, minute, zone),
    end: zonedToUtc(e.year, e.month, e.day, hour, minute, zone),
  };
}

/** The fields of a trade that the day sums read. */
export type DayStatsTrade = Pick<Trade, 'status' | 'close_time' | 'pnl_usd' | 'result'>;

export interface DaySummary<T extends DayStatsTrade = Trade> {
  day: string;
  /** Rounded to cents after each trade. */
  pnl: number;
  count: number;
  wins: number;
  losses: number;
  breakevens: number;
  /** The day's trades in input order. */
  trades: T[];
}

/**
 * Closed trades summed per trading day of their close, keys in the order first
 * met. A trade whose close time cannot be read is left out rather than
 * stopping every figure of the account; an unknown zone or reset time fails.
 */
export function dayStats<T extends DayStatsTrade>(
  trades: readonly T[],
  resetTime: string,
  zone: string,
): Map<string, DaySummary<T>> {
  // A bad rule fails here even when there is no trade to read it for.
  resetMinutes(resetTime);
  assertKnownZone(zone);
  const dayAt = tradingDayReader(resetTime, zone);
  const days = new Map<string, DaySummary<T>>();
  for (const trade of trades) {
    if (trade.status !== 'closed' || !trade.close_time || trade.pnl_usd == null) continue;
    if (typeof trade.pnl_usd !== 'number' || !Number.isFinite(trade.pnl_usd)) continue;
    const closeMs = instantMsOrNaN(trade.close_time);
    if (Number.isNaN(closeMs)) continue;
    const day = dayAt(closeMs);
    let summary = days.get(day);
    if (!summary) {
      summary = { day, pnl: 0, count: 0, wins: 0, losses: 0, breakevens: 0, trades: [] };
      days.set(day, summary);
    }
    summary.pnl = roundCents(summary.pnl + trade.pnl_usd);
    summary.count += 1;
    if (trade.result === 'win') summary.wins += 1;
    else if (trade.result === 'loss') summary.losses += 1;
    else if (trade.result === 'breakeven') summary.breakevens += 1;
    summary.trades.push(trade);
  }
  return days;
}

/** `dayStats` reduced to each day's P&L. */
export function dayPnl(trades: readonly DayStatsTrade[], resetTime: string, zone: string): Map<string, number> {
  const pnl = new Map<string, number>();
  for (const [day, summary] of dayStats(trades, resetTime, zone)) pnl.set(day, summary.pnl);
  return pnl;
}
