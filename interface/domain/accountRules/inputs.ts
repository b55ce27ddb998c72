// What the account rules share: the tolerance of money comparisons against a
// rule limit, and the inputs each rule reads (the account fields and trade
// fields it needs, so callers may pass partial records).
import type { Account, Trade } from '../records';
import type { LedgerTrade } from '../ledger';
import { isFiniteNumber } from '../values';

/** Comparisons of money against a rule limit allow this much for float noise. */
export const TOLERANCE = 0.000000001;

export type StartRules = Pick<Account, 'starting_balance'>;
export type DayRules = Pick<Account, 'day_reset_time' | 'day_reset_tz'>;
export type FloorRules = StartRules & Pick<Account, 'max_dd_pct' | 'max_dd_type' | 'trailing_locks_at_start'>;
export type PeakRules = StartRules & DayRules & Pick<Account, 'trailing_basis' | 'peak_equity_usd'>;
export type BreachRules = PeakRules & FloorRules & Pick<Account, 'daily_dd_pct' | 'daily_dd_basis'>;
export type GateRules = DayRules &
  Pick<Account, 'max_trades_per_day' | 'stop_after_losses' | 'stop_after_wins' | 'breakeven_threshold_usd'>;

export type FloatingTrade = Pick<Trade, 'status' | 'peak_floating_profit_usd' | 'current_floating_pnl_usd'>;
export type PeakTrade = LedgerTrade & FloatingTrade;
export type GateTrade = LedgerTrade & Pick<Trade, 'open_time' | 'result'>;
export type CurveTrade = PeakTrade & Pick<Trade, 'r_multiple'>;

export function numberOrNull(value: unknown): number | null {
  return isFiniteNumber(value) ? value : null;
}

export function isEod(account: Pick<Account, 'trailing_basis'>): boolean {
  return account.trailing_basis === 'eod';
}

export function positiveOrZero(value: unknown): number {
  return isFiniteNumber(value) && value > 0 ? value : 0;
}
