import { describe, expect, it } from 'vitest';
import type { Account, Trade } from '../domain';
import { deriveTradeFields, imageExtension } from './derive';

describe('imageExtension', () => {
  it.each([
    ['chart.PNG', 'image/png', 'png'],
    ['archive.tar.GZ', '', 'gz'],
    ['photo', 'image/jpeg', 'jpeg'],
    ['photo.', 'image/webp', 'webp'],
    ['photo.j-p', 'image/gif', 'gif'],
    ['', '', 'png'],
  ])('%j with type %j gives %s', (name, type, ext) => {
    expect(imageExtension({ name, type })).toBe(ext);
  });
});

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
