// Wall-clock arithmetic in IANA time zones through the platform's Intl API,
// date keys (YYYY-MM-DD) and times of day (HH:MM), and the display zone.

/** A point in time: a date value, its ISO text or its epoch milliseconds. */
export type InstantInput = Date | string | number;

/** The wall-clock reading of an instant in a zone; milliseconds are dropped. */
export interface ZonedParts {
  year: number;
  /** 1–12 */
  month: number;
  day: number;
  /** 0–23 */
  hour: number;
  minute: number;
  second: number;
  /** 0 = Sunday … 6 = Saturday */
  weekday: number;
}

/** The calendar date of a date key. */
export interface DayKeyParts {
  year: number;
  month: number;
  day: number;
}

// ---------------------------------------------------------------------------
// Display zone

/** The zone in which the interface shows times; read it at the moment of formatting. */
export let displayTz = 'Europe/Bucharest';

/** Makes `zone` the display zone when the platform knows it; otherwise changes nothing. */
export function setDisplayTz(zone: string): void {
  if (typeof zone !== 'string' || zone === '') return;
  try {
    formatterFor(zone);
  } catch {
    return;
  }
  displayTz = zone;
}

/** "Europe/Bucharest" → "Bucharest", "America/New_York" → "New York". */
export function tzLabel(zone: string = displayTz): string {
  const last = zone.slice(zone.lastIndexOf('/') + 1);
  return last.replace(/_/g, ' ');
}

// ---------------------------------------------------------------------------
// Instants and zones

/** Epoch milliseconds of a Date, a text the platform parses or an epoch number; NaN for anything else. */
function parsedInstantMsOrNaN(value: unknown): number {
  let ms: number;
  if (value instanceof Date) ms = value.getTime();
  else if (typeof value === 'number') ms = value;
  else if (typeof value === 'string' && value.trim() !== '') ms = Date.parse(value);
  else ms = NaN;
  return Number.isFinite(ms) ? ms : NaN;
}

// The desktop's engine parses date texts slowly, and the rules and statistics over
// a large journal read two instants per trade. The form the journal stores
// (2024-03-05T14:30:00.000Z, with or without the milliseconds) is read here by
// arithmetic; every other text goes to the platform's parser.

/** The two digits at text[at] and text[at + 1] as a number, or -1 when either is not a digit. */
function twoDigits(text: string, at: number): number {
  const tens = text.charCodeAt(at) - 48;
  const ones = text.charCodeAt(at + 1) - 48;
  return tens >= 0 && tens <= 9 && ones >= 0 && ones <= 9 ? tens * 10 + ones : -1;
}

function daysInMonth(year: number, month: number): number {
  if (month === 2) return year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0) ? 29 : 28;
  return month === 4 || month === 6 || month === 9 || month === 11 ? 30 : 31;
}

/** Days from 1970-01-01 to a date of the proleptic Gregorian calendar. */
function daysFromCivil(year: number, month: number, day: number): number {
  const y = month <= 2 ? year - 1 : year;
  const era = Math.floor(y / 400);
  const yearOfEra = y - era * 400;
  const dayOfYear = Math.floor((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5) + day - 1;
  const dayOfEra = yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear;
  return era * 146_097 + dayOfEra - 719_468;
}

/**
 * The one reader of instants: epoch milliseconds of a Date, an ISO text or an
 * epoch number, or NaN for anything that names no time (blank text, an
 * unparsable text, an infinite number, null). For callers that judge a value
 * rather than compute with it.
 */
export function instantMsOrNaN(value: unknown): number {
  if (typeof value === 'string') {
    const text = value;
    const length = text.length;
    if (
      (length === 24 || length === 20) &&
      text.charCodeAt(4) === 45 && // -
      text.charCodeAt(7) === 45 &&
      text.charCodeAt(10) === 84 && // T
      text.charCodeAt(13) === 58 && // :
      text.charCodeAt(16) === 58 &&
      text.charCodeAt(length - 1) === 90 && // Z
      (length === 20 || text.charCodeAt(19) === 46) // .
    ) {
      const century = twoDigits(text, 0);
      const yearOfCentury = twoDigits(text, 2);
      const year = century * 100 + yearOfCentury;
      const month = twoDigits(text, 5);
      const day = twoDigits(text, 8);
      const hour = twoDigits(text, 11);
      const minute = twoDigits(text, 14);
      const second = twoDigits(text, 17);
      const msTens = length === 24 ? twoDigits(text, 20) : 0;
      const msOnes = length === 24 ? text.charCodeAt(22) - 48 : 0;
      const ms = msTens * 10 + msOnes;
      if (
        century >= 0 &&
        yearOfCentury >= 0 &&
        month >= 1 &&
        month <= 12 &&
        day >= 1 &&
        day <= daysInMonth(year, month) &&
        hour >= 0 &&
        hour <= 23 &&
        minute >= 0 &&
        minute <= 59 &&
        second >= 0 &&
        second <= 59 &&
        msTens >= 0 &&
        msOnes >= 0 &&
        msOnes <= 9
      ) {
        return daysFromCivil(year, month, day) * DAY_MS + hour * 3_600_000 + minute * 60_000 + second * 1000 + ms;
      }
    }
  }
  return parsedInstantMsOrNaN(value);
}

/** Milliseconds of an instant; an unreadable one is a clear error rather than a wrong day. */
export function instantMs(instant: InstantInput): number {
  const ms = instantMsOrNaN(instant);
  if (Number.isNaN(ms)) {
    throw new RangeError(
      `Not a valid time: ${JSON.stringify(typeof instant === 'string' ? instant : String(instant))}`,
    );
  }
  return ms;
}

// Building a DateTimeFormat is costly; every instant of every trade is read
// through one of these, so each zone gets exactly one for the page's lifetime.
const formatters = new Map<string, Intl.DateTimeFormat>();

function formatterFor(zone: string): Intl.DateTimeFormat {
  let formatter = formatters.get(zone);
  if (formatter) return formatter;
  try {
    formatter = new Intl.DateTimeFormat('en-US', {
      timeZone: zone,
      calendar: 'gregory',
      numberingSystem: 'latn',
      hourCycle: 'h23',
      year: 'numeric',
      month: 'numeric',
      day: 'numeric',
      hour: 'numeric',
      minute: 'numeric',
      second: 'numeric',
      weekday: 'short',
    });
  } catch {
    throw new RangeError(`Unknown time zone: ${JSON.stringify(String(zone))}`);
  }
  formatters.set(zone, formatter);
  return formatter;
}

/** Fails with a clear error when the platform does not know the zone. */
export function assertKnownZone(zone: string): void {
  formatterFor(zone);
}

const WEEKDAYS: Record<string, number> = { Sun: 0, Mon: 1, Tue: 2, Wed: 3, Thu: 4, Fri: 5, Sat: 6 };

// The formatter's plain text ("Tue, 3/5/2024, 17:00:00") is read about four
// times faster than its parts; any other shape falls back to the parts.
const FORMATTED = /^([A-Za-z]{3}),\s(\d{1,2})\/(\d{1,2})\/(\d{4}),\s(\d{1,2}):(\d{2}):(\d{2})$/;

/** The wall-clock fields of the instant in the zone. */
export function zonedParts(instant: InstantInput, zone: string): ZonedParts {
  const ms = instantMs(instant);
  const formatter = formatterFor(zone);
  const offset = steadyOffset(zone, formatter, ms);
  if (offset !== null) {
    const wall = new Date(ms + offset);
    return {
      year: wall.getUTCFullYear(),
      month: wall.getUTCMonth() + 1,
      day: wall.getUTCDate(),
      hour: wall.getUTCHours(),
      minute: wall.getUTCMinutes(),
      second: wall.getUTCSeconds(),
      weekday: wall.getUTCDay(),
    };
  }
  return formattedParts(formatter, ms) ?? partsFromFormatter(formatter, ms);
}

function formattedParts(formatter: Intl.DateTimeFormat, ms: number): ZonedParts | null {
  const match = FORMATTED.exec(formatter.format(ms));
  if (!match) return null;
  return {
    year: Number(match[4]),
    month: Number(match[2]),
    day: Number(match[3]),
    hour: Number(match[5]) % 24,
    minute: Number(match[6]),
    second: Number(match[7]),
    weekday: WEEKDAYS[match[1]] ?? 0,
  };
}

// Asking the formatter is the costly step of reading a wall clock, and a journal's
// instants crowd into few days. A zone's offset changes at most once in any day (clock
// changes lie months apart), so when a UTC day starts and ends on the same offset, that
// offset holds through the whole day and its instants are read by adding it.
const steadyOffsets = new Map<string, Map<number, number | null>>();
const STEADY_DAYS_LIMIT = 100_000;
// Before this year the formatter's calendar may be the Julian one; the sum would not match it.
const STEADY_FROM_YEAR = 1900;

/**
 * The zone's offset (wall clock minus UTC, in ms) that holds through the whole UTC day
 * of the instant `ms`, or null when the offset changes that day or the sum cannot
 * stand in for the zone's clock. Wall-clock fields read this way are exactly
 * `zonedParts`'s.
 */
export function steadyZoneOffset(ms: number, zone: string): number | null {
  return steadyOffset(zone, formatterFor(zone), ms);
}

/** The zone's offset in ms over the whole UTC day of `ms`, or null when it changes that day. */
function steadyOffset(zone: string, formatter: Intl.DateTimeFormat, ms: number): number | null {
  const dayNumber = Math.floor(ms / DAY_MS);
  let days = steadyOffsets.get(zone);
  if (!days) steadyOffsets.set(zone, (days = new Map()));
  let offset = days.get(dayNumber);
  if (offset === undefined) {
    const start = dayNumber * DAY_MS;
    const first = offsetAt(formatter, start);
    offset = first !== null && first === offsetAt(formatter, start + DAY_MS - 1000) ? first : null;
    if (days.size >= STEADY_DAYS_LIMIT) days.clear();
    days.set(dayNumber, offset);
  }
  return offset;
}

/** Wall clock minus the instant, at a whole second; null where the sum cannot stand in for the formatter. */
function offsetAt(formatter: Intl.DateTimeFormat, ms: number): number | null {
  const p = formattedParts(formatter, ms);
  if (!p || p.year < STEADY_FROM_YEAR) return null;
  return utcMs(p.year, p.month, p.day, p.hour, p.minute, p.second) - ms;
}

function partsFromFormatter(formatter: Intl.DateTimeFormat, ms: number): ZonedParts {
  const parts: ZonedParts = { year: 0, month: 0, day: 0, hour: 0, minute: 0, second: 0, weekday: 0 };
  for (const part of formatter.formatToParts(ms)) {
    switch (part.type) {
      case 'year':
      case 'month':
      case 'day':
      case 'minute':
      case 'second':
        parts[part.type] = Number(part.value) || 0;
        break;
      case 'hour':
        parts.hour = (Number(part.value) || 0) % 24;
        break;
      case 'weekday':
        parts.weekday = WEEKDAYS[part.value] ?? 0;
        break;
    }
  }
  return parts;
}

/** Date.UTC that also reads years 0–99 as themselves. */
function utcMs(year: number, month: number, day: number, hour = 0, minute = 0, second = 0): number {
  const date = new Date(Date.UTC(2000, month - 1, day, hour, minute, second));
  date.setUTCFullYear(year, month - 1, day);
  return date.getTime();
}

/** Whole minutes by which the zone's wall clock is ahead of UTC at the instant. */
export function zoneOffsetMinutes(instant: InstantInput, zone: string): number {
  const ms = instantMs(instant);
  const wholeSeconds = Math.floor(ms / 1000) * 1000;
  const p = zonedParts(wholeSeconds, zone);
  const wallAsUtc = utcMs(p.year, p.month, p.day, p.hour, p.minute, p.second);
  return Math.round((wallAsUtc - wholeSeconds) / 60000);
}

/**
 * The instant at which the zone's wall clock shows the given date and time.
 * Two passes: a skipped wall time (clocks forward) and a repeated one (clocks
 * back) resolve by what the passes give, which depends on the zone's side of
 * Greenwich; callers rely on exactly these results.
 */
export function zonedToUtc(year: number, month: number, day: number, hour: number, minute: number, zone: string): Date {
  const asUtc = utcMs(year, month, day, hour, minute, 0);
  const first = zoneOffsetMinutes(asUtc, zone);
  let result = asUtc - first * 60000;
  const second = zoneOffsetMinutes(result, zone);
  if (second !== first) result = asUtc - second * 60000;
  return new Date(result);
}

// ---------------------------------------------------------------------------
// Date keys

export function pad2(n: number): string {
  return String(n).padStart(2, '0');
}

/** YYYY-MM-DD of the parts' calendar date. */
export function dayKey(parts: DayKeyParts): string {
  return `${String(parts.year).padStart(4, '0')}-${pad2(parts.month)}-${pad2(parts.day)}`;
}

export function parseDayKey(key: string): DayKeyParts {
  const [year, month, day] = String(key).split('-').map(Number);
  return { year, month, day };
}

const DAY_KEY_PATTERN = /^(\d{4})-(\d{2})-(\d{2})$/;
/** Milliseconds in a UTC day. */
export const DAY_MS = 86_400_000;

/** UTC midnight of a date key; anything but a real calendar date is refused. */
function dayKeyMs(key: string): number {
  const match = typeof key === 'string' ? DAY_KEY_PATTERN.exec(key) : null;
  if (match) {
    const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
    const ms = utcMs(year, month, day);
    const date = new Date(ms);
    if (date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day) return ms;
  }
  throw new RangeError(`Not a date (YYYY-MM-DD): ${JSON.stringify(String(key))}`);
}

function keyOfUtcMs(ms: number): string {
  const date = new Date(ms);
  return dayKey({ year: date.getUTCFullYear(), month: date.getUTCMonth() + 1, day: date.getUTCDate() });
}

/** The date key n calendar days later (n may be negative); daylight saving never shifts it. */
export function addDays(key: string, n: number): string {
  return keyOfUtcMs(dayKeyMs(key) + Math.trunc(n) * DAY_MS);
}

/** 0 = Sunday … 6 = Saturday. */
export function weekdayOf(key: string): number {
  return new Date(dayKeyMs(key)).getUTCDay();
}

// ---------------------------------------------------------------------------
// Times of day

function numberOrZero(text: string | undefined): number {
  const n = Number(text ?? '');
  return Number.isFinite(n) ? n : 0;
}

/** Minutes since midnight of an HH:MM text; a missing or non-numeric part counts 0 ("9" → 540). */
export function hhmmToMinutes(text: string): number {
  const [hours, minutes] = String(text ?? '').split(':');
  return numberOrZero(hours) * 60 + numberOrZero(minutes);
}

const HHMM_PATTERN = /^([01]\d|2[0-3]):[0-5]\d$/;

/** True for a time of day from 00:00 to 23:59 in the HH:MM form. */
export function isValidHhmm(text: string): boolean {
  return typeof text === 'string' && HHMM_PATTERN.test(text);
}

/** HH:MM of the instant's wall clock in the zone. */
export function hhmmIn(instant: InstantInput, zone: string): string {
  const p = zonedParts(instant, zone);
  return `${pad2(p.hour)}:${pad2(p.minute)}`;
}
