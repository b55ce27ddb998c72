// The journal's data model: the record shapes, the settings and the loaded
// whole, with the two rounding rules every value follows. Records are plain
// data; the store, the back-ends and the rules engine give them behaviour.
// Defaults of new records live in defaults.ts, instrument presets and their
// check in instruments.ts; how each field is stored (files, backup, export,
// cloud) is declared once in storage/schema/journalTables.ts.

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
