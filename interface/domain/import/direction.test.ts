import { describe, expect, test } from 'vitest';
import { parseImportDirection } from './direction';

describe('parseImportDirection', () => {
  test.each([
    ['Buy', 'long'],
    ['LONG', 'long'],
    ['Sell Limit', 'short'],
    ['buy-stop', 'long'],
    ['short', 'short'],
    ['Balance', null],
    ['buy_limit', null],
    ['buyer', null],
    ['', null],
    [undefined, null],
  ])('%j reads %s', (cell, expected) => {
    expect(parseImportDirection(cell)).toBe(expected);
  });
});
