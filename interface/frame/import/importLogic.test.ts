import { describe, expect, it } from 'vitest';
import { accountKeys, parseImportRows, unknownSymbolMessage, type ImportCandidate } from '../../domain/import';
import { defaultSessionWindows } from '../../domain';
import { testAccount, testInstrument, testTrade } from '../../storage/testing/journalFixture';
import {
  countByStatus,
  existingKeys,
  importOptions,
  importTargets,
  previewInSlices,
  unknownSymbolHint,
  unknownSymbols,
  unmappedRequired,
} from './importLogic';

const gold = testInstrument('ins-1', 'XAUUSD');
const mapping = {
  external_id: 0,
  symbol: 1,
  direction: 2,
  lots: 3,
  open_time: 4,
  entry: 5,
  close_time: 6,
  exit: 7,
  profit: 8,
};
const row = (ticket: string, minute: number) => [
  ticket,
  'XAUUSD',
  'buy',
  '0.10',
  `2024.03.04 10:${String(minute).padStart(2, '0')}`,
  '2000',
  `2024.03.04 11:${String(minute).padStart(2, '0')}`,
  '2010',
  '100',
];

function options(trades = [] as ReturnType<typeof testTrade>[]) {
  return importOptions({
    accountId: 'acc-1',
    instruments: [gold],
    trades,
    tz: 'UTC',
    dayFirst: true,
    profitIsNet: false,
    windows: [...defaultSessionWindows],
    setups: [],
    fileName: 'f.csv',
  });
}

describe('previewInSlices', () => {
  it('gives the same candidates as one pass, a row repeated across a slice boundary included', async () => {
    const rows = [row('1', 1), row('2', 2), row('3', 3), row('2', 2), row('4', 4), ['x', 'XAUUSD', 'balance']];
    const one = parseImportRows(rows, mapping, options());
    const shown: (readonly ImportCandidate[])[] = [];
    const sliced = await previewInSlices(rows, mapping, options(), {
      onSlice: (soFar) => shown.push(soFar),
      firstSlice: 1,
      slice: 2,
    });
    expect(sliced).toEqual(one);
    expect(countByStatus(sliced!)).toEqual({ ok: 4, duplicate: 1, skipped: 1, error: 0 });
    // A small first slice, then full ones; each report is the whole list so far, never the same array twice.
    expect(shown.map((list) => list.length)).toEqual([1, 3, 5, 6]);
    expect(shown[1]).toEqual(one.slice(0, 3));
    expect(new Set(shown).size).toBe(shown.length);
  });

  it('stops when cancelled between slices', async () => {
    const rows = [row('1', 1), row('2', 2), row('3', 3)];
    expect(await previewInSlices(rows, mapping, options(), { cancelled: () => true, slice: 1 })).toBeNull();
  });
});

describe('unknown symbols', () => {
  const unknown = (line: number, symbol: string): ImportCandidate => ({
    line,
    status: 'error',
    message: unknownSymbolMessage(symbol),
    warnings: [],
    symbol,
  });

  it('counts each unknown symbol once in file order, leaving out other errors and rows without a symbol', () => {
    const candidates: ImportCandidate[] = [
      unknown(2, 'BTCUSD'),
      { line: 3, status: 'error', message: 'Close time is before open time', warnings: [], symbol: 'XAUUSD' },
      unknown(4, 'US30'),
      unknown(5, 'BTCUSD'),
      { line: 6, status: 'error', message: unknownSymbolMessage(''), warnings: [] },
      { line: 7, status: 'skipped', message: 'Not a buy/sell row (balance)', warnings: [] },
    ];
    expect(unknownSymbols(candidates)).toEqual([
      { symbol: 'BTCUSD', rows: 2 },
      { symbol: 'US30', rows: 1 },
    ]);
  });

  it.each([
    [[], null],
    [
      Array.from({ length: 34 }, (_, i) => unknown(i + 2, 'BTCUSD')),
      'Unknown symbol "BTCUSD" on 34 rows. Add the instrument under Settings → Instruments, then import this file again.',
    ],
    [
      [unknown(2, 'US30')],
      'Unknown symbol "US30" on 1 row. Add the instrument under Settings → Instruments, then import this file again.',
    ],
    [
      ['A', 'B', 'A', 'C', 'D', 'E', 'F'].map((s, i) => unknown(i + 2, s)),
      'Unknown symbols "A" (2 rows), "B" (1 row), "C" (1 row), "D" (1 row) and 2 more. ' +
        'Add the instruments under Settings → Instruments, then import this file again.',
    ],
  ])('hints where instruments are added (%#)', (candidates, hint) => {
    expect(unknownSymbolHint(candidates as ImportCandidate[])).toBe(hint);
  });

  it('hints at the symbols a real file names but the journal lacks', () => {
    const rows = [row('1', 1), ['2', 'BTCUSD', 'buy', '0.1', '2024.03.04 10:02', '1', '2024.03.04 11:02', '2', '1']];
    expect(unknownSymbols(parseImportRows(rows, mapping, options()))).toEqual([{ symbol: 'BTCUSD', rows: 1 }]);
  });
});

describe('import options', () => {
  it('knows every trade of the target account as existing, and only that account', () => {
    const trades = [
      testTrade('t1', { account_id: 'acc-1', instrument_id: 'ins-1', external_id: '7' }),
      testTrade('t2', { account_id: 'acc-2', instrument_id: 'ins-1', external_id: '8' }),
    ];
    const keys = existingKeys(trades, 'acc-1', (id) => (id === 'ins-1' ? 'XAUUSD' : undefined));
    expect(keys).toEqual(new Set(accountKeys(trades[0], 'XAUUSD')));
  });

  it('takes a row for a trade logged by hand or synchronised whatever its close, for an imported one only at that close', () => {
    const opened = (minute: number) => ({
      open_time: `2024-03-04T10:0${minute}:00.000Z`,
      lots: 0.1,
      entry: 2000,
      // Closed minutes before the statement's 11:0<minute>, at another price.
      close_time: `2024-03-04T10:5${minute}:00.000Z`,
      exit: 2009.4,
    });
    const trades = [
      testTrade('by-hand', { ...opened(1), source: 'manual' }),
      testTrade('synchronised', { ...opened(2), source: 'import', external_id: 'tl:1:9' }),
      testTrade('from-a-file', { ...opened(3), source: 'import', external_id: '3' }),
    ];
    const rows = [row('1', 1), row('2', 2), row('3', 3)];
    expect(parseImportRows(rows, mapping, options(trades)).map((c) => [c.status, c.message])).toEqual([
      ['duplicate', 'Already in this account'],
      ['duplicate', 'Already in this account'],
      ['ok', undefined],
    ]);
  });

  it('defaults to the active account, else the first unarchived one, never an archived one', () => {
    const accounts = [testAccount('a', { archived: true }), testAccount('b'), testAccount('c')];
    expect(importTargets(accounts, 'c').initial).toBe('c');
    expect(importTargets(accounts, 'a').initial).toBe('b');
    expect(importTargets(accounts, null).initial).toBe('b');
    expect(importTargets([testAccount('a', { archived: true })], 'a')).toEqual({ choices: [], initial: '' });
  });

  it('names the required fields without a column', () => {
    expect(unmappedRequired({ ...mapping, exit: undefined })).toEqual(['Close price']);
    expect(unmappedRequired(mapping)).toEqual([]);
  });
});
