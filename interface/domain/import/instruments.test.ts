import { describe, expect, it, test } from 'vitest';
import { presetInstrument, type Instrument } from '..';
import { matchInstrument } from './instruments';

function instrument(id: string, symbol: string): Instrument {
  return { id, ...presetInstrument('XAUUSD'), symbol };
}

describe('matchInstrument', () => {
  const list = [
    instrument('x', 'XAUUSD'),
    instrument('b', 'BTCUSD'),
    instrument('u30', 'US30'),
    instrument('u300', 'US300'),
    instrument('n', 'NAS100'),
  ];

  test.each([
    ['XAUUSD.m', 'XAUUSD'],
    ['xauusd.pro', 'XAUUSD'],
    ['GOLD', 'XAUUSD'],
    ['XAU', 'XAUUSD'],
    ['XAUEUR', 'XAUUSD'],
    ['BTC', 'BTCUSD'],
    ['US30.cash', 'US30'],
    ['US300', 'US30'],
    ['USTEC', 'NAS100'],
    ['DJ30', 'US30'],
  ])('%j finds %s', (symbol, expected) => {
    expect(matchInstrument(symbol, list)?.symbol).toBe(expected);
  });

  test.each([[''], ['.-/'], [null], ['EURUSD'], ['SILVER']])('%j finds nothing', (symbol) => {
    expect(matchInstrument(symbol, list)).toBeNull();
  });

  it('tries only the first alias group that the text begins with', () => {
    // "XAUUSD" only exists as "GOLD" here; "XAGUSD" is not in the list.
    expect(matchInstrument('XAG', [instrument('g', 'GOLDSPOT')])).toBeNull();
    expect(matchInstrument('XAU', [instrument('g', 'GOLDSPOT')])?.id).toBe('g');
  });
});
