import { describe, expect, test } from 'vitest';
import { accountKeys, duplicateKeys, duplicateProbes, type KeyedTrade } from './duplicates';

/** Whether a row of a file is taken for a trade the account holds. */
function inAccount(trade: KeyedTrade, row: KeyedTrade, tradeSymbol = 'XAUUSD', rowSymbol = tradeSymbol): boolean {
  const keys = new Set(accountKeys(trade, tradeSymbol));
  return duplicateProbes(row, rowSymbol).some((probe) => keys.has(probe));
}

/** Whether a row is taken for one the same file gave before it. */
function earlierInFile(earlier: KeyedTrade, row: KeyedTrade): boolean {
  const keys = new Set(duplicateKeys(earlier, 'XAUUSD'));
  return duplicateProbes(row, 'XAUUSD').some((probe) => keys.has(probe));
}

// A row of a file, and a trade imported from one.
const closed: KeyedTrade = {
  open_time: '2026-01-05T10:30:00.000Z',
  lots: 1,
  entry: 2345.5,
  close_time: '2026-01-05T11:00:00.000Z',
  exit: 2350,
  external_id: null,
  source: 'import',
};
const open: KeyedTrade = { ...closed, close_time: null, exit: null };
const ticket = (id: string, over: KeyedTrade = {}): KeyedTrade => ({ ...closed, external_id: id, ...over });
/** The close as the statement has it, a few minutes and cents from the one typed or synchronised. */
const statementClose: KeyedTrade = { close_time: '2026-01-05T11:04:00.000Z', exit: 2351.2 };
const byHand: KeyedTrade = { ...closed, source: 'manual' };
const fromBroker: KeyedTrade = { ...closed, external_id: 'tl:1:77' };

describe('a row against the trades of the account', () => {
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
      'an imported partial close, imported again',
      ticket('42', { close_time: '2026-01-05T12:15:00.000Z', exit: 2361 }),
      ticket('42', { close_time: '2026-01-05T12:15:00.000Z', exit: 2361 }),
      true,
    ],
    [
      'a new partial close of an imported position (the same ticket, another close)',
      ticket('42'),
      ticket('42', { close_time: '2026-01-05T12:15:00.000Z', exit: 2361 }),
      false,
    ],
    ['an open trade of the same ticket', ticket('42', { close_time: null, exit: null }), ticket('42'), true],
    ['another ticket of the same shape and close (a grid position)', ticket('42'), ticket('43'), false],
    ['a ticketed trade, for a row without a ticket', ticket('42'), closed, true],
    ['a trade logged by hand with the same close, for a row with a ticket', byHand, ticket('555'), true],
    [
      'a trade logged by hand, for a row closed minutes later at another price',
      byHand,
      { ...closed, ...statementClose },
      true,
    ],
    ['the same, for a row with a ticket', byHand, ticket('555', statementClose), true],
    [
      'a trade logged by hand, for a row of another open minute',
      byHand,
      { ...closed, open_time: '2026-01-05T10:31:00.000Z' },
      false,
    ],
    ['a trade logged by hand, for a row of other lots', byHand, { ...closed, lots: 0.5 }, false],
    [
      'a broker trade, for a row with a ticket closed at another minute and price',
      fromBroker,
      ticket('555', statementClose),
      true,
    ],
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
    expect(inAccount(trade, row)).toBe(expected);
  });

  test('never match across symbols', () => {
    expect(inAccount(closed, closed, 'XAUUSD', 'XAGUSD')).toBe(false);
    expect(inAccount(byHand, closed, 'XAUUSD', 'XAGUSD')).toBe(false);
  });

  test('read lots to two decimals', () => {
    expect(inAccount(closed, { ...closed, lots: 1.004 })).toBe(true);
    expect(inAccount(closed, { ...closed, lots: 1.01 })).toBe(false);
  });
});

describe('a row against the rows before it in the same file', () => {
  test.each<[string, KeyedTrade, KeyedTrade, boolean]>([
    ['repeated with the same close', closed, closed, true],
    ['the same ticket repeated', ticket('42'), ticket('42'), true],
    [
      'the same shape closed at another time and price (a partial close)',
      closed,
      { ...closed, ...statementClose },
      false,
    ],
    ['the same ticket closed at another time and price', ticket('42'), ticket('42', statementClose), false],
    // Only the account's synchronised trades stand for any close; a file's rows never do.
    ['a broker id closed at another time and price', fromBroker, { ...fromBroker, ...statementClose }, false],
  ])('%s', (_name, earlier, row, expected) => {
    expect(earlierInFile(earlier, row)).toBe(expected);
  });
});
