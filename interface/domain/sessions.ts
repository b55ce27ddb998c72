// Trading-session windows: which window an instant falls in, a window's hours
// on a date, and the current and next session for the side panel and widgets.

import type { SessionWindow } from './records';
import {
  addDays,
  dayKey,
  displayTz,
  hhmmIn,
  hhmmToMinutes,
  instantMs,
  parseDayKey,
  weekdayOf,
  zonedParts,
  zonedToUtc,
  type InstantInput,
} from './time';

/** The two instants of one window on one date. */
export interface SessionOccurrence {
  start: Date;
  end: Date;
}

export interface CurrentSession {
  name: string;
  /** HH:MM in the display zone. */
  start: string;
  end: string;
  endsAt: Date;
}

export interface NextSession {
  name: string;
  /** HH:MM in the display zone. */
  start: string;
  end: string;
  startsAt: Date;
}

/** A window without the `enabled` flag counts as enabled. */
function isEnabled(window: SessionWindow): boolean {
  return window.enabled !== false;
}

/**
 * The name of the first enabled window whose wall-clock hours contain the
 * instant, or "other". Weekdays play no part here; a window whose start equals
 * its end contains nothing.
 */
export function sessionOf(instant: InstantInput, windows: readonly SessionWindow[]): string {
  const ms = instantMs(instant);
  for (const window of windows) {
    if (!isEnabled(window)) continue;
    const p = zonedParts(ms, window.tz);
    const m = p.hour * 60 + p.minute;
    const s = hhmmToMinutes(window.start);
    const e = hhmmToMinutes(window.end);
    const inside = s < e ? s <= m && m < e : s > e ? m >= s || m < e : false;
    if (inside) return window.name;
  }
  return 'other';
}

/** The window on a date of its own zone; an end at or before the start falls on the next date. */
export function sessionOccurrence(window: SessionWindow, key: string): SessionOccurrence {
  const s = hhmmToMinutes(window.start);
  const e = hhmmToMinutes(window.end);
  const startDay = parseDayKey(key);
  const endDay = parseDayKey(e <= s ? addDays(key, 1) : key);
  return {
    start: zonedToUtc(startDay.year, startDay.month, startDay.day, Math.floor(s / 60), s % 60, window.tz),
    end: zonedToUtc(endDay.year, endDay.month, endDay.day, Math.floor(e / 60), e % 60, window.tz),
  };
}

/** The window's hours on the instant's date (in the window's zone), shown in the display zone. */
export function sessionWindowToday(
  window: SessionWindow,
  instant: InstantInput,
  displayZone: string = displayTz,
): { start: string; end: string } {
  const occurrence = sessionOccurrence(window, dayKey(zonedParts(instant, window.tz)));
  return { start: hhmmIn(occurrence.start, displayZone), end: hhmmIn(occurrence.end, displayZone) };
}

/**
 * The session running at the instant and the next one to start, looking from a
 * day before to four days after the instant's date and skipping weekends. The
 * earlier window in list order wins a tie.
 */
export function currentAndNextSession(
  instant: InstantInput,
  windows: readonly SessionWindow[],
  displayZone: string = displayTz,
): { current: CurrentSession | null; next: NextSession | null } {
  const now = instantMs(instant);
  let current: CurrentSession | null = null;
  let next: NextSession | null = null;
  for (const window of windows) {
    if (!isEnabled(window)) continue;
    const today = dayKey(zonedParts(now, window.tz));
    for (let offset = -1; offset <= 4; offset++) {
      const key = addDays(today, offset);
      const weekday = weekdayOf(key);
      if (weekday === 0 || weekday === 6) continue;
      const occurrence = sessionOccurrence(window, key);
      const startMs = occurrence.start.getTime();
      const endMs = occurrence.end.getTime();
      const start = hhmmIn(occurrence.start, displayZone);
      const end = hhmmIn(occurrence.end, displayZone);
      if (!current && startMs <= now && now < endMs) {
        current = { name: window.name, start, end, endsAt: occurrence.end };
      }
      if (startMs > now && (!next || startMs < next.startsAt.getTime())) {
        next = { name: window.name, start, end, startsAt: occurrence.start };
      }
    }
  }
  return { current, next };
}
