import { afterEach, describe, expect, it } from 'vitest';
import { displayTz, setDisplayTz } from '@/domain';
import {
  classNames,
  currencySymbol,
  formatDayLabel,
  formatDistance,
  formatElapsed,
  formatFixed2,
  formatHoldTime,
  formatLongDateTime,
  formatMoney,
  formatPct,
  formatPrice,
  formatR,
  formatShortDateTime,
  formatTime,
  fromLocalInput,
  parseNumberInput,
  pnlClass,
  toLocalInput,
} from './format';

describe('currencySymbol', () => {
  it.each([
    ['a cent account in euros', { currency: 'EUR', is_cent_account: true }, '¢'],
    ['USC not marked as cents', { currency: 'USC', is_cent_account: false }, '$'],
    ['euros', { currency: 'EUR', is_cent_account: false }, '€'],
    ['pounds', { currency: 'GBP', is_cent_account: false }, '£'],
    ['dollars', { currency: 'USD', is_cent_account: false }, '$'],
    ['no account', null, '$'],
  ] as const)('%s', (_, account, symbol) => {
    expect(currencySymbol(account as never)).toBe(symbol);
  });
});

describe('formatMoney', () => {
  it.each([
    [-1234.5, {}, '-$1,234.50'],
    [0, { sign: true }, '$0.00'],
    [-0, { sign: true }, '$0.00'],
    [80, { sign: true }, '+$80.00'],
    [80, {}, '$80.00'],
    [12, { prefix: '€' }, '€12.00'],
    [1234567.891, {}, '$1,234,567.89'],
    [-0.004, {}, '-$0.00'],
    [null, { dash: '' }, ''],
    [undefined, {}, '—'],
    [Number.NaN, {}, '—'],
    [Number.POSITIVE_INFINITY, { sign: true }, '—'],
  ])('%s with %j → %s', (value, options, text) => {
    expect(formatMoney(value, options)).toBe(text);
  });
});

describe('formatPrice', () => {
  it.each([
    [2345.6, undefined, '2,345.60'],
    [1.0855, { price_decimals: 5 }, '1.08550'],
    [19850.25, { price_decimals: 0 }, '19,850'],
    [1.5, { price_decimals: 2.5 }, '1.50'],
    [null, { price_decimals: 5 }, '—'],
    [Number.NaN, undefined, '—'],
  ])('%s with %j → %s', (value, instrument, text) => {
    expect(formatPrice(value, instrument)).toBe(text);
  });
});

describe('fixed-point figures', () => {
  it.each([
    ['R zero', formatR(0), '0.00R'],
    ['R that rounds to zero keeps its sign', formatR(-0.004), '-0.00R'],
    ['R positive', formatR(1.5), '+1.50R'],
    ['R negative', formatR(-0.8), '-0.80R'],
    ['R digits', formatR(2, 1), '+2.0R'],
    ['R large has no separators', formatR(12345.678), '+12345.68R'],
    ['R missing', formatR(null), '—'],
    ['pct', formatPct(12.345), '12.3%'],
    ['pct negative', formatPct(-3.5), '-3.5%'],
    ['pct digits', formatPct(50, 0), '50%'],
    ['pct missing', formatPct(undefined), '—'],
    ['fixed2', formatFixed2(1234.5), '1234.50'],
    ['fixed2 null', formatFixed2(null), '—'],
    ['distance money', formatDistance(12.5, '$'), '$12.50'],
    ['distance pips', formatDistance(12.54, 'pips'), '12.5 pips'],
    ['distance points', formatDistance(3, 'points'), '3.0 pips'],
  ])('%s', (_, actual, expected) => {
    expect(actual).toBe(expected);
  });
});

describe('dates and times', () => {
  const instant = '2025-03-05T14:30:05Z';
  const saved = displayTz;
  afterEach(() => setDisplayTz(saved));

  it.each([
    ['short', formatShortDateTime(instant, 'Europe/Bucharest'), '05 Mar, 16:30'],
    ['long', formatLongDateTime(instant, 'Europe/Bucharest'), '05 Mar 2025, 16:30:05'],
    ['time', formatTime(instant, 'Europe/Bucharest'), '16:30'],
    ['time with seconds', formatTime(instant, 'Europe/Bucharest', true), '16:30:05'],
    ['midnight is 00, not 24', formatTime('2025-03-05T00:00:00Z', 'UTC'), '00:00'],
    ['New York', formatShortDateTime(instant, 'America/New_York'), '05 Mar, 09:30'],
    ['empty', formatShortDateTime('', 'UTC'), '—'],
    ['null', formatLongDateTime(null, 'UTC'), '—'],
    ['unreadable', formatTime('not a date', 'UTC'), '—'],
  ])('%s', (_, actual, expected) => {
    expect(actual).toBe(expected);
  });

  it('uses the display zone current at the call', () => {
    setDisplayTz('Asia/Tokyo');
    expect(formatTime(instant)).toBe('23:30');
    setDisplayTz('UTC');
    expect(formatTime(instant)).toBe('14:30');
  });

  it('labels a day key by its own date whatever the display zone', () => {
    setDisplayTz('Pacific/Kiritimati');
    expect(formatDayLabel('2025-03-05')).toBe('Wed, 05 Mar');
    expect(formatDayLabel('2024-12-31', { year: 'numeric', month: 'long', day: 'numeric' })).toBe('31 December 2024');
  });

  it.each([
    [{ day: '2-digit', month: 'short' }, '05 Mar'],
    [{ day: '2-digit', month: 'short', year: 'numeric' }, '05 Mar 2025'],
    [{ weekday: 'short', day: '2-digit', month: 'short', year: 'numeric' }, 'Wed, 05 Mar 2025'],
    [{ weekday: 'long', day: '2-digit', month: 'long', year: 'numeric' }, 'Wednesday, 05 March 2025'],
    [{ year: 'numeric', month: 'long', day: 'numeric' }, '5 March 2025'],
  ] as const)('day label with %j reads %s', (options, label) => {
    expect(formatDayLabel('2025-03-05', options)).toBe(label);
  });
});

describe('formatElapsed', () => {
  const start = Date.UTC(2025, 0, 1);
  const after = (seconds: number) => start + seconds * 1000;
  it.each([
    [0, '00:00:00'],
    [3 * 3600 + 7 * 60 + 9, '03:07:09'],
    [23 * 3600 + 59 * 60 + 59, '23:59:59'],
    [24 * 3600, '1d 0h'],
    [2 * 86400 + 5 * 3600 + 59 * 60, '2d 5h'],
    [-90, '00:00:00'],
    [59.999, '00:00:59'],
  ])('%s s → %s', (seconds, text) => {
    expect(formatElapsed(start, after(seconds))).toBe(text);
  });
});

describe('formatHoldTime', () => {
  const open = '2025-03-05T10:00:00Z';
  const plus = (minutes: number) => new Date(Date.parse(open) + minutes * 60_000).toISOString();
  it.each([
    [59.6, '1h 0m'],
    [59.4, '59m'],
    [45, '45m'],
    [125, '2h 5m'],
    [0, '0m'],
  ])('%s min → %s', (minutes, text) => {
    expect(formatHoldTime(open, plus(minutes))).toBe(text);
  });
  it.each([null, undefined, ''])('an open trade (%s) shows a dash', (close) => {
    expect(formatHoldTime(open, close)).toBe('—');
  });
});

describe('date-time input values', () => {
  it.each([
    ['2025-03-05T14:30:05Z', 'Europe/Bucharest', '2025-03-05T16:30'],
    ['2025-03-30T00:59:00Z', 'Europe/London', '2025-03-30T00:59'],
    ['2025-03-30T01:00:00Z', 'Europe/London', '2025-03-30T02:00'],
    ['2024-12-31T23:00:00Z', 'Asia/Tokyo', '2025-01-01T08:00'],
  ])('%s in %s shows %s and reads back', (instant, zone, text) => {
    expect(toLocalInput(instant, zone)).toBe(text);
    expect(fromLocalInput(text, zone)).toBe(new Date(instant).toISOString().replace(/:\d\d\.\d{3}Z$/, ':00.000Z'));
  });

  it.each([
    ['2025-03-05T16:30:45', 'Europe/Bucharest', '2025-03-05T14:30:00.000Z'],
    ['2025-07-01T09:15', 'America/New_York', '2025-07-01T13:15:00.000Z'],
    ['2025-03-05 16:30', 'UTC', null],
    ['05/03/2025 16:30', 'UTC', null],
    ['', 'UTC', null],
  ])('fromLocalInput(%j, %s) → %s', (text, zone, iso) => {
    expect(fromLocalInput(text, zone)).toBe(iso);
  });
});

describe('parseNumberInput', () => {
  it.each([
    ['', null],
    ['   ', null],
    ['1,234.5', 1234.5],
    ['1,5', 15],
    ['-2', -2],
    [' 0.25 ', 0.25],
    ['0', 0],
    ['12abc', null],
    [',', null],
    ['Infinity', null],
    ['1e3', 1000],
  ])('%j → %s', (text, value) => {
    expect(parseNumberInput(text)).toBe(value);
  });
});

describe('pnlClass and classNames', () => {
  it.each([
    [5, 'text-secondary'],
    [-0.01, 'text-tertiary-container'],
    [0, 'text-on-surface-variant'],
    [null, 'text-on-surface-variant'],
    [Number.NaN, 'text-on-surface-variant'],
  ])('pnlClass(%s) → %s', (value, cls) => {
    expect(pnlClass(value)).toBe(cls);
  });

  it('joins only the parts that are set', () => {
    expect(classNames('a', '', false, null, undefined, 'b')).toBe('a b');
    expect(classNames()).toBe('');
  });
});
