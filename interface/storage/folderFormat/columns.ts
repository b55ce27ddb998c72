// The columns of the journal folder's ten tables: each field of a record with
// the type code that says how its cell is written and read. The column order
// is the storage order of the CSV files; a field added to a record but not to
// its schema fails to compile below.
import type {
  Account,
  DailyNote,
  Instrument,
  LibraryCategory,
  LibraryEntry,
  LibraryLink,
  Payout,
  Screenshot,
  Trade,
  TradeLibraryLink,
} from '../../domain';

/**
 * Storage type of one field. `s` text, `n` finite number, `b` flag, `j` JSON;
 * a trailing `?` allows null; `b0` is a flag that reads false when absent.
 */
export type TypeCode = 's' | 's?' | 'n' | 'n?' | 'b' | 'b?' | 'b0' | 'j';

export const TYPE_CODES: readonly TypeCode[] = Object.freeze(['s', 's?', 'n', 'n?', 'b', 'b?', 'b0', 'j']);

/** A JSON value as a `j` column holds it. */
export type JsonValue = string | number | boolean | null | JsonValue[] | { [key: string]: JsonValue };

/** One column: field name and type code. */
export type Column<F extends string = string> = readonly [field: F, code: TypeCode];

/** The ordered columns of one table (storage order = column order of the CSV files). */
export type ColumnSchema<F extends string = string> = readonly Column<F>[];

// ---------------------------------------------------------------------------
// Column schemas (storage order)

export const ACCOUNT_COLUMNS = freezeSchema([
  ['id', 's'],
  ['name', 's'],
  ['type', 's'],
  ['broker', 's?'],
  ['currency', 's'],
  ['is_cent_account', 'b'],
  ['starting_balance', 'n'],
  ['daily_dd_pct', 'n'],
  ['max_dd_pct', 'n'],
  ['max_dd_type', 's'],
  ['trailing_basis', 's'],
  ['trailing_locks_at_start', 'b'],
  ['best_day_pct', 'n?'],
  ['consistency_basis', 's'],
  ['min_valid_days', 'n'],
  ['min_valid_day_profit_pct', 'n'],
  ['daily_dd_basis', 's'],
  ['profit_target_pct', 'n?'],
  ['day_reset_time', 's'],
  ['day_reset_tz', 's'],
  ['max_trades_per_day', 'n'],
  ['stop_after_losses', 'n?'],
  ['stop_after_wins', 'n?'],
  ['peak_equity_usd', 'n?'],
  ['breakeven_threshold_usd', 'n'],
  ['risk_per_trade_usd', 'n'],
  ['leverage', 'n'],
  ['is_demo', 'b'],
  ['prior_best_day_usd', 'n?'],
  ['prior_profit_usd', 'n?'],
  ['prior_valid_days', 'n?'],
  ['firm', 's?'],
  ['program', 's?'],
  ['phase', 's'],
  ['max_lot', 'n?'],
  ['extra_rules', 's?'],
  ['archived', 'b'],
  ['created_at', 's'],
  ['updated_at', 's'],
] as const satisfies ColumnSchema<keyof Account>);

export const INSTRUMENT_COLUMNS = freezeSchema([
  ['id', 's'],
  ['symbol', 's'],
  ['contract_size', 'n'],
  ['lot_step', 'n'],
  ['min_lot', 'n'],
  ['value_per_unit_per_lot', 'n'],
  ['typical_spread', 'n'],
  ['pip_size', 'n'],
  ['price_decimals', 'n'],
  ['distance_unit', 's'],
] as const satisfies ColumnSchema<keyof Instrument>);

export const TRADE_COLUMNS = freezeSchema([
  ['id', 's'],
  ['account_id', 's'],
  ['instrument_id', 's'],
  ['direction', 's'],
  ['status', 's'],
  ['open_time', 's'],
  ['close_time', 's?'],
  ['entry', 'n'],
  ['stop', 'n?'],
  ['take_profit', 'n?'],
  ['exit', 'n?'],
  ['lots', 'n'],
  ['fees', 'n'],
  ['pnl_usd', 'n?'],
  ['r_multiple', 'n?'],
  ['result', 's?'],
  ['session', 's?'],
  ['h1_bias', 's?'],
  ['had_sweep', 'b?'],
  ['setup', 's'],
  ['entry_reason', 's'],
  ['checklist', 'j'],
  ['reflection', 's?'],
  ['followed_rules', 'b?'],
  ['mistake_tags', 'j'],
  ['rule_break_notes', 's?'],
  ['notes', 's?'],
  ['peak_floating_profit_usd', 'n?'],
  ['current_floating_pnl_usd', 'n?'],
  ['max_adverse_price', 'n?'],
  ['max_favorable_price', 'n?'],
  ['source', 's'],
  ['needs_reflection', 'b'],
  ['reason_pending', 'b0'],
  ['external_id', 's?'],
  ['created_at', 's'],
  ['updated_at', 's'],
] as const satisfies ColumnSchema<keyof Trade>);

export const DAILY_NOTE_COLUMNS = freezeSchema([
  ['id', 's'],
  ['account_id', 's'],
  ['trading_day', 's'],
  ['pre_session_plan', 's?'],
  ['post_session_review', 's?'],
  ['updated_at', 's'],
] as const satisfies ColumnSchema<keyof DailyNote>);

export const PAYOUT_COLUMNS = freezeSchema([
  ['id', 's'],
  ['account_id', 's'],
  ['date', 's'],
  ['amount', 'n'],
  ['notes', 's?'],
  ['created_at', 's'],
] as const satisfies ColumnSchema<keyof Payout>);

export const LIBRARY_CATEGORY_COLUMNS = freezeSchema([
  ['id', 's'],
  ['name', 's'],
  ['sort_order', 'n'],
] as const satisfies ColumnSchema<keyof LibraryCategory>);

export const LIBRARY_ENTRY_COLUMNS = freezeSchema([
  ['id', 's'],
  ['title', 's'],
  ['category_id', 's?'],
  ['tags', 'j'],
  ['body_md', 's'],
  ['pinned', 'b'],
  ['qr_tab', 's'],
  ['created_at', 's'],
  ['updated_at', 's'],
] as const satisfies ColumnSchema<keyof LibraryEntry>);

export const LIBRARY_LINK_COLUMNS = freezeSchema([
  ['id', 's'],
  ['entry_id', 's?'],
  ['url', 's'],
  ['title', 's?'],
  ['type', 's'],
  ['status', 's'],
  ['note', 's?'],
  ['created_at', 's'],
] as const satisfies ColumnSchema<keyof LibraryLink>);

export const TRADE_LIBRARY_LINK_COLUMNS = freezeSchema([
  ['trade_id', 's'],
  ['entry_id', 's'],
] as const satisfies ColumnSchema<keyof TradeLibraryLink>);

export const SCREENSHOT_COLUMNS = freezeSchema([
  ['id', 's'],
  ['trade_id', 's'],
  ['path', 's'],
  ['stage', 's'],
  ['caption', 's?'],
  ['created_at', 's'],
] as const satisfies ColumnSchema<keyof Screenshot>);

// Compile-time guard: a field added to a record but not to its schema fails here.
type Covers<R, S extends ColumnSchema> = [Exclude<keyof R, S[number][0]>] extends [never] ? true : false;
const schemasCoverRecords: [
  Covers<Account, typeof ACCOUNT_COLUMNS>,
  Covers<Instrument, typeof INSTRUMENT_COLUMNS>,
  Covers<Trade, typeof TRADE_COLUMNS>,
  Covers<DailyNote, typeof DAILY_NOTE_COLUMNS>,
  Covers<Payout, typeof PAYOUT_COLUMNS>,
  Covers<LibraryCategory, typeof LIBRARY_CATEGORY_COLUMNS>,
  Covers<LibraryEntry, typeof LIBRARY_ENTRY_COLUMNS>,
  Covers<LibraryLink, typeof LIBRARY_LINK_COLUMNS>,
  Covers<TradeLibraryLink, typeof TRADE_LIBRARY_LINK_COLUMNS>,
  Covers<Screenshot, typeof SCREENSHOT_COLUMNS>,
] = [true, true, true, true, true, true, true, true, true, true];
void schemasCoverRecords;

/**
 * Table name → columns. Names are the local file stems; the cloud tables bear
 * the same names except `screenshots`, which the cloud calls `trade_screenshots`.
 */
export const TABLE_COLUMNS = Object.freeze({
  accounts: ACCOUNT_COLUMNS,
  instruments: INSTRUMENT_COLUMNS,
  trades: TRADE_COLUMNS,
  daily_notes: DAILY_NOTE_COLUMNS,
  payouts: PAYOUT_COLUMNS,
  library_categories: LIBRARY_CATEGORY_COLUMNS,
  library_entries: LIBRARY_ENTRY_COLUMNS,
  library_links: LIBRARY_LINK_COLUMNS,
  trade_library_links: TRADE_LIBRARY_LINK_COLUMNS,
  screenshots: SCREENSHOT_COLUMNS,
} as const);

export type TableName = keyof typeof TABLE_COLUMNS;

function freezeSchema<S extends ColumnSchema>(schema: S): S {
  for (const column of schema) Object.freeze(column);
  return Object.freeze(schema);
}
