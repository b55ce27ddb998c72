import { describe, expect, it } from 'vitest';
import { duplicateKeys, parseImportRows } from '../../domain/import';
import { defaultSessionWindows } from '../../domain';
import { testAccount, testInstrument, testTrade } from '../../storage/testing/journalFixture';
import {
  countByStatus,
  existingKeys,
  importOptions,
  importTargets,
  previewInSlices,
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
    const progress: number[] = [];
    const sliced = await previewInSlices(
      rows,
      mapping,
      options(),
      (n) => progress.push(n),
      () => false,
      2,
    );
    expect(sliced).toEqual(one);
    expect(countByStatus(sliced!)).toEqual({ ok: 4, duplicate: 1, skipped: 1, error: 0 });
    expect(progress).toEqual([2, 4, 6]);
  });

  it('stops when cancelled between slices', async () => {
    const rows = [row('1', 1), row('2', 2), row('3', 3)];
    expect(
      await previewInSlices(
        rows,
        mapping,
        options(),
        () => {},
        () => true,
        1,
      ),
    ).toBeNull();
  });
});

describe('import options', () => {
  it('knows every trade of the target account as existing, and only that account', () => {
    const trades = [
      testTrade('t1', { account_id: 'acc-1', instrument_id: 'ins-1', external_id: '7' }),
      testTrade('t2', { account_id: 'acc-2', instrument_id: 'ins-1', external_id: '8' }),
    ];
    const keys = existingKeys(trades, 'acc-1', (id) => (id === 'ins-1' ? 'XAUUSD' : undefined));
    expect(keys).toEqual(new Set(duplicateKeys(trades[0], 'XAUUSD')));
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
