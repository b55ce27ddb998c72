import { describe, expect, it } from 'vitest';
import { testTrade } from '@/storage/testing/journalFixture';
import type { Trade } from '@/domain';
import {
  INITIAL_FILTERS,
  clampPage,
  closedByCloseTime,
  cumulativePnl,
  displayDayOf,
  filterTrades,
  filtersChanged,
  needsLogCount,
  pageSlice,
  rangePreset,
  sortNewestFirst,
  thinCurve,
  type TradeFilters,
} from './tradeFilters';
import { checklistTicks, isBrokerSynced, tradeRisk } from './tradeDetailMath';
import { notesPatch, notesTextsOf } from './TradeNotes';

const NY = 'America/New_York';
const f = (patch: Partial<TradeFilters>): TradeFilters => ({ ...INITIAL_FILTERS, ...patch });
const ids = (list: readonly Trade[]) => list.map((t) => t.id);

// A small journal covering every filter dimension.
const trades: Trade[] = [
  testTrade('win-london', {
    open_time: '2024-03-04T09:30:00.000Z',
    result: 'win',
    session: 'London',
    followed_rules: true,
  }),
  testTrade('loss-ny', {
    open_time: '2024-03-04T15:00:00+00:00', // a cloud instant: later than the one above though its text sorts before
    result: 'loss',
    pnl_usd: -50,
    session: 'NY',
    followed_rules: false,
    mistake_tags: ['revenge', 'fomo'],
  }),
  testTrade('be-asia', {
    open_time: '2024-03-03T01:00:00.000Z',
    result: 'breakeven',
    pnl_usd: 0,
    session: 'Asia',
    account_id: 'acc-2',
  }),
  testTrade('open-1', {
    open_time: '2024-03-05T08:00:00.000Z',
    status: 'open',
    result: null,
    pnl_usd: null,
    close_time: null,
    exit: null,
    followed_rules: null,
    reflection: null,
    session: 'other',
    instrument_id: 'ins-2',
  }),
  testTrade('imported-7', {
    open_time: '2024-03-02T12:00:00.000Z',
    needs_reflection: true,
    followed_rules: null,
    reflection: null,
    notes: 'Broker said REVENGE in the comment',
    setup: 'Breakout',
  }),
];

describe('filterTrades', () => {
  it.each([
    [
      'no filter: every trade, latest open instant first',
      f({}),
      ['open-1', 'loss-ny', 'win-london', 'be-asia', 'imported-7'],
    ],
    ['account', f({ account: 'acc-2' }), ['be-asia']],
    ['instrument', f({ instrument: 'ins-2' }), ['open-1']],
    ['outcome open', f({ outcome: 'open' }), ['open-1']],
    ['outcome win never matches an open trade', f({ outcome: 'win' }), ['win-london', 'imported-7']],
    ['outcome breakeven', f({ outcome: 'breakeven' }), ['be-asia']],
    ['session NY exactly', f({ session: 'NY' }), ['loss-ny']],
    ['session other', f({ session: 'other' }), ['open-1']],
    ['rules followed', f({ rules: 'followed' }), ['win-london', 'be-asia']],
    ['rules broken', f({ rules: 'broken' }), ['loss-ny']],
    ['rules needs', f({ rules: 'needs' }), ['imported-7']],
    ['open with rules followed yields nothing', f({ outcome: 'open', rules: 'followed' }), []],
    ['search finds a mistake tag and a note, whatever the case', f({ q: '  Revenge ' }), ['loss-ny', 'imported-7']],
    ['search finds part of an id', f({ q: 'ted-7' }), ['imported-7']],
    ['search finds the setup', f({ q: 'breakout' }), ['imported-7']],
    ['search with nothing matching', f({ q: 'zzz' }), []],
  ])('%s', (_name, filters, expected) => {
    expect(ids(filterTrades(trades, filters, { zone: 'UTC' }))).toEqual(expected);
  });

  it('dates are calendar days of the display zone, both bounds inclusive', () => {
    // 2024-03-05T04:30Z is still 4 March in New York, but 5 March in UTC.
    const late = [
      testTrade('ny-evening', { open_time: '2024-03-05T04:30:00.000Z' }),
      testTrade('ny-morning', { open_time: '2024-03-05T05:00:00.000Z' }),
      testTrade('prev-day', { open_time: '2024-03-04T04:59:00.000Z' }),
    ];
    const cases: Array<[string, Partial<TradeFilters>, string, string[]]> = [
      ['one New York day', { from: '2024-03-04', to: '2024-03-04' }, NY, ['ny-evening']],
      ['from only', { from: '2024-03-05' }, NY, ['ny-morning']],
      ['to only', { to: '2024-03-03' }, NY, ['prev-day']],
      ['the same bounds in UTC', { from: '2024-03-04', to: '2024-03-04' }, 'UTC', ['prev-day']],
      ['from after to', { from: '2024-03-06', to: '2024-03-01' }, NY, []],
    ];
    for (const [name, patch, zone, expected] of cases) {
      expect(ids(filterTrades(late, f(patch), { zone })), name).toEqual(expected);
    }
  });

  it('keeps up with a patched record: a new note is searchable at once', () => {
    const before = testTrade('n1', { notes: null });
    expect(filterTrades([before], f({ q: 'spread' }))).toEqual([]);
    const after = { ...before, notes: 'Spread widened at the open' };
    expect(ids(filterTrades([after], f({ q: 'spread' })))).toEqual(['n1']);
  });

  it('an unreadable open time sorts last and never passes a date bound', () => {
    const list = [
      testTrade('bad', { open_time: 'not a time' }),
      testTrade('good', { open_time: '2024-01-01T00:00:00Z' }),
    ];
    expect(ids(sortNewestFirst(list))).toEqual(['good', 'bad']);
    expect(ids(filterTrades(list, f({ to: '2030-01-01' }), { zone: 'UTC' }))).toEqual(['good']);
  });

  it('keeps the order of each list: the same array for the same list, a new list ordered anew', () => {
    // In text order already, yet "+00:00" hides a later instant than the text shows.
    const list = [
      testTrade('a', { open_time: '2024-03-04T15:00:00.000Z' }),
      testTrade('b', { open_time: '2024-03-04T14:00:00+00:00' }),
      testTrade('c', { open_time: '2024-03-04T14:30:00.000Z' }),
    ];
    const order = sortNewestFirst(list);
    expect(ids(order)).toEqual(['a', 'c', 'b']);
    expect(sortNewestFirst(list)).toBe(order);
    const inOrder = [list[0], list[2], list[1]];
    expect(ids(sortNewestFirst(inOrder))).toEqual(['a', 'c', 'b']);
    expect(sortNewestFirst(inOrder)).not.toBe(inOrder); // a list of its own: the caller's list stays the caller's
    const patched = [{ ...list[0], open_time: '2024-03-04T13:00:00.000Z' }, list[1], list[2]];
    expect(ids(sortNewestFirst(patched))).toEqual(['c', 'b', 'a']);
  });
});

describe('paging', () => {
  const rows = Array.from({ length: 26 }, (_, i) => i);
  it.each([
    // [count, asked page, shown index, first, last, pages]
    [26, 1, 1, 26, 26, 2],
    [26, 0, 0, 1, 25, 2],
    [50, 2, 1, 26, 50, 2], // after deletions the third page no longer exists
    [25, 1, 0, 1, 25, 1],
    [0, 3, 0, 0, 0, 1],
    [3, -1, 0, 1, 3, 1],
  ])('%i rows, page %i → page %i showing %i-%i of %i pages', (count, asked, index, first, last, pages) => {
    const view = pageSlice(
      Array.from({ length: count }, (_, i) => i),
      asked,
    );
    expect({ index: view.index, first: view.first, last: view.last, pages: view.pages }).toEqual({
      index,
      first,
      last,
      pages,
    });
    expect(view.rows.length).toBe(count === 0 ? 0 : last - first + 1);
  });

  it('clampPage never leaves the pages that exist', () => {
    expect(clampPage(7, rows.length)).toBe(1);
    expect(clampPage(Number.NaN, rows.length)).toBe(0);
  });
});

describe('cumulativePnl', () => {
  it('runs over closed trades by close instant, a missing close first, rounded at every step', () => {
    const list = [
      testTrade('c', { close_time: '2024-03-04T12:00:00+00:00', pnl_usd: 0.1 }),
      testTrade('b', { close_time: '2024-03-04T11:30:00.000Z', pnl_usd: 0.2 }),
      testTrade('o', { status: 'open', close_time: null, pnl_usd: null }),
      testTrade('a', { close_time: null, pnl_usd: 10 }),
      testTrade('d', { close_time: '2024-03-04T12:00:00.5Z', pnl_usd: -20.005 }),
    ];
    // By text "…12:00:00+00:00" would sort before "…11:30:00.000Z"; by instant it comes after.
    expect(cumulativePnl(list).map((p) => p.v)).toEqual([10, 10.2, 10.3, -9.7]);
  });

  it('runs over a filtered part of a list in the close order of the whole list', () => {
    const whole = [
      testTrade('late', { close_time: '2024-03-05T10:00:00Z', pnl_usd: 1 }),
      testTrade('tie-first', { close_time: '2024-03-04T10:00:00Z', pnl_usd: 2 }),
      testTrade('tie-second', { close_time: '2024-03-04T10:00:00Z', pnl_usd: 4 }),
      testTrade('early', { close_time: '2024-03-03T10:00:00Z', pnl_usd: 8 }),
      testTrade('open', { status: 'open', close_time: null, pnl_usd: null }),
    ];
    const cases: [string[], number[]][] = [
      [
        ['late', 'tie-first', 'tie-second', 'early', 'open'],
        [8, 10, 14, 15],
      ],
      [
        ['late', 'tie-second'],
        [4, 5],
      ],
      [
        ['tie-first', 'early'],
        [8, 10],
      ],
      [['open'], []],
      [[], []],
    ];
    for (const [picked, expected] of cases) {
      const part = whole.filter((t) => picked.includes(t.id));
      expect(cumulativePnl(part, whole).map((p) => p.v)).toEqual(expected);
      // The same answer as the part worked out on its own.
      expect(cumulativePnl(part).map((p) => p.v)).toEqual(expected);
    }
  });

  it('keeps the close order per list, so a changed journal is ordered anew', () => {
    const first = [
      testTrade('a', { close_time: '2024-03-04T10:00:00Z', pnl_usd: 1 }),
      testTrade('b', { close_time: '2024-03-05T10:00:00Z', pnl_usd: 2 }),
    ];
    expect(closedByCloseTime(first)).toBe(closedByCloseTime(first));
    expect(closedByCloseTime(first).map((t) => t.id)).toEqual(['a', 'b']);
    const reclosed = [{ ...first[0], close_time: '2024-03-06T10:00:00Z' }, first[1]];
    expect(closedByCloseTime(reclosed).map((t) => t.id)).toEqual(['b', 'a']);
    expect(cumulativePnl(reclosed).map((p) => p.v)).toEqual([2, 3]);
  });
});

describe('range presets and other derived values', () => {
  const now = '2024-03-05T03:00:00.000Z'; // 4 March, 22:00 in New York
  it.each([
    ['7D', { from: '2024-02-26', to: '' }],
    ['30D', { from: '2024-02-03', to: '' }],
    ['MTD', { from: '2024-03-01', to: '' }],
    ['ALL', { from: '', to: '' }],
  ] as const)('%s counts from today in the display zone', (preset, expected) => {
    expect(rangePreset(preset, now, NY)).toEqual(expected);
  });

  it('displayDayOf reads both instant spellings', () => {
    expect(displayDayOf('2024-03-05T04:30:00+00:00', NY)).toBe('2024-03-04');
    expect(displayDayOf('2024-03-05T04:30:00Z', 'Europe/Bucharest')).toBe('2024-03-05');
    expect(displayDayOf('garbage', NY)).toBe('');
  });

  it('needsLogCount looks only at the account', () => {
    expect(needsLogCount(trades, 'all')).toBe(1);
    expect(needsLogCount(trades, 'acc-1')).toBe(1);
    expect(needsLogCount(trades, 'acc-2')).toBe(0);
  });

  it('filtersChanged is false only for the initial filters', () => {
    expect(filtersChanged({ ...INITIAL_FILTERS })).toBe(false);
    expect(filtersChanged(f({ account: 'acc-1' }))).toBe(true);
    expect(filtersChanged(f({ q: ' ' }))).toBe(true);
  });
});

describe('trade detail figures', () => {
  const gold = { value_per_unit_per_lot: 100 };
  it.each([
    ['entry to stop over the lots', { entry: 2050.5, stop: 2045, lots: 0.1 }, gold, 55],
    ['no stop', { entry: 2050.5, stop: null, lots: 0.1 }, gold, 0],
    ['no instrument', { entry: 2050.5, stop: 2045, lots: 0.1 }, undefined, 0],
  ] as const)('risk: %s', (_name, t, instrument, expected) => {
    expect(tradeRisk(t, instrument)).toBe(expected);
  });

  it.each([
    [
      'a chosen bias and true checks',
      { h1_bias: 'bull', inside_session: true, sweep: false, bos: true, fvg: false },
      3,
      5,
    ],
    ['an unchosen bias', { h1_bias: null, inside_session: true, setup_valid: true, news_checked: false }, 2, 4],
    ['no checklist', null, 0, 0],
  ] as const)('checklist ticks: %s', (_name, checklist, ticked, total) => {
    expect(checklistTicks(checklist as Trade['checklist'])).toEqual({ ticked, total });
  });

  it('broker-synced trades are those whose external id starts with "tl:"', () => {
    expect(isBrokerSynced({ external_id: 'tl:123:456' })).toBe(true);
    expect(isBrokerSynced({ external_id: 'ticket-9' })).toBe(false);
    expect(isBrokerSynced({ external_id: null })).toBe(false);
  });

  it('notes texts round-trip to a patch: trimmed notes, blank or unreadable prices as none', () => {
    expect(notesTextsOf(testTrade('x', { notes: null, max_adverse_price: 2040.5, max_favorable_price: null }))).toEqual(
      {
        notes: '',
        adverse: '2040.5',
        favorable: '',
      },
    );
    expect(notesPatch({ notes: '  late entry \n', adverse: '2,040.50', favorable: 'abc' })).toEqual({
      notes: 'late entry',
      max_adverse_price: 2040.5,
      max_favorable_price: null,
    });
    expect(notesPatch({ notes: '   ', adverse: '', favorable: '1' }).notes).toBeNull();
  });
});

describe('thinCurve', () => {
  it('keeps short curves whole and long ones to their extremes and end', () => {
    const short = [1, 2, 3].map((v) => ({ v }));
    expect(thinCurve(short, 10)).toEqual(short);
    const long = Array.from({ length: 10_000 }, (_, i) => ({
      v: Math.sin(i / 50) * 100 + (i === 4321 ? 500 : 0) + (i === 777 ? -500 : 0),
    }));
    const thin = thinCurve(long, 500);
    expect(thin.length).toBeLessThanOrEqual(502);
    const values = thin.map((p) => p.v);
    expect(Math.max(...values)).toBe(Math.max(...long.map((p) => p.v)));
    expect(Math.min(...values)).toBe(Math.min(...long.map((p) => p.v)));
    expect(thin[thin.length - 1]).toBe(long[long.length - 1]);
    expect(thin[0]).toBe(long[0]);
    // Order is kept.
    const indices = thin.map((p) => long.indexOf(p));
    expect(indices).toEqual([...indices].sort((a, b) => a - b));
  });
});
