import { expect, test } from 'vitest';
import { normalizeSymbol, symbolAliasGroups, symbolNickname } from './symbols';

test.each([
  ['xau/usd.m', 'XAUUSDM'],
  [' us100.cash ', 'US100CASH'],
  ['EUR-USD', 'EURUSD'],
  ['', ''],
])('normalizeSymbol(%j) = %s', (text, normal) => {
  expect(normalizeSymbol(text)).toBe(normal);
});

test.each([
  ['XAUUSD.pro', 'GOLD'],
  ['GOLD', 'GOLD'],
  ['XAUEUR', 'GOLD'],
  ['US100cash', 'NASDAQ'],
  ['EURUSD', 'FIBER'],
  ['gbpusd.r', ''], // no alias group, and the decorated text is no known symbol
  ['GBPUSD', 'CABLE'],
  ['XTIUSD', 'OIL'],
  ['SP500', 'S&P'],
  ['USDJPY', ''],
  ['', ''],
])('symbolNickname(%s) = %j', (symbol, nickname) => {
  expect(symbolNickname(symbol)).toBe(nickname);
});

test('every alias group starts with its canonical symbol and the groups stand in order', () => {
  expect(symbolAliasGroups.map((g) => g[0])).toEqual([
    'XAUUSD',
    'XAGUSD',
    'BTCUSD',
    'ETHUSD',
    'NAS100',
    'US30',
    'SPX500',
    'USOIL',
  ]);
});
