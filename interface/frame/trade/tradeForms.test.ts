import { describe, expect, it } from 'vitest';
import { testAccount, testInstrument, testTrade } from '../../storage/testing/journalFixture';
import type { Instrument } from '../../domain';
import { fromLocalInput, toLocalInput } from '../../kit/format';
import { emptyChecklist } from './checklist';
import {
  closeCheck,
  closeErrors,
  defaultInstrumentId,
  editedInstant,
  openTradeFields,
  type OpenFieldsInput,
  completeMissing,
  distanceText,
  drawdownPreview,
  editErrors,
  lotSizeNote,
  openFormFigures,
  pastFormMissing,
  pnlFromPrices,
  stopWrongSide,
  takeProfitWrongSide,
  type OpenFormInput,
  type PastFormInput,
} from './tradeForms';

const gold = testInstrument();
const eurusd: Instrument = {
  ...testInstrument('ins-2', 'EURUSD'),
  contract_size: 100000,
  value_per_unit_per_lot: 100000,
  pip_size: 0.0001,
  price_decimals: 5,
  distance_unit: 'pips',
};
const account = testAccount('acc-1', { risk_per_trade_usd: 15, max_lot: 0.5 });

const open = (fields: Partial<OpenFormInput>): OpenFormInput => ({
  account,
  instrument: gold,
  direction: 'long',
  entry: 2000,
  stop: 1990,
  tp: 2020,
  lots: 0.015,
  reason: 'Sweep then BOS',
  blown: false,
  ...fields,
});

describe('open-trade form figures', () => {
  it.each([
    ['a complete form', {}, []],
    [
      'nothing chosen',
      { account: null, instrument: null, entry: null, stop: null, lots: null, tp: null, reason: ' ' },
      ['Pick an account', 'Pick an instrument', 'Entry price', 'Stop loss', 'Lot size', 'Reason for entry'],
    ],
    [
      'a stop above a BUY entry',
      { entry: 1.1, stop: 1.105, tp: null, instrument: eurusd },
      ['Stop must be below entry for a BUY'],
    ],
    ['a stop below a SELL entry', { direction: 'short' as const, tp: 1980 }, ['Stop must be above entry for a SELL']],
    ['negative prices and lots', { entry: -1, stop: -2, lots: -1, tp: null }, ['Entry price', 'Stop loss', 'Lot size']],
    ['a take profit below a BUY entry', { tp: 1995 }, ['Take profit is on the wrong side of entry']],
    [
      'a blown account',
      { blown: true },
      ['This account is blown: reset it first (Trade button) or pick another account'],
    ],
  ])('%s lists what is missing', (_name, fields, missing) => {
    expect(openFormFigures(open(fields)).missing).toEqual(missing);
  });

  it('reports the stop of a BUY above the entry as the wrong side', () => {
    const f = openFormFigures(open({ entry: 1.1, stop: 1.105, tp: null, instrument: eurusd }));
    expect(f.wrongSide).toBe(true);
    expect(f.stopSide).toBe('short');
  });

  it('computes risk, reward, planned R and distances', () => {
    const f = openFormFigures(open({ lots: 0.02 }));
    expect(f).toMatchObject({
      stopDistance: 10,
      riskAmount: 20,
      rewardAmount: 40,
      plannedR: 2,
      distanceText: '$10.00',
      tpDistanceText: '$20.00',
      planPct: 133,
    });
    expect(
      openFormFigures(open({ instrument: eurusd, entry: 1.1, stop: 1.0985, tp: 1.103, lots: 0.1 })).distanceText,
    ).toBe('15.0 pips');
  });

  it.each([
    ['equal to the plan', 0.015, false],
    ['one cent above the plan', 0.01501, true],
  ])('risk %s', (_name, lots, warn) => {
    // 10 × 0.015 × 100 = 15.00; 0.01501 lots rounds to 15.01.
    expect(openFormFigures(open({ lots })).riskAbovePlan).toBe(warn);
  });

  it.each([
    [0.5, false],
    [0.51, true],
  ])('lots %s against a max of 0.5', (lots, over) => {
    expect(openFormFigures(open({ lots })).overMaxLot).toBe(over);
  });

  it('never shows Infinity or NaN: a zero plan, an equal stop, a zero pip size', () => {
    const zeroPlan = openFormFigures(open({ account: { risk_per_trade_usd: 0, max_lot: null } }));
    expect(zeroPlan.planPct).toBeNull();
    const equal = openFormFigures(open({ stop: 2000 }));
    expect(equal).toMatchObject({ stopSide: null, riskAmount: 0, plannedR: null, distanceText: '—' });
    expect(equal.missing).toEqual([]);
    expect(distanceText(10, { distance_unit: 'pips', pip_size: 0 })).toBe('—');
  });
});

describe("the lot tile's contract note", () => {
  // Ounces only for metals; an index or a coin on a price-unit contract counts plain units.
  it.each([
    ['gold', gold, '100 oz/lot'],
    ['silver', { ...gold, symbol: 'XAGUSD', contract_size: 5000 }, '5000 oz/lot'],
    ['an index', { ...gold, symbol: 'US30', contract_size: 1 }, '1 units/lot'],
    ['a coin', { ...gold, symbol: 'BTCUSD', contract_size: 1 }, '1 units/lot'],
    ['a pip instrument', eurusd, '100k/lot'],
  ])('%s', (_name, instrument, note) => {
    expect(lotSizeNote(instrument)).toBe(note);
  });
});

describe('take profit side', () => {
  it.each([
    ['long', 2000, 2010, false],
    ['long', 2000, 2000, true],
    ['long', 2000, 1990, true],
    ['short', 2000, 1990, false],
    ['short', 2000, -5, true],
    ['short', 2000, null, false],
  ] as const)('%s from %s with tp %s', (direction, entry, tp, wrong) => {
    expect(takeProfitWrongSide(direction, entry, tp)).toBe(wrong);
  });
});

describe('P&L from prices', () => {
  it.each([
    ['long 1 lot 2000 → 2010, fees 7', 'long', 2000, 2010, 1, 7, 993],
    ['long 0.5 lots 2000 → 2004, fees 3', 'long', 2000, 2004, 0.5, 3, 197],
    ['short 0.1 lots 2000 → 2010, no fees', 'short', 2000, 2010, 0.1, 0, -100],
    ['no exit', 'long', 2000, null, 1, 0, null],
  ] as const)('%s', (_name, direction, entry, exit, lots, fees, expected) => {
    expect(pnlFromPrices(direction, entry, exit, lots, gold, fees)).toBe(expected);
  });
});

describe('close check', () => {
  const base = {
    open_time: '2024-03-05T10:00:00Z',
    close_time: '2024-03-05T11:00:00Z',
    exit: 2010,
    pnl: 50,
    reflection: 'ok',
    followed: true,
    note: '',
  };
  it.each([
    ['a full log', {}, []],
    ['a close before the open', { close_time: '2024-03-05T09:00:00Z' }, ['Close time is before open time']],
    ['a rule break without a note', { followed: false }, ['Explain the rule break']],
    [
      'nothing answered',
      { exit: null, pnl: null, reflection: ' ', followed: null },
      [
        'Exit price is required',
        'P&L is required',
        'Reflection is required to close the trade',
        'Answer: did you follow your rules?',
      ],
    ],
  ])('%s', (_name, fields, errors) => {
    expect(closeErrors({ ...base, ...fields })).toEqual(errors);
  });
});

describe('past-trade form', () => {
  const past = (fields: Partial<PastFormInput>): PastFormInput => ({
    blown: false,
    account: {},
    instrument: {},
    openInstant: '2024-03-04T10:00:00Z',
    direction: 'long',
    entry: 2000,
    stop: 1990,
    lots: 0.1,
    reason: 'why',
    closeErrors: [],
    ...fields,
  });
  it.each([
    ['complete', {}, []],
    ['a BUY stop above the entry', { stop: 2010 }, ['Stop must be below entry']],
    ['a SELL stop below the entry', { direction: 'short' as const }, ['Stop must be above entry']],
    ['a zero stop', { stop: 0 }, ['Stop']],
    ['an unreadable open time', { openInstant: null }, ['Open time']],
    [
      'negative entry, stop and lots',
      { entry: -2000, stop: -1990, lots: -0.1 },
      ['Entry price', 'Stop loss', 'Lot size'],
    ],
    [
      'blown, with close errors',
      { blown: true, reason: '', closeErrors: ['P&L is required'] },
      ['This account is blown: reset it first or pick another account', 'Entry reason', 'P&L is required'],
    ],
  ])('%s', (_name, fields, missing) => {
    expect(pastFormMissing(past(fields))).toEqual(missing);
  });
});

describe('complete-log form', () => {
  it.each([
    ['long', 2000, 1990, false],
    ['long', 2000, 2000, true],
    ['short', 2000, 1990, true],
    ['short', 2000, null, false],
  ] as const)('%s from %s with stop %s', (direction, entry, stop, wrong) => {
    expect(stopWrongSide(direction, entry, stop)).toBe(wrong);
  });
  it('lists the reason, the stop and then the close errors', () => {
    expect(completeMissing(' ', true, ['Explain the rule break'])).toEqual([
      'Entry reason',
      'Stop is on the wrong side of entry',
      'Explain the rule break',
    ]);
  });
});

describe('edit check', () => {
  const candidate = {
    direction: 'long' as const,
    open_time: '2024-03-04T09:30:00Z',
    close_time: null,
    entry: 2000,
    stop: null,
    take_profit: null,
    exit: null,
    lots: 0.1,
    pnl_usd: null,
  };
  it.each([
    ['an imported trade without a stop', { status: 'open' as const, source: 'import' as const }, []],
    ['a manual trade without a stop', { status: 'open' as const, source: 'manual' as const }, ['Stop is required']],
    [
      'a closed trade without exit and P&L',
      { status: 'closed' as const, source: 'import' as const },
      ['Exit price is required', 'P&L is required', 'Close time is required'],
    ],
  ])('%s', (_name, trade, errors) => {
    expect(editErrors(candidate, trade)).toEqual(errors);
  });
});

describe('drawdown preview', () => {
  const prop = testAccount('acc-1', { max_dd_type: 'static', max_dd_pct: 10, daily_dd_pct: 5 });
  const openTrade = testTrade('t-open', {
    status: 'open',
    close_time: null,
    exit: null,
    pnl_usd: null,
    result: null,
    current_floating_pnl_usd: null,
  });
  const now = new Date('2024-03-05T12:00:00Z');
  it('shows only the before buffer while the P&L is unreadable', () => {
    expect(drawdownPreview(prop, [openTrade], 't-open', { pnl: null, closeTime: null, peak: null }, now)).toEqual({
      before: 1000,
      after: null,
    });
  });
  it('moves the buffer by the typed P&L', () => {
    expect(
      drawdownPreview(prop, [openTrade], 't-open', { pnl: -120, closeTime: '2024-03-05T11:00:00Z', peak: null }, now),
    ).toEqual({ before: 1000, after: 880 });
  });
});

describe('the instrument a form starts with', () => {
  it.each([
    ['the named one', [eurusd, gold], 'ins-2', 'ins-2'],
    ['XAUUSD when none is named', [eurusd, gold], undefined, 'ins-1'],
    ['the first without XAUUSD', [eurusd], undefined, 'ins-2'],
    ['none without instruments', [], undefined, ''],
  ])('%s', (_name, instruments, wanted, id) => {
    expect(defaultInstrumentId(instruments, wanted)).toBe(id);
  });
});

describe('the close log a close check lets through', () => {
  const settled = {
    open_time: '2024-03-05T10:00:00Z',
    close_time: '2024-03-05T11:00:00Z',
    exit: 2010,
    pnl: 50,
    fees: 3.5,
    peak: null,
    reflection: '  Held to target  ',
    followed: true,
    tags: [],
    note: '',
  };
  it.each([
    [
      'a full log, texts trimmed',
      {},
      {
        exit: 2010,
        close_time: '2024-03-05T11:00:00Z',
        pnl_usd: 50,
        fees: 3.5,
        peak_floating_profit_usd: null,
        reflection: 'Held to target',
        followed_rules: true,
        mistake_tags: [],
        rule_break_notes: null,
      },
    ],
    [
      'a kept plan sends no note, even a typed one',
      { note: 'typed before switching back', peak: 80 },
      { rule_break_notes: null, peak_floating_profit_usd: 80 },
    ],
    [
      'a broken plan sends its note and tags as picked',
      { followed: false, note: ' moved the stop ', tags: ['off-setup', 'moved stop'] },
      { followed_rules: false, rule_break_notes: 'moved the stop', mistake_tags: ['off-setup', 'moved stop'] },
    ],
  ])('%s', (_name, fields, close) => {
    const check = closeCheck({ ...settled, ...fields });
    expect(check.errors).toEqual([]);
    expect(check.close).toMatchObject(close);
  });

  it.each([
    ['no rules answer', { followed: null }, ['Answer: did you follow your rules?']],
    ['a close before the open', { close_time: '2024-03-05T09:00:00Z' }, ['Close time is before open time']],
    ['an unreadable close time', { close_time: null }, ['Close time is required']],
    ['no exit', { exit: null }, ['Exit price is required']],
  ])('%s gives no close log', (_name, fields, errors) => {
    expect(closeCheck({ ...settled, ...fields })).toEqual({ errors, close: null });
  });
});

describe('the trade an open or past-trade form stores', () => {
  const typed: OpenFieldsInput = {
    account: { id: 'acc-1' },
    instrument: { id: 'ins-1' },
    direction: 'short',
    open_time: '2024-03-05T09:30:00.000Z',
    session: 'London',
    entry: 2000,
    stop: 2010,
    tp: null,
    lots: 0.1,
    reason: '  Sweep then BOS  ',
    checklist: { ...emptyChecklist([]), h1_bias: 'bear', sweep: true },
    setup: '   ',
  };
  it('copies the bias and the sweep out of the checklist, trims the reason and names a blank setup "General"', () => {
    expect(openTradeFields(typed)).toEqual({
      account_id: 'acc-1',
      instrument_id: 'ins-1',
      direction: 'short',
      open_time: '2024-03-05T09:30:00.000Z',
      entry: 2000,
      stop: 2010,
      take_profit: null,
      lots: 0.1,
      session: 'London',
      h1_bias: 'bear',
      had_sweep: true,
      setup: 'General',
      entry_reason: 'Sweep then BOS',
      checklist: typed.checklist,
    });
  });
  it.each([
    ['no account', { account: null }],
    ['no instrument', { instrument: null }],
    ['an unreadable open time', { open_time: null }],
    ['no entry', { entry: null }],
    ['no stop', { stop: null }],
    ['no lots', { lots: null }],
  ])('%s stores nothing', (_name, fields) => {
    expect(openTradeFields({ ...typed, ...fields })).toBeNull();
  });
});

describe("the edit form's times", () => {
  const stored = '2024-03-05T09:30:17.250Z';
  it.each([
    ['an untouched field keeps the stored seconds', stored, toLocalInput(stored), stored],
    [
      'a changed field reads the typed minute',
      stored,
      toLocalInput('2024-03-05T10:45:00Z'),
      fromLocalInput(toLocalInput('2024-03-05T10:45:00Z')),
    ],
    ['a trade without the time reads the typed one', null, toLocalInput(stored), fromLocalInput(toLocalInput(stored))],
    ['a cleared field is unreadable', stored, '', null],
  ])('%s', (_name, before, text, instant) => {
    expect(editedInstant(before, text)).toBe(instant);
  });
});
