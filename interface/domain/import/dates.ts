// Reading a date-and-time cell as an instant: ISO texts with their own offset,
// and wall-clock times of either date order read in the file's time zone.
import { zonedToUtc } from '../time';

const ISO_WITH_OFFSET = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d+))?)?(Z|[+-]\d{2}:?\d{2})$/i;
const SEP = '[./-]';
const TIME = '[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?(.*)$';
const YEAR_FIRST = new RegExp(`^(\\d{4})${SEP}(\\d{1,2})${SEP}(\\d{1,2})${TIME}`);
const YEAR_LAST = new RegExp(`^(\\d{1,2})${SEP}(\\d{1,2})${SEP}(\\d{4})${TIME}`);
// What may follow the time: fractions of a second, then an AM/PM marker or an offset.
const FRACTION = /^[.,]\d+/;
const MERIDIEM = /^\s*([ap])\.?m\.?(?![a-z])/i;
const TRAILING_OFFSET = /^\s*(z|[+-]\d{2}:?\d{2})\s*$/i;

interface WallTime {
  year: number;
  month: number;
  day: number;
  hour: number;
  minute: number;
  second: number;
  millis: number;
  offsetMinutes: number | null;
}

function daysInMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

function offsetMinutesOf(text: string): number | null {
  if (/^z$/i.test(text)) return 0;
  const m = /^([+-])(\d{2}):?(\d{2})$/.exec(text);
  if (!m) return null;
  const hours = Number(m[2]);
  const minutes = Number(m[3]);
  if (hours > 23 || minutes > 59) return null;
  return (m[1] === '-' ? -1 : 1) * (hours * 60 + minutes);
}

function isValidWallTime(t: WallTime): boolean {
  return (
    t.month >= 1 &&
    t.month <= 12 &&
    t.day >= 1 &&
    t.day <= daysInMonth(t.year, t.month) &&
    t.hour <= 23 &&
    t.minute <= 59 &&
    t.second <= 59
  );
}

/** Reads the part after the minutes/seconds: 12-hour marker or an explicit offset. */
function applyTimeSuffix(t: WallTime, suffix: string): WallTime | null {
  let rest = suffix.replace(FRACTION, '');
  const meridiem = MERIDIEM.exec(rest);
  if (meridiem) {
    if (t.hour < 1 || t.hour > 12) return null;
    const pm = meridiem[1].toLowerCase() === 'p';
    t.hour = (t.hour % 12) + (pm ? 12 : 0);
    rest = rest.slice(meridiem[0].length);
  }
  const offset = TRAILING_OFFSET.exec(rest);
  if (offset) {
    const minutes = offsetMinutesOf(offset[1]);
    if (minutes == null) return null;
    t.offsetMinutes = minutes;
  }
  // Anything else (a zone name, other trailing text) is ignored.
  return t;
}

function readWallTime(text: string, dayFirst: boolean): WallTime | null {
  const iso = ISO_WITH_OFFSET.exec(text);
  if (iso) {
    const offsetMinutes = offsetMinutesOf(iso[8]);
    if (offsetMinutes == null) return null;
    return {
      year: Number(iso[1]),
      month: Number(iso[2]),
      day: Number(iso[3]),
      hour: Number(iso[4]),
      minute: Number(iso[5]),
      second: iso[6] ? Number(iso[6]) : 0,
      millis: iso[7] ? Number(iso[7].slice(0, 3).padEnd(3, '0')) : 0,
      offsetMinutes,
    };
  }
  let date: [number, number, number] | null = null;
  let time: RegExpExecArray | null = YEAR_FIRST.exec(text);
  if (time) {
    date = [Number(time[1]), Number(time[2]), Number(time[3])];
  } else {
    time = YEAR_LAST.exec(text);
    if (!time) return null;
    const first = Number(time[1]);
    const second = Number(time[2]);
    const year = Number(time[3]);
    const firstIsDay = first > 12 ? true : second > 12 ? false : dayFirst;
    date = firstIsDay ? [year, second, first] : [year, first, second];
  }
  const wall: WallTime = {
    year: date[0],
    month: date[1],
    day: date[2],
    hour: Number(time[4]),
    minute: Number(time[5]),
    second: time[6] ? Number(time[6]) : 0,
    millis: 0,
    offsetMinutes: null,
  };
  return applyTimeSuffix(wall, time[7]);
}

/**
 * Reads a date-and-time cell as an instant, in ISO-8601 UTC text. Wall-clock
 * times are taken in `tz` unless the cell carries its own offset. Impossible
 * dates and out-of-range times are unreadable rather than rolled over.
 */
export function parseImportDate(cell: string | null | undefined, tz: string, dayFirst = true): string | null {
  if (cell == null) return null;
  const text = String(cell).trim();
  if (text === '') return null;
  const wall = readWallTime(text, dayFirst);
  if (!wall || !isValidWallTime(wall)) return null;
  let ms: number;
  if (wall.offsetMinutes != null) {
    ms = Date.UTC(wall.year, wall.month - 1, wall.day, wall.hour, wall.minute) - wall.offsetMinutes * 60_000;
  } else {
    try {
      ms = zonedToUtc(wall.year, wall.month, wall.day, wall.hour, wall.minute, tz).getTime();
    } catch {
      return null; // an unknown zone name
    }
  }
  ms += wall.second * 1000 + wall.millis;
  if (!Number.isFinite(ms)) return null;
  const date = new Date(ms);
  return Number.isNaN(date.getTime()) ? null : date.toISOString();
}
