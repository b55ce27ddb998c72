// The values a new journal starts from: the rule fields of a new account, the
// default session windows, checklists and mistake tags, and fresh settings.
import type { Account, ChecklistItem, SessionWindow, Settings } from './records';
import { freezeList } from './values';

export type AccountDefaults = Omit<Account, 'id' | 'name' | 'type' | 'starting_balance' | 'created_at' | 'updated_at'>;

/** Rule fields of a new account; the account form saves exactly these keys plus name, type and balance. */
export const accountDefaults: Readonly<AccountDefaults> = Object.freeze({
  broker: null,
  currency: 'USD',
  is_cent_account: false,
  daily_dd_pct: 4,
  max_dd_pct: 7,
  max_dd_type: 'trailing',
  trailing_basis: 'realtime',
  trailing_locks_at_start: true,
  best_day_pct: null,
  consistency_basis: 'total_profit',
  min_valid_days: 0,
  min_valid_day_profit_pct: 0,
  daily_dd_basis: 'day_start',
  profit_target_pct: null,
  day_reset_time: '00:00',
  day_reset_tz: 'UTC',
  max_trades_per_day: 3,
  stop_after_losses: null,
  stop_after_wins: null,
  peak_equity_usd: null,
  breakeven_threshold_usd: 0.5,
  risk_per_trade_usd: 15,
  leverage: 100,
  is_demo: false,
  prior_best_day_usd: null,
  prior_profit_usd: null,
  prior_valid_days: null,
  firm: null,
  program: null,
  phase: 'funded',
  max_lot: null,
  extra_rules: null,
  archived: false,
});

export const defaultSessionWindows: readonly Readonly<SessionWindow>[] = freezeList<SessionWindow>([
  { name: 'Asia', start: '09:00', end: '15:00', tz: 'Asia/Tokyo', enabled: true },
  { name: 'London', start: '08:00', end: '12:00', tz: 'Europe/London', enabled: true },
  { name: 'NY', start: '08:00', end: '12:00', tz: 'America/New_York', enabled: true },
]);

export const defaultChecklist: readonly Readonly<ChecklistItem>[] = freezeList<ChecklistItem>([
  { key: 'h1_bias', label: 'Higher-timeframe bias', kind: 'bias', enabled: true },
  { key: 'inside_session', label: 'Inside my session window', kind: 'session', enabled: true },
  { key: 'setup_valid', label: 'Setup matches my rules', kind: 'check', enabled: true },
  { key: 'risk_ok', label: 'Risk within my plan', kind: 'check', enabled: true },
]);

export const smartMoneyChecklist: readonly Readonly<ChecklistItem>[] = freezeList<ChecklistItem>([
  { key: 'h1_bias', label: 'H1 bias', kind: 'bias', enabled: true },
  { key: 'inside_session', label: 'Inside session window', kind: 'session', enabled: true },
  { key: 'sweep', label: 'Liquidity sweep', kind: 'check', enabled: true },
  { key: 'bos', label: 'BOS confirmed', kind: 'check', enabled: true },
  { key: 'fvg', label: 'FVG present', kind: 'check', enabled: true },
]);

export const defaultMistakeTags: readonly string[] = Object.freeze([
  'oversized',
  'off-setup',
  'moved stop',
  'revenge',
  'early entry',
  'other',
]);

/** The machine's time zone as the platform reports it, or "UTC" when it reports none. */
export function browserTz(): string {
  try {
    const zone = new Intl.DateTimeFormat().resolvedOptions().timeZone;
    return typeof zone === 'string' && zone !== '' ? zone : 'UTC';
  } catch {
    return 'UTC';
  }
}

/**
 * Fresh settings with the given session windows. Every list is a new copy, so
 * callers may change the result without touching the shared constants. The key
 * order is the order of `settings.json`.
 */
export function defaultSettings(sessionWindows: readonly Readonly<SessionWindow>[] = defaultSessionWindows): Settings {
  return {
    session_windows: sessionWindows.map((w) => ({ ...w })),
    active_account_id: null,
    display_tz: browserTz(),
    checklist_items: defaultChecklist.map((item) => ({ ...item })),
    setups: [],
    mistake_tags: [...defaultMistakeTags],
    dashboard_layouts: {},
  };
}
