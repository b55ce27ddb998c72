import { describe, expect, it } from 'vitest';
import type { Instrument, LibraryCategory } from '../../domain';
import {
  categoryMoves,
  instrumentCandidate,
  nextCategoryOrder,
  readInstrumentRow,
  sortCategories,
} from './sectionsLogic';

const gold: Instrument = {
  id: 'g',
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
const texts = (patch: Record<string, string> = {}) => ({
  contract_size: '100',
  lot_step: '0.01',
  min_lot: '0.01',
  value_per_unit_per_lot: '100',
  typical_spread: '0.2',
  pip_size: '0.1',
  price_decimals: '2',
  ...patch,
});

describe('readInstrumentRow', () => {
  it('reads every field and the unit', () => {
    expect(readInstrumentRow(gold, texts({ typical_spread: '0' }), 'pips')).toEqual({
      ok: true,
      patch: {
        ...texts(),
        typical_spread: 0,
        distance_unit: 'pips',
        contract_size: 100,
        lot_step: 0.01,
        min_lot: 0.01,
        value_per_unit_per_lot: 100,
        pip_size: 0.1,
        price_decimals: 2,
      },
    });
  });
  it.each([
    [{ contract_size: '-1' }, 'contract_size must be a number'],
    [{ lot_step: '' }, 'lot_step must be a number'],
    [{ pip_size: 'x' }, 'pip_size must be a number'],
    [{ lot_step: '0' }, 'lot step must be above 0'],
    [{ value_per_unit_per_lot: '0' }, 'value per unit per lot must be above 0'],
    [{ price_decimals: '9' }, 'decimals must be 0-8'],
    [{ price_decimals: '1.5' }, 'decimals must be 0-8'],
  ])('refuses %j with %j', (patch, error) => {
    expect(readInstrumentRow(gold, texts(patch), 'usd')).toEqual({ ok: false, error });
  });
});

describe('instrumentCandidate', () => {
  it('upper-cases the symbol and marks unreadable numbers', () => {
    const c = instrumentCandidate({ symbol: ' xauusd ', distance_unit: 'usd', contract_size: 'abc', lot_step: '0.01' });
    expect(c.symbol).toBe('XAUUSD');
    expect(Number.isNaN(c.contract_size)).toBe(true);
    expect(c.lot_step).toBe(0.01);
  });
});

const cat = (id: string, sort_order: number): LibraryCategory => ({ id, name: id, sort_order });

describe('category order', () => {
  it('sorts by order, equal orders in journal order', () => {
    expect(sortCategories([cat('a', 2), cat('b', 1), cat('c', 2)]).map((c) => c.id)).toEqual(['b', 'a', 'c']);
  });
  it('swaps two distinct orders', () => {
    expect(categoryMoves([cat('a', 1), cat('b', 2), cat('c', 5)], 1, 1)).toEqual([
      { id: 'b', sort_order: 5 },
      { id: 'c', sort_order: 2 },
    ]);
  });
  it('renumbers when orders are shared, so no two categories end with one order', () => {
    const sorted = sortCategories([cat('a', 1), cat('b', 1), cat('c', 2)]);
    const moves = categoryMoves(sorted, 0, 1);
    const after = new Map(sorted.map((c) => [c.id, c.sort_order]));
    for (const m of moves) after.set(m.id, m.sort_order);
    expect(new Set(after.values()).size).toBe(3);
    expect(sortCategories(sorted.map((c) => ({ ...c, sort_order: after.get(c.id)! }))).map((c) => c.id)).toEqual([
      'b',
      'a',
      'c',
    ]);
  });
  it('cannot move past the ends', () => {
    expect(categoryMoves([cat('a', 1), cat('b', 2)], 0, -1)).toEqual([]);
    expect(categoryMoves([cat('a', 1), cat('b', 2)], 1, 1)).toEqual([]);
  });
  it('adds after the last order, or at 1', () => {
    expect(nextCategoryOrder([cat('a', 1), cat('b', 7)])).toBe(8);
    expect(nextCategoryOrder([])).toBe(1);
  });
});
