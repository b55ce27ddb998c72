// Shared display formatting: money, prices, R multiples, percentages, dates and times.
// Every function is pure apart from reading the current display zone when no zone is given.
import {
  displayTz,
  instantMsOrNaN,
  isFiniteNumber,
  zonedParts,
  zonedToUtc,
  type Account,
  type Instrument,
  type InstantInput,
} from '@/domain';

/** Shown for a value that is missing. */
export const DASH = '—';

type MaybeNumber = number | null | undefined;
type MaybeInstant = InstantInput | null | undefined;

export function currencySymbol(account?: Pick<Account, 'currency' | 'is_cent_account'> | null): string {
  if (!account) return '$';
  if (account.is_cent_account) return '¢';
  if (account.currency === 'EUR') return '€';
  if (account.currency === 'GBP') return '£';
  return '$';
}

const money = new Intl.NumberFormat('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

export interface MoneyOptions {
  prefix?: string;
  sign?: boolean;
  dash?: string;
}

/** "-$1,234.50", "+$80.00" with `sign`, never a sign on zero. */
export function formatMoney(
  value: MaybeNumber,
  { prefix = '$', sign = false, dash = DASH }: MoneyOptions = {},
): string {
  if (!isFiniteNumber(value)) return dash;
  const body = prefix + money.format(Math.abs(value));
  if (value < 0) return '-' + body;
  if (value > 0 && sign) return '+' + body;
  return body;
}

const DEFAULT_PRICE_DECIMALS = 2;

function priceDecimals(instrument?: Pick<Instrument, 'price_decimals'> | null): number {
  const decimals = instrument?.price_decimals;
  // Stored decimals are checked to 0–8; anything else would make the number format throw.
  return typeof decimals === 'number' && Number.isInteger(decimals) && decimals >= 0 && decimals <= 20
    ? decimals
    : DEFAULT_PRICE_DECIMALS;
}

// One number format per decimal count: building one costs far more than using it,
// and price columns format many values.
const priceFormats = new Map<number, Intl.NumberFormat>();

/** A price with the instrument's decimals and thousands separators ("1.08550", "2,345.60"). */
export function formatPrice(value: MaybeNumber, instrument?: Pick<Instrument, 'price_decimals'> | null): string {
  if (!isFiniteNumber(value)) return DASH;
  const decimals = priceDecimals(instrument);
  let format = priceFormats.get(decimals);
  if (!format) {
    format = new Intl.NumberFormat('en-US', { minimumFractionDigits: decimals, maximumFractionDigits: decimals });
    priceFormats.set(decimals, format);
  }
  return format.format(value);
}

/** "+1.50R", "-0.80R", "0.00R". */
export function formatR(value: MaybeNumber, digits = 2): string {
  if (!isFiniteNumber(value)) return DASH;
  const sign = value > 0 ? '+' : value < 0 ? '-' : '';
  return `${sign}${Math.abs(value).toFixed(digits)}R`;
}

export function formatPct(value: MaybeNumber, digits = 1): string {
  if (!isFiniteNumber(value)) return DASH;
  return `${value.toFixed(digits)}%`;
}

export function formatFixed2(value: MaybeNumber): string {
  if (value === null || value === undefined) return DASH;
  return value.toFixed(2);
}

/** "$12.50" for money distances, "12.5 pips" for anything else. */
export function formatDistance(value: number, unit: string): string {
  return unit === '$' ? `$${value.toFixed(2)}` : `${value.toFixed(1)} pips`;
}

// One formatter per (options, zone) pair for the life of the page.
const dateFormatters = new Map<string, Intl.DateTimeFormat>();

function dateFormatter(options: Intl.DateTimeFormatOptions, zone: string): Intl.DateTimeFormat {
  const key = JSON.stringify(options) + zone;
  let formatter = dateFormatters.get(key);
  if (!formatter) {
    formatter = new Intl.DateTimeFormat('en-GB', { ...options, timeZone: zone });
    dateFormatters.set(key, formatter);
  }
  return formatter;
}

function toDate(instant: MaybeInstant): Date | null {
  const ms = instantMsOrNaN(instant);
  // A missing or unreadable instant shows as missing rather than breaking the screen that lists it.
  return Number.isNaN(ms) ? null : new Date(ms);
}

function formatInstant(instant: MaybeInstant, options: Intl.DateTimeFormatOptions, zone: string): string {
  const date = toDate(instant);
  return date ? dateFormatter(options, zone).format(date) : DASH;
}

const SHORT_DATE_TIME: Intl.DateTimeFormatOptions = {
  day: '2-digit',
  month: 'short',
  hour: '2-digit',
  minute: '2-digit',
  hourCycle: 'h23',
};
const LONG_DATE_TIME: Intl.DateTimeFormatOptions = {
  day: '2-digit',
  month: 'short',
  year: 'numeric',
  hour: '2-digit',
  minute: '2-digit',
  second: '2-digit',
  hourCycle: 'h23',
};
const TIME: Intl.DateTimeFormatOptions = { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' };
const TIME_WITH_SECONDS: Intl.DateTimeFormatOptions = { ...TIME, second: '2-digit' };

/** "05 Mar, 16:30" */
export function formatShortDateTime(instant: MaybeInstant, zone: string = displayTz): string {
  return formatInstant(instant, SHORT_DATE_TIME, zone);
}

/** "05 Mar 2025, 16:30:05" */
export function formatLongDateTime(instant: MaybeInstant, zone: string = displayTz): string {
  return formatInstant(instant, LONG_DATE_TIME, zone);
}

/** "16:30", or "16:30:05" with seconds. */
export function formatTime(instant: MaybeInstant, zone: string = displayTz, withSeconds = false): string {
  return formatInstant(instant, withSeconds ? TIME_WITH_SECONDS : TIME, zone);
}

const DAY_LABEL: Intl.DateTimeFormatOptions = { weekday: 'short', day: '2-digit', month: 'short' };

/** A trading-day key ("2025-03-05") as a label ("Wed, 05 Mar"); read at noon UTC so no option can shift the date. */
export function formatDayLabel(key: string, options: Intl.DateTimeFormatOptions = DAY_LABEL): string {
  const [year, month, day] = key.split('-').map(Number);
  const parts = dateFormatter(options, 'UTC').formatToParts(new Date(Date.UTC(year, month - 1, day, 12)));
  // Newer locale data drops the comma after the weekday ("Wed 05 Mar"); the labels keep it.
  return parts
    .map((part, i) =>
      part.type === 'literal' && part.value === ' ' && parts[i - 1]?.type === 'weekday' ? ', ' : part.value,
    )
    .join('');
}

const pad2 = (n: number) => String(n).padStart(2, '0');

function instantMs(instant: InstantInput): number {
  return instant instanceof Date ? instant.getTime() : new Date(instant).getTime();
}

/** "03:07:09" under a day, "2d 5h" from a day on; never negative. */
export function formatElapsed(from: InstantInput, to: InstantInput = new Date()): string {
  const elapsed = Math.floor((instantMs(to) - instantMs(from)) / 1000);
  const seconds = Number.isFinite(elapsed) ? Math.max(0, elapsed) : 0;
  if (seconds < 86_400) {
    return `${pad2(Math.floor(seconds / 3600))}:${pad2(Math.floor((seconds % 3600) / 60))}:${pad2(seconds % 60)}`;
  }
  return `${Math.floor(seconds / 86_400)}d ${Math.floor((seconds % 86_400) / 3600)}h`;
}

/** "45m", "2h 5m"; "—" while the trade is open. */
export function formatHoldTime(open: InstantInput, close: MaybeInstant): string {
  const closed = toDate(close);
  if (!closed) return DASH;
  const minutes = Math.round((closed.getTime() - instantMs(open)) / 60_000);
  if (!Number.isFinite(minutes)) return DASH;
  if (minutes < 60) return `${minutes}m`;
  return `${Math.floor(minutes / 60)}h ${minutes % 60}m`;
}

/** The value of a datetime-local input showing the instant's wall clock in the zone. */
export function toLocalInput(instant: InstantInput, zone: string = displayTz): string {
  const p = zonedParts(instant, zone);
  return `${String(p.year).padStart(4, '0')}-${pad2(p.month)}-${pad2(p.day)}T${pad2(p.hour)}:${pad2(p.minute)}`;
}

const LOCAL_INPUT = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})/;

/** A datetime-local value read as wall-clock time in the zone, as an ISO UTC instant; seconds are ignored. */
export function fromLocalInput(text: string, zone: string = displayTz): string | null {
  const match = LOCAL_INPUT.exec(text);
  if (!match) return null;
  const [year, month, day, hour, minute] = match.slice(1).map(Number);
  return zonedToUtc(year, month, day, hour, minute, zone).toISOString();
}

/** A typed number: blank is none, commas are ignored, anything else unreadable is none. */
export function parseNumberInput(text: string | null | undefined): number | null {
  if (text === null || text === undefined) return null;
  const digits = text.replace(/,/g, '');
  // "," alone would otherwise read as 0.
  if (digits.trim() === '') return null;
  const value = Number(digits);
  return Number.isFinite(value) ? value : null;
}

export function pnlClass(value: MaybeNumber): string {
  if (isFiniteNumber(value) && value > 0) return 'text-secondary';
  if (isFiniteNumber(value) && value < 0) return 'text-tertiary-container';
  return 'text-on-surface-variant';
}

export function classNames(...parts: Array<string | false | null | undefined>): string {
  return parts.filter(Boolean).join(' ');
}
