import { describe, expect, it } from 'vitest';
import { clipSpotlight, placeCard } from './placement';
import { shownStepCount, tourById, tourList, tourTargetSelector } from './tourList';
import {
  DEFAULT_TOUR_STATE,
  markSeen,
  parseTourState,
  readTourState,
  TOURS_KEY,
  withAuto,
  withoutSeen,
  writeTourState,
} from './tourState';

describe('stored tour state', () => {
  it.each([
    ['missing', null, DEFAULT_TOUR_STATE],
    ['unreadable', '{seen:', DEFAULT_TOUR_STATE],
    ['a list', '["dashboard"]', DEFAULT_TOUR_STATE],
    ['null', 'null', DEFAULT_TOUR_STATE],
    ['auto without seen', '{"auto":false}', DEFAULT_TOUR_STATE],
    ['seen not a list', '{"seen":"dashboard","auto":false}', DEFAULT_TOUR_STATE],
    ['tips off', '{"seen":["dashboard"],"auto":false}', { seen: ['dashboard'], auto: false }],
    ['auto not a boolean', '{"seen":[],"auto":"no"}', { seen: [], auto: true }],
    ['auto missing', '{"seen":["trades"]}', { seen: ['trades'], auto: true }],
    ['odd entries', '{"seen":["a",3,null,"a","b"],"auto":true}', { seen: ['a', 'b'], auto: true }],
  ])('%s', (_case, text, state) => {
    expect(parseTourState(text)).toEqual(state);
  });

  it('reads and writes under fh_tours, ignoring a storage that refuses', () => {
    const stored = new Map<string, string>();
    const storage = {
      getItem: (k: string) => stored.get(k) ?? null,
      setItem: (k: string, v: string) => void stored.set(k, v),
    };
    writeTourState({ seen: ['dashboard'], auto: false }, storage);
    expect(stored.get(TOURS_KEY)).toBe('{"seen":["dashboard"],"auto":false}');
    expect(readTourState(storage)).toEqual({ seen: ['dashboard'], auto: false });
    const broken = {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('quota');
      },
    };
    expect(() => writeTourState(DEFAULT_TOUR_STATE, broken)).not.toThrow();
    expect(readTourState(broken)).toEqual(DEFAULT_TOUR_STATE);
  });

  it('changes return the same state when nothing changes, so nothing is written', () => {
    const state = { seen: ['dashboard'], auto: true };
    expect(markSeen(state, 'dashboard')).toBe(state);
    expect(withAuto(state, true)).toBe(state);
    expect(withoutSeen(DEFAULT_TOUR_STATE)).toBe(DEFAULT_TOUR_STATE);
    expect(markSeen(state, 'trades')).toEqual({ seen: ['dashboard', 'trades'], auto: true });
    expect(withAuto(state, false)).toEqual({ seen: ['dashboard'], auto: false });
    expect(withoutSeen({ seen: ['a'], auto: false })).toEqual({ seen: [], auto: false });
  });
});

describe('tour list', () => {
  it('holds the nine tours with their paths and step counts', () => {
    expect(tourList.map((t) => [t.id, t.path, t.opens ?? null, t.steps.length])).toEqual([
      ['dashboard', '/', null, 14],
      ['trade_form', '/', 'trade_form', 6],
      ['past_trade', '/', 'past_trade', 2],
      ['trades', '/trades/', null, 6],
      ['calendar', '/calendar/', null, 4],
      ['chart', '/chart/', null, 4],
      ['analytics', '/analytics/', null, 3],
      ['library', '/library/', null, 2],
      ['settings', '/settings/', null, 6],
    ]);
    expect(tourById.get('settings')?.name).toBe('Settings');
    expect(tourById.get('nope')).toBeUndefined();
  });

  it.each([
    ['nav', '[data-tour="nav"]'],
    ['widget-daily_loss', '[data-tour="widget-daily_loss"]'],
    ['#trade-thesis', '#trade-thesis'],
    ['[data-x="1"]', '[data-x="1"]'],
  ])('target %s → %s', (target, selector) => {
    expect(tourTargetSelector(target)).toBe(selector);
  });
});

describe('steps a run shows', () => {
  const dashboard = tourById.get('dashboard')!;
  const onDashboard = (widgets: string[]) => (target: string) =>
    !target.startsWith('widget-') || widgets.includes(target.slice('widget-'.length));

  it.each([
    ['every widget the tour names', ['gate', 'positions', 'target', 'drawdown', 'daily_loss', 'consistency'], 14],
    ['a prop account without a profit target', ['gate', 'positions', 'drawdown', 'daily_loss', 'consistency'], 13],
    ['a live account', ['gate', 'positions', 'stats', 'equity'], 10],
  ])('the dashboard tour with %s', (_, widgets, count) => {
    expect(shownStepCount(dashboard, onDashboard(widgets))).toBe(count);
  });

  it('counts steps without a target always', () => {
    expect(
      shownStepCount(
        {
          steps: [
            { title: 'a', body: '' },
            { target: 'x', title: 'b', body: '' },
          ],
        },
        () => false,
      ),
    ).toBe(1);
  });
});

describe('card placement', () => {
  const win = { width: 1400, height: 900 };
  const card = { width: 340, height: 190 };

  it.each([
    ['below the spotlight', { top: 100, left: 500, width: 200, height: 40 }, { top: 158, left: 430 }],
    ['above when there is no room below', { top: 700, left: 500, width: 200, height: 40 }, { top: 492, left: 430 }],
    ['low in the window when neither fits', { top: 100, left: 500, width: 200, height: 700 }, { top: 698, left: 430 }],
    ['12 px from the left edge', { top: 100, left: 0, width: 40, height: 40 }, { top: 158, left: 12 }],
    ['12 px from the right edge', { top: 100, left: 1380, width: 20, height: 40 }, { top: 158, left: 1048 }],
  ])('%s', (_case, spot, position) => {
    expect(placeCard(spot, card, win)).toEqual(position);
  });

  it('centres the card without a spotlight, never above or left of 12 px', () => {
    expect(placeCard(null, card, win)).toEqual({ top: 355, left: 530 });
    expect(placeCard(null, { width: 340, height: 500 }, { width: 300, height: 400 })).toEqual({ top: 12, left: 12 });
  });

  it.each([
    ['inside the window', { top: 100, left: 10, width: 50, height: 30 }, { top: 100, left: 10, width: 50, height: 30 }],
    [
      'clipped at the top',
      { top: -100, left: 10, width: 50, height: 200 },
      { top: 6, left: 10, width: 50, height: 94 },
    ],
    [
      'clipped at the bottom',
      { top: 880, left: 10, width: 50, height: 200 },
      { top: 880, left: 10, width: 50, height: 14 },
    ],
    [
      'exactly 8 px visible',
      { top: 886, left: 10, width: 50, height: 200 },
      { top: 886, left: 10, width: 50, height: 8 },
    ],
    ['under 8 px visible', { top: 887, left: 10, width: 50, height: 200 }, null],
    ['scrolled out above', { top: -300, left: 10, width: 50, height: 200 }, null],
  ])('spotlight %s', (_case, rect, spot) => {
    expect(clipSpotlight(rect, 900)).toEqual(spot);
  });
});
