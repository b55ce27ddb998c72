// Accounts and trades for the account rules' tests: one prop account of 10,000
// with the default rules, and trades closed (or opened) at given instants.
import { accountDefaults } from '../defaults';
import { blankTrade, type Account, type Trade } from '../records';

// S 10000, trailing 7 % locking at the start (A 700, lock at 10700), daily 4 % of the day start, UTC midnight.
export function account(patch: Partial<Account> = {}): Account {
  return {
    ...accountDefaults,
    id: 'acc',
    name: 'Test',
    type: 'prop',
    starting_balance: 10000,
    created_at: '2024-01-01T00:00:00.000Z',
    updated_at: '2024-01-01T00:00:00.000Z',
    ...patch,
  };
}

let seq = 0;
export function trade(patch: Partial<Trade>): Trade {
  seq++;
  return blankTrade({
    id: `t${seq}`,
    account_id: 'acc',
    instrument_id: 'ins',
    direction: 'long',
    status: 'closed',
    open_time: patch.close_time ?? '2024-03-01T00:00:00.000Z',
    entry: 100,
    stop: 99,
    exit: 101,
    lots: 1,
    setup: 'General',
    entry_reason: 'test',
    reflection: 'ok',
    followed_rules: true,
    created_at: '2024-01-01T00:00:00.000Z',
    updated_at: '2024-01-01T00:00:00.000Z',
    ...patch,
  });
}

/** A closed trade of `pnl` at the given instant, with its result as the store derives it. */
export const win = (close_time: string, pnl: number, patch: Partial<Trade> = {}) =>
  trade({ close_time, pnl_usd: pnl, result: pnl > 0.5 ? 'win' : pnl < -0.5 ? 'loss' : 'breakeven', ...patch });
export const openTrade = (open_time: string, patch: Partial<Trade> = {}) =>
  trade({ status: 'open', open_time, exit: null, reflection: null, followed_rules: null, ...patch });

export function finiteEverywhere(value: unknown, path = 'status'): string[] {
  if (typeof value === 'number') return Number.isFinite(value) ? [] : [path];
  if (value instanceof Map) return [...value.entries()].flatMap(([k, v]) => finiteEverywhere(v, `${path}.${k}`));
  if (Array.isArray(value)) return value.flatMap((v, i) => finiteEverywhere(v, `${path}[${i}]`));
  if (value && typeof value === 'object' && !(value instanceof Date)) {
    return Object.entries(value).flatMap(([k, v]) => finiteEverywhere(v, `${path}.${k}`));
  }
  return [];
}
