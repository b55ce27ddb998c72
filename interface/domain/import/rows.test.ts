import { readFileSync } from 'node:fs';
import { describe, expect, it, test } from 'vitest';
import { presetInstrument, type Instrument, type SessionWindow } from '..';
import {
  DUPLICATE_IN_ACCOUNT,
  DUPLICATE_IN_FILE,
  WARN_NO_STOP,
  WARN_STOP_PAST_ENTRY,
  accountKeys,
  autoMapColumns,
  parseImportRows,
  type ImportMapping,
  type ImportOptions,
} from '.';

function instrument(id: string, symbol: string): Instrument {
  return { id, ...presetInstrument('XAUUSD'), symbol };
}

describe('parseImportRows', () => {
  const xau = instrument('inst-xau', 'XAUUSD');
  const headers = [
    'Ticket',
    'Symbol',
    'Type',
    'Volume',
    'Open time',
    'Open price',
    'Close time',
    'Close price',
    'S/L',
    'T/P',
    'Profit',
    'Commission',
    'Swap',
  ];
  const mapping: ImportMapping = autoMapColumns(headers);
  const windows: SessionWindow[] = [
    { name: 'London', start: '08:00', end: '12:00', tz: 'UTC', enabled: true } as SessionWindow,
  ];
  const options = (over: Partial<ImportOptions> = {}): ImportOptions => ({
    accountId: 'acc-1',
    instruments: [xau],
    tz: 'UTC',
    dayFirst: true,
    profitIsNet: false,
    windows,
    setup: 'Breakout',
    fileName: 'history.csv',
    existing: new Set(),
    ...over,
  });
  // ticket, symbol, type, volume, open, entry, close, exit, sl, tp, profit, commission, swap
  const row = (over: Partial<Record<string, string>> = {}): string[] => {
    const base: Record<string, string> = {
      Ticket: '1001',
      Symbol: 'XAUUSD.m',
      Type: 'buy',
      Volume: '1',
      'Open time': '2026.01.05 09:00:10',
      'Open price': '2345.5',
      'Close time': '2026.01.05 10:00:00',
      'Close price': '2350',
      'S/L': '2340',
      'T/P': '0',
      Profit: '-50',
      Commission: '-7',
      Swap: '-1.25',
      ...over,
    };
    return headers.map((h) => base[h]);
  };

  it('builds a closed imported trade from a good row', () => {
    const [c] = parseImportRows([row()], mapping, options());
    expect(c).toMatchObject({ line: 2, status: 'ok', warnings: [], symbol: 'XAUUSD' });
    expect(c.message).toBeUndefined();
    expect(c.trade).toEqual({
      account_id: 'acc-1',
      instrument_id: 'inst-xau',
      direction: 'long',
      status: 'closed',
      open_time: '2026-01-05T09:00:10.000Z',
      close_time: '2026-01-05T10:00:00.000Z',
      entry: 2345.5,
      stop: 2340,
      take_profit: null,
      exit: 2350,
      lots: 1,
      fees: 8.25,
      pnl_usd: -58.25,
      session: 'London',
      h1_bias: null,
      had_sweep: null,
      setup: 'Breakout',
      entry_reason: 'Imported from history.csv. Write the entry reason when completing the log.',
      checklist: { h1_bias: null, inside_session: true, sweep: false, bos: false, fvg: false },
      source: 'import',
      needs_reflection: true,
      reason_pending: true,
      external_id: '1001',
    });
  });

  it('takes the profit as net when asked', () => {
    const [c] = parseImportRows([row()], mapping, options({ profitIsNet: true }));
    expect(c.trade).toMatchObject({ pnl_usd: -50, fees: 8.25 });
  });

  it('gives "General", session "other" and no ticket when those are blank', () => {
    const [c] = parseImportRows(
      [row({ Ticket: '  ', 'Open time': '2026.01.05 20:00', 'Close time': '2026.01.05 21:00' })],
      mapping,
      options({ setup: '' }),
    );
    expect(c.trade).toMatchObject({ setup: 'General', session: 'other', external_id: null });
    expect(c.trade?.checklist).toMatchObject({ inside_session: false });
  });

  test.each([
    [{ Type: 'Balance' }, 'skipped', 'Not a buy/sell row (Balance)'],
    [{ Type: '' }, 'skipped', 'Not a buy/sell row (empty type)'],
    [{ Type: 'buy_limit' }, 'skipped', 'Not a buy/sell row (buy_limit)'],
    [{ Symbol: 'EURUSD' }, 'error', 'Unknown symbol "EURUSD"'],
    [{ Symbol: '' }, 'error', 'Unknown symbol ""'],
    [{ Volume: '0', 'Close time': '' }, 'error', 'Missing / unreadable: volume, close time'],
    [
      {
        Volume: '-1',
        'Open price': 'x',
        'Close price': '0',
        Profit: '',
        'Open time': '31.02.2026 10:00',
        'Close time': 'soon',
      },
      'error',
      'Missing / unreadable: volume, open price, close price, profit, open time, close time',
    ],
    [{ 'Close time': '2026.01.05 08:59:59' }, 'error', 'Close time is before open time'],
  ])('row %j is %s: %s', (over, status, message) => {
    const [c] = parseImportRows([row(over)], mapping, options());
    expect(c).toMatchObject({ status, message, warnings: [] });
    expect(c.trade).toBeUndefined();
  });

  it('names the symbol cell on an unknown symbol and nothing on a skipped row', () => {
    const [unknown, skipped] = parseImportRows(
      [row({ Symbol: 'eurusd' }), row({ Type: 'deposit' })],
      mapping,
      options(),
    );
    expect(unknown.symbol).toBe('eurusd');
    expect(skipped.symbol).toBeUndefined();
    const [missing] = parseImportRows([row()], { ...mapping, symbol: undefined }, options());
    expect(missing).toMatchObject({ status: 'error', message: 'Unknown symbol ""' });
    expect(missing.symbol).toBeUndefined();
  });

  it('accepts a profit of zero and a close time equal to the open time', () => {
    const [c] = parseImportRows(
      [row({ Profit: '0', Commission: '', Swap: '', 'Close time': '2026.01.05 09:00:10' })],
      mapping,
      options(),
    );
    expect(c.status).toBe('ok');
    expect(c.trade).toMatchObject({ pnl_usd: 0, fees: 0 });
  });

  test.each([
    ['long stop at entry', { 'S/L': '2345.5' }, null, [WARN_STOP_PAST_ENTRY]],
    ['long stop above entry', { 'S/L': '2346' }, null, [WARN_STOP_PAST_ENTRY]],
    ['short stop below entry', { Type: 'sell', 'S/L': '2340' }, null, [WARN_STOP_PAST_ENTRY]],
    ['short stop above entry', { Type: 'sell', 'S/L': '2350' }, 2350, []],
    ['stop of zero', { 'S/L': '0' }, null, [WARN_NO_STOP]],
    ['blank stop', { 'S/L': '' }, null, [WARN_NO_STOP]],
  ])('%s', (_name, over, stop, warnings) => {
    const [c] = parseImportRows([row(over)], mapping, options());
    expect(c.trade?.stop).toBe(stop);
    expect(c.warnings).toEqual(warnings);
  });

  it('gives no stop warning when the file has no stop column', () => {
    const [c] = parseImportRows([row({ 'S/L': '' })], { ...mapping, stop: undefined }, options());
    expect(c).toMatchObject({ status: 'ok', warnings: [] });
  });

  it('keeps a take profit on either side and drops one of zero', () => {
    const rows = [row({ 'T/P': '2300' }), row({ Ticket: '2', 'T/P': '0' })];
    const [a, b] = parseImportRows(rows, mapping, options());
    expect(a.trade?.take_profit).toBe(2300);
    expect(b.trade?.take_profit).toBeNull();
  });

  it('marks the second of two equal rows as repeated in the file, seconds apart', () => {
    const rows = [
      row({ Ticket: '', 'Open time': '2026.01.05 09:00:10' }),
      row({ Ticket: '', 'Open time': '2026.01.05 09:00:50' }),
    ];
    const [a, b] = parseImportRows(rows, mapping, options());
    expect(a.status).toBe('ok');
    expect(b).toMatchObject({ status: 'duplicate', message: DUPLICATE_IN_FILE, line: 3 });
    expect(b.trade).toBeDefined();
    expect(b.warnings).toEqual([]);
  });

  it('never takes rows with different tickets for duplicates on shape alone', () => {
    const rows = [row({ Ticket: 'A1' }), row({ Ticket: 'A2' }), row({ Ticket: 'A1' })];
    expect(parseImportRows(rows, mapping, options()).map((c) => [c.status, c.message])).toEqual([
      ['ok', undefined],
      ['ok', undefined],
      ['duplicate', DUPLICATE_IN_FILE],
    ]);
  });

  // The account's trades as the dialog knows them: the keys of each, with its instrument's symbol.
  // Imported from a file unless the case says otherwise.
  const accountTrade = (over: Record<string, unknown> = {}) => ({
    open_time: '2026-01-05T09:00:00.000Z',
    lots: 1,
    entry: 2345.5,
    close_time: '2026-01-05T10:00:00.000Z',
    exit: 2350,
    external_id: null as string | null,
    source: 'import',
    ...over,
  });
  const holding = (...trades: ReturnType<typeof accountTrade>[]) =>
    new Set(trades.flatMap((t) => accountKeys(t, 'XAUUSD')));

  test.each([
    [
      'a ticket already imported with that close, whatever its open time',
      { 'Open time': '2026.01.04 23:00' },
      accountTrade({ external_id: '1001' }),
    ],
    ['a trade logged by hand with that shape and close', { Ticket: '555' }, accountTrade({ source: 'manual' })],
    [
      'a trade logged by hand with that shape, closed by hand minutes before the statement and at another price',
      { Ticket: '555' },
      accountTrade({ source: 'manual', close_time: '2026-01-05T09:57:00.000Z', exit: 2349.1 }),
    ],
    [
      'a synchronised trade with that shape, closed a minute apart',
      { Ticket: '555' },
      accountTrade({ external_id: 'tl:1:77', close_time: '2026-01-05T09:59:00.000Z' }),
    ],
    [
      'an open trade logged by hand with that shape',
      { Ticket: '555' },
      accountTrade({ source: 'manual', close_time: null, exit: null }),
    ],
    [
      'an open synchronised position of that shape',
      { Ticket: '555' },
      accountTrade({ external_id: 'tl:1:77', close_time: null, exit: null }),
    ],
    [
      'a ticketed trade with that shape and close, row without ticket',
      { Ticket: '' },
      accountTrade({ external_id: '9' }),
    ],
  ])('finds %s in the account', (_name, over, held) => {
    const [c] = parseImportRows([row(over)], mapping, options({ existing: holding(held) }));
    expect(c).toMatchObject({ status: 'duplicate', message: DUPLICATE_IN_ACCOUNT });
  });

  test.each([
    [
      'its ticket closed at another time and price (a partial close)',
      { 'Close time': '2026.01.05 10:30:00', 'Close price': '2352' },
      accountTrade({ external_id: '1001' }),
    ],
    [
      'a trade imported from a file, of that shape, closed at another price',
      { Ticket: '' },
      accountTrade({ exit: 2348 }),
    ],
    [
      'a trade logged by hand, opened a minute apart',
      { Ticket: '' },
      accountTrade({ source: 'manual', open_time: '2026-01-05T09:01:00.000Z' }),
    ],
    [
      'a ticketed trade of that shape and close, row with its own ticket',
      { Ticket: '10' },
      accountTrade({ external_id: '9' }),
    ],
  ])('does not take a row for %s', (_name, over, held) => {
    const existing = holding(held);
    const size = existing.size;
    const [c] = parseImportRows([row(over)], mapping, options({ existing }));
    expect(c.status).toBe('ok');
    expect(existing.size).toBe(size); // the caller's set is left alone
  });

  it('does not add the keys of a duplicate row', () => {
    // The account knows the ticket alone (its open time does not read), so the row's shape was never known.
    const existing = holding(accountTrade({ external_id: '1001', open_time: 'garbage' }));
    const rows = [row(), row({ Ticket: '', 'Open price': '2345.50' })];
    expect(parseImportRows(rows, mapping, options({ existing })).map((c) => c.status)).toEqual(['duplicate', 'ok']);
  });

  it('survives short, empty and odd rows without throwing', () => {
    const odd = [[], ['x'], row().slice(0, 5), undefined as unknown as string[]];
    const result = parseImportRows(odd, mapping, options());
    expect(result.map((c) => c.status)).toEqual(['skipped', 'skipped', 'error', 'skipped']);
    expect(result.map((c) => c.line)).toEqual([2, 3, 4, 5]);
  });

  it('reads European number and date cells', () => {
    const [c] = parseImportRows(
      [
        row({
          Volume: '0,5',
          'Open price': '2.345,50',
          'Close price': '2.350,00',
          Profit: '1.234,56',
          Commission: '-3,5',
          Swap: '0',
        }),
      ],
      mapping,
      options(),
    );
    expect(c.trade).toMatchObject({ lots: 0.5, entry: 2345.5, exit: 2350, pnl_usd: 1231.06, fees: 3.5 });
  });
});

// An MT5 positions export (semicolons, day-first dates, decimal commas, server time) of
// positions opened in the same second at the same price and size: one closed in two parts
// under one ticket, two more of a grid, then a position the export lists twice.
describe('partial closes and grid positions of one MT5 export', () => {
  const file = readFileSync(new URL('../../e2e/fixtures/import/mt5-partial-closes.csv', import.meta.url), 'utf8');
  const rows = file
    .split(/\r?\n/)
    .slice(1)
    .filter((line) => line !== '')
    .map((line) => line.split(';').map((cell) => cell.trim()));
  const columns: ImportMapping = {
    open_time: 0,
    external_id: 1,
    symbol: 2,
    direction: 3,
    lots: 4,
    entry: 5,
    stop: 6,
    take_profit: 7,
    close_time: 8,
    exit: 9,
    commission: 10,
    swap: 11,
    profit: 12,
  };
  const { external_id: _ticket, ...withoutTicket } = columns;
  const options = (existing: ReadonlySet<string> = new Set()): ImportOptions => ({
    accountId: 'acc-1',
    instruments: [instrument('inst-xau', 'XAUUSD'), instrument('inst-eur', 'EURUSD')],
    tz: 'Europe/Bucharest',
    dayFirst: true,
    profitIsNet: false,
    windows: [],
    fileName: 'mt5-partial-closes.csv',
    existing,
  });
  const outcome = (mapping: ImportMapping, existing?: ReadonlySet<string>) =>
    parseImportRows(rows, mapping, options(existing)).map((c) => [c.line, c.status, c.message ?? '']);

  test.each<[string, ImportMapping, (string | number)[][]]>([
    [
      'with its tickets, every position and part is a trade; only the row listed twice repeats',
      columns,
      [
        [2, 'ok', ''],
        [3, 'ok', ''],
        [4, 'ok', ''],
        [5, 'ok', ''],
        [6, 'ok', ''],
        [7, 'duplicate', DUPLICATE_IN_FILE],
      ],
    ],
    [
      'without tickets, rows are told apart by their close; one that matches in all repeats',
      withoutTicket,
      [
        [2, 'ok', ''],
        [3, 'ok', ''],
        [4, 'duplicate', DUPLICATE_IN_FILE],
        [5, 'ok', ''],
        [6, 'ok', ''],
        [7, 'duplicate', DUPLICATE_IN_FILE],
      ],
    ],
  ])('%s', (_name, mapping, expected) => {
    expect(outcome(mapping)).toEqual(expected);
  });

  test('imported twice, every row is already in the account', () => {
    const first = parseImportRows(rows, columns, options());
    const imported = first.filter((c) => c.status === 'ok');
    expect(imported.map((c) => [c.trade!.external_id, c.trade!.close_time, c.trade!.exit, c.trade!.pnl_usd])).toEqual([
      ['8801', '2024-03-04T08:20:00.000Z', 2013, 12.15],
      ['8801', '2024-03-04T09:02:30.000Z', 2016, 27.15],
      ['8802', '2024-03-04T08:20:00.000Z', 2013, 12.15],
      ['8803', '2024-03-04T10:40:10.000Z', 2004.8, -28.95],
      ['8810', '2024-03-05T08:15:00.000Z', 1.083, 193],
    ]);
    const held = new Set(imported.flatMap((c) => accountKeys(c.trade!, c.symbol!)));
    expect(outcome(columns, held)).toEqual(rows.map((_, i) => [i + 2, 'duplicate', DUPLICATE_IN_ACCOUNT]));
  });
});
