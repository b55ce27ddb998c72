import { describe, expect, it, test } from 'vitest';
import { instrumentPresets } from './instruments';
import type { Trade } from './records';
import {
  biasAlignment,
  classifyResult,
  directionFromStop,
  distanceUnitLabel,
  findDuplicateTrades,
  plannedR,
  positionSize,
  reflectionPrompt,
  rMultiple,
  stepDecimals,
  toDistanceUnits,
  validateClose,
  validateTrade,
} from './tradeRules';

const preset = (symbol: string) => {
  const found = instrumentPresets.find((p) => p.symbol === symbol);
  if (!found) throw new Error(`no preset ${symbol}`);
  return found;
};
const gold = preset('XAUUSD');
const eurusd = preset('EURUSD');
const bitcoin = preset('BTCUSD');

describe('positionSize', () => {
  it('sizes gold with a tight stop: lots, money figures and warnings with their texts', () => {
    const r = positionSize({ entry: 2000, stop: 1999.5, riskUsd: 100, rTarget: 2, instrument: gold });
    expect(r).toMatchObject({
      valid: true,
      direction: 'long',
      stopDistance: 0.5,
      stopUnits: 0.5,
      unitLabel: '$',
      riskPerLot: 50,
      rawLots: 2,
      lots: 2,
      actualRiskUsd: 100,
      minLotRiskUsd: 0.5,
      tpPrice: 2001,
      rewardUsd: 200,
      notionalUsd: 400000,
      marginUsd: 4000,
    });
    expect(r.warnings).toEqual([
      {
        kind: 'tight',
        level: 'amber',
        title: 'Stop too tight for the spread ($0.20)',
        message: 'Stop distance $0.50 is under 3x the typical spread. Spread alone can stop you out.',
      },
      {
        kind: 'margin',
        level: 'blue',
        title: 'Margin note',
        message: 'Notional $400,000.00 at 1:100 needs about $4000.00 margin. Check free margin on the platform.',
      },
    ]);
    expect(Object.keys(r)).toEqual([
      'valid',
      'direction',
      'stopDistance',
      'stopUnits',
      'unitLabel',
      'riskPerLot',
      'rawLots',
      'lots',
      'actualRiskUsd',
      'minLotRiskUsd',
      'tpPrice',
      'rewardUsd',
      'notionalUsd',
      'marginUsd',
      'warnings',
    ]);
  });

  it('gives 0 lots and only the wide warning when the minimum lot risks more than allowed', () => {
    const r = positionSize({ entry: 2000, stop: 1970, riskUsd: 15, rTarget: 2, instrument: gold });
    expect(r.valid).toBe(true);
    expect(r.rawLots).toBeCloseTo(0.005, 12);
    expect(r.lots).toBe(0);
    expect(r.minLotRiskUsd).toBe(30);
    expect(r.warnings).toEqual([
      {
        kind: 'wide',
        level: 'red',
        title: 'Stop too wide: skip this trade',
        message: 'The minimum 0.01 lot already risks $30.00, more than your $15.00 risk.',
      },
    ]);
  });

  it('sizes EURUSD in pips, short side included', () => {
    const long = positionSize({ entry: 1.085, stop: 1.0835, riskUsd: 100, rTarget: 2, instrument: eurusd });
    expect(long.unitLabel).toBe('pips');
    expect(long.stopUnits).toBeCloseTo(15, 9);
    expect(long).toMatchObject({ lots: 0.66, actualRiskUsd: 99, tpPrice: 1.088, notionalUsd: 71610, marginUsd: 716.1 });
    expect(long.warnings.map((w) => w.kind)).toEqual(['margin']);

    const short = positionSize({ entry: 1.085, stop: 1.0865, riskUsd: 100, rTarget: 2, instrument: eurusd });
    expect(short).toMatchObject({ direction: 'short', lots: 0.66, tpPrice: 1.082 });
  });

  it('writes pip distances with one decimal in the tight warning', () => {
    const r = positionSize({ entry: 1.085, stop: 1.0848, riskUsd: 10, instrument: eurusd });
    expect(r.warnings[0].title).toBe('Stop too tight for the spread (0.8 pips)');
    expect(r.warnings[0].message).toContain('Stop distance 2.0 pips is under 3x');
  });

  it('counts a quotient of 28.999999999999996 lot steps as 29 (bitcoin, 0.29 lots)', () => {
    expect(29 / 100 / 0.01).toBe(28.999999999999996); // the float noise this guards against
    expect(positionSize({ entry: 50000, stop: 49900, riskUsd: 29, instrument: bitcoin }).lots).toBe(0.29);
  });

  test.each([
    ['entry equal to the stop', 2000, 2000, 100],
    ['a stop of 0', 2000, 0, 100],
    ['a risk of 0', 2000, 1990, 0],
    ['a negative risk', 2000, 1990, -5],
    ['a risk that is not a number', 2000, 1990, Number.NaN],
  ])('%s is not sizable: invalid, no warnings, zeros', (_label, entry, stop, riskUsd) => {
    const r = positionSize({ entry, stop, riskUsd, rTarget: 2, instrument: gold });
    expect(r).toMatchObject({
      valid: false,
      lots: 0,
      rawLots: 0,
      riskPerLot: 0,
      tpPrice: null,
      warnings: [],
      unitLabel: '$',
    });
    if (entry === stop || stop === 0) expect(r.direction).toBeNull();
  });

  test.each([
    ['a value per unit of 0', { value_per_unit_per_lot: 0 }],
    ['a negative value per unit', { value_per_unit_per_lot: -1 }],
    ['a pip size of 0 on a pip instrument', { pip_size: 0 }],
    ['a value per unit too small to divide by', { value_per_unit_per_lot: 1e-320 }],
  ])('never gives infinite lots for an instrument with %s', (_label, patch) => {
    const r = positionSize({
      entry: 1.085,
      stop: 1.0835,
      riskUsd: 100,
      rTarget: 2,
      instrument: { ...eurusd, ...patch },
    });
    expect(r.valid).toBe(false);
    for (const value of Object.values(r)) if (typeof value === 'number') expect(Number.isFinite(value)).toBe(true);
  });

  test.each([
    [0, null, 0],
    [undefined, null, 0],
    [-1, null, 0],
    [1.5, 2000.75, 75],
  ])('R target %s gives TP %s and reward %s', (rTarget, tp, reward) => {
    const r = positionSize({ entry: 2000, stop: 1999.5, riskUsd: 50, rTarget, instrument: gold });
    expect(r.tpPrice).toBe(tp);
    expect(r.rewardUsd).toBe(reward);
  });

  test.each([
    [undefined, '1:100', 4000],
    [0, '1:100', 4000],
    [500, '1:500', 800],
  ])('leverage %s is shown as %s with margin %s', (leverage, shown, margin) => {
    const r = positionSize({ entry: 2000, stop: 1999.5, riskUsd: 100, instrument: gold, leverage });
    expect(r.marginUsd).toBe(margin);
    expect(r.warnings.at(-1)?.message).toContain(`at ${shown} needs`);
  });

  it('rounds lots to the step and drops them below the minimum lot', () => {
    const coarse = { ...gold, lot_step: 0.5, min_lot: 1 };
    expect(positionSize({ entry: 2000, stop: 1990, riskUsd: 130, instrument: coarse }).lots).toBe(0); // raw 0.13
    expect(positionSize({ entry: 2000, stop: 1999, riskUsd: 130, instrument: coarse }).lots).toBe(1); // raw 1.3
    const tiny = { ...gold, lot_step: 1e-7, min_lot: 1e-7 };
    expect(positionSize({ entry: 2000, stop: 1999, riskUsd: 0.0123456789, instrument: tiny }).lots).toBe(0.0001234);
  });
});

describe('sizing helpers', () => {
  test.each([
    [100, 99, 'long'],
    [100, 101, 'short'],
    [100, 100, null],
    [0, 99, null],
    [100, -1, null],
  ])('directionFromStop(%s, %s) = %s', (entry, stop, expected) => {
    expect(directionFromStop(entry, stop)).toBe(expected);
  });

  test.each([
    [0.01, 2],
    [1, 0],
    [0.5, 1],
    [1e-7, 7],
    [0.000001, 6],
  ])('stepDecimals(%s) = %s', (step, decimals) => {
    expect(stepDecimals(step)).toBe(decimals);
  });

  it('labels and converts distances by the instrument unit', () => {
    expect(distanceUnitLabel(gold)).toBe('$');
    expect(distanceUnitLabel(eurusd)).toBe('pips');
    expect(toDistanceUnits(2.5, gold)).toBe(2.5);
    expect(toDistanceUnits(0.0025, eurusd)).toBeCloseTo(25, 9);
  });
});

describe('R multiples and results', () => {
  test.each([
    ['short', 100, 102, 97, 1.5],
    ['long', 100, 98, 97, -1.5],
    ['long', 100, 98, 100, 0],
    ['short', 100, 102, 100, 0],
    ['long', 100, 100, 97, null],
    ['long', 100, null, 97, null],
    ['long', 100, 98, null, null],
    ['long', 100, 98, Number.NaN, null],
  ])('rMultiple(%s, %s, %s, %s) = %s', (direction, entry, stop, exit, expected) => {
    const r = rMultiple(direction, entry, stop, exit);
    expect(r).toBe(expected);
    if (r === 0) expect(Object.is(r, -0)).toBe(false);
  });

  test.each([
    [100, 98, 106, 3],
    [100, 102, 94, 3],
    [100, null, 106, null],
    [100, 98, null, null],
    [100, 100, 106, null],
  ])('plannedR(%s, %s, %s) = %s', (entry, stop, tp, expected) => {
    expect(plannedR(entry, stop, tp)).toBe(expected);
  });

  test.each([
    [0.5, 0.5, 'breakeven'],
    [-0.5, 0.5, 'breakeven'],
    [-0.51, 0.5, 'loss'],
    [0.3, -0.5, 'breakeven'],
    [0.51, 0.5, 'win'],
    [0, 0, 'breakeven'],
    [null, 0.5, null],
    [Number.NaN, 0.5, null],
  ])('classifyResult(%s, %s) = %s', (pnl, threshold, expected) => {
    expect(classifyResult(pnl, threshold)).toBe(expected);
  });

  test.each([
    ['loss', 'Why do I think I lost?'],
    ['win', 'How did I get this win?'],
    ['breakeven', 'What happened?'],
    [null, 'Reflection'],
  ])('reflectionPrompt(%s)', (result, prompt) => {
    expect(reflectionPrompt(result)).toBe(prompt);
  });

  test.each([
    [null, 'long', 'unset'],
    ['range', 'short', 'range'],
    ['bull', 'long', 'with'],
    ['bear', 'short', 'with'],
    ['bull', 'short', 'against'],
    ['bear', 'long', 'against'],
  ] as const)('biasAlignment(%s, %s) = %s', (h1_bias, direction, expected) => {
    expect(biasAlignment({ h1_bias, direction })).toBe(expected);
  });
});

describe('validateTrade', () => {
  const good = {
    entry: 100,
    lots: 1,
    direction: 'long',
    stop: 98,
    take_profit: 106,
    open_time: '2024-03-05T10:00:00.000Z',
    status: 'open',
  };

  it('accepts a sound open trade and a sound closed one', () => {
    expect(validateTrade(good)).toEqual({ ok: true, errors: {} });
    const closed = { ...good, status: 'closed', exit: 101, pnl_usd: 10, close_time: '2024-03-05T10:00:00.000Z' };
    expect(validateTrade(closed).ok).toBe(true);
  });

  test.each([
    ['missing entry', { entry: null }, 'entry', 'Entry price is required'],
    ['zero lots', { lots: 0 }, 'lots', 'Lots must be above 0'],
    ['a long stop at the entry', { stop: 100 }, 'stop', 'Stop must be below entry for a buy'],
    ['a short stop below the entry', { direction: 'short' }, 'stop', 'Stop must be above entry for a sell'],
    ['no stop', { stop: null }, 'stop', 'Stop is required'],
    ['a stop that is not a number', { stop: Number.NaN }, 'stop', 'Stop is required'],
    ['a take profit of 0', { take_profit: 0 }, 'take_profit', 'TP must be above 0 or empty'],
    ['an unreadable open time', { open_time: 'soon' }, 'open_time', 'Open time is required'],
    [
      'a closed trade without exit',
      { status: 'closed', exit: null, pnl_usd: 1, close_time: '2024-03-05T11:00:00Z' },
      'exit',
      'Exit price is required',
    ],
    [
      'a closed trade without P&L',
      { status: 'closed', exit: 1, pnl_usd: null, close_time: '2024-03-05T11:00:00Z' },
      'pnl_usd',
      'P&L is required',
    ],
    [
      'a closed trade without close time',
      { status: 'closed', exit: 1, pnl_usd: 1, close_time: null },
      'close_time',
      'Close time is required',
    ],
    [
      'a closed trade with an unreadable close time',
      { status: 'closed', exit: 1, pnl_usd: 1, close_time: 'later' },
      'close_time',
      'Close time is required',
    ],
    [
      'a close before the open',
      { status: 'closed', exit: 1, pnl_usd: 1, close_time: '2024-03-05T09:59:59.999Z' },
      'close_time',
      'Close time is before open time',
    ],
  ])('reports %s', (_label, patch, field, message) => {
    const r = validateTrade({ ...good, ...patch });
    expect(r.ok).toBe(false);
    expect(r.errors).toEqual({ [field]: message });
  });

  it('lets an imported trade go without a stop only when the stop is optional', () => {
    expect(validateTrade({ ...good, stop: null, stop_optional: true }).ok).toBe(true);
    expect(validateTrade({ ...good, stop: null, stop_optional: false }).errors.stop).toBe('Stop is required');
  });

  it('does not judge the stop side without a valid entry, and lists errors in check order', () => {
    const r = validateTrade({
      entry: 0,
      lots: -1,
      direction: 'long',
      stop: 5,
      take_profit: -2,
      open_time: '',
      status: 'closed',
    });
    expect(Object.entries(r.errors)).toEqual([
      ['entry', 'Entry price is required'],
      ['lots', 'Lots must be above 0'],
      ['take_profit', 'TP must be above 0 or empty'],
      ['open_time', 'Open time is required'],
      ['exit', 'Exit price is required'],
      ['pnl_usd', 'P&L is required'],
      ['close_time', 'Close time is required'],
    ]);
  });
});

describe('validateClose', () => {
  const good = {
    exit: 101,
    pnl_usd: 10,
    close_time: '2024-03-05T11:00:00.000Z',
    open_time: '2024-03-05T10:00:00.000Z',
    reflection: 'Waited for the retest',
    followed_rules: true,
    rule_break_notes: null,
  };

  it('reports every missing part in the order of the checks', () => {
    const r = validateClose({
      open_time: good.open_time,
      exit: null,
      pnl_usd: null,
      close_time: null,
      reflection: null,
      followed_rules: null,
    });
    expect(Object.keys(r.errors)).toEqual(['exit', 'pnl_usd', 'close_time', 'reflection', 'followed_rules']);
    expect(Object.values(r.errors)).toEqual([
      'Exit price is required',
      'P&L is required',
      'Close time is required',
      'Reflection is required to close the trade',
      'Answer: did you follow your rules?',
    ]);
    const broke = validateClose({
      exit: null,
      pnl_usd: null,
      close_time: null,
      reflection: null,
      followed_rules: false,
      rule_break_notes: '  ',
    });
    expect(Object.entries(broke.errors).at(-1)).toEqual(['rule_break_notes', 'Explain the rule break']);
    expect(Object.keys(broke.errors)).toHaveLength(5);
  });

  test.each([
    ['a close equal to the open', { close_time: '2024-03-05T10:00:00.000Z' }, {}],
    ['the same instant in another zone form', { close_time: '2024-03-05T11:00:00+01:00' }, {}],
    ['blank notes when the rules were followed', { rule_break_notes: '' }, {}],
    ['an exit of 0', { exit: 0 }, { exit: 'Exit price is required' }],
    ['a P&L that is not a number', { pnl_usd: Number.POSITIVE_INFINITY }, { pnl_usd: 'P&L is required' }],
    [
      'a close before the open',
      { close_time: '2024-03-05T09:00:00.000Z' },
      { close_time: 'Close time is before open time' },
    ],
    ['an unreadable close time', { close_time: '32/13/2024' }, { close_time: 'Close time is required' }],
    ['a whitespace reflection', { reflection: ' \n ' }, { reflection: 'Reflection is required to close the trade' }],
    ['a broken rule with notes', { followed_rules: false, rule_break_notes: 'Moved my stop' }, {}],
  ])('%s', (_label, patch, errors) => {
    expect(validateClose({ ...good, ...patch }).errors).toEqual(errors);
  });

  it('does not compare against an unreadable open time', () => {
    expect(validateClose({ ...good, open_time: 'garbled' }).ok).toBe(true);
  });
});

describe('findDuplicateTrades', () => {
  type Probe = Pick<
    Trade,
    'id' | 'account_id' | 'instrument_id' | 'direction' | 'open_time' | 'close_time' | 'pnl_usd'
  >;
  const base: Probe = {
    id: 'c',
    account_id: 'a1',
    instrument_id: 'i1',
    direction: 'long',
    open_time: '2024-03-05T10:00:00.000Z',
    close_time: '2024-03-05T12:00:00.000Z',
    pnl_usd: 10,
  };
  const other = (patch: Partial<Probe>): Probe => ({
    ...base,
    id: 'x',
    open_time: '2024-03-01T00:00:00.000Z',
    pnl_usd: 999,
    ...patch,
  });

  test.each([
    ['opened exactly 15 minutes apart', { open_time: '2024-03-05T10:15:00.000Z', pnl_usd: 999 }, true],
    ['opened 15 minutes and 1 ms apart', { open_time: '2024-03-05T10:15:00.001Z', pnl_usd: 999 }, false],
    ['P&L 10.004 closing 11 hours apart', { pnl_usd: 10.004, close_time: '2024-03-05T23:00:00.000Z' }, true],
    ['P&L 10.005', { pnl_usd: 10.005, close_time: '2024-03-05T12:00:00.000Z' }, false],
    ['P&L 9.995', { pnl_usd: 9.995, close_time: '2024-03-05T12:00:00.000Z' }, false],
    ['same P&L closing exactly 12 hours apart', { pnl_usd: 10, close_time: '2024-03-06T00:00:00.000Z' }, true],
    ['same P&L closing 12 hours and 1 ms apart', { pnl_usd: 10, close_time: '2024-03-06T00:00:00.001Z' }, false],
    ['same P&L, unreadable close time', { pnl_usd: 10, close_time: 'n/a' }, false],
    ['no P&L on the other trade', { pnl_usd: null, close_time: '2024-03-05T12:00:00.000Z' }, false],
    ['same open but another account', { open_time: base.open_time, account_id: 'a2' }, false],
    ['same open but another instrument', { open_time: base.open_time, instrument_id: 'i2' }, false],
    ['same open but the other side', { open_time: base.open_time, direction: 'short' as const }, false],
  ])('%s: %s', (_label, patch, matches) => {
    expect(findDuplicateTrades(base, [other(patch)])).toHaveLength(matches ? 1 : 0);
  });

  it('never reports the candidate as its own duplicate, by identity or by id, and keeps list order', () => {
    const copyOfSelf = { ...base };
    const twin1 = other({ id: 't1', open_time: '2024-03-05T10:05:00.000Z' });
    const twin2 = other({ id: 't2', open_time: '2024-03-05T09:50:00.000Z' });
    expect(findDuplicateTrades(base, [twin2, base, copyOfSelf, twin1]).map((t) => t.id)).toEqual(['t2', 't1']);
  });

  it('matches a candidate without an id (a new position) against every stored trade', () => {
    const candidate = { ...base, id: undefined };
    expect(findDuplicateTrades(candidate, [other({ id: 'c', open_time: base.open_time })])).toHaveLength(1);
  });
});
