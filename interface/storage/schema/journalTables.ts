// The journal's ten tables, declared once: each record's fields in the order of
// the journal's CSV files, with their storage types, the values older journals
// read and the trades export's columns, and each table's file, backup list and
// cloud table. The folder's reader and writer, the record checks, the backup and
// restore, the trades export and the cloud's table names and restore are all made
// from these declarations; a record field without its column here, or with a
// storage type its values do not fit, fails to compile.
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
  TradeChecklist,
} from '../../domain';
import { declareTable, type ExportCell } from './declare';

/** The export's column for one checklist item, whatever checklist the journal uses (empty when the trade lacks it). */
function checklistItem(key: keyof TradeChecklist & string): ExportCell<Trade> {
  return { header: `checklist_${key}`, cell: (t) => (t.checklist ?? ({} as TradeChecklist))[key] };
}

export const ACCOUNTS = declareTable<Account>()({
  name: 'accounts',
  key: 'accounts',
  label: 'Account',
  backup: 'accounts',
  cloud: { table: 'accounts', key: 'id' },
  columns: [
    { field: 'id', kind: 's' },
    { field: 'name', kind: 's' },
    { field: 'type', kind: 's' },
    { field: 'broker', kind: 's?' },
    { field: 'currency', kind: 's' },
    { field: 'is_cent_account', kind: 'b' },
    { field: 'starting_balance', kind: 'n' },
    { field: 'daily_dd_pct', kind: 'n' },
    { field: 'max_dd_pct', kind: 'n' },
    { field: 'max_dd_type', kind: 's' },
    { field: 'trailing_basis', kind: 's' },
    { field: 'trailing_locks_at_start', kind: 'b' },
    { field: 'best_day_pct', kind: 'n?' },
    { field: 'consistency_basis', kind: 's', older: 'total_profit' },
    { field: 'min_valid_days', kind: 'n' },
    { field: 'min_valid_day_profit_pct', kind: 'n' },
    { field: 'daily_dd_basis', kind: 's', older: 'day_start' },
    { field: 'profit_target_pct', kind: 'n?' },
    { field: 'day_reset_time', kind: 's' },
    { field: 'day_reset_tz', kind: 's' },
    { field: 'max_trades_per_day', kind: 'n' },
    { field: 'stop_after_losses', kind: 'n?' },
    { field: 'stop_after_wins', kind: 'n?' },
    { field: 'peak_equity_usd', kind: 'n?' },
    { field: 'breakeven_threshold_usd', kind: 'n' },
    { field: 'risk_per_trade_usd', kind: 'n' },
    { field: 'leverage', kind: 'n' },
    { field: 'is_demo', kind: 'b' },
    { field: 'prior_best_day_usd', kind: 'n?' },
    { field: 'prior_profit_usd', kind: 'n?' },
    { field: 'prior_valid_days', kind: 'n?' },
    { field: 'firm', kind: 's?' },
    { field: 'program', kind: 's?' },
    { field: 'phase', kind: 's', older: 'funded' },
    { field: 'max_lot', kind: 'n?' },
    { field: 'extra_rules', kind: 's?' },
    { field: 'archived', kind: 'b' },
    { field: 'created_at', kind: 's' },
    { field: 'updated_at', kind: 's' },
  ],
});

export const INSTRUMENTS = declareTable<Instrument>()({
  name: 'instruments',
  key: 'instruments',
  label: 'Instrument',
  backup: 'instruments',
  cloud: { table: 'instruments', key: 'id' },
  columns: [
    { field: 'id', kind: 's' },
    { field: 'symbol', kind: 's' },
    { field: 'contract_size', kind: 'n' },
    { field: 'lot_step', kind: 'n' },
    { field: 'min_lot', kind: 'n' },
    { field: 'value_per_unit_per_lot', kind: 'n' },
    { field: 'typical_spread', kind: 'n' },
    { field: 'pip_size', kind: 'n' },
    { field: 'price_decimals', kind: 'n' },
    { field: 'distance_unit', kind: 's' },
  ],
});

export const TRADES = declareTable<Trade>()({
  name: 'trades',
  key: 'trades',
  label: 'Trade',
  backup: 'trades',
  cloud: { table: 'trades', key: 'id' },
  columns: [
    { field: 'id', kind: 's', export: 'id' },
    {
      field: 'account_id',
      kind: 's',
      export: [{ header: 'account', cell: (t, names) => names.accountName(t.account_id) }],
    },
    {
      field: 'instrument_id',
      kind: 's',
      export: [{ header: 'symbol', cell: (t, names) => names.symbolOf(t.instrument_id) }],
    },
    { field: 'direction', kind: 's', export: 'direction' },
    { field: 'status', kind: 's', export: 'status' },
    { field: 'open_time', kind: 's', export: 'open_time_utc' },
    { field: 'close_time', kind: 's?', export: 'close_time_utc' },
    { field: 'entry', kind: 'n', export: 'entry' },
    { field: 'stop', kind: 'n?', export: 'stop' },
    { field: 'take_profit', kind: 'n?', export: 'take_profit' },
    { field: 'exit', kind: 'n?', export: 'exit' },
    { field: 'lots', kind: 'n', export: 'lots' },
    { field: 'fees', kind: 'n', export: 'fees' },
    { field: 'pnl_usd', kind: 'n?', export: 'pnl_usd' },
    { field: 'r_multiple', kind: 'n?', export: 'r_multiple', exportAfter: 'result' },
    { field: 'result', kind: 's?', export: 'result' },
    { field: 'session', kind: 's?', export: 'session' },
    { field: 'h1_bias', kind: 's?', export: 'h1_bias' },
    { field: 'had_sweep', kind: 'b?', export: 'had_sweep' },
    { field: 'setup', kind: 's', export: 'setup' },
    { field: 'entry_reason', kind: 's', export: 'entry_reason' },
    { field: 'checklist', kind: 'j', export: (['inside_session', 'sweep', 'bos', 'fvg'] as const).map(checklistItem) },
    { field: 'reflection', kind: 's?', export: 'reflection' },
    { field: 'followed_rules', kind: 'b?', export: 'followed_rules' },
    {
      field: 'mistake_tags',
      kind: 'j',
      export: [{ header: 'mistake_tags', cell: (t) => (Array.isArray(t.mistake_tags) ? t.mistake_tags : null) }],
    },
    { field: 'rule_break_notes', kind: 's?', export: 'rule_break_notes' },
    { field: 'notes', kind: 's?', export: 'notes' },
    { field: 'peak_floating_profit_usd', kind: 'n?', export: 'peak_floating_profit_usd' },
    { field: 'current_floating_pnl_usd', kind: 'n?' },
    { field: 'max_adverse_price', kind: 'n?', export: 'max_adverse_price' },
    { field: 'max_favorable_price', kind: 'n?', export: 'max_favorable_price' },
    { field: 'source', kind: 's', export: 'source' },
    { field: 'needs_reflection', kind: 'b' },
    { field: 'reason_pending', kind: 'b0' },
    { field: 'external_id', kind: 's?' },
    { field: 'created_at', kind: 's' },
    { field: 'updated_at', kind: 's' },
  ],
});

export const DAILY_NOTES = declareTable<DailyNote>()({
  name: 'daily_notes',
  key: 'notes',
  label: 'Daily note',
  backup: 'daily_notes',
  cloud: { table: 'daily_notes', key: 'id' },
  columns: [
    { field: 'id', kind: 's' },
    { field: 'account_id', kind: 's' },
    { field: 'trading_day', kind: 's' },
    { field: 'pre_session_plan', kind: 's?' },
    { field: 'post_session_review', kind: 's?' },
    { field: 'updated_at', kind: 's' },
  ],
});

export const PAYOUTS = declareTable<Payout>()({
  name: 'payouts',
  key: 'payouts',
  label: 'Payout',
  backup: 'payouts',
  cloud: { table: 'payouts', key: 'id' },
  columns: [
    { field: 'id', kind: 's' },
    { field: 'account_id', kind: 's' },
    { field: 'date', kind: 's' },
    { field: 'amount', kind: 'n' },
    { field: 'notes', kind: 's?' },
    { field: 'created_at', kind: 's' },
  ],
});

export const LIBRARY_CATEGORIES = declareTable<LibraryCategory>()({
  name: 'library_categories',
  key: 'categories',
  label: 'Library category',
  backup: 'categories',
  cloud: { table: 'library_categories', key: 'id' },
  columns: [
    { field: 'id', kind: 's' },
    { field: 'name', kind: 's' },
    { field: 'sort_order', kind: 'n' },
  ],
});

export const LIBRARY_ENTRIES = declareTable<LibraryEntry>()({
  name: 'library_entries',
  key: 'entries',
  label: 'Library entry',
  backup: 'entries',
  cloud: { table: 'library_entries', key: 'id' },
  columns: [
    { field: 'id', kind: 's' },
    { field: 'title', kind: 's' },
    { field: 'category_id', kind: 's?' },
    { field: 'tags', kind: 'j' },
    { field: 'body_md', kind: 's' },
    { field: 'pinned', kind: 'b' },
    { field: 'qr_tab', kind: 's' },
    { field: 'created_at', kind: 's' },
    { field: 'updated_at', kind: 's' },
  ],
});

export const LIBRARY_LINKS = declareTable<LibraryLink>()({
  name: 'library_links',
  key: 'links',
  label: 'Library link',
  backup: 'links',
  cloud: { table: 'library_links', key: 'id' },
  columns: [
    { field: 'id', kind: 's' },
    { field: 'entry_id', kind: 's?' },
    { field: 'url', kind: 's' },
    { field: 'title', kind: 's?' },
    { field: 'type', kind: 's' },
    { field: 'status', kind: 's' },
    { field: 'note', kind: 's?' },
    { field: 'created_at', kind: 's' },
  ],
});

export const TRADE_LIBRARY_LINKS = declareTable<TradeLibraryLink>()({
  name: 'trade_library_links',
  key: 'tradeLinks',
  label: 'Trade link',
  backup: 'trade_links',
  cloud: { table: 'trade_library_links', key: 'trade_id,entry_id' },
  columns: [
    { field: 'trade_id', kind: 's' },
    { field: 'entry_id', kind: 's' },
  ],
});

export const SCREENSHOTS = declareTable<Screenshot>()({
  name: 'screenshots',
  key: 'shots',
  label: 'Screenshot',
  backup: null,
  cloud: { table: 'trade_screenshots', key: 'id' },
  columns: [
    { field: 'id', kind: 's' },
    { field: 'trade_id', kind: 's' },
    { field: 'path', kind: 's' },
    { field: 'stage', kind: 's' },
    { field: 'caption', kind: 's?' },
    { field: 'created_at', kind: 's' },
  ],
});
/** The tables in the order of reading, writing, backing up and of the backup document's lists. */
export const JOURNAL_TABLES = Object.freeze([
  ACCOUNTS,
  INSTRUMENTS,
  TRADES,
  DAILY_NOTES,
  PAYOUTS,
  LIBRARY_CATEGORIES,
  LIBRARY_ENTRIES,
  LIBRARY_LINKS,
  TRADE_LIBRARY_LINKS,
  SCREENSHOTS,
] as const);

export type JournalTable = (typeof JOURNAL_TABLES)[number];
export type TableName = JournalTable['name'];
/** The backup document's record lists. */
export type BackupList = Exclude<JournalTable['backup'], null>;

/** The tables by name. */
export const TABLES = Object.freeze(Object.fromEntries(JOURNAL_TABLES.map((t) => [t.name, t]))) as {
  readonly [N in TableName]: Extract<JournalTable, { name: N }>;
};
