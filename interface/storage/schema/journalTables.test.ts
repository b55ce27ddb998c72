import { describe, expect, it } from 'vitest';
import { exportColumns, validateBackup } from '../backup';
import { localTable, readAnyTableText, readTableText, renderTable } from '../folderFormat';
import { exportJournal, restoreJournal } from '../journalBackup';
import type { Trade } from '../../domain';
import type { Journal } from '../journal';
import { testJournal, testTrade } from '../testing/journalFixture';
import type { TableDeclaration, TableShape } from './declare';
import { JOURNAL_TABLES, TRADES } from './journalTables';

// A copy of the trades declaration with three fields a later version might add: a
// text that older journals read as "standard", an optional note the export shows
// after the source, and a flag that reads false when absent.
const ADDED = [
  { field: 'commission_plan', kind: 's', older: 'standard' },
  { field: 'broker_comment', kind: 's?', export: 'broker_comment' },
  { field: 'partial_close', kind: 'b0' },
] as const;
const tradesPlus: TableShape = { ...TRADES, columns: [...TRADES.columns, ...ADDED] };
const tablesPlus: readonly TableShape[] = JOURNAL_TABLES.map((t) => (t === TRADES ? tradesPlus : t));
const table = localTable(tradesPlus);

/** A trade with values for the added fields, as a later version's journal would hold it. */
const withAdded = (id: string, added: Record<string, unknown>) => ({ ...testTrade(id), ...added }) as Trade;
const trades = [
  withAdded('tr-1', { commission_plan: 'raw spread', broker_comment: 'partial, "then" stopped', partial_close: true }),
  withAdded('tr-2', { commission_plan: '', broker_comment: null, partial_close: false }),
];

/** An empty journal with the account and instrument the test trades name. */
function journalToRestoreInto(): Journal {
  const j = testJournal();
  return {
    ...j,
    trades: [],
    notes: [],
    payouts: [],
    categories: [],
    entries: [],
    links: [],
    tradeLinks: [],
    shots: [],
  };
}

describe('a field added to a copy of the trades declaration', () => {
  it('is written to trades.csv in its place and read back by both readers', () => {
    const text = renderTable(table, trades);
    expect(text.split('\r\n')[0].endsWith(',created_at,updated_at,commission_plan,broker_comment,partial_close')).toBe(
      true,
    );
    const quick = readTableText(table, text);
    expect(quick.canonical?.text).toBe(text);
    expect(quick.records).toStrictEqual(trades);
    expect(readAnyTableText(table, text.replaceAll('\r\n', '\n')).records).toStrictEqual(trades);
  });

  it('reads a trades.csv written before the fields existed with their values for older journals', () => {
    const older = renderTable(localTable(TRADES), [testTrade('tr-1')]);
    const [read] = readTableText(table, older).records;
    expect(read).toMatchObject({ commission_plan: 'standard', broker_comment: null, partial_close: false });
  });

  it('goes through a backup and a restore, checked as its kind says, and reads back from the file', () => {
    const source = { ...testJournal(), trades: trades.map((t, i) => (i === 1 ? { ...t, broker_comment: '' } : t)) };
    const file = JSON.parse(JSON.stringify(exportJournal(source, '2024-03-05T08:00:00.000Z'), null, 2));
    const check = validateBackup(file);
    if (!check.ok) throw new Error(check.error);

    const into = journalToRestoreInto();
    expect(restoreJournal(into, check.backup, () => 'new-id', tablesPlus)).toMatchObject({ trades: 2 });
    // The empty optional text is stored as the file gives it back: null.
    expect(into.trades).toStrictEqual(trades);
    expect(readTableText(table, renderTable(table, into.trades)).records).toStrictEqual(trades);
  });

  it('refuses, on restore, a value its kind cannot hold', () => {
    const source = { ...testJournal(), trades: [withAdded('tr-1', { partial_close: 'yes' })] };
    const backup = exportJournal(source, '2024-03-05T08:00:00.000Z');
    expect(() => restoreJournal(journalToRestoreInto(), backup, () => 'new-id', tablesPlus)).toThrow(
      'Backup trades item 1: Trade: partial_close must be true or false (got "yes")',
    );
  });

  it('shows in the trades export where its declaration places it', () => {
    const cells = exportColumns(tradesPlus as unknown as TableDeclaration<Trade>);
    const headers = cells.map((c) => c.header);
    expect(headers.slice(-2)).toEqual(['source', 'broker_comment']);
    expect(cells.at(-1)!.cell(trades[0], { accountName: String, symbolOf: String })).toBe('partial, "then" stopped');
  });
});

describe('the journal tables', () => {
  it('give every table its own name, file, list, backup list and cloud table', () => {
    for (const pick of [
      (t: TableShape) => t.name,
      (t: TableShape) => t.key,
      (t: TableShape) => t.cloud.table,
      (t: TableShape) => t.backup,
    ]) {
      const values = JOURNAL_TABLES.map(pick).filter((v) => v !== null);
      expect(new Set(values).size).toBe(values.length);
    }
  });

  it('place each export column moved out of column order after a field its table has', () => {
    for (const t of JOURNAL_TABLES) {
      const fields = new Set<string>(t.columns.map((c) => c.field));
      for (const c of t.columns as readonly { exportAfter?: string }[]) {
        if (c.exportAfter !== undefined) expect(fields.has(c.exportAfter), `${t.name}: ${c.exportAfter}`).toBe(true);
      }
    }
  });
});
