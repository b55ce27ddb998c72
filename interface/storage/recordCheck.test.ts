import { describe, expect, it } from 'vitest';
import { UserError } from './errors';
import { checkRecord } from './recordCheck';
import { LOCAL_TABLES, TABLE_COLUMNS, parseTableText, renderTable } from './folderFormat';
import { testTrade } from './testing/journalFixture';

const payout = { id: 'p', account_id: 'a', date: '2026-03-01', amount: 5, notes: null, created_at: 'now' };
const entry = {
  id: 'e',
  title: 't',
  category_id: null,
  tags: [],
  body_md: '',
  pinned: false,
  qr_tab: 'quillary',
  created_at: 'x',
  updated_at: 'x',
};

describe('checkRecord', () => {
  it.each<[string, string, Record<string, unknown>, string]>([
    ['n: NaN', 'payouts', { ...payout, amount: NaN }, 'Payout: amount must be a number (got NaN)'],
    ['n: -Infinity', 'payouts', { ...payout, amount: -Infinity }, 'Payout: amount must be a number (got -Infinity)'],
    ['n: missing', 'payouts', { ...payout, amount: undefined }, 'Payout: amount is required'],
    ['n: null', 'payouts', { ...payout, amount: null }, 'Payout: amount is required'],
    ['n: numeric text', 'payouts', { ...payout, amount: '5' }, 'Payout: amount must be a number (got "5")'],
    ['s: a number', 'payouts', { ...payout, date: 20260301 }, 'Payout: date must be text'],
    ['s?: an object', 'payouts', { ...payout, notes: {} }, 'Payout: notes must be text'],
    ['b: missing', 'library_entries', { ...entry, pinned: undefined }, 'Library entry: pinned is required'],
    ['b: 1', 'library_entries', { ...entry, pinned: 1 }, 'Library entry: pinned must be true or false (got 1)'],
    ['j: text', 'library_entries', { ...entry, tags: 'x' }, 'Library entry: tags must be a list or an object'],
  ])('refuses %s', (_name, table, record, message) => {
    const call = () => checkRecord(table as never, record);
    expect(call).toThrow(UserError);
    expect(call).toThrow(message);
  });

  it('completes absent values as the reader gives them back, and keeps fields outside the table', () => {
    const stored = checkRecord('trades', {
      id: 't',
      account_id: 'a',
      instrument_id: 'i',
      direction: 'long',
      status: 'open',
      open_time: 'x',
      entry: 1,
      lots: 1,
      fees: 0,
      setup: 'General',
      entry_reason: 'why',
      source: 'manual',
      needs_reflection: false,
      created_at: 'x',
      updated_at: 'x',
      user_id: 'cloud-user',
    } as never) as Record<string, unknown>;
    expect(stored).toMatchObject({
      stop: null,
      checklist: null,
      reason_pending: false,
      had_sweep: null,
      user_id: 'cloud-user',
    });
    expect(checkRecord<Record<string, unknown>>('payouts', { ...payout, date: null }).date).toBe('');
  });

  it('accepts a valid record unchanged', () => {
    expect(checkRecord('library_entries', entry)).toEqual(entry);
  });

  it('holds an empty nullable text as null, as the files give it back after a restart', () => {
    const table = LOCAL_TABLES.find((t) => t.file === 'payouts.csv')!;
    const stored = checkRecord('payouts', { ...payout, notes: '', date: '' });
    expect(stored.notes).toBeNull();
    expect(stored.date).toBe('');
    expect(parseTableText(table, renderTable(table, [stored]))).toEqual([stored]);
    // Every nullable text column of a trade, emptied, reads back as stored.
    const trades = LOCAL_TABLES.find((t) => t.file === 'trades.csv')!;
    const nullable = TABLE_COLUMNS.trades.filter(([, code]) => code === 's?').map(([field]) => field);
    const trade = checkRecord('trades', { ...testTrade('t1'), ...Object.fromEntries(nullable.map((f) => [f, ''])) });
    for (const field of nullable) expect(trade[field as keyof typeof trade], field).toBeNull();
    expect(parseTableText(trades, renderTable(trades, [trade]))).toEqual([trade]);
  });
});
