import { describe, expect, it, test } from 'vitest';
import { presetInstrument, type Instrument, type SessionWindow } from '..';
import {
  WARN_NO_STOP,
  WARN_STOP_PAST_ENTRY,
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
