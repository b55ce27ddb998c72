import { describe, expect, test } from 'vitest';
import { duplicateKeys, duplicateProbes, type KeyedTrade } from './duplicates';

/** Whether a row of a file is taken for the trade: one of its probes is one of the trade's keys. */
function matches(trade: KeyedTrade, row: KeyedTrade, tradeSymbol = 'XAUUSD', rowSymbol = tradeSymbol): boolean {
  const keys = new Set(duplicateKeys(trade, tradeSymbol));
  return duplicateProbes(row, rowSymbol).some((probe) => keys.has(probe));
}

const closed: KeyedTrade = {
  open_time: '2026-01-05T10:30:00.000Z',
  lots: 1,
  entry: 2345.5,
  close_time: '2026-01-05T11:00:00.000Z',
  exit: 2350,
  external_id: null,
};
const open: KeyedTrade = { ...closed, close_time: null, exit: null };
const ticket = (id: string, over: KeyedTrade = {}): KeyedTrade => ({ ...closed, external_id: id, ...over });

describe('duplicate keys', () => {
  test.each<[string, KeyedTrade, KeyedTrade, boolean]>([
    ['the same shape and close', closed, closed, true],
    [
      'the same minutes, seconds apart',
      closed,
      { ...closed, open_time: '2026-01-05T10:30:59.999Z', close_time: '2026-01-05T11:00:42.000Z' },
      true,
    ],
    ['another close minute', closed, { ...closed, close_time: '2026-01-05T11:05:00.000Z' }, false],
    ['another exit price', closed, { ...closed, exit: 2352 }, false],
    ['another open minute', closed, { ...closed, open_time: '2026-01-05T10:31:00.000Z' }, false],
    ['other lots', closed, { ...closed, lots: 0.5 }, false],
    ['an open trade of the same shape, whatever the close', open, closed, true],
    ['the same ticket and close, opened at another time', ticket('42'), ticket('42', { open_time: 'x' }), true],
    [
      'the same ticket closed at another time and price (a partial close)',
      ticket('42'),
      ticket('42', { close_time: '2026-01-05T12:15:00.000Z', exit: 2361 }),
      false,
    ],
    ['an open trade of the same ticket', ticket('42', { close_time: null, exit: null }), ticket('42'), true],
    ['another ticket of the same shape and close (a grid position)', ticket('42'), ticket('43'), false],
    ['a ticketed trade, for a row without a ticket', ticket('42'), closed, true],
    ['a trade logged by hand, for a row with a ticket', closed, ticket('555'), true],
    [
      'an open synchronised position of the same shape, for a row with a ticket',
      { ...open, external_id: 'tl:1:77' },
      ticket('555'),
      true,
    ],
    [
      'a trade whose open time is unreadable, by its ticket and close',
      ticket('a', { open_time: 'garbage' }),
      ticket('a'),
      true,
    ],
  ])('%s', (_name, trade, row, expected) => {
    expect(matches(trade, row)).toBe(expected);
  });

  test('never match across symbols', () => {
    expect(matches(closed, closed, 'XAUUSD', 'XAGUSD')).toBe(false);
  });

  test('read lots to two decimals', () => {
    expect(matches(closed, { ...closed, lots: 1.004 })).toBe(true);
    expect(matches(closed, { ...closed, lots: 1.01 })).toBe(false);
  });
});
