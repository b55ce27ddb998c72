import { describe, expect, it } from 'vitest';
import { UserError } from '../errors';
import { checkCloudResult, mapCloudError } from './errors';

describe('mapCloudError', () => {
  it.each([
    ['entry_reason is locked after the trade is opened', 'Entry_reason is locked after the trade is opened'],
    // "locked" wins over every constraint name in the same message.
    ['locked row violates trades_check', 'Locked row violates trades_check'],
    [
      'duplicate key value violates unique constraint "trades_external_uq"',
      'A trade with this broker ticket is already in this account.',
    ],
    [
      'duplicate key value violates unique constraint "instruments_user_id_symbol_key"',
      'You already have an instrument with this symbol.',
    ],
    [
      'update or delete on table "instruments" violates foreign key constraint "trades_instrument_id_fkey" on table "trades"',
      'Trades still use this instrument. Delete or move those trades first.',
    ],
    [
      'new row for relation "trades" violates check constraint "trades_stop_side"',
      'Stop must be below entry for a BUY and above entry for a SELL.',
    ],
    [
      'new row for relation "trades" violates check constraint "trades_check"',
      'The trade log is incomplete (exit, P&L, reflection and the rules answer are required to close).',
    ],
    [
      'new row for relation "library_links" violates check constraint "library_links_url_check"',
      'The trade log is incomplete (exit, P&L, reflection and the rules answer are required to close).',
    ],
    ['trades_check mentions stop_side', 'Stop must be below entry for a BUY and above entry for a SELL.'],
    ['Cannot coerce the result to a single JSON object', 'Cannot coerce the result to a single JSON object'],
    ['', ''],
  ])('%j → %j', (message, shown) => {
    expect(mapCloudError(message)).toBe(shown);
  });
});

describe('checkCloudResult', () => {
  it('hands back the data of a request that worked', () => {
    expect(checkCloudResult({ data: [1, 2], error: null })).toEqual([1, 2]);
  });

  it('fails with a UserError carrying the mapped text', () => {
    const run = () =>
      checkCloudResult({ data: null, error: { message: 'violates check constraint "trades_stop_side"' } });
    expect(run).toThrow(UserError);
    expect(run).toThrow('Stop must be below entry for a BUY and above entry for a SELL.');
  });
});
