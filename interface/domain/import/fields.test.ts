import { describe, expect, it, test } from 'vitest';
import { autoMapColumns, importFields } from './fields';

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
