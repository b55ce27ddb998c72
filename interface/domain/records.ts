// The journal's data model: record shapes, their storage columns, the defaults
// of new records and settings, the instrument presets and the instrument check.
// Records are plain data; the store, the back-ends and the rules engine give them
// behaviour.
import { isFiniteNumber } from './values';

// ---------------------------------------------------------------------------
// Type codes and column schemas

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
// Value vocabularies

export type AccountType = 'prop' | 'live' | 'backtest';
export type Currency = 'USD' | 'EUR' | 'GBP' | 'USC';
/** Any value other than "static" trails; stored files may hold other texts. */
export type MaxDdType = 'static' | 'trailing';
export type TrailingBasis = 'realtime' | 'eod';
export type ConsistencyBasis = 'total_profit' | 'profit_target';
export type DailyDdBasis = 'day_start' | 'initial';
export type Phase = 'challenge' | 'verification' | 'funded';
export type DistanceUnit = 'usd' | 'pips';
export type Direction = 'long' | 'short';
export type TradeStatus = 'open' | 'closed';
export type TradeResult = 'win' | 'loss' | 'breakeven';
export type Bias = 'bull' | 'bear' | 'range';
export type TradeSource = 'manual' | 'import';
export type QrTab = 'quillary' | 'checklists' | 'risk_math' | 'killzones';
export type LinkType = 'video' | 'article' | 'book' | 'tool';
export type LinkStatus = 'to read' | 'reading' | 'done';
export type ScreenshotStage = 'open' | 'close' | 'other';
export type ChecklistKind = 'bias' | 'session' | 'check';
export type WidgetId =
  | 'gate'
  | 'positions'
  | 'target'
  | 'drawdown'
  | 'daily_loss'
  | 'consistency'
  | 'ceiling'
  | 'valid_days'
  | 'firm_rules'
  | 'stats'
  | 'equity';
export type WidgetSpan = 3 | 4 | 6 | 8 | 12;

// ---------------------------------------------------------------------------
// Records

export interface Account {
  id: string;
  name: string;
  type: AccountType;
  broker: string | null;
  currency: Currency;
  is_cent_account: boolean;
  starting_balance: number;
  daily_dd_pct: number;
  max_dd_pct: number;
  max_dd_type: MaxDdType;
  trailing_basis: TrailingBasis;
  trailing_locks_at_start: boolean;
  best_day_pct: number | null;
  consistency_basis: ConsistencyBasis;
  min_valid_days: number;
  min_valid_day_profit_pct: number;
  daily_dd_basis: DailyDdBasis;
  profit_target_pct: number | null;
  day_reset_time: string;
  day_reset_tz: string;
  max_trades_per_day: number;
  stop_after_losses: number | null;
  stop_after_wins: number | null;
  peak_equity_usd: number | null;
  breakeven_threshold_usd: number;
  risk_per_trade_usd: number;
  leverage: number;
  is_demo: boolean;
  prior_best_day_usd: number | null;
  prior_profit_usd: number | null;
  prior_valid_days: number | null;
  firm: string | null;
  program: string | null;
  phase: Phase;
  max_lot: number | null;
  extra_rules: string | null;
  archived: boolean;
  created_at: string;
  updated_at: string;
}

export interface Instrument {
  id: string;
  symbol: string;
  contract_size: number;
  lot_step: number;
  min_lot: number;
  value_per_unit_per_lot: number;
  typical_spread: number;
  pip_size: number;
  price_decimals: number;
  distance_unit: DistanceUnit;
}

/**
 * A trade's checklist answers: the bias pick, whether the open time was inside
 * a session, and one tick per "check" item keyed by the item's key.
 */
export interface TradeChecklist {
  h1_bias?: Bias | null;
  inside_session?: boolean;
  [key: string]: string | boolean | null | undefined;
}

export interface Trade {
  id: string;
  account_id: string;
  instrument_id: string;
  direction: Direction;
  status: TradeStatus;
  open_time: string;
  close_time: string | null;
  entry: number;
  stop: number | null;
  take_profit: number | null;
  exit: number | null;
  lots: number;
  fees: number;
  pnl_usd: number | null;
  r_multiple: number | null;
  result: TradeResult | null;
  session: string | null;
  h1_bias: Bias | null;
  had_sweep: boolean | null;
  setup: string;
  entry_reason: string;
  checklist: TradeChecklist | null;
  reflection: string | null;
  followed_rules: boolean | null;
  mistake_tags: string[] | null;
  rule_break_notes: string | null;
  notes: string | null;
  peak_floating_profit_usd: number | null;
  current_floating_pnl_usd: number | null;
  max_adverse_price: number | null;
  max_favorable_price: number | null;
  source: TradeSource;
  needs_reflection: boolean;
  reason_pending: boolean;
  external_id: string | null;
  created_at: string;
  updated_at: string;
}

/** What every new trade is given by its maker; the rest may start blank. */
export type TradeBasics = Pick<
  Trade,
  'id' | 'account_id' | 'instrument_id' | 'direction' | 'open_time' | 'entry' | 'lots' | 'created_at' | 'updated_at'
>;

/**
 * A new trade: the given fields over the values of a freshly opened manual
 * trade (status "open", no close log, no excursions, fees 0, source "manual",
 * no import marks). Open-form fields left out read as the journal's files
 * would give them back: null, or an empty text for `setup` and `entry_reason`.
 * Not derived: `result` and `r_multiple` stay as given.
 */
export function blankTrade(fields: TradeBasics & Partial<Trade>): Trade {
  // The key order is the order a backup shows for a trade opened in this session.
  const blank: Trade = {
    id: fields.id,
    account_id: fields.account_id,
    instrument_id: fields.instrument_id,
    direction: fields.direction,
    status: 'open',
    open_time: fields.open_time,
    close_time: null,
    entry: fields.entry,
    stop: null,
    take_profit: null,
    exit: null,
    lots: fields.lots,
    fees: 0,
    pnl_usd: null,
    result: null,
    r_multiple: null,
    session: null,
    h1_bias: null,
    had_sweep: null,
    setup: '',
    entry_reason: '',
    checklist: null,
    reflection: null,
    followed_rules: null,
    mistake_tags: [],
    rule_break_notes: null,
    notes: null,
    peak_floating_profit_usd: null,
    current_floating_pnl_usd: null,
    max_adverse_price: null,
    max_favorable_price: null,
    source: 'manual',
    needs_reflection: false,
    reason_pending: false,
    external_id: null,
    created_at: fields.created_at,
    updated_at: fields.updated_at,
  };
  return Object.assign(blank, fields);
}

export interface DailyNote {
  id: string;
  account_id: string;
  trading_day: string;
  pre_session_plan: string | null;
  post_session_review: string | null;
  updated_at: string;
}

export interface Payout {
  id: string;
  account_id: string;
  date: string;
  amount: number;
  notes: string | null;
  created_at: string;
}

export interface LibraryCategory {
  id: string;
  name: string;
  sort_order: number;
}

export interface LibraryEntry {
  id: string;
  title: string;
  category_id: string | null;
  tags: string[] | null;
  body_md: string;
  pinned: boolean;
  qr_tab: QrTab;
  created_at: string;
  updated_at: string;
}

export interface LibraryLink {
  id: string;
  entry_id: string | null;
  url: string;
  title: string | null;
  type: LinkType;
  status: LinkStatus;
  note: string | null;
  created_at: string;
}

export interface TradeLibraryLink {
  trade_id: string;
  entry_id: string;
}

export interface Screenshot {
  id: string;
  trade_id: string;
  path: string;
  stage: ScreenshotStage;
  caption: string | null;
  created_at: string;
}

/** A screenshot as listings return it: with an address the web view can load, never stored. */
export interface ListedScreenshot extends Screenshot {
  url: string | null;
}

export interface SessionWindow {
  name: string;
  start: string;
  end: string;
  tz: string;
  /** A window without the flag counts as enabled. */
  enabled?: boolean;
}

export interface ChecklistItem {
  key: string;
  label: string;
  kind: ChecklistKind;
  enabled: boolean;
}

export interface DashboardLayoutItem {
  id: WidgetId;
  span: WidgetSpan;
}

export interface Settings {
  session_windows: SessionWindow[];
  active_account_id: string | null;
  display_tz: string;
  checklist_items: ChecklistItem[];
  setups: string[];
  mistake_tags: string[];
  /** Account id → layout; the key "default" serves accounts without their own. */
  dashboard_layouts: Record<string, DashboardLayoutItem[]>;
}

/** The settings keys in the order of `settings.json` and of the cloud's settings columns. */
export const SETTINGS_KEYS = [
  'session_windows',
  'active_account_id',
  'display_tz',
  'checklist_items',
  'setups',
  'mistake_tags',
  'dashboard_layouts',
] as const satisfies readonly (keyof Settings)[];

// Compile-time guard: a key added to the settings but not to the list fails here.
const settingsKeysCover: [Exclude<keyof Settings, (typeof SETTINGS_KEYS)[number]>] extends [never] ? true : false =
  true;
void settingsKeysCover;

export interface JournalData {
  accounts: readonly Account[];
  instruments: readonly Instrument[];
  settings: Settings;
  /** Newest `open_time` first. */
  trades: readonly Trade[];
  categories: readonly LibraryCategory[];
  entries: readonly LibraryEntry[];
  links: readonly LibraryLink[];
  tradeLinks: readonly TradeLibraryLink[];
  payouts: readonly Payout[];
}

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

// ---------------------------------------------------------------------------
// Rounding

const ROUNDING_NUDGE = 2 ** -52;

/**
 * Money to cents, halves up. The tiny nudge lifts amounts that binary floating
 * point stores just below the half (1.005, 2.675) so they round as written.
 */
export function roundCents(x: number): number {
  const rounded = (Math.sign(x) * Math.round((Math.abs(x) + ROUNDING_NUDGE) * 100)) / 100;
  return rounded === 0 ? 0 : rounded;
}

/** Price or lot size to `decimals` places (exact ties away from zero); never −0. */
export function roundTo(x: number, decimals: number): number {
  const rounded = Number(x.toFixed(decimals));
  return rounded === 0 ? 0 : rounded;
}

// ---------------------------------------------------------------------------
// Defaults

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

/** An instrument template offered by the instrument form; `name` is for display only. */
export type InstrumentPreset = { name: string } & Omit<Instrument, 'id'>;

function preset(
  name: string,
  symbol: string,
  contract_size: number,
  value_per_unit_per_lot: number,
  typical_spread: number,
  pip_size: number,
  price_decimals: number,
  distance_unit: DistanceUnit,
): InstrumentPreset {
  return {
    name,
    symbol,
    contract_size,
    lot_step: 0.01,
    min_lot: 0.01,
    value_per_unit_per_lot,
    typical_spread,
    pip_size,
    price_decimals,
    distance_unit,
  };
}

export const instrumentPresets: readonly Readonly<InstrumentPreset>[] = freezeList([
  preset('Bitcoin', 'BTCUSD', 1, 1, 20, 1, 2, 'usd'),
  preset('Ethereum', 'ETHUSD', 1, 1, 1.5, 0.1, 2, 'usd'),
  preset('Nasdaq 100', 'NAS100', 1, 1, 1.5, 1, 2, 'usd'),
  preset('Dow Jones 30', 'US30', 1, 1, 2, 1, 2, 'usd'),
  preset('S&P 500', 'SPX500', 1, 1, 0.5, 0.1, 2, 'usd'),
  preset('Silver', 'XAGUSD', 5000, 5000, 0.03, 0.01, 3, 'usd'),
  preset('WTI Oil', 'USOIL', 1000, 1000, 0.03, 0.01, 2, 'usd'),
  preset('Gold', 'XAUUSD', 100, 100, 0.2, 0.1, 2, 'usd'),
  preset('Euro / Dollar', 'EURUSD', 100000, 100000, 0.00008, 0.0001, 5, 'pips'),
  preset('Pound / Dollar', 'GBPUSD', 100000, 100000, 0.0001, 0.0001, 5, 'pips'),
]);

/** The instrument fields of the preset for `symbol`, without its display name. */
export function presetInstrument(symbol: string): Omit<Instrument, 'id'> {
  const found = instrumentPresets.find((p) => p.symbol === symbol);
  if (!found) throw new RangeError(`No instrument preset for ${symbol}`);
  const { name, ...fields } = found;
  void name;
  return fields;
}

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

function freezeList<T extends object>(items: T[]): readonly Readonly<T>[] {
  for (const item of items) Object.freeze(item);
  return Object.freeze(items);
}

// ---------------------------------------------------------------------------
// Instrument check

/** The instrument fields as a form holds them; a number that did not parse may be any non-number. */
export type InstrumentFields = { readonly [K in keyof Omit<Instrument, 'id'>]?: unknown };

export interface InstrumentCheck {
  ok: boolean;
  /** Field name → message shown beside that field. */
  errors: Record<string, string>;
}

const SYMBOL_PATTERN = /^[A-Z0-9._/-]{2,20}$/;
const POSITIVE_FIELDS = ['contract_size', 'value_per_unit_per_lot', 'lot_step', 'min_lot', 'pip_size'] as const;

/**
 * The one rule for instrument fields, shared by the instrument form and the
 * settings row. Each field gets at most one message.
 */
export function validateInstrument(fields: InstrumentFields, existingSymbols: readonly string[] = []): InstrumentCheck {
  const errors: Record<string, string> = {};

  const symbol = typeof fields.symbol === 'string' ? fields.symbol.trim().toUpperCase() : '';
  if (!SYMBOL_PATTERN.test(symbol)) {
    errors.symbol = 'Symbol: 2-20 letters/digits (e.g. BTCUSD)';
  } else if (existingSymbols.some((s) => typeof s === 'string' && s.trim().toUpperCase() === symbol)) {
    errors.symbol = `${symbol} already exists`;
  }

  for (const field of POSITIVE_FIELDS) {
    const value = fields[field];
    if (!isFiniteNumber(value) || value <= 0) {
      errors[field] = `${field.replace(/_/g, ' ')} must be above 0`;
    }
  }

  if (!isFiniteNumber(fields.typical_spread) || fields.typical_spread < 0) {
    errors.typical_spread = 'spread must be 0 or more';
  }

  const decimals = fields.price_decimals;
  if (!isFiniteNumber(decimals) || !Number.isInteger(decimals) || decimals < 0 || decimals > 8) {
    errors.price_decimals = 'decimals must be 0-8';
  }

  return { ok: Object.keys(errors).length === 0, errors };
}
