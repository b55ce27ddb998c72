// Pure rules of the instrument and category sections.
import { validateInstrument, type Instrument, type LibraryCategory } from '../../domain';
import { parseNumberInput } from '../../kit/format';

export const INSTRUMENT_ROW_FIELDS = [
  'contract_size',
  'lot_step',
  'min_lot',
  'value_per_unit_per_lot',
  'typical_spread',
  'pip_size',
  'price_decimals',
] as const;

export type InstrumentNumberField = (typeof INSTRUMENT_ROW_FIELDS)[number];

export const INSTRUMENT_FORM_FIELDS: readonly { key: InstrumentNumberField; label: string }[] = [
  { key: 'contract_size', label: 'Contract' },
  { key: 'value_per_unit_per_lot', label: '$ / 1.0 / lot' },
  { key: 'lot_step', label: 'Lot step' },
  { key: 'min_lot', label: 'Min lot' },
  { key: 'typical_spread', label: 'Typ. spread' },
  { key: 'pip_size', label: 'Pip size' },
  { key: 'price_decimals', label: 'Decimals' },
];

export const CUSTOM_INSTRUMENT: Record<string, string> = {
  symbol: '',
  distance_unit: 'usd',
  contract_size: '1',
  value_per_unit_per_lot: '1',
  lot_step: '0.01',
  min_lot: '0.01',
  typical_spread: '0',
  pip_size: '1',
  price_decimals: '2',
};

export type InstrumentRowReading = { ok: true; patch: Partial<Instrument> } | { ok: false; error: string };

/**
 * Reads an instrument row's texts. A blank, unreadable or negative text is "not a
 * number"; the numbers must then also pass the instrument rule (no zero lot
 * step, value or pip size; whole decimals 0 to 8), so the lot calculator never
 * divides by zero.
 */
export function readInstrumentRow(
  instrument: Instrument,
  texts: Record<InstrumentNumberField, string>,
  unit: Instrument['distance_unit'],
): InstrumentRowReading {
  const patch: Partial<Instrument> = { distance_unit: unit };
  for (const field of INSTRUMENT_ROW_FIELDS) {
    const n = parseNumberInput(texts[field]);
    if (n === null || n < 0) return { ok: false, error: `${field} must be a number` };
    patch[field] = n;
  }
  const check = validateInstrument({ ...instrument, ...patch });
  for (const field of INSTRUMENT_ROW_FIELDS) {
    if (check.errors[field]) return { ok: false, error: check.errors[field] };
  }
  return { ok: true, patch };
}

/** The add form's candidate: symbol trimmed and upper-cased, numbers read (NaN when unreadable). */
export function instrumentCandidate(texts: Record<string, string>): Omit<Instrument, 'id'> {
  const num = (key: string) => {
    const n = parseNumberInput(texts[key] ?? '');
    return n === null ? Number.NaN : n;
  };
  return {
    symbol: (texts.symbol ?? '').trim().toUpperCase(),
    distance_unit: texts.distance_unit === 'pips' ? 'pips' : 'usd',
    contract_size: num('contract_size'),
    lot_step: num('lot_step'),
    min_lot: num('min_lot'),
    value_per_unit_per_lot: num('value_per_unit_per_lot'),
    typical_spread: num('typical_spread'),
    pip_size: num('pip_size'),
    price_decimals: num('price_decimals'),
  };
}

/** Categories by sort order; equal orders keep the journal's order. */
export function sortCategories(categories: readonly LibraryCategory[]): LibraryCategory[] {
  return categories
    .map((c, i) => ({ c, i }))
    .sort((a, b) => a.c.sort_order - b.c.sort_order || a.i - b.i)
    .map(({ c }) => c);
}

/**
 * The order changes that move one category a place up or down: the two swap
 * their orders. When some orders are shared, a swap could leave two categories
 * with one order, so all are numbered 1..n in their shown order with the two swapped.
 * Only the categories whose order changes are listed.
 */
export function categoryMoves(
  sorted: readonly LibraryCategory[],
  index: number,
  by: -1 | 1,
): { id: string; sort_order: number }[] {
  const to = index + by;
  if (to < 0 || to >= sorted.length) return [];
  const a = sorted[index];
  const b = sorted[to];
  if (new Set(sorted.map((c) => c.sort_order)).size === sorted.length) {
    return [
      { id: a.id, sort_order: b.sort_order },
      { id: b.id, sort_order: a.sort_order },
    ];
  }
  const order = sorted.map((c) => c.id);
  [order[index], order[to]] = [order[to], order[index]];
  const byId = new Map(sorted.map((c) => [c.id, c]));
  const moves: { id: string; sort_order: number }[] = [];
  order.forEach((id, i) => {
    if (byId.get(id)!.sort_order !== i + 1) moves.push({ id, sort_order: i + 1 });
  });
  return moves;
}

export function nextCategoryOrder(sorted: readonly LibraryCategory[]): number {
  return sorted.length === 0 ? 1 : sorted[sorted.length - 1].sort_order + 1;
}
