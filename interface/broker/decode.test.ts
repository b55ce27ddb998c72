import { describe, expect, it, test } from 'vitest';
import {
  DEFAULT_COLUMNS,
  closedPositions,
  columnLayout,
  decodeRows,
  mapOrders,
  openPositions,
  protectiveLevel,
  type BrokerOrder,
} from './decode';

/** A history or working order with sensible defaults. */
function order(over: Partial<BrokerOrder>): BrokerOrder {
  return {
    id: 'o',
    instrumentId: '7',
    side: 'long',
    status: 'filled',
    filledQty: 1,
    avgPrice: 100,
    price: null,
    stopPrice: null,
    createdMs: null,
    modifiedMs: null,
    isOpen: null,
    positionId: 'p1',
    stopLoss: null,
    stopLossType: null,
    takeProfit: null,
    takeProfitType: null,
    ...over,
  };
}

describe('columnLayout', () => {
  const config = {
    d: {
      positionsConfig: { columns: [{ id: 'side' }, { id: 'id' }] },
      ordersConfig: { columns: [{ id: 'id' }, { id: 3 }] },
      ordersHistoryConfig: { columns: [] },
    },
  };

  test.each([
    ['positionsConfig', ['side', 'id']],
    ['ordersConfig', null],
    ['ordersHistoryConfig', null],
    ['missing', null],
  ])('%s gives %j', (key, expected) => {
    expect(columnLayout(config, key)).toEqual(expected);
  });

  test.each([[null], ['text'], [{}], [{ d: null }], [{ d: { positionsConfig: { columns: 'x' } } }]])(
    'an unusable reply %j gives none',
    (reply) => {
      expect(columnLayout(reply, 'positionsConfig')).toBeNull();
    },
  );
});

describe('decodeRows', () => {
  it('names cells by column id and writes them as text', () => {
    expect(decodeRows(['a', 'b', 'c', 'd', 'e'], [['x', 1.5, true, null], []])).toEqual([
      { a: 'x', b: '1.5', c: 'true', d: null, e: null },
      { a: null, b: null, c: null, d: null, e: null },
    ]);
  });

  test.each([[undefined], [null], [{}], ['rows']])('rows %j give an empty list', (rows) => {
    expect(decodeRows(['a'], rows)).toEqual([]);
  });

  it('decodes columns in another order by their ids', () => {
    const layout = ['side', 'id', 'qty', 'avgPrice', 'openDate', 'tradableInstrumentId'];
    const [p] = openPositions(decodeRows(layout, [['sell', 'P9', '2', '1.1', 1700000000000, 42]]), []);
    expect(p).toMatchObject({ positionId: 'P9', direction: 'short', lots: 2, entry: 1.1, instrumentId: '42' });
  });
});

describe('mapOrders', () => {
  it('decodes a default-layout order row', () => {
    const row = [
      '11',
      '42',
      'r',
      '2',
      'BUY',
      'market',
      'Filled',
      '2',
      '100.5',
      '0',
      '',
      'GTC',
      null,
      1000,
      2000,
      true,
      'P1',
      95,
      'ABSOLUTE',
      110,
      'offset',
      's',
    ];
    expect(mapOrders(decodeRows(DEFAULT_COLUMNS.orders, [row]))).toEqual([
      {
        id: '11',
        instrumentId: '42',
        side: 'long',
        status: 'filled',
        filledQty: 2,
        avgPrice: 100.5,
        price: 0,
        stopPrice: null,
        createdMs: 1000,
        modifiedMs: 2000,
        isOpen: true,
        positionId: 'P1',
        stopLoss: 95,
        stopLossType: 'absolute',
        takeProfit: 110,
        takeProfitType: 'offset',
      },
    ]);
  });

  it('drops orders without id or side and defaults the rest', () => {
    const records = decodeRows(DEFAULT_COLUMNS.orders, [
      ['', '1', '', '', 'buy'],
      ['2', '1', '', '', 'hold'],
      ['3', null, '', '', 'sell', '', null, 'x', null, null, null, null, null, 'soon', null, 'false', ''],
    ]);
    expect(mapOrders(records)).toEqual([
      expect.objectContaining({
        id: '3',
        instrumentId: '',
        side: 'short',
        status: '',
        filledQty: 0,
        avgPrice: null,
        createdMs: null,
        isOpen: false,
        positionId: null,
      }),
    ]);
  });
});

describe('protectiveLevel', () => {
  test.each([
    [95, null, 'long', 100, 'stop', 95],
    [100, null, 'long', 100, 'stop', null],
    [101, null, 'long', 100, 'stop', null],
    [105, null, 'short', 100, 'stop', 105],
    [95, null, 'short', 100, 'stop', null],
    [110, null, 'long', 100, 'target', 110],
    [90, null, 'short', 100, 'target', 90],
    [110, null, 'short', 100, 'target', null],
    [95, 'absolute', 'long', 100, 'stop', 95],
    [95, 'ABSOLUTE', 'long', 100, 'stop', 95],
    [95, '', 'long', 100, 'stop', 95],
    [95, 'offset', 'long', 100, 'stop', null],
    [0, null, 'short', 100, 'target', null],
    [-5, null, 'long', 100, 'stop', null],
    [null, null, 'long', 100, 'stop', null],
  ] as const)('%s (%s) as %s %s at entry %s gives %s', (price, type, direction, entry, kind, expected) => {
    expect(protectiveLevel(price, type, direction, entry, kind)).toBe(expected);
  });
});

describe('openPositions', () => {
  const working = mapOrders(
    decodeRows(DEFAULT_COLUMNS.orders, [
      ['SL1', '7', '', '1', 'sell', 'stop', 'new', '0', null, null, 95],
      ['TP1', '7', '', '1', 'sell', 'limit', 'new', '0', null, 110, null],
      ['SL2', '7', '', '1', 'sell', 'stop', 'new', '0', null, 98, null],
      ['TP2', '7', '', '1', 'sell', 'limit', 'new', '0', null, null, 90],
    ]),
  );
  /** A position row: the base row with the cells at the given indexes replaced. */
  const row = (over: Record<number, unknown>) => {
    const base: unknown[] = ['P1', '7', 'r', 'buy', '1.5', '100', 'SL1', 'TP1', 1700000000000, '-12.5', 's'];
    for (const [i, v] of Object.entries(over)) base[Number(i)] = v;
    return base;
  };
  const decode = (rows: unknown[][]) => openPositions(decodeRows(DEFAULT_COLUMNS.positions, rows), working);

  it('reads a position with its protective orders', () => {
    expect(decode([row({})])).toEqual([
      {
        positionId: 'P1',
        instrumentId: '7',
        direction: 'long',
        lots: 1.5,
        entry: 100,
        openMs: 1700000000000,
        stop: 95,
        takeProfit: 110,
        unrealizedPl: -12.5,
      },
    ]);
  });

  it('falls back to the other price of a protective order and drops wrong sides', () => {
    // SL2 has only a limit price (98, below entry); TP2 only a stop price (90, below a long's entry).
    const [p] = decode([row({ 6: 'SL2', 7: 'TP2' })]);
    expect(p).toMatchObject({ stop: 98, takeProfit: null });
  });

  it('leaves stop and target empty when their orders are unknown', () => {
    const [p] = decode([row({ 6: 'nope', 7: '', 9: null })]);
    expect(p).toMatchObject({ stop: null, takeProfit: null, unrealizedPl: null });
  });

  test.each([
    ['no id', { 0: '' }, 0],
    ['no side', { 3: 'flat' }, 0],
    ['no entry', { 5: '' }, 0],
    ['zero lots', { 4: '0' }, 0],
    ['no open time', { 8: null }, 0],
    ['an impossible open time', { 8: 1e20 }, 0],
  ])('skips a row with %s', (_name, over, count) => {
    expect(decode([row(over as Record<number, unknown>)])).toHaveLength(count);
  });
});

describe('closedPositions', () => {
  it('averages scaled-in fills and the closing fills', () => {
    const history = [
      order({ id: 'c', side: 'short', filledQty: 2, avgPrice: 105, modifiedMs: 3000 }),
      order({
        id: 'a',
        filledQty: 1,
        avgPrice: 100,
        modifiedMs: 1000,
        isOpen: true,
        stopLoss: 95,
        stopLossType: 'absolute',
        takeProfit: 120,
      }),
      order({ id: 'b', filledQty: 1, avgPrice: 102, modifiedMs: 2000 }),
    ];
    expect(closedPositions(history)).toEqual([
      {
        positionId: 'p1',
        instrumentId: '7',
        direction: 'long',
        lots: 2,
        entry: 101,
        exit: 105,
        openMs: 1000,
        closeMs: 3000,
        stop: 95,
        takeProfit: 120,
      },
    ]);
  });

  test.each([
    ['partly closed', 1.5, false],
    ['closed within the tolerance', 1.9999999995, true],
    ['reversed (more sold than bought)', 3, true],
  ])('a long of 2 lots %s', (_name, sold, isClosed) => {
    const history = [
      order({ filledQty: 2, modifiedMs: 1 }),
      order({ side: 'short', filledQty: sold, avgPrice: 110, modifiedMs: 2 }),
    ];
    expect(closedPositions(history).length).toBe(isClosed ? 1 : 0);
  });

  it('takes the opening order by isOpen, else the first by time', () => {
    const byFlag = [
      order({ side: 'short', filledQty: 1, avgPrice: 90, modifiedMs: 5, isOpen: false }),
      order({ side: 'long', filledQty: 1, avgPrice: 100, modifiedMs: 1, isOpen: true }),
    ];
    expect(closedPositions(byFlag)[0]).toMatchObject({ direction: 'long', entry: 100, exit: 90 });
    const byTime = [
      order({ side: 'long', filledQty: 1, avgPrice: 100, createdMs: 9 }),
      order({ side: 'short', filledQty: 1, avgPrice: 99, createdMs: 4 }),
    ];
    expect(closedPositions(byTime)[0]).toMatchObject({
      direction: 'short',
      entry: 99,
      exit: 100,
      openMs: 4,
      closeMs: 9,
    });
  });

  it('ignores unfilled, unpriced and position-less orders', () => {
    const history = [
      order({ filledQty: 1, modifiedMs: 1 }),
      order({ side: 'short', status: 'cancelled', modifiedMs: 2 }),
      order({ side: 'short', avgPrice: null, modifiedMs: 3 }),
      order({ side: 'short', filledQty: 0, modifiedMs: 4 }),
      order({ side: 'short', positionId: null, modifiedMs: 5 }),
    ];
    expect(closedPositions(history)).toEqual([]);
  });

  it('yields nothing when only the closing fills are in the history', () => {
    expect(closedPositions([order({ side: 'short', isOpen: false })])).toEqual([]);
  });

  it('drops a stop of another type than absolute and sorts by close time', () => {
    const history = [
      order({ positionId: 'late', modifiedMs: 1, stopLoss: 90, stopLossType: 'trailing' }),
      order({ positionId: 'late', side: 'short', modifiedMs: 50 }),
      order({ positionId: 'early', modifiedMs: 2 }),
      order({ positionId: 'early', side: 'short', modifiedMs: 10 }),
    ];
    const result = closedPositions(history);
    expect(result.map((p) => p.positionId)).toEqual(['early', 'late']);
    expect(result[1].stop).toBeNull();
  });
});
