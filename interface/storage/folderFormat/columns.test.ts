import { describe, expect, it } from 'vitest';
import { accountDefaults, blankTrade } from '../../domain';
import { TABLE_COLUMNS } from './columns';

describe('column schemas', () => {
  it.each([
    ['accounts', 39],
    ['instruments', 10],
    ['trades', 37],
    ['daily_notes', 6],
    ['payouts', 6],
    ['library_categories', 3],
    ['library_entries', 9],
    ['library_links', 8],
    ['trade_library_links', 2],
    ['screenshots', 6],
  ] as const)('%s has %i distinct columns', (table, count) => {
    const fields = TABLE_COLUMNS[table].map(([field]) => field);
    expect(fields).toHaveLength(count);
    expect(new Set(fields).size).toBe(count);
  });

  it('lists the tables in storage order', () => {
    expect(Object.keys(TABLE_COLUMNS)).toEqual([
      'accounts',
      'instruments',
      'trades',
      'daily_notes',
      'payouts',
      'library_categories',
      'library_entries',
      'library_links',
      'trade_library_links',
      'screenshots',
    ]);
  });

  it('gives every account default a column whose type admits it', () => {
    const codes = new Map(TABLE_COLUMNS.accounts.map(([field, code]) => [field, code]));
    for (const [field, value] of Object.entries(accountDefaults)) {
      const code = codes.get(field as never);
      expect(code, field).toBeDefined();
      if (value === null) expect(code!.endsWith('?'), field).toBe(true);
      else expect(code![0], field).toBe({ string: 's', number: 'n', boolean: 'b' }[typeof value as string]);
    }
  });

  it('marks the few special columns with their codes', () => {
    const code = (table: keyof typeof TABLE_COLUMNS, field: string) =>
      TABLE_COLUMNS[table].find(([name]) => name === field)?.[1];
    expect(code('trades', 'reason_pending')).toBe('b0');
    expect(code('trades', 'checklist')).toBe('j');
    expect(code('trades', 'mistake_tags')).toBe('j');
    expect(code('library_entries', 'tags')).toBe('j');
    expect(code('trades', 'had_sweep')).toBe('b?');
  });

  it('cannot be changed at run time', () => {
    expect(Object.isFrozen(TABLE_COLUMNS.trades)).toBe(true);
    expect(Object.isFrozen(TABLE_COLUMNS.trades[0])).toBe(true);
  });

  it('keeps the account defaults in storage order without identity fields', () => {
    const columnOrder = TABLE_COLUMNS.accounts
      .map(([field]) => field as string)
      .filter((f) => !['id', 'name', 'type', 'starting_balance', 'created_at', 'updated_at'].includes(f));
    expect(Object.keys(accountDefaults)).toEqual(columnOrder);
    expect(accountDefaults).toMatchObject({ max_dd_type: 'trailing', phase: 'funded', breakeven_threshold_usd: 0.5 });
  });

  it('gives a blank trade every column of the trades table', () => {
    const trade = blankTrade({
      id: 't1',
      account_id: 'a1',
      instrument_id: 'i1',
      direction: 'short',
      open_time: '2024-03-04T09:30:00.000Z',
      entry: 2050,
      lots: 0.5,
      created_at: '2024-03-04T09:31:00.000Z',
      updated_at: '2024-03-04T09:31:00.000Z',
    });
    expect(Object.keys(trade).sort()).toEqual(TABLE_COLUMNS.trades.map(([field]) => field as string).sort());
  });
});
