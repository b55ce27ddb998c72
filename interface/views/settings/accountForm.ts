// The account form's values and the reading of them into an account record.
import { accountDefaults, rulesForProgram, type Account, type FirmPreset, type FirmProgram } from '../../domain';
import { ACCOUNT_COLUMNS } from '../../storage/folderFormat';
import { parseNumberInput } from '../../kit/format';

export type FormValue = string | boolean;
export type AccountFormValues = Record<string, FormValue>;

export const ACCOUNT_FORM_KEYS: readonly string[] = [
  ...Object.keys(accountDefaults),
  'name',
  'type',
  'starting_balance',
];

export const NUMERIC_ACCOUNT_FIELDS = [
  'starting_balance',
  'daily_dd_pct',
  'max_dd_pct',
  'best_day_pct',
  'min_valid_days',
  'min_valid_day_profit_pct',
  'profit_target_pct',
  'risk_per_trade_usd',
  'max_trades_per_day',
  'stop_after_losses',
  'stop_after_wins',
  'peak_equity_usd',
  'breakeven_threshold_usd',
  'leverage',
  'max_lot',
  'prior_best_day_usd',
  'prior_profit_usd',
  'prior_valid_days',
] as const;

/** The number fields an account may leave empty: its table's optional number columns. */
export const OPTIONAL_ACCOUNT_FIELDS: ReadonlySet<string> = new Set(
  ACCOUNT_COLUMNS.filter(([, kind]) => kind === 'n?').map(([name]) => name),
);

export const INTEGER_ACCOUNT_FIELDS: ReadonlySet<string> = new Set([
  'min_valid_days',
  'max_trades_per_day',
  'stop_after_losses',
  'stop_after_wins',
  'prior_valid_days',
]);

export const RESET_ZONES = [
  'UTC',
  'Europe/London',
  'Europe/Prague',
  'Europe/Bucharest',
  'Europe/Athens',
  'America/New_York',
  'Asia/Tokyo',
  'Asia/Dubai',
];

export const SESSION_ZONES = [
  'Asia/Tokyo',
  'Asia/Singapore',
  'Australia/Sydney',
  'Europe/London',
  'Europe/Bucharest',
  'America/New_York',
  'UTC',
];

export function toFormValues(record: Record<string, unknown>): AccountFormValues {
  const values: AccountFormValues = {};
  for (const [key, value] of Object.entries(record)) {
    if (typeof value === 'boolean') values[key] = value;
    else values[key] = value == null ? '' : String(value);
  }
  return values;
}

/** Where a form starts: the stored account without its id and stamps, or a new account's defaults. */
export function startRecord(account: Account | null): Record<string, unknown> {
  if (account) {
    const { id: _id, created_at: _c, updated_at: _u, ...rest } = account;
    return rest;
  }
  return { ...accountDefaults, name: '', type: 'prop', starting_balance: 10000 };
}

/** The preset's rules over the form's start, keeping the typed name and balance; the type becomes prop. */
export function applyPreset(
  start: Record<string, unknown>,
  current: AccountFormValues,
  firm: Readonly<FirmPreset> | null,
  program: Readonly<FirmProgram> | null,
): AccountFormValues {
  const rules = rulesForProgram(firm, program);
  return {
    ...toFormValues({ ...start, ...rules }),
    name: current.name ?? '',
    starting_balance: current.starting_balance ?? '',
    type: 'prop',
  };
}

/** "H:MM" or "HH:MM" within the day, written back as HH:MM. */
export function readResetTime(text: string): string | null {
  const m = /^(\d{1,2}):(\d{2})$/.exec(text);
  if (!m) return null;
  const hours = Number(m[1]);
  const minutes = Number(m[2]);
  if (hours > 23 || minutes > 59) return null;
  return `${String(hours).padStart(2, '0')}:${m[2]}`;
}

export type AccountFormReading = { ok: true; values: Record<string, unknown> } | { ok: false; error: string };

const TRIMMED_OR_NULL = ['broker', 'extra_rules', 'firm', 'program'];

/** Reads the form into the values to save; the first problem stops it with its message. */
export function readAccountForm(form: AccountFormValues): AccountFormReading {
  const values: Record<string, unknown> = {};
  for (const key of ACCOUNT_FORM_KEYS) if (key in form) values[key] = form[key];
  for (const field of NUMERIC_ACCOUNT_FIELDS) {
    const raw = form[field];
    const n = parseNumberInput(typeof raw === 'string' ? raw : raw == null ? '' : String(raw));
    if (n === null) {
      if (OPTIONAL_ACCOUNT_FIELDS.has(field)) values[field] = null;
      else return { ok: false, error: `${field.replace(/_/g, ' ')} is required` };
    } else if (INTEGER_ACCOUNT_FIELDS.has(field)) {
      values[field] = Math.max(0, Math.floor(n + 0.5));
    } else {
      values[field] = n;
    }
  }
  if (values.stop_after_losses === 0) values.stop_after_losses = null;
  if (values.stop_after_wins === 0) values.stop_after_wins = null;
  const name = String(form.name ?? '').trim();
  if (name === '') return { ok: false, error: 'Name is required' };
  const reset = readResetTime(String(form.day_reset_time ?? ''));
  if (reset === null) return { ok: false, error: 'Day reset time must be HH:MM' };
  values.day_reset_time = reset;
  values.name = name;
  for (const key of TRIMMED_OR_NULL) {
    const text = String(form[key] ?? '').trim();
    values[key] = text === '' ? null : text;
  }
  return { ok: true, values };
}
