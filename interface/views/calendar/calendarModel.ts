// The calendar's grid arithmetic: which day keys a month or year shows, the
// week and month sums over the day map, and the heat colours. Sums per day
// come from the domain's `dayStats`; this only arranges them.
import { addDays, dayKey, dayStats, roundCents, weekdayOf, type DaySummary, type Trade } from '../../domain';

export interface YearMonth {
  year: number;
  month: number;
}

export type DayMap = ReadonlyMap<string, DaySummary<Trade>>;

// Per trade list (an account's settled list, kept while the journal is unchanged) and reset
// rule: the day map. Coming back to the calendar, or switching the instrument filter back
// to all, reads it again instead of reading every close time anew.
const dayMaps = new WeakMap<readonly Trade[], Map<string, DayMap>>();

/**
 * The trades' closed history by trading day under the reset rule (empty when the rule
 * cannot be read), the same map for as long as `trades` is the same list. Shared: read only.
 */
export function dayMapOf(trades: readonly Trade[], resetTime: string, zone: string): DayMap {
  let perRule = dayMaps.get(trades);
  if (!perRule) dayMaps.set(trades, (perRule = new Map()));
  const rule = `${resetTime}|${zone}`;
  let days = perRule.get(rule);
  if (!days) {
    try {
      days = dayStats(trades, resetTime, zone);
    } catch {
      days = new Map();
    }
    perRule.set(rule, days);
  }
  return days;
}

export const MONTH_NAMES = [
  'JANUARY',
  'FEBRUARY',
  'MARCH',
  'APRIL',
  'MAY',
  'JUNE',
  'JULY',
  'AUGUST',
  'SEPTEMBER',
  'OCTOBER',
  'NOVEMBER',
  'DECEMBER',
] as const;
export const WEEKDAY_HEADERS = ['MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT', 'SUN'] as const;
export const MONTH_SHORT = [
  'JAN',
  'FEB',
  'MAR',
  'APR',
  'MAY',
  'JUN',
  'JUL',
  'AUG',
  'SEP',
  'OCT',
  'NOV',
  'DEC',
] as const;
export const HEATMAP_ROW_LABELS = ['Mon', '', 'Wed', '', 'Fri', '', 'Sun'] as const;

export function shiftMonth(ym: YearMonth, by: number): YearMonth {
  const index = ym.year * 12 + (ym.month - 1) + by;
  return { year: Math.floor(index / 12), month: (index % 12) + 1 };
}

export function ymOfKey(key: string): YearMonth {
  return { year: Number(key.slice(0, 4)), month: Number(key.slice(5, 7)) };
}

export function monthPrefix(ym: YearMonth): string {
  return dayKey({ year: ym.year, month: ym.month, day: 1 }).slice(0, 8);
}

export function monthDayKeys(ym: YearMonth): string[] {
  const days: string[] = [];
  const prefix = monthPrefix(ym);
  for (let key = `${prefix}01`; key.startsWith(prefix); key = addDays(key, 1)) days.push(key);
  return days;
}

/** Days back from a key to the Monday of its week. */
function daysSinceMonday(key: string): number {
  return (weekdayOf(key) + 6) % 7;
}

/** Rows of seven keys, Monday first, from the week of the 1st to the week of the last day. */
export function monthWeeks(ym: YearMonth): string[][] {
  const days = monthDayKeys(ym);
  const last = days[days.length - 1];
  const weeks: string[][] = [];
  for (let monday = addDays(days[0], -daysSinceMonday(days[0])); monday <= last; monday = addDays(monday, 7)) {
    weeks.push(Array.from({ length: 7 }, (_, i) => addDays(monday, i)));
  }
  return weeks;
}

/** Entries of the month's own days; neighbouring months' days never count. */
export function monthEntries(ym: YearMonth, days: DayMap): DaySummary<Trade>[] {
  const out: DaySummary<Trade>[] = [];
  for (const key of monthDayKeys(ym)) {
    const entry = days.get(key);
    if (entry) out.push(entry);
  }
  return out;
}

/** Saturday and Sunday get columns only when the month itself has a result on one. */
export function showsWeekend(entries: readonly DaySummary<Trade>[]): boolean {
  return entries.some((e) => {
    const w = weekdayOf(e.day);
    return w === 6 || w === 0;
  });
}

export interface MonthFigures {
  net: number;
  green: number;
  red: number;
  breakeven: number;
  best: DaySummary<Trade> | null;
  worst: DaySummary<Trade> | null;
  max: number;
  trades: number;
  ruleBreakDays: number;
}

export function monthFigures(entries: readonly DaySummary<Trade>[], breakevenThreshold: number): MonthFigures {
  let net = 0;
  let green = 0;
  let red = 0;
  let best: DaySummary<Trade> | null = null;
  let worst: DaySummary<Trade> | null = null;
  let max = 0;
  let trades = 0;
  let ruleBreakDays = 0;
  // Entries come in day order, so a strict comparison keeps the earlier day on a tie.
  const sorted = [...entries].sort((a, b) => (a.day < b.day ? -1 : a.day > b.day ? 1 : 0));
  for (const e of sorted) {
    net += e.pnl;
    if (e.pnl > breakevenThreshold) green++;
    else if (e.pnl < -breakevenThreshold) red++;
    if (e.pnl > 0 && (!best || e.pnl > best.pnl)) best = e;
    if (e.pnl < 0 && (!worst || e.pnl < worst.pnl)) worst = e;
    max = Math.max(max, Math.abs(e.pnl));
    trades += e.count;
    if (e.trades.some((t) => t.followed_rules === false)) ruleBreakDays++;
  }
  return {
    net: roundCents(net),
    green,
    red,
    breakeven: entries.length - green - red,
    best,
    worst,
    max,
    trades,
    ruleBreakDays,
  };
}

export function sumR(trades: readonly Trade[]): number {
  let r = 0;
  for (const t of trades) r += t.r_multiple ?? 0;
  return r;
}

export interface WeekTotal {
  trades: number;
  net: number;
  r: number;
  /** The row's Monday lies after today. */
  pending: boolean;
  /** Week net against the month's absolute net, in percent; null when either is 0. */
  shareOfMonth: number | null;
}

/** A row's sums over the shown month's days only. */
export function weekTotal(
  row: readonly string[],
  ym: YearMonth,
  days: DayMap,
  today: string,
  monthNet: number,
): WeekTotal {
  const prefix = monthPrefix(ym);
  let trades = 0;
  let net = 0;
  let r = 0;
  for (const key of row) {
    if (!key.startsWith(prefix)) continue;
    const entry = days.get(key);
    if (!entry) continue;
    trades += entry.count;
    net += entry.pnl;
    r += sumR(entry.trades);
  }
  net = roundCents(net);
  return {
    trades,
    net,
    r,
    pending: row[0] > today,
    shareOfMonth: net !== 0 && monthNet !== 0 ? (net / Math.abs(monthNet)) * 100 : null,
  };
}

/** Columns of seven keys for the year heatmap: from the Monday on or before 1 January, at most 54. */
export function yearWeeks(year: number): string[][] {
  const first = dayKey({ year, month: 1, day: 1 });
  const last = dayKey({ year, month: 12, day: 31 });
  const weeks: string[][] = [];
  for (
    let monday = addDays(first, -daysSinceMonday(first));
    monday <= last && weeks.length < 54;
    monday = addDays(monday, 7)
  ) {
    weeks.push(Array.from({ length: 7 }, (_, i) => addDays(monday, i)));
  }
  return weeks;
}

function alphaText(alpha: number): string {
  return String(Math.round(alpha * 1000) / 1000);
}

export function monthHeatColour(pnl: number, max: number): string | undefined {
  if (pnl === 0 || max === 0) return undefined;
  const alpha = alphaText(0.08 + 0.32 * Math.min(1, Math.abs(pnl) / max));
  return pnl > 0 ? `rgba(0,255,159,${alpha})` : `rgba(255,0,60,${alpha})`;
}

export function yearHeatColour(pnl: number, max: number): string | undefined {
  if (max === 0) return undefined;
  if (pnl === 0) return 'rgba(255,157,0,0.55)';
  const alpha = alphaText(0.18 + 0.72 * Math.min(1, Math.abs(pnl) / max));
  return pnl > 0 ? `rgba(0,255,159,${alpha})` : `rgba(255,0,60,${alpha})`;
}

/** "<n> <word>" with an "s" unless n is 1. */
export function plural(n: number, word: string): string {
  return `${n} ${word}${n === 1 ? '' : 's'}`;
}

/** The day a calendar arrow key moves to, kept inside the shown month's days. */
export function moveDay(key: string, keyName: string, columns: number): string | null {
  switch (keyName) {
    case 'ArrowLeft':
      return addDays(key, -1);
    case 'ArrowRight':
      return addDays(key, 1);
    case 'ArrowUp':
      return addDays(key, -7);
    case 'ArrowDown':
      return addDays(key, 7);
    case 'Home':
      return addDays(key, -daysSinceMonday(key));
    case 'End':
      return addDays(key, columns - 1 - daysSinceMonday(key));
    default:
      return null;
  }
}
