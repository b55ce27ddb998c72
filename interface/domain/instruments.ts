// Instrument templates the instrument form offers, and the one check of an
// instrument's fields that the form and the settings row share.
import type { DistanceUnit, Instrument } from './records';
import { freezeList, isFiniteNumber } from './values';

/** An instrument template offered by the instrument form; `name` is for display only. */
export type InstrumentPreset = { name: string } & Omit<Instrument, 'id'>;

function preset(
  name: string,
  symbol: string,
  contract_size: number,
  value_per_unit_per_lot: number,
  typical_spread: number,
  pip_size: number,
  price_decimals: number,
  distance_unit: DistanceUnit,
): InstrumentPreset {
  return {
    name,
    symbol,
    contract_size,
    lot_step: 0.01,
    min_lot: 0.01,
    value_per_unit_per_lot,
    typical_spread,
    pip_size,
    price_decimals,
    distance_unit,
  };
}

export const instrumentPresets: readonly Readonly<InstrumentPreset>[] = freezeList([
  preset('Bitcoin', 'BTCUSD', 1, 1, 20, 1, 2, 'usd'),
  preset('Ethereum', 'ETHUSD', 1, 1, 1.5, 0.1, 2, 'usd'),
  preset('Nasdaq 100', 'NAS100', 1, 1, 1.5, 1, 2, 'usd'),
  preset('Dow Jones 30', 'US30', 1, 1, 2, 1, 2, 'usd'),
  preset('S&P 500', 'SPX500', 1, 1, 0.5, 0.1, 2, 'usd'),
  preset('Silver', 'XAGUSD', 5000, 5000, 0.03, 0.01, 3, 'usd'),
  preset('WTI Oil', 'USOIL', 1000, 1000, 0.03, 0.01, 2, 'usd'),
  preset('Gold', 'XAUUSD', 100, 100, 0.2, 0.1, 2, 'usd'),
  preset('Euro / Dollar', 'EURUSD', 100000, 100000, 0.00008, 0.0001, 5, 'pips'),
  preset('Pound / Dollar', 'GBPUSD', 100000, 100000, 0.0001, 0.0001, 5, 'pips'),
]);

/** The instrument fields of the preset for `symbol`, without its display name. */
export function presetInstrument(symbol: string): Omit<Instrument, 'id'> {
  const found = instrumentPresets.find((p) => p.symbol === symbol);
  if (!found) throw new RangeError(`No instrument preset for ${symbol}`);
  const { name, ...fields } = found;
  void name;
  return fields;
}

// ---------------------------------------------------------------------------
// Instrument check

/** The instrument fields as a form holds them; a number that did not parse may be any non-number. */
export type InstrumentFields = { readonly [K in keyof Omit<Instrument, 'id'>]?: unknown };

export interface InstrumentCheck {
  ok: boolean;
  /** Field name → message shown beside that field. */
  errors: Record<string, string>;
}

const SYMBOL_PATTERN = /^[A-Z0-9._/-]{2,20}$/;
const POSITIVE_FIELDS = ['contract_size', 'value_per_unit_per_lot', 'lot_step', 'min_lot', 'pip_size'] as const;

/**
 * The one rule for instrument fields, shared by the instrument form and the
 * settings row. Each field gets at most one message.
 */
export function validateInstrument(fields: InstrumentFields, existingSymbols: readonly string[] = []): InstrumentCheck {
  const errors: Record<string, string> = {};

  const symbol = typeof fields.symbol === 'string' ? fields.symbol.trim().toUpperCase() : '';
  if (!SYMBOL_PATTERN.test(symbol)) {
    errors.symbol = 'Symbol: 2-20 letters/digits (e.g. BTCUSD)';
  } else if (existingSymbols.some((s) => typeof s === 'string' && s.trim().toUpperCase() === symbol)) {
    errors.symbol = `${symbol} already exists`;
  }

  for (const field of POSITIVE_FIELDS) {
    const value = fields[field];
    if (!isFiniteNumber(value) || value <= 0) {
      errors[field] = `${field.replace(/_/g, ' ')} must be above 0`;
    }
  }

  if (!isFiniteNumber(fields.typical_spread) || fields.typical_spread < 0) {
    errors.typical_spread = 'spread must be 0 or more';
  }

  const decimals = fields.price_decimals;
  if (!isFiniteNumber(decimals) || !Number.isInteger(decimals) || decimals < 0 || decimals > 8) {
    errors.price_decimals = 'decimals must be 0-8';
  }

  return { ok: Object.keys(errors).length === 0, errors };
}
