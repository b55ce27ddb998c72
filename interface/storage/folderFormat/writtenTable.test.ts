import { describe, expect, it, test } from 'vitest';
import { LOCAL_TABLES, readAnyTableText, readTableText, renderTable, type LocalTable } from '.';
import { readWrittenTable, tradeRecord } from './writtenTable';
import { T0, testTrade } from '../testing/journalFixture';

const table = (file: string): LocalTable => LOCAL_TABLES.find((t) => t.file === file)!;
const payouts = table('payouts.csv');
const trades = table('trades.csv');
const header = (t: LocalTable) => renderTable(t, []);

const payout = (id: string, amount: unknown, notes: string | null = null) => ({
  id,
  account_id: 'acc-1',
  date: '2024-03-10',
  amount,
  notes,
  created_at: T0,
});

/** Every value inside a read value is frozen, down to the last nested one. */
function deepFrozen(value: unknown): boolean {
  if (typeof value !== 'object' || value === null) return true;
  return Object.isFrozen(value) && Object.values(value).every(deepFrozen);
}

/** What reading a text gives, or the failure it gives, in a form to compare. */
function outcome(read: () => ReturnType<typeof readTableText>): {
  records?: object[];
  canonical?: { text: string; starts: readonly number[]; ends: readonly number[] } | null;
  failure?: string;
} {
  try {
    const { records, canonical } = read();
    expect(records.every(deepFrozen)).toBe(true);
    return {
      records,
      canonical: canonical && { text: canonical.text, starts: canonical.starts, ends: canonical.ends },
    };
  } catch (error) {
    return { failure: (error as Error).message };
  }
}

describe('reading a table in the written form at speed', () => {
  const tradeText = renderTable(trades, [
    testTrade('tr-1'),
    testTrade('tr-2', { notes: 'line one\r\nline two, "quoted"', mistake_tags: ['late', 'size'] }),
    testTrade('tr-3', { result: null, notes: ' blank at both ends ' }),
    testTrade('tr-4', { entry_reason: 'plain', checklist: {}, reflection: 'fine', mistake_tags: [] }),
    testTrade('tr-5', { checklist: { note: 'a "b", c' }, had_sweep: null, reason_pending: true }),
    testTrade('tr-6'),
  ]);
  const payoutText = renderTable(payouts, [payout('po-1', 800), payout('po-2', -12.5, 'a, "b"'), payout('po-3', 0.1)]);
  /** The payouts text with the first amount's cell written as `cell`. */
  const amount = (cell: string) => payoutText.replace(',800,', `,${cell},`);

  // Texts in the written form, texts the general reader reads but the writer would
  // write otherwise, and texts it refuses: whatever the text, both reads agree.
  const cases: [string, LocalTable, string][] = [
    ['trades as written', trades, tradeText],
    ['payouts as written', payouts, payoutText],
    ['header only', payouts, header(payouts)],
    ['an empty file', payouts, ''],
    ['a byte-order mark', payouts, '\uFEFF' + payoutText],
    ['LF line ends', trades, tradeText.replace(/\r\n/g, '\n')],
    ['CR line ends', payouts, payoutText.replace(/\r\n/g, '\r')],
    ['no line end after the last row', payouts, payoutText.slice(0, -2)],
    ['a blank line between rows', payouts, payoutText.replace('\r\npo-2', '\r\n\r\npo-2')],
    ['a short row', payouts, payoutText.replace(',2024-03-10T09:30:00.000Z\r\npo-2', '\r\npo-2')],
    ['an extra cell', payouts, payoutText.replace('\r\npo-2', ',x\r\npo-2')],
    ['columns in another order', payouts, payoutText.replace('id,account_id', 'account_id,id')],
    ['an unknown column', payouts, payoutText.replace('\r\n', ',extra\r\n')],
    ['a missing column', payouts, payoutText.replace('id,account_id,', 'id,')],
    ['quotes a cell needs not', payouts, payoutText.replace(',acc-1,', ',"acc-1",')],
    ['a cell quoted in part', payouts, payoutText.replace('"a, ""b"""', '"a, ""b"""x')],
    ['a quote inside a plain cell', payouts, payoutText.replace('po-3', 'po"3')],
    ['an unquoted blank at a cell end', payouts, payoutText.replace(',acc-1,', ',acc-1 ,')],
    ['an unquoted non-breaking blank at a cell start', payouts, payoutText.replace(',acc-1,', ',\u00a0acc-1,')],
    ['a quote left open', payouts, payoutText.replace('"a, ""b"""', '"a, ""b""')],
    ['an empty cell in quotes', payouts, payoutText.replace('po-1,acc-1', 'po-1,""')],
    ['a number in quotes', payouts, amount('"800"')],
    ['an empty required number', payouts, amount('')],
    ['TRUE for true', trades, tradeText.replace(',true,', ',TRUE,')],
    ['yes for a boolean', trades, tradeText.replace(',true,', ',yes,')],
    ['a boolean in quotes', trades, tradeText.replace(',true,', ',"true",')],
    ['an empty always-false cell', trades, tradeText.replace(',false,false,', ',false,,')],
    ['JSON spaced out', trades, tradeText.replace('"[""late"",""size""]"', '"[""late"", ""size""]"')],
    ['JSON spaced out in a cell that repeats', trades, tradeText.replaceAll(',[],', ',[ ],')],
    ['JSON that does not parse', trades, tradeText.replace(',[],', ',[,')],
    [
      'a text that repeats, then quoted where not needed',
      trades,
      tradeText.replace(/,General,(?![^]*,General,)/, ',"General",'),
    ],
  ];
  // A cell is first compared with the one above it, as written.
  cases.push(
    ['a cell going on past the one above', payouts, renderTable(payouts, [payout('p1', 1), payout('p2', 10, null)])],
    [
      'a quoted cell going on past the one above',
      payouts,
      renderTable(payouts, [payout('p1', 1, 'a, b'), payout('p2', 1, 'a, b"c'), payout('p3', 1, 'a, b')]),
    ],
    [
      'a plain cell ending as the quoted one above',
      payouts,
      `${renderTable(payouts, [payout('p1', 1, ' x')])}p2,acc-1,2024-03-10,1,z x",${T0}\r\n`,
    ],
    [
      'a text repeated in another row with a different neighbour',
      payouts,
      renderTable(payouts, [payout('p1', 1, 'acc-1'), { ...payout('p2', 1, 'acc-1'), account_id: 'acc-10' }]),
    ],
  );
  // Numbers: every form the writer writes, then forms it does not.
  for (const value of [0, 1, -1, 0.1, -12.5, 2050.5, 123456789012345, 1234567890123456, 0.1 + 0.2, 1e21, 1.5e300]) {
    cases.push([`the number ${value}`, payouts, renderTable(payouts, [payout('p', value)])]);
  }
  for (const value of [0.000001, 0.0000012, 1e-7, 5e-324, -0.000001234, 99999999999999.9]) {
    cases.push([`the number ${value}`, payouts, renderTable(payouts, [payout('p', value)])]);
  }
  for (const cell of [
    '800.0',
    '800.',
    '.5',
    '+800',
    '0800',
    '-0',
    '0.0',
    '1e3',
    '1E21',
    '0.0000001',
    '0.00000012',
    '0.10000000000000001',
    '0x10',
    'Infinity',
    '1,5',
    '8 00',
  ]) {
    cases.push([`the number written ${cell}`, payouts, amount(cell)]);
  }

  test.each(cases)('%s: reads as the general reader reads it', (_name, t, text) => {
    const body = text.replace(/^\uFEFF/, '');
    const general = outcome(() => readAnyTableText(t, body));
    expect(outcome(() => readTableText(t, text))).toStrictEqual(general);
    // Read at speed exactly when the text is the writer's own.
    expect(readWrittenTable(t.columns, header(t), body) !== null).toBe(
      'canonical' in general && general.canonical !== null,
    );
  });

  it('covers both kinds of text and the failures', () => {
    const results = cases.map(([, t, text]) => outcome(() => readAnyTableText(t, text.replace(/^\uFEFF/, ''))));
    expect(results.some((r) => r.canonical && r.records!.length > 0)).toBe(true);
    expect(results.some((r) => r.records && r.canonical === null)).toBe(true);
    expect(results.some((r) => r.failure !== undefined)).toBe(true);
  });

  it('reads a long table whose columns repeat, change and run past the shared texts', () => {
    const records = Array.from({ length: 600 }, (_, i) =>
      testTrade(`tr-${i}`, {
        account_id: `acc-${i % 3}`,
        entry: 2000 + i / 4,
        notes: i % 7 === 0 ? null : `note ${i % 300}`,
        mistake_tags: i % 5 === 0 ? ['late'] : [],
        followed_rules: i % 2 === 0,
      }),
    );
    const text = renderTable(trades, records);
    const read = readTableText(trades, text);
    expect(read.canonical?.text).toBe(text);
    expect(read.records).toStrictEqual(records.map((r) => ({ ...r })));
    expect(outcome(() => read)).toStrictEqual(outcome(() => readAnyTableText(trades, text)));
  });

  it('builds a trade with every column, in column order, each from its own place', () => {
    const names = trades.columns.map(([name]) => name);
    const record = tradeRecord(names);
    expect(Object.keys(record)).toEqual(names);
    expect(Object.values(record)).toEqual(names);
  });
});
