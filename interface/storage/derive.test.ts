import { describe, expect, it } from 'vitest';
import type { Account, Trade } from '../domain';
import { deriveTradeFields } from './derive';

describe('deriveTradeFields', () => {
  const trade = { direction: 'short', entry: 100, stop: 102, exit: 97, pnl_usd: 0.4 } as Trade;

  it.each([
    ['a missing account', undefined, 'breakeven'],
    ['a threshold of 0.2', { breakeven_threshold_usd: 0.2 } as Account, 'win'],
  ])('classifies with %s', (_name, account, result) => {
    expect(deriveTradeFields(trade, account)).toMatchObject({ result, r_multiple: 1.5 });
  });

  it('gives an open trade neither result nor R', () => {
    expect(deriveTradeFields({ ...trade, exit: null, pnl_usd: null }, undefined)).toMatchObject({
      result: null,
      r_multiple: null,
    });
  });
});
