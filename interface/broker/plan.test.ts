import { describe, expect, it, test } from 'vitest';
import { blankTrade, presetInstrument, type Instrument, type SessionWindow, type Trade } from '../domain';
import type { ClosedPosition, OpenPosition } from './decode';
import { commissionFor, planSync, type PlanInput } from './plan';

const SINCE = Date.UTC(2026, 0, 5, 0, 0);
const T0 = Date.UTC(2026, 0, 5, 9, 0);

const xau: Instrument = { id: 'i-xau', ...presetInstrument('XAUUSD') };
const eur: Instrument = {
  ...xau,
  id: 'i-eur',
  symbol: 'EURUSD',
  contract_size: 100000,
  value_per_unit_per_lot: 100000,
  price_decimals: 5,
};
const btc: Instrument = { ...xau, id: 'i-btc', symbol: 'BTCUSD', contract_size: 1, value_per_unit_per_lot: 1 };

const windows: SessionWindow[] = [{ name: 'London', start: '08:00', end: '12:00', tz: 'UTC', enabled: true }];

function trade(over: Partial<Trade>): Trade {
  return blankTrade({
    id: 't',
    account_id: 'acc',
    instrument_id: 'i-xau',
    direction: 'long',
    open_time: new Date(T0).toISOString(),
    entry: 2000,
    lots: 1,
    session: 'London',
    setup: 'General',
    entry_reason: 'x',
    source: 'import',
    needs_reflection: true,
    reason_pending: true,
    created_at: '',
    updated_at: '',
    ...over,
  });
}

function openPos(over: Partial<OpenPosition>): OpenPosition {
  return {
    positionId: 'P1',
    instrumentId: '100',
    direction: 'long',
    lots: 1,
    entry: 2000,
    openMs: T0,
    stop: 1990,
    takeProfit: null,
    unrealizedPl: 12.5,
    ...over,
  };
}

function closedPos(over: Partial<ClosedPosition>): ClosedPosition {
  return {
    positionId: 'C1',
    instrumentId: '100',
    direction: 'long',
    lots: 2,
    entry: 101,
    exit: 105,
    openMs: T0,
    closeMs: T0 + 3_600_000,
    stop: null,
    takeProfit: null,
    ...over,
  };
}

function input(over: Partial<PlanInput> = {}): PlanInput {
  return {
    account: { id: 'acc' },
    accNum: '7',
    trades: [],
    instruments: [xau, eur, btc],
    symbolOf: new Map([
      ['100', 'XAUUSD.pro'],
      ['200', 'EURUSD'],
      ['300', 'DE40'],
      ['400', 'BTCUSD'],
    ]),
    open: [],
    closed: [],
    sinceMs: SINCE,
    commissions: {},
    windows,
    setup: 'Breakout',
    ...over,
  };
}

describe('planSync: new open positions', () => {
  it('builds an open trade record', () => {
    const plan = planSync(input({ open: [openPos({})] }));
    expect(plan.inserts).toEqual([
      {
        account_id: 'acc',
        instrument_id: 'i-xau',
        direction: 'long',
        open_time: '2026-01-05T09:00:00.000Z',
        entry: 2000,
        stop: 1990,
        take_profit: null,
        lots: 1,
        session: 'London',
        h1_bias: null,
        had_sweep: null,
        setup: 'Breakout',
        entry_reason: 'Auto-logged from TradeLocker. Write your entry reason.',
        checklist: { h1_bias: null, inside_session: true, sweep: false, bos: false, fvg: false },
        source: 'import',
        needs_reflection: true,
        reason_pending: true,
        external_id: 'tl:7:P1',
        status: 'open',
        close_time: null,
        exit: null,
        pnl_usd: null,
        fees: 0,
        current_floating_pnl_usd: 12.5,
      },
    ]);
    expect(plan).toMatchObject({ closes: [], floating: [], unknownSymbols: [], skippedDuplicates: 0 });
  });

  test.each([
    ['exactly at the start instant', SINCE, 1],
    ['1 ms before it', SINCE - 1, 0],
  ])('a position opened %s', (_name, openMs, count) => {
    expect(planSync(input({ open: [openPos({ openMs })] })).inserts).toHaveLength(count);
  });

  it('uses "General" without a setup and "other" outside every window', () => {
    const [record] = planSync(input({ setup: '', open: [openPos({ openMs: Date.UTC(2026, 0, 5, 20) })] })).inserts;
    expect(record).toMatchObject({ setup: 'General', session: 'other', checklist: { inside_session: false } });
  });

  it('reports each unmatched broker name once, the id standing in for a missing name', () => {
    const plan = planSync(
      input({
        open: [
          openPos({ positionId: 'a', instrumentId: '300' }),
          openPos({ positionId: 'b', instrumentId: '300' }),
          openPos({ positionId: 'c', instrumentId: '999' }),
        ],
      }),
    );
    expect(plan.inserts).toEqual([]);
    expect(plan.unknownSymbols).toEqual(['DE40', '999']);
  });

  it('drops a position that looks like a hand-logged trade, at every run, and leaves that trade alone', () => {
    const manual = trade({ id: 'm', source: 'manual', open_time: new Date(T0 + 15 * 60_000).toISOString() });
    const plan = planSync(input({ trades: [manual], open: [openPos({})] }));
    expect(plan).toMatchObject({ inserts: [], floating: [], closes: [], skippedDuplicates: 1 });
  });

  it('never takes broker trades for duplicates of one another', () => {
    const other = trade({ id: 'b', external_id: 'tl:7:OTHER' });
    const plan = planSync(input({ trades: [other], open: [openPos({})] }));
    expect(plan.inserts).toHaveLength(1);
    expect(plan.skippedDuplicates).toBe(0);
  });

  it('treats a position logged in another journal account as new for this one', () => {
    const elsewhere = trade({ id: 'x', account_id: 'other', external_id: 'tl:7:P1' });
    expect(planSync(input({ trades: [elsewhere], open: [openPos({})] })).inserts).toHaveLength(1);
  });
});

describe('planSync: known trades', () => {
  test.each([
    ['a new figure', 10, 12.5, [{ id: 'k', pnl: 12.5 }]],
    ['the same figure', 12.5, 12.5, []],
    ['a figure that turned empty', 12.5, null, [{ id: 'k', pnl: null }]],
    ['a first figure', null, 3, [{ id: 'k', pnl: 3 }]],
    ['still no figure', null, null, []],
  ])('an open trade with %s', (_name, stored, broker, floating) => {
    const known = trade({ id: 'k', external_id: 'tl:7:P1', current_floating_pnl_usd: stored });
    const plan = planSync(input({ trades: [known], open: [openPos({ unrealizedPl: broker })] }));
    expect(plan.floating).toEqual(floating);
    expect(plan.inserts).toEqual([]);
  });

  it('updates a known trade opened before the start instant, whatever its source', () => {
    const known = trade({ id: 'k', source: 'manual', external_id: 'tl:7:P1', current_floating_pnl_usd: 1 });
    const plan = planSync(input({ trades: [known], open: [openPos({ openMs: SINCE - 86_400_000 })] }));
    expect(plan.floating).toEqual([{ id: 'k', pnl: 12.5 }]);
  });

  it('gives a closed known trade no floating entry and no close', () => {
    const known = trade({ id: 'k', status: 'closed', external_id: 'tl:7:C1', close_time: new Date(T0).toISOString() });
    const plan = planSync(input({ trades: [known], open: [openPos({ positionId: 'C1' })], closed: [closedPos({})] }));
    expect(plan).toMatchObject({ inserts: [], closes: [], floating: [] });
  });

  it('closes a known open trade with the average exit, fees and the journal profit', () => {
    const known = trade({ id: 'k', external_id: 'tl:7:C1', entry: 101, lots: 2 });
    const plan = planSync(
      input({
        trades: [known],
        closed: [closedPos({ openMs: T0, closeMs: SINCE - 10 })],
        commissions: { XAUUSD: { perLot: 3.5, pct: 0 } },
      }),
    );
    // A known trade closes even when its close lies before the start instant; the
    // close instant is never before the opening.
    expect(plan.closes).toEqual([
      { id: 'k', input: { exit: 105, close_time: '2026-01-05T09:00:00.000Z', pnl_usd: 793, fees: 7 } },
    ]);
    expect(plan.inserts).toEqual([]);
  });

  it('lets the later of two trades with one external id win', () => {
    const first = trade({ id: 'first', external_id: 'tl:7:P1', current_floating_pnl_usd: 0 });
    const second = trade({ id: 'second', external_id: 'tl:7:P1', current_floating_pnl_usd: 0 });
    expect(planSync(input({ trades: [first, second], open: [openPos({})] })).floating).toEqual([
      { id: 'second', pnl: 12.5 },
    ]);
  });

  it('leaves a known open trade open when its instrument no longer matches', () => {
    const known = trade({ id: 'k', external_id: 'tl:7:C1' });
    const plan = planSync(input({ trades: [known], closed: [closedPos({ instrumentId: '300' })] }));
    expect(plan).toMatchObject({ closes: [], unknownSymbols: ['DE40'] });
  });
});

describe('planSync: closed positions', () => {
  it('inserts a position that opened before the start and closed after it', () => {
    const plan = planSync(input({ closed: [closedPos({ openMs: SINCE - 1000, closeMs: SINCE })] }));
    expect(plan.inserts).toEqual([
      expect.objectContaining({
        status: 'closed',
        open_time: new Date(SINCE - 1000).toISOString(),
        close_time: new Date(SINCE).toISOString(),
        entry: 101,
        exit: 105,
        lots: 2,
        fees: 0,
        pnl_usd: 800,
        external_id: 'tl:7:C1',
      }),
    ]);
    expect(plan.inserts[0]).not.toHaveProperty('current_floating_pnl_usd');
  });

  it('passes over an unknown position closed before the start', () => {
    expect(planSync(input({ closed: [closedPos({ closeMs: SINCE - 1 })] })).inserts).toEqual([]);
  });

  test.each([
    ['a long', 'long', 1.1, 1.095, -500],
    ['a short', 'short', 1.1, 1.095, 500],
  ] as const)('%s on EURUSD from 1.1000 to 1.0950 makes %d', (_name, direction, entry, exit, pnl) => {
    const plan = planSync(input({ closed: [closedPos({ instrumentId: '200', direction, entry, exit, lots: 1 })] }));
    expect(plan.inserts[0].pnl_usd).toBe(pnl);
  });

  it('orders open inserts first, then closed ones and closes by close time', () => {
    const knownA = trade({ id: 'ka', external_id: 'tl:7:KA' });
    const knownB = trade({ id: 'kb', external_id: 'tl:7:KB' });
    const plan = planSync(
      input({
        trades: [knownA, knownB],
        open: [
          openPos({ positionId: 'O2', openMs: T0 + 2 }),
          openPos({ positionId: 'O1', instrumentId: '200', openMs: T0 + 1 }),
        ],
        closed: [
          closedPos({ positionId: 'KB', closeMs: T0 + 9000 }),
          closedPos({ positionId: 'N2', instrumentId: '400', closeMs: T0 + 8000 }),
          closedPos({ positionId: 'KA', closeMs: T0 + 5000 }),
          closedPos({ positionId: 'N1', instrumentId: '400', closeMs: T0 + 7000 }),
        ],
      }),
    );
    expect(plan.inserts.map((t) => t.external_id)).toEqual(['tl:7:O2', 'tl:7:O1', 'tl:7:N1', 'tl:7:N2']);
    expect(plan.closes.map((c) => c.id)).toEqual(['ka', 'kb']);
  });

  it('drops a closed position matching a file-imported trade by profit and close time', () => {
    const imported = trade({
      id: 'f',
      status: 'closed',
      external_id: '12345',
      open_time: new Date(T0 - 3_600_000).toISOString(),
      close_time: new Date(T0 + 7_200_000).toISOString(),
      pnl_usd: 800,
    });
    const plan = planSync(input({ trades: [imported], closed: [closedPos({})] }));
    expect(plan).toMatchObject({ inserts: [], skippedDuplicates: 1 });
  });
});

describe('commissionFor', () => {
  test.each([
    ['per lot', { XAUUSD: { perLot: 3.5, pct: 0 } }, 'XAUUSD', 2, 2000, xau, 7],
    ['per cent of value', { BTCUSD: { perLot: 0, pct: 0.1 } }, 'BTCUSD', 1, 50000, btc, 50],
    ['both, rounded to cents', { XAUUSD: { perLot: 1.005, pct: 0.001 } }, 'XAUUSD', 1, 2000, xau, 3.01],
    ['the key in upper case', { 'XAUUSD.PRO': { perLot: 2, pct: 0 } }, 'xauusd.pro', 1, 1, xau, 2],
    ['no entry', { XAUUSD: { perLot: 2, pct: 0 } }, 'EURUSD', 1, 1, eur, 0],
    ['an inherited property name', {}, 'constructor', 1, 1, xau, 0],
  ])('%s', (_name, table, key, lots, entry, instrument, fee) => {
    expect(commissionFor(table, key, lots, entry, instrument)).toBe(fee);
  });

  it('falls back to the broker name when the journal symbol has no entry', () => {
    const plan = planSync(
      input({ closed: [closedPos({ lots: 1 })], commissions: { 'XAUUSD.PRO': { perLot: 5, pct: 0 } } }),
    );
    expect(plan.inserts[0]).toMatchObject({ fees: 5, pnl_usd: 395 });
  });
});
