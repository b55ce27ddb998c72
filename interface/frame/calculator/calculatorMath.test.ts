import { describe, expect, it } from 'vitest';
import { testAccount, testInstrument } from '../../storage/testing/journalFixture';
import type { Instrument } from '../../domain';
import { calculatorView, contractNote, riskMathRows, type CalculatorInput } from './calculatorMath';

const gold = testInstrument();
const eurusd: Instrument = {
  ...testInstrument('ins-2', 'EURUSD'),
  contract_size: 100000,
  value_per_unit_per_lot: 100000,
  pip_size: 0.0001,
  price_decimals: 5,
  typical_spread: 0.00002,
  distance_unit: 'pips',
};
const calc = (fields: Partial<CalculatorInput>): CalculatorInput => ({
  account: testAccount(),
  instrument: gold,
  entry: 2000,
  stop: 1990,
  risk: 15,
  rTarget: 2,
  prefix: '$',
  ...fields,
});

describe('calculator view', () => {
  it('sizes a BUY on gold', () => {
    const v = calculatorView(calc({}));
    expect(v).toMatchObject({
      canOpen: true,
      stopFoot: 'below entry → BUY',
      entryFoot: 'USD per oz',
      riskFoot: '0.15% of start',
      rTargetLabel: '2.0R',
      sizeLine: 'Raw 0.0150 lots → rounded down to step 0.01',
      lotsText: '0.01',
      stopTag: '$10.00',
      stopDistance: { value: '$10.00', sub: '$1,000.00 per 1.00 lot' },
      actualRisk: { value: '-$10.00', sub: '$5.00 under plan' },
      takeProfit: { value: '2,020.00', sub: '$20.00 away' },
      returnAtTp: { value: '+$20.00', sub: '+2.00R target' },
    });
  });

  it('turns to a SELL when the stop is above', () => {
    expect(calculatorView(calc({ entry: 1990, stop: 2000 })).stopFoot).toBe('above entry → SELL');
  });

  it('without an R target shows no take profit and no return sub line', () => {
    const v = calculatorView(calc({ rTarget: null }));
    expect(v.takeProfit).toEqual({ value: '—', sub: '' });
    expect(v.returnAtTp.sub).toBe('');
    expect(v.rTargetLabel).toBe('');
  });

  it('a stop too wide for the minimum lot gives 0.00 lots, the red warning and no open', () => {
    const v = calculatorView(calc({ stop: 1000 }));
    expect(v.lotsText).toBe('0.00');
    expect(v.canOpen).toBe(false);
    expect(v.result?.warnings.map((w) => w.level)).toContain('red');
  });

  it.each([
    ['no entry', { entry: null }],
    ['no instrument', { instrument: null }],
    ['zero risk', { risk: 0 }],
  ])('%s gives no result', (_name, fields) => {
    const v = calculatorView(calc(fields));
    expect(v.result).toBeNull();
    expect(v).toMatchObject({
      lotsText: '—',
      sizeLine: 'Enter entry, stop and risk',
      canOpen: false,
      stopFoot: 'Invalidation',
    });
  });

  it('an entry equal to the stop gives an invalid result with 0.00 lots', () => {
    const v = calculatorView(calc({ stop: 2000 }));
    expect(v).toMatchObject({ lotsText: '0.00', canOpen: false, sizeLine: 'Enter entry, stop and risk' });
  });

  it('without an account computes with no share of start; a zero balance never divides by zero', () => {
    expect(calculatorView(calc({ account: null })).riskFoot).toBe('');
    expect(calculatorView(calc({ account: testAccount('a', { starting_balance: 0 }) })).riskFoot).toBe(
      '1500.00% of start',
    );
  });

  it('uses pips for a pip instrument', () => {
    const v = calculatorView(calc({ instrument: eurusd, entry: 1.1, stop: 1.0985 }));
    expect(v.stopTag).toBe('15.0 pips');
    expect(v.entryFoot).toBe('price');
    expect(v.takeProfit.sub).toBe('30.0 pips away');
  });

  it('never shows Infinity for an instrument with a zero pip size', () => {
    const broken = { ...eurusd, pip_size: 0 };
    const v = calculatorView(calc({ instrument: broken, entry: 1.1, stop: 1.0985 }));
    expect(JSON.stringify(v)).not.toMatch(/Infinity|NaN/);
  });
});

describe('contract notes and risk math', () => {
  it.each([
    [gold, '1 lot = 100 oz · $100 per $1'],
    [{ ...gold, symbol: 'US30' }, '1 lot = 100 units · $100 per $1'],
    [eurusd, '1 lot = 100k · $10 per pip'],
  ])('%#: %s', (instrument, note) => {
    expect(contractNote(instrument)).toBe(note);
  });

  it('sizes the fixed stop distances', () => {
    const rows = riskMathRows(gold, 15);
    expect(rows.map((r) => r.stop)).toEqual(['$1.00', '$2.00', '$3.00', '$5.00', '$8.00', '$12.00']);
    expect(rows[0]).toEqual({ stop: '$1.00', lots: 0.15, actualRisk: 15, reward: 30 });
    expect(rows[5].lots).toBe(0.01);
    expect(riskMathRows(eurusd, 15).map((r) => r.stop)[0]).toBe('5 pips');
    expect(riskMathRows(gold, 0.5)[5].lots).toBe(0);
  });
});
