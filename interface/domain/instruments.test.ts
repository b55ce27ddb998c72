import { describe, expect, it } from 'vitest';
import { instrumentPresets, presetInstrument, validateInstrument, type InstrumentFields } from './instruments';

describe('instrument presets', () => {
  it('offers the ten instrument presets in order, each a valid instrument', () => {
    expect(instrumentPresets.map((p) => p.symbol)).toEqual([
      'BTCUSD',
      'ETHUSD',
      'NAS100',
      'US30',
      'SPX500',
      'XAGUSD',
      'USOIL',
      'XAUUSD',
      'EURUSD',
      'GBPUSD',
    ]);
    for (const preset of instrumentPresets) expect(validateInstrument(preset).errors, preset.name).toEqual({});
    expect(presetInstrument('EURUSD')).toEqual({ ...instrumentPresets[8], name: undefined });
    expect(presetInstrument('EURUSD')).not.toHaveProperty('name');
    expect(() => presetInstrument('DOGEUSD')).toThrow('No instrument preset for DOGEUSD');
  });
});

describe('validateInstrument', () => {
  const gold: InstrumentFields = {
    symbol: 'XAUUSD',
    contract_size: 100,
    lot_step: 0.01,
    min_lot: 0.01,
    value_per_unit_per_lot: 100,
    typical_spread: 0.2,
    pip_size: 0.1,
    price_decimals: 2,
    distance_unit: 'usd',
  };

  it('accepts a complete instrument, a zero spread and zero decimals', () => {
    expect(validateInstrument(gold)).toEqual({ ok: true, errors: {} });
    expect(validateInstrument({ ...gold, typical_spread: 0, price_decimals: 0 }).ok).toBe(true);
  });

  it('refuses a symbol that exists in another case or with blanks around it', () => {
    expect(validateInstrument({ ...gold, symbol: '  xauusd ' }, ['EURUSD', 'XAUUSD']).errors).toEqual({
      symbol: 'XAUUSD already exists',
    });
    expect(validateInstrument({ ...gold, symbol: 'XAUUSD' }, ['xauusd']).errors.symbol).toBe('XAUUSD already exists');
  });

  it.each([['X'], ['XAU USD'], [''], ['A'.repeat(21)], ['EUR+USD']])(
    'refuses the symbol %j by its format',
    (symbol) => {
      expect(validateInstrument({ ...gold, symbol }).errors).toEqual({
        symbol: 'Symbol: 2-20 letters/digits (e.g. BTCUSD)',
      });
    },
  );

  it.each([['es.mini'], ['EUR/USD'], ['BRK_B-2']])('accepts the symbol %j', (symbol) => {
    expect(validateInstrument({ ...gold, symbol }).ok).toBe(true);
  });

  it.each([
    ['contract_size', 0, 'contract size must be above 0'],
    ['value_per_unit_per_lot', 0, 'value per unit per lot must be above 0'],
    ['lot_step', 0, 'lot step must be above 0'],
    ['min_lot', -0.01, 'min lot must be above 0'],
    ['pip_size', 0, 'pip size must be above 0'],
    ['pip_size', NaN, 'pip size must be above 0'],
    ['lot_step', Infinity, 'lot step must be above 0'],
    ['contract_size', '100', 'contract size must be above 0'],
    ['contract_size', null, 'contract size must be above 0'],
    ['typical_spread', -0.1, 'spread must be 0 or more'],
    ['typical_spread', undefined, 'spread must be 0 or more'],
    ['price_decimals', 2.5, 'decimals must be 0-8'],
    ['price_decimals', 9, 'decimals must be 0-8'],
    ['price_decimals', -1, 'decimals must be 0-8'],
  ])('refuses %s = %j with "%s"', (field, value, message) => {
    const check = validateInstrument({ ...gold, [field]: value });
    expect(check).toEqual({ ok: false, errors: { [field]: message } });
  });

  it('reports every failing field at once, one message each, in checking order', () => {
    const check = validateInstrument({ symbol: 'x' });
    expect(Object.keys(check.errors)).toEqual([
      'symbol',
      'contract_size',
      'value_per_unit_per_lot',
      'lot_step',
      'min_lot',
      'pip_size',
      'typical_spread',
      'price_decimals',
    ]);
  });
});
