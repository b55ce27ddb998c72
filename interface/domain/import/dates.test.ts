import { describe, expect, it, test } from 'vitest';
import { parseImportDate } from './dates';

describe('parseImportDate', () => {
  test.each([
    ['2026.01.05 10:30:15', 'Europe/Bucharest', true, '2026-01-05T08:30:15.000Z'],
    ['05/01/2026 10:30', 'UTC', true, '2026-01-05T10:30:00.000Z'],
    ['05/01/2026 10:30', 'UTC', false, '2026-05-01T10:30:00.000Z'],
    ['13/01/2026 10:30', 'UTC', false, '2026-01-13T10:30:00.000Z'],
    ['01/13/2026 10:30', 'UTC', true, '2026-01-13T10:30:00.000Z'],
    ['05.01.2026 10:30', 'UTC', true, '2026-01-05T10:30:00.000Z'],
    ['05-01-2026 10:30', 'UTC', false, '2026-05-01T10:30:00.000Z'],
    ['2026-01-05T10:30:00Z', 'Europe/Bucharest', true, '2026-01-05T10:30:00.000Z'],
    ['2026-01-05T10:30:00.250+0130', 'UTC', true, '2026-01-05T09:00:00.250Z'],
    ['2026/1/5T7:05', 'UTC', true, '2026-01-05T07:05:00.000Z'],
    ['2026-01-05 10:30:15.987', 'UTC', true, '2026-01-05T10:30:15.000Z'],
    ['2026-01-05 10:30 EET', 'Europe/Bucharest', true, '2026-01-05T08:30:00.000Z'],
    // An explicit offset is honoured, with or without a blank before it.
    ['2026-01-05 10:30:00+02:00', 'UTC', true, '2026-01-05T08:30:00.000Z'],
    ['2026-01-05 10:30:00 -0500', 'Europe/Bucharest', true, '2026-01-05T15:30:00.000Z'],
    ['2026-01-05 10:30 Z', 'Europe/Bucharest', true, '2026-01-05T10:30:00.000Z'],
    // Twelve-hour clock markers.
    ['1/5/2026 3:00 PM', 'UTC', true, '2026-05-01T15:00:00.000Z'],
    ['1/5/2026 3:00:20 pm', 'UTC', false, '2026-01-05T15:00:20.000Z'],
    ['2026-01-05 12:15 AM', 'UTC', true, '2026-01-05T00:15:00.000Z'],
    ['2026-01-05 12:15 P.M.', 'UTC', true, '2026-01-05T12:15:00.000Z'],
    ['2026-01-05 11:59:59 PM', 'UTC', true, '2026-01-05T23:59:59.000Z'],
    // Leap day exists in 2028.
    ['29.02.2028 10:00', 'UTC', true, '2028-02-29T10:00:00.000Z'],
    // Daylight saving: wall time in the zone, not a fixed offset.
    ['2026-07-01 10:00', 'Europe/Bucharest', true, '2026-07-01T07:00:00.000Z'],
  ])('%j in %s (dayFirst %s) is %s', (cell, tz, dayFirst, expected) => {
    expect(parseImportDate(cell, tz, dayFirst)).toBe(expected);
  });

  test.each([
    ['2026-01-05'],
    ['05.01.26 10:30'],
    ['1736073000'],
    [''],
    ['31.02.2026 10:00'],
    ['29.02.2026 10:00'],
    ['2026-04-31 10:00'],
    ['2026-13-01 10:00'],
    ['2026-01-00 10:00'],
    ['2026-01-05 24:00'],
    ['2026-01-05 10:60'],
    ['2026-01-05 10:30:60'],
    ['2026-01-05 10:30:99'],
    ['2026-01-05 13:00 PM'],
    ['2026-01-05 0:30 AM'],
    ['2026-01-05T25:00:00Z'],
    ['2026-02-30T10:00:00Z'],
    ['hello T world Z'],
  ])('%j is unreadable', (cell) => {
    expect(parseImportDate(cell, 'UTC', true)).toBeNull();
  });

  it('gives none for an unknown zone instead of throwing', () => {
    expect(parseImportDate('2026-01-05 10:00', 'Not/AZone', true)).toBeNull();
  });

  it('reads day-month by default', () => {
    expect(parseImportDate('05/01/2026 10:30', 'UTC')).toBe('2026-01-05T10:30:00.000Z');
  });
});
