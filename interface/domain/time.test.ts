// Every case names its zone explicitly, so the results do not depend on the
// machine's zone (the suite is also run under several TZ values).
import { afterEach, describe, expect, it } from 'vitest';
import * as domain from './index';
import {
  addDays,
  dayKey,
  displayTz,
  hhmmIn,
  hhmmToMinutes,
  instantMs,
  instantMsOrNaN,
  isValidHhmm,
  pad2,
  parseDayKey,
  setDisplayTz,
  tzLabel,
  weekdayOf,
  zoneOffsetMinutes,
  zonedParts,
  zonedToUtc,
} from './time';

/** The platform's own wall clock for a zone: what the quicker readings must agree with. */
function referenceClock(zone: string, extra: Intl.DateTimeFormatOptions = {}): Intl.DateTimeFormat {
  return new Intl.DateTimeFormat('en-US', {
    timeZone: zone,
    hourCycle: 'h23',
    year: 'numeric',
    month: 'numeric',
    day: 'numeric',
    hour: 'numeric',
    minute: 'numeric',
    second: 'numeric',
    ...extra,
  });
}

describe('reading instants', () => {
  const at = Date.UTC(2024, 2, 5, 9, 30);
  it.each<[string, unknown, number]>([
    ['a Date', new Date(at), at],
    ['ISO text', '2024-03-05T09:30:00.000Z', at],
    ['epoch milliseconds', at, at],
    ['blank text', '   ', NaN],
    ['unparsable text', 'garbage', NaN],
    ['an invalid Date', new Date(NaN), NaN],
    ['an infinite number', Infinity, NaN],
    ['null', null, NaN],
  ])('%s', (_name, value, ms) => {
    // The lenient reader judges values (the trade checks, statistics, formatting);
    // the strict one refuses to compute a day or zone from no time at all.
    expect(instantMsOrNaN(value)).toBe(ms);
    if (Number.isNaN(ms)) expect(() => instantMs(value as string)).toThrow(RangeError);
    else expect(instantMs(value as string)).toBe(ms);
  });
});

describe('instantMsOrNaN over stored texts', () => {
  // What the platform's parser makes of a value, which the reader must match exactly.
  const platform = (value: unknown) => {
    const ms =
      value instanceof Date
        ? value.getTime()
        : typeof value === 'number'
          ? value
          : typeof value === 'string' && value.trim() !== ''
            ? Date.parse(value)
            : NaN;
    return Number.isFinite(ms) ? ms : NaN;
  };

  it('reads stored UTC texts from year 0 to 9999 exactly as the platform does', () => {
    let seed = 7;
    const random = () => (seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648) / 2_147_483_648;
    const first = new Date(Date.UTC(2000, 0, 1)).setUTCFullYear(0);
    const span = Date.UTC(9999, 11, 31, 23, 59, 59, 999) - first;
    const samples = [Date.UTC(2024, 1, 29, 23, 59, 59, 999), Date.UTC(2000, 2, 1), Date.UTC(1970, 0, 1), -1];
    for (let i = 0; i < 2000; i++) samples.push(first + Math.floor(random() * span));
    for (const ms of samples) {
      const text = new Date(ms).toISOString();
      expect([text, instantMsOrNaN(text)]).toEqual([text, ms]);
      const whole = text.slice(0, 19) + 'Z';
      expect([whole, instantMsOrNaN(whole)]).toEqual([whole, Date.parse(whole)]);
    }
  });

  it.each([
    '2023-02-29T10:00:00.000Z',
    '2024-04-31T10:00:00.000Z',
    '2024-13-01T10:00:00.000Z',
    '2024-03-05T24:00:00.000Z',
    '2024-03-05T23:60:00.000Z',
    '2024-03-05T23:59:60.000Z',
    '2024-03-05t10:00:00.000z',
    '2024-03-05T10:00:00.000+02:00',
    '2024-03-05T10:00:00+02:00',
    '2024-03-05 10:00:00.000Z',
    '2024-03-05T10:00:00,000Z',
    '2024-03-05T1a:00:00.000Z',
    '2024-03-05T10:00:00.0a0Z',
    '2024-03-05T10:00:00.00aZ',
    '2O24-03-05T10:00:00.000Z',
    '20-4-03-05T10:00:00.000Z',
    '+002024-03-05T10:00:00.000Z',
    '2024-03-05',
    '2024-03-05T10:00',
    ' 2024-03-05T10:00:00.000Z',
    '',
    'garbage',
  ])('agrees with the platform on %j', (text) => {
    expect(instantMsOrNaN(text)).toBe(platform(text));
  });

  it('reads values that are not texts as the platform does', () => {
    for (const value of [new Date(5), 5, Infinity, null, undefined, {}]) {
      expect(instantMsOrNaN(value)).toBe(platform(value));
    }
  });
});

describe('zonedParts', () => {
  it.each([
    [
      '2024-03-05T23:30:45.999Z',
      'Europe/Prague',
      { year: 2024, month: 3, day: 6, hour: 0, minute: 30, second: 45, weekday: 3 },
    ],
    [
      '2024-01-01T00:00:00Z',
      'America/New_York',
      { year: 2023, month: 12, day: 31, hour: 19, minute: 0, second: 0, weekday: 0 },
    ],
    [
      '2024-03-09T15:00:00Z',
      'Asia/Tokyo',
      { year: 2024, month: 3, day: 10, hour: 0, minute: 0, second: 0, weekday: 0 },
    ],
    [
      '2024-06-15T12:00:00Z',
      'Asia/Kolkata',
      { year: 2024, month: 6, day: 15, hour: 17, minute: 30, second: 0, weekday: 6 },
    ],
  ])('reads %s in %s', (instant, zone, parts) => {
    expect(zonedParts(instant, zone)).toEqual(parts);
  });

  it('accepts a date value, an ISO text and epoch milliseconds alike', () => {
    const ms = Date.UTC(2024, 2, 5, 12, 0);
    const expected = zonedParts(ms, 'Europe/London');
    expect(zonedParts(new Date(ms), 'Europe/London')).toEqual(expected);
    expect(zonedParts(new Date(ms).toISOString(), 'Europe/London')).toEqual(expected);
  });

  it('agrees with the platform formatter field by field across zones, clock changes and early years', () => {
    const zones = ['UTC', 'America/New_York', 'Europe/London', 'Australia/Lord_Howe', 'Asia/Kathmandu', 'Pacific/Apia'];
    const instants = [
      ...Array.from({ length: 200 }, (_, i) => Date.UTC(2024, 0, 1) + i * 43 * 3_600_000 + i * 61_000),
      Date.UTC(2024, 2, 10, 6, 59, 59),
      Date.UTC(2024, 2, 10, 7, 0, 0),
      Date.parse('0500-06-15T12:00:00Z'),
      Date.parse('0099-12-31T23:59:59Z'),
    ];
    for (const zone of zones) {
      const reference = referenceClock(zone, { weekday: 'short' });
      for (const ms of instants) {
        const fields = Object.fromEntries(reference.formatToParts(ms).map((p) => [p.type, p.value]));
        expect(zonedParts(ms, zone), `${zone} ${new Date(ms).toISOString()}`).toEqual({
          year: Number(fields.year),
          month: Number(fields.month),
          day: Number(fields.day),
          hour: Number(fields.hour) % 24,
          minute: Number(fields.minute),
          second: Number(fields.second),
          weekday: ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'].indexOf(fields.weekday),
        });
      }
    }
  });

  it('reads each hour of a year and each few minutes around clock changes as the formatter does', () => {
    // Zones with half- and quarter-hour offsets, half-hour clock changes, changes suspended for a
    // month (Casablanca) and a skipped day (Apia, end of 2011).
    const zones = [
      'America/New_York',
      'America/St_Johns',
      'Australia/Lord_Howe',
      'Pacific/Chatham',
      'Africa/Casablanca',
      'Pacific/Apia',
      'Europe/Dublin',
    ];
    const hour = 3_600_000;
    const hourly = Array.from({ length: 366 * 24 }, (_, i) => Date.UTC(2024, 0, 1) + i * hour + 1_234);
    const changeDays = [Date.UTC(2011, 11, 29), Date.UTC(2024, 2, 10), Date.UTC(2024, 3, 7), Date.UTC(2024, 10, 3)];
    const dense = changeDays.flatMap((day) =>
      Array.from({ length: (72 * 60) / 7 }, (_, i) => day + i * 7 * 60_000 - 999),
    );
    // Differences are gathered and compared once: an assertion per instant costs more than the readings.
    const differences: string[] = [];
    for (const zone of zones) {
      const reference = referenceClock(zone);
      // Each day is met first at its first instant in one pass and at a later one in the other.
      for (const instants of [hourly, dense, [...hourly].reverse(), [...dense].reverse()]) {
        for (const ms of instants) {
          const fields = Object.fromEntries(reference.formatToParts(ms).map((p) => [p.type, p.value]));
          const p = zonedParts(ms, zone);
          const want = [fields.year, fields.month, fields.day, fields.hour, fields.minute, fields.second].map(Number);
          want[3] %= 24;
          const got = [p.year, p.month, p.day, p.hour, p.minute, p.second];
          if (got.join() !== want.join()) {
            differences.push(`${zone} ${new Date(ms).toISOString()}: ${got.join()} instead of ${want.join()}`);
          }
        }
      }
    }
    expect(differences).toEqual([]);
  });

  it('reads midnight as hour 0', () => {
    expect(zonedParts('2024-03-05T00:00:00Z', 'UTC').hour).toBe(0);
  });

  it.each([['not a time'], [''], [NaN], [new Date('x')]])('fails clearly on the unreadable instant %j', (instant) => {
    expect(() => zonedParts(instant as string, 'UTC')).toThrow(/^Not a valid time: /);
  });

  it('fails clearly on an unknown zone, and keeps failing', () => {
    expect(() => zonedParts('2024-03-05T00:00:00Z', 'Mars/Olympus')).toThrow('Unknown time zone: "Mars/Olympus"');
    expect(() => zonedParts('2024-03-05T00:00:00Z', 'Mars/Olympus')).toThrow(RangeError);
  });
});

describe('zoneOffsetMinutes', () => {
  it.each([
    ['2024-01-15T12:00:00Z', 'America/New_York', -300],
    ['2024-07-15T12:00:00Z', 'America/New_York', -240],
    ['2024-07-15T12:00:00Z', 'Europe/London', 60],
    ['2024-07-15T12:00:00Z', 'Asia/Kathmandu', 345],
    ['2024-07-15T12:00:00Z', 'UTC', 0],
    ['2024-03-31T00:59:59.900Z', 'Europe/London', 0],
    ['2024-03-31T01:00:00Z', 'Europe/London', 60],
  ])('%s in %s is %i', (instant, zone, offset) => {
    expect(zoneOffsetMinutes(instant, zone)).toBe(offset);
  });
});

describe('zonedToUtc', () => {
  it.each([
    // ordinary wall times
    [[2024, 3, 5, 17, 0], 'America/New_York', '2024-03-05T22:00:00.000Z'],
    [[2024, 7, 1, 0, 0], 'Europe/Prague', '2024-06-30T22:00:00.000Z'],
    [[2024, 12, 31, 23, 59], 'Asia/Tokyo', '2024-12-31T14:59:00.000Z'],
    // skipped hour (clocks forward)
    [[2024, 3, 31, 1, 30], 'Europe/London', '2024-03-31T01:30:00.000Z'],
    [[2024, 3, 10, 2, 30], 'America/New_York', '2024-03-10T06:30:00.000Z'],
    // repeated hour (clocks back): London gives the second, New York the first
    [[2024, 10, 27, 1, 30], 'Europe/London', '2024-10-27T01:30:00.000Z'],
    [[2024, 11, 3, 1, 30], 'America/New_York', '2024-11-03T05:30:00.000Z'],
  ] as const)('%j in %s → %s', ([y, mo, d, h, mi], zone, iso) => {
    expect(zonedToUtc(y, mo, d, h, mi, zone).toISOString()).toBe(iso);
  });

  it('round-trips through the wall clock outside clock changes', () => {
    for (const zone of ['UTC', 'Europe/London', 'America/New_York', 'Asia/Tokyo', 'Australia/Sydney']) {
      const instant = zonedToUtc(2024, 5, 20, 9, 45, zone);
      expect(hhmmIn(instant, zone), zone).toBe('09:45');
      expect(dayKey(zonedParts(instant, zone)), zone).toBe('2024-05-20');
    }
  });
});

describe('date keys', () => {
  it.each([
    ['2024-02-28', 1, '2024-02-29'],
    ['2024-03-01', -1, '2024-02-29'],
    ['2023-12-31', 1, '2024-01-01'],
    ['2024-03-09', 2, '2024-03-11'],
    ['2024-10-26', 2, '2024-10-28'],
    ['2024-01-15', 0, '2024-01-15'],
    ['2025-01-01', -366, '2024-01-01'],
  ])('addDays(%s, %i) → %s', (key, n, expected) => {
    expect(addDays(key, n)).toBe(expected);
  });

  it.each([
    ['2024-03-09', 6],
    ['2024-03-10', 0],
    ['2024-03-11', 1],
    ['2024-02-29', 4],
  ])('weekdayOf(%s) → %i', (key, weekday) => {
    expect(weekdayOf(key)).toBe(weekday);
  });

  it.each([['2024-3-5'], ['2024-02-30'], ['20240305'], [''], ['2024-13-01']])('refuses the malformed key %j', (key) => {
    expect(() => addDays(key, 1)).toThrow(RangeError);
    expect(() => weekdayOf(key)).toThrow(/YYYY-MM-DD/);
  });

  it('formats and parses keys with two-digit months and days', () => {
    expect(dayKey({ year: 2024, month: 3, day: 5 })).toBe('2024-03-05');
    expect(parseDayKey('2024-03-05')).toEqual({ year: 2024, month: 3, day: 5 });
    expect(pad2(7)).toBe('07');
    expect(pad2(12)).toBe('12');
  });
});

describe('times of day', () => {
  it.each([
    ['17:00', 1020],
    ['09:30', 570],
    ['9', 540],
    ['', 0],
    ['xx:15', 15],
    ['23:59', 1439],
  ])('hhmmToMinutes(%j) → %i', (text, minutes) => {
    expect(hhmmToMinutes(text)).toBe(minutes);
  });

  it.each([
    ['00:00', true],
    ['23:59', true],
    ['17:00', true],
    ['24:00', false],
    ['12:60', false],
    ['9:00', false],
    ['-1:00', false],
    ['', false],
  ])('isValidHhmm(%j) is %s', (text, valid) => {
    expect(isValidHhmm(text)).toBe(valid);
  });

  it('reads HH:MM of an instant in a zone', () => {
    expect(hhmmIn('2024-03-08T13:05:59Z', 'America/New_York')).toBe('08:05');
  });
});

describe('display zone', () => {
  afterEach(() => setDisplayTz('Europe/Bucharest'));

  it('starts in Bucharest and follows known zones only', () => {
    expect(displayTz).toBe('Europe/Bucharest');
    setDisplayTz('America/New_York');
    expect(displayTz).toBe('America/New_York');
    expect(domain.displayTz).toBe('America/New_York');
    setDisplayTz('Nowhere/Atlantis');
    setDisplayTz('');
    expect(displayTz).toBe('America/New_York');
    expect(tzLabel()).toBe('New York');
  });

  it.each([
    ['Europe/Bucharest', 'Bucharest'],
    ['America/New_York', 'New York'],
    ['America/Argentina/Buenos_Aires', 'Buenos Aires'],
    ['UTC', 'UTC'],
  ])('labels %s as %s', (zone, label) => {
    expect(tzLabel(zone)).toBe(label);
  });
});
