import { describe, expect, it, test } from 'vitest';
import { presetInstrument, type Instrument, type SessionWindow } from '../domain';
import {
  WARN_NO_STOP,
  WARN_STOP_PAST_ENTRY,
  autoMapColumns,
  duplicateKeys,
  importFields,
  matchInstrument,
  parseImportDate,
  parseImportDirection,
  parseImportNumber,
  parseImportRows,
  type ImportMapping,
  type ImportOptions,
} from './csvImport';

function instrument(id: string, symbol: string): Instrument {
  return { id, ...presetInstrument('XAUUSD'), symbol };
}

describe('autoMapColumns', () => {
  it('maps an MT5 history header with repeated time and price columns', () => {
    // parseCsv numbers repeated headers: the second Time and Price become "Time 2", "Price 2".
    const headers = [
      'Time',
      'Position',
      'Symbol',
      'Type',
      'Volume',
      'Price',
      'S / L',
      'T / P',
      'Time 2',
      'Price 2',
      'Commission',
      'Swap',
      'Profit',
    ];
    expect(autoMapColumns(headers)).toEqual({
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
    });
  });

  test.each([
    [['Ticket', 'Order', 'ID'], { external_id: 0 }],
    [['Open Time (UTC)', 'Profit:'], { open_time: 0, profit: 1 }],
    [['Time', 'Open time'], { open_time: 0 }],
    [['Open price (USD)', 'Symbol extra'], {}],
    [['  Stop   Loss ', 'TP'], { stop: 0, take_profit: 1 }],
  ])('%j maps to %j', (headers, expected) => {
    expect(autoMapColumns(headers)).toEqual(expected);
  });

  it('lists the fourteen fields with the required ones marked', () => {
    expect(importFields.map((f) => f.key)).toEqual([
      'external_id',
      'symbol',
      'direction',
      'lots',
      'open_time',
      'entry',
      'close_time',
      'exit',
      'stop',
      'take_profit',
      'profit',
      'commission',
      'swap',
      'fees',
    ]);
    expect(importFields.filter((f) => f.required).map((f) => f.key)).toEqual([
      'symbol',
      'direction',
      'lots',
      'open_time',
      'entry',
      'close_time',
      'exit',
      'profit',
    ]);
  });
});

describe('parseImportNumber', () => {
  test.each([
    ['(1,234.50)', -1234.5],
    ['1 234,56', 1234.56],
    ['1,234', 1234],
    ['-12,345,678', -12345678],
    ['12,5', 12.5],
    // Both separators: the later one is the decimal mark.
    ['1.234,56', 1234.56],
    ['1,234.56', 1234.56],
    ['1.234.567,8', 1234567.8],
    // A leading zero group cannot be thousands.
    ['0,123', 0.123],
    ['$-12.30', -12.3],
    ['12.5 USD', 12.5],
    ['12.5 EUR', 12.5],
    ['EUR 12.5', 12.5],
    ['€ 1.234,50', 1234.5],
    ['1e3', 1000],
    ['2.5E-2', 0.025],
    ['(5)', -5],
    ['(-5)', -5],
    ['.5', 0.5],
    ['5.', 5],
    ['+7', 7],
    ['1\u00a0234,5', 1234.5],
    ['15%', 15],
    ['\u221212.30', -12.3],
  ])('%j reads %d', (cell, expected) => {
    expect(parseImportNumber(cell)).toBeCloseTo(expected, 10);
  });

  test.each([['-'], ['abc'], [''], ['   '], ['1,2,3'], ['1.2.3'], ['1e999'], ['--5']])('%j reads as none', (cell) => {
    expect(parseImportNumber(cell)).toBeNull();
  });

  it('reads a missing cell as none', () => {
    expect(parseImportNumber(undefined)).toBeNull();
    expect(parseImportNumber(null)).toBeNull();
  });
});

describe('parseImportDate', () => {
  test.each([
    ['2026.01.05 10:30:15', 'Europe/Bucharest', true, '2026-01-05T08:30:15.000Z'],
    ['05/01/2026 10:30', 'UTC', true, '2026-01-05T10:30:00.000Z'],
    ['05/01/2026 10:30', 'UTC', false, '2026-05-01T10:30:00.000Z'],
    ['13/01/2026 10:30', 'UTC', false, '2026-01-13T10:30:00.000Z'],
    ['01/13/2026 10:30', 'UTC', true, '2026-01-13T10:30:00.000Z'],
    ['05.01.2026 10:30', 'UTC', true, '2026-01-05T10:30:00.000Z'],
    ['05-01-2026 10:30', 'UTC', false, '2026-05-01T10:30:00.000Z'],
    ['2026-01-05T10:30:00Z', 'Europe/Bucharest', true, '2026-01-05T10:30:00.000Z'],
    ['2026-01-05T10:30:00.250+0130', 'UTC', true, '2026-01-05T09:00:00.250Z'],
    ['2026/1/5T7:05', 'UTC', true, '2026-01-05T07:05:00.000Z'],
    ['2026-01-05 10:30:15.987', 'UTC', true, '2026-01-05T10:30:15.000Z'],
    ['2026-01-05 10:30 EET', 'Europe/Bucharest', true, '2026-01-05T08:30:00.000Z'],
    // An explicit offset is honoured, with or without a blank before it.
    ['2026-01-05 10:30:00+02:00', 'UTC', true, '2026-01-05T08:30:00.000Z'],
    ['2026-01-05 10:30:00 -0500', 'Europe/Bucharest', true, '2026-01-05T15:30:00.000Z'],
    ['2026-01-05 10:30 Z', 'Europe/Bucharest', true, '2026-01-05T10:30:00.000Z'],
    // Twelve-hour clock markers.
    ['1/5/2026 3:00 PM', 'UTC', true, '2026-05-01T15:00:00.000Z'],
    ['1/5/2026 3:00:20 pm', 'UTC', false, '2026-01-05T15:00:20.000Z'],
    ['2026-01-05 12:15 AM', 'UTC', true, '2026-01-05T00:15:00.000Z'],
    ['2026-01-05 12:15 P.M.', 'UTC', true, '2026-01-05T12:15:00.000Z'],
    ['2026-01-05 11:59:59 PM', 'UTC', true, '2026-01-05T23:59:59.000Z'],
    // Leap day exists in 2028.
    ['29.02.2028 10:00', 'UTC', true, '2028-02-29T10:00:00.000Z'],
    // Daylight saving: wall time in the zone, not a fixed offset.
    ['2026-07-01 10:00', 'Europe/Bucharest', true, '2026-07-01T07:00:00.000Z'],
  ])('%j in %s (dayFirst %s) is %s', (cell, tz, dayFirst, expected) => {
    expect(parseImportDate(cell, tz, dayFirst)).toBe(expected);
  });

  test.each([
    ['2026-01-05'],
    ['05.01.26 10:30'],
    ['1736073000'],
    [''],
    ['31.02.2026 10:00'],
    ['29.02.2026 10:00'],
    ['2026-04-31 10:00'],
    ['2026-13-01 10:00'],
    ['2026-01-00 10:00'],
    ['2026-01-05 24:00'],
    ['2026-01-05 10:60'],
    ['2026-01-05 10:30:60'],
    ['2026-01-05 10:30:99'],
    ['2026-01-05 13:00 PM'],
    ['2026-01-05 0:30 AM'],
    ['2026-01-05T25:00:00Z'],
    ['2026-02-30T10:00:00Z'],
    ['hello T world Z'],
  ])('%j is unreadable', (cell) => {
    expect(parseImportDate(cell, 'UTC', true)).toBeNull();
  });

  it('gives none for an unknown zone instead of throwing', () => {
    expect(parseImportDate('2026-01-05 10:00', 'Not/AZone', true)).toBeNull();
  });

  it('reads day-month by default', () => {
    expect(parseImportDate('05/01/2026 10:30', 'UTC')).toBe('2026-01-05T10:30:00.000Z');
  });
});

describe('parseImportDirection', () => {
  test.each([
    ['Buy', 'long'],
    ['LONG', 'long'],
    ['Sell Limit', 'short'],
    ['buy-stop', 'long'],
    ['short', 'short'],
    ['Balance', null],
    ['buy_limit', null],
    ['buyer', null],
    ['', null],
    [undefined, null],
  ])('%j reads %s', (cell, expected) => {
    expect(parseImportDirection(cell)).toBe(expected);
  });
});

describe('matchInstrument', () => {
  const list = [
    instrument('x', 'XAUUSD'),
    instrument('b', 'BTCUSD'),
    instrument('u30', 'US30'),
    instrument('u300', 'US300'),
    instrument('n', 'NAS100'),
  ];

  test.each([
    ['XAUUSD.m', 'XAUUSD'],
    ['xauusd.pro', 'XAUUSD'],
    ['GOLD', 'XAUUSD'],
    ['XAU', 'XAUUSD'],
    ['XAUEUR', 'XAUUSD'],
    ['BTC', 'BTCUSD'],
    ['US30.cash', 'US30'],
    ['US300', 'US30'],
    ['USTEC', 'NAS100'],
    ['DJ30', 'US30'],
  ])('%j finds %s', (symbol, expected) => {
    expect(matchInstrument(symbol, list)?.symbol).toBe(expected);
  });

  test.each([[''], ['.-/'], [null], ['EURUSD'], ['SILVER']])('%j finds nothing', (symbol) => {
    expect(matchInstrument(symbol, list)).toBeNull();
  });

  it('tries only the first alias group that the text begins with', () => {
    // "XAUUSD" only exists as "GOLD" here; "XAGUSD" is not in the list.
    expect(matchInstrument('XAG', [instrument('g', 'GOLDSPOT')])).toBeNull();
    expect(matchInstrument('XAU', [instrument('g', 'GOLDSPOT')])?.id).toBe('g');
  });
});

describe('duplicateKeys', () => {
  it('writes the shape with the open minute, two-decimal lots and the shortest entry', () => {
    expect(
      duplicateKeys({ open_time: '2026-01-05T10:30:59.999Z', lots: 1, entry: 2345.5, external_id: null }, 'XAUUSD'),
    ).toEqual(['k:XAUUSD|2026-01-05T10:30|1.00|2345.5']);
  });

  it('adds the ticket key and keeps a ticketed shape apart', () => {
    expect(
      duplicateKeys({ open_time: '2026-01-05T10:30:00Z', lots: 0.5, entry: 100, external_id: ' 42 ' }, 'US30'),
    ).toEqual(['kt:US30|2026-01-05T10:30|0.50|100', 'id:42']);
  });

  it('treats a broker id as no file ticket', () => {
    expect(
      duplicateKeys({ open_time: '2026-01-05T10:30:00Z', lots: 1, entry: 1.0825, external_id: 'tl:7:9' }, 'EURUSD'),
    ).toEqual(['k:EURUSD|2026-01-05T10:30|1.00|1.0825', 'id:tl:7:9']);
  });

  it('gives only the id key for an unreadable open time', () => {
    expect(duplicateKeys({ open_time: 'garbage', lots: 1, entry: 1, external_id: 'a' }, 'X')).toEqual(['id:a']);
  });
});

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

  it('marks the second of two equal rows as a duplicate, seconds apart', () => {
    const rows = [
      row({ Ticket: '', 'Open time': '2026.01.05 09:00:10' }),
      row({ Ticket: '', 'Open time': '2026.01.05 09:00:50' }),
    ];
    const [a, b] = parseImportRows(rows, mapping, options());
    expect(a.status).toBe('ok');
    expect(b).toMatchObject({ status: 'duplicate', message: 'Already in this account', line: 3 });
    expect(b.trade).toBeDefined();
    expect(b.warnings).toEqual([]);
  });

  it('never takes rows with different tickets for duplicates on shape alone', () => {
    const rows = [row({ Ticket: 'A1' }), row({ Ticket: 'A2' }), row({ Ticket: 'A1' })];
    expect(parseImportRows(rows, mapping, options()).map((c) => c.status)).toEqual(['ok', 'ok', 'duplicate']);
  });

  test.each([
    ['a ticket already imported, whatever its times', { 'Open time': '2026.01.04 23:00' }, ['id:1001']],
    ['a hand-logged trade of the same shape', { Ticket: '555' }, ['k:XAUUSD|2026-01-05T09:00|1.00|2345.5']],
    [
      'a synchronised trade of the same shape',
      { Ticket: '555' },
      ['k:XAUUSD|2026-01-05T09:00|1.00|2345.5', 'id:tl:1:77'],
    ],
    [
      'a ticketed trade of the same shape, row without ticket',
      { Ticket: '' },
      ['kt:XAUUSD|2026-01-05T09:00|1.00|2345.5', 'id:9'],
    ],
  ])('finds %s', (_name, over, existing) => {
    const [c] = parseImportRows([row(over)], mapping, options({ existing: new Set(existing) }));
    expect(c.status).toBe('duplicate');
  });

  it('does not take a row with its own ticket for a ticketed trade of the same shape', () => {
    const existing = new Set(['kt:XAUUSD|2026-01-05T09:00|1.00|2345.5', 'id:9']);
    const [c] = parseImportRows([row({ Ticket: '10' })], mapping, options({ existing }));
    expect(c.status).toBe('ok');
    expect(existing.size).toBe(2); // the caller's set is left alone
  });

  it('does not add the keys of a duplicate row', () => {
    const existing = new Set(['id:1001']);
    const rows = [row(), row({ Ticket: '', 'Open price': '2345.50' })];
    // The first is a duplicate by ticket; its shape was never remembered, so the second is new.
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
