import { describe, expect, it } from 'vitest';
import { defaultSessionWindows } from './defaults';
import type { SessionWindow } from './records';
import { currentAndNextSession, sessionOccurrence, sessionOf, sessionWindowToday } from './sessions';

const windows = defaultSessionWindows as SessionWindow[];
const utcWindow = (name: string, start: string, end: string, enabled?: boolean): SessionWindow =>
  enabled === undefined ? { name, start, end, tz: 'UTC' } : { name, start, end, tz: 'UTC', enabled };

describe('sessionOf', () => {
  it.each([
    // default windows, each in its own zone
    ['2024-03-05T01:00:00Z', 'Asia'], // 10:00 Tokyo
    ['2024-03-05T09:00:00Z', 'London'], // 09:00 London
    ['2024-03-05T14:00:00Z', 'NY'], // 09:00 New York (EST)
    ['2024-03-05T17:00:00Z', 'other'], // 12:00 New York: the end is outside
    ['2024-07-05T12:00:00Z', 'NY'], // 08:00 New York (EDT)
    ['2024-07-05T07:00:00Z', 'London'], // 08:00 London (BST)
    ['2024-03-09T10:00:00Z', 'London'], // a Saturday: weekdays play no part
  ])('%s → %s', (instant, name) => {
    expect(sessionOf(instant, windows)).toBe(name);
  });

  it.each([
    ['2024-03-05T23:00:00Z', 'Night'],
    ['2024-03-05T22:00:00Z', 'Night'],
    ['2024-03-06T01:59:00Z', 'Night'],
    ['2024-03-06T02:00:00Z', 'other'],
    ['2024-03-05T21:59:00Z', 'other'],
  ])('a window wrapping past midnight: %s → %s', (instant, name) => {
    expect(sessionOf(instant, [utcWindow('Night', '22:00', '02:00')])).toBe(name);
  });

  it('never matches a window whose start equals its end', () => {
    expect(sessionOf('2024-03-05T08:00:00Z', [utcWindow('Flat', '08:00', '08:00')])).toBe('other');
    expect(sessionOf('2024-03-05T15:00:00Z', [utcWindow('Flat', '08:00', '08:00')])).toBe('other');
  });

  it('takes the first enabled window in list order; a window without the flag counts as enabled', () => {
    const list = [
      utcWindow('Off', '08:00', '12:00', false),
      utcWindow('A', '09:00', '11:00'),
      utcWindow('B', '08:00', '12:00', true),
    ];
    expect(sessionOf('2024-03-05T10:00:00Z', list)).toBe('A');
    expect(sessionOf('2024-03-05T08:30:00Z', list)).toBe('B');
  });

  it('gives "other" when every window is disabled', () => {
    expect(
      sessionOf(
        '2024-03-05T09:00:00Z',
        windows.map((w) => ({ ...w, enabled: false })),
      ),
    ).toBe('other');
  });

  it('fails clearly on a window in an unknown zone', () => {
    expect(() => sessionOf('2024-03-05T09:00:00Z', [{ ...utcWindow('X', '08:00', '12:00'), tz: 'Bad/Zone' }])).toThrow(
      'Unknown time zone',
    );
  });
});

describe('sessionOccurrence and sessionWindowToday', () => {
  it.each([
    [
      { name: 'NY', start: '08:00', end: '12:00', tz: 'America/New_York' },
      '2024-03-08',
      '2024-03-08T13:00:00.000Z',
      '2024-03-08T17:00:00.000Z',
    ],
    [
      { name: 'NY', start: '08:00', end: '12:00', tz: 'America/New_York' },
      '2024-03-11',
      '2024-03-11T12:00:00.000Z',
      '2024-03-11T16:00:00.000Z',
    ],
    [utcWindow('Night', '22:00', '02:00'), '2024-02-29', '2024-02-29T22:00:00.000Z', '2024-03-01T02:00:00.000Z'],
    [utcWindow('Flat', '08:00', '08:00'), '2024-03-05', '2024-03-05T08:00:00.000Z', '2024-03-06T08:00:00.000Z'],
  ])('%j on %s', (window, key, start, end) => {
    const occurrence = sessionOccurrence(window, key);
    expect(occurrence.start.toISOString()).toBe(start);
    expect(occurrence.end.toISOString()).toBe(end);
  });

  it.each([
    // Tokyo's date decides which occurrence is shown
    ['2024-03-05T20:00:00Z', 'Europe/Bucharest', { start: '02:00', end: '08:00' }],
    ['2024-03-05T20:00:00Z', 'UTC', { start: '00:00', end: '06:00' }],
    ['2024-03-05T20:00:00Z', 'America/New_York', { start: '19:00', end: '01:00' }],
  ])('shows the Asia window for %s in %s', (instant, zone, hours) => {
    expect(sessionWindowToday(windows[0], instant, zone)).toEqual(hours);
  });

  it('shows the New York window in London across the weeks when only one side has changed clocks', () => {
    expect(sessionWindowToday(windows[2], '2024-03-12T15:00:00Z', 'Europe/London')).toEqual({
      start: '12:00',
      end: '16:00',
    });
    expect(sessionWindowToday(windows[2], '2024-04-12T15:00:00Z', 'Europe/London')).toEqual({
      start: '13:00',
      end: '17:00',
    });
  });
});

describe('currentAndNextSession', () => {
  const at = (iso: string, list: SessionWindow[] = windows, zone = 'UTC') => {
    const { current, next } = currentAndNextSession(iso, list, zone);
    return {
      current: current && { ...current, endsAt: current.endsAt.toISOString() },
      next: next && { ...next, startsAt: next.startsAt.toISOString() },
    };
  };

  it('on a Friday afternoon: New York now, Asia on Monday next', () => {
    expect(at('2024-03-08T13:00:00Z')).toEqual({
      current: { name: 'NY', start: '13:00', end: '17:00', endsAt: '2024-03-08T17:00:00.000Z' },
      next: { name: 'Asia', start: '00:00', end: '06:00', startsAt: '2024-03-11T00:00:00.000Z' },
    });
  });

  it('on a Saturday: nothing now, Asia on Monday next', () => {
    expect(at('2024-03-09T10:00:00Z')).toEqual({
      current: null,
      next: { name: 'Asia', start: '00:00', end: '06:00', startsAt: '2024-03-11T00:00:00.000Z' },
    });
  });

  it.each([
    // start belongs to the session, end does not
    ['2024-03-05T08:00:00Z', 'London', 'NY'],
    ['2024-03-05T12:00:00Z', null, 'NY'],
    ['2024-03-05T06:00:00Z', null, 'London'],
    ['2024-03-05T00:00:00Z', 'Asia', 'London'],
  ])('at %s: current %s, next %s', (iso, current, next) => {
    const result = at(iso);
    expect(result.current?.name ?? null).toBe(current);
    expect(result.next?.name).toBe(next);
  });

  it('shows hours in the display zone', () => {
    expect(at('2024-03-08T13:00:00Z', windows, 'Europe/Bucharest').current).toMatchObject({
      start: '15:00',
      end: '19:00',
    });
  });

  it('treats a window whose start equals its end as a 24-hour session on weekdays', () => {
    const flat = [utcWindow('Flat', '08:00', '08:00')];
    expect(at('2024-03-05T20:00:00Z', flat).current).toEqual({
      name: 'Flat',
      start: '08:00',
      end: '08:00',
      endsAt: '2024-03-06T08:00:00.000Z',
    });
    // Friday's occurrence runs into Saturday morning; Monday's is the next
    expect(at('2024-03-09T07:00:00Z', flat).current?.endsAt).toBe('2024-03-09T08:00:00.000Z');
    expect(at('2024-03-09T09:00:00Z', flat)).toEqual({
      current: null,
      next: { name: 'Flat', start: '08:00', end: '08:00', startsAt: '2024-03-11T08:00:00.000Z' },
    });
  });

  it('keeps the earlier window in list order when two start together', () => {
    const list = [utcWindow('First', '09:00', '10:00'), utcWindow('Second', '09:00', '11:00')];
    expect(at('2024-03-05T08:00:00Z', list).next?.name).toBe('First');
    expect(at('2024-03-05T09:30:00Z', list).current?.name).toBe('First');
  });

  it('gives two nulls with every window disabled', () => {
    expect(
      at(
        '2024-03-05T09:00:00Z',
        windows.map((w) => ({ ...w, enabled: false })),
      ),
    ).toEqual({ current: null, next: null });
  });
});
