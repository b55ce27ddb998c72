import { describe, expect, it } from 'vitest';
import { duplicateKeys } from './duplicates';

describe('duplicateKeys', () => {
  it('writes the shape with the open minute, two-decimal lots and the shortest entry', () => {
    expect(
      duplicateKeys({ open_time: '2026-01-05T10:30:59.999Z', lots: 1, entry: 2345.5, external_id: null }, 'XAUUSD'),
    ).toEqual(['k:XAUUSD|2026-01-05T10:30|1.00|2345.5']);
  });

  it('adds the ticket key and keeps a ticketed shape apart', () => {
    expect(
      duplicateKeys({ open_time: '2026-01-05T10:30:00Z', lots: 0.5, entry: 100, external_id: ' 42 ' }, 'US30'),
    ).toEqual(['kt:US30|2026-01-05T10:30|0.50|100', 'id:42']);
  });

  it('treats a broker id as no file ticket', () => {
    expect(
      duplicateKeys({ open_time: '2026-01-05T10:30:00Z', lots: 1, entry: 1.0825, external_id: 'tl:7:9' }, 'EURUSD'),
    ).toEqual(['k:EURUSD|2026-01-05T10:30|1.00|1.0825', 'id:tl:7:9']);
  });

  it('gives only the id key for an unreadable open time', () => {
    expect(duplicateKeys({ open_time: 'garbage', lots: 1, entry: 1, external_id: 'a' }, 'X')).toEqual(['id:a']);
  });
});
