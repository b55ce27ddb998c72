import { describe, expect, it, test } from 'vitest';
import { parseImportNumber } from './numbers';

describe('parseImportNumber', () => {
  test.each([
    ['(1,234.50)', -1234.5],
    ['1 234,56', 1234.56],
    ['1,234', 1234],
    ['-12,345,678', -12345678],
    ['12,5', 12.5],
    // Both separators: the later one is the decimal mark.
    ['1.234,56', 1234.56],
    ['1,234.56', 1234.56],
    ['1.234.567,8', 1234567.8],
    // A leading zero group cannot be thousands.
    ['0,123', 0.123],
    ['$-12.30', -12.3],
    ['12.5 USD', 12.5],
    ['12.5 EUR', 12.5],
    ['EUR 12.5', 12.5],
    ['€ 1.234,50', 1234.5],
    ['1e3', 1000],
    ['2.5E-2', 0.025],
    ['(5)', -5],
    ['(-5)', -5],
    ['.5', 0.5],
    ['5.', 5],
    ['+7', 7],
    ['1\u00a0234,5', 1234.5],
    ['15%', 15],
    ['\u221212.30', -12.3],
  ])('%j reads %d', (cell, expected) => {
    expect(parseImportNumber(cell)).toBeCloseTo(expected, 10);
  });

  test.each([['-'], ['abc'], [''], ['   '], ['1,2,3'], ['1.2.3'], ['1e999'], ['--5']])('%j reads as none', (cell) => {
    expect(parseImportNumber(cell)).toBeNull();
  });

  it('reads a missing cell as none', () => {
    expect(parseImportNumber(undefined)).toBeNull();
    expect(parseImportNumber(null)).toBeNull();
  });
});
