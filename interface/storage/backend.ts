import type {
  Account,
  DailyNote,
  Instrument,
  LibraryCategory,
  LibraryEntry,
  LibraryLink,
  Payout,
  Screenshot,
  Settings,
  Trade,
  TradeLibraryLink,
} from '../domain';
import type { NewTradeRecord } from '../domain/import';
import type { ImageFile } from './adapter';
import type { JournalData } from './journal';

// Each field list below is the one declaration of its fields: the store picks
// exactly these from what a caller passes, and the matching type derives from it.

/** The fields of the open-trade form. */
export const OPEN_FORM_FIELDS = [
  'account_id',
  'instrument_id',
  'direction',
  'open_time',
  'entry',
  'stop',
  'take_profit',
  'lots',
  'session',
  'h1_bias',
  'had_sweep',
  'setup',
  'entry_reason',
  'checklist',
] as const satisfies readonly (keyof Trade)[];
export type OpenTradeFields = Pick<Trade, (typeof OPEN_FORM_FIELDS)[number]>;

/** The close log of a trade. */
export const CLOSE_LOG_FIELDS = [
  'exit',
  'close_time',
  'pnl_usd',
  'fees',
  'peak_floating_profit_usd',
  'reflection',
  'followed_rules',
  'mistake_tags',
  'rule_break_notes',
] as const satisfies readonly (keyof Trade)[];
export type CloseLog = Pick<Trade, (typeof CLOSE_LOG_FIELDS)[number]>;

/** Fields a correction may change; the close fields only on a closed trade. */
export const OPEN_CORRECTABLE_FIELDS = [
  'direction',
  'open_time',
  'entry',
  'stop',
  'take_profit',
  'lots',
  'session',
] as const;
export const CLOSED_CORRECTABLE_FIELDS = [...OPEN_CORRECTABLE_FIELDS, 'close_time', 'exit', 'pnl_usd', 'fees'] as const;

export type TradeCorrection = Partial<Pick<Trade, (typeof CLOSED_CORRECTABLE_FIELDS)[number]>>;

/** What adding the reason to an imported trade writes. */
export const ADD_REASON_FIELDS = [
  'entry_reason',
  'checklist',
  'h1_bias',
  'had_sweep',
] as const satisfies readonly (keyof Trade)[];
export type AddReasonFields = Pick<Trade, (typeof ADD_REASON_FIELDS)[number]>;

/** What completing an imported trade's log writes: the reason, the stop and the close log's answers. */
export const COMPLETE_IMPORT_FIELDS = [
  ...ADD_REASON_FIELDS,
  'stop',
  'reflection',
  'followed_rules',
  'mistake_tags',
  'rule_break_notes',
] as const satisfies readonly (keyof Trade)[];
export type CompleteImportFields = Pick<Trade, (typeof COMPLETE_IMPORT_FIELDS)[number]>;

/** A position closed at the broker. */
export const SYNC_CLOSE_FIELDS = ['exit', 'close_time', 'pnl_usd', 'fees'] as const satisfies readonly (keyof Trade)[];
export type SyncCloseFields = Pick<Trade, (typeof SYNC_CLOSE_FIELDS)[number]>;

export type ScreenshotStage = 'open' | 'close' | 'other';

/** A listed screenshot, with the address its image can be shown from. */
export type ScreenshotWithUrl = Screenshot & { url: string | null };

/** The texts of a daily note that its editor writes. */
export const NOTE_FIELDS = ['pre_session_plan', 'post_session_review'] as const satisfies readonly (keyof DailyNote)[];
export type DailyNoteFields = Partial<Pick<DailyNote, (typeof NOTE_FIELDS)[number]>>;

/** The backup document (format version 1). */
export interface Backup {
  app: string;
  version: number;
  exported_at: string;
  accounts: Account[];
  instruments: Instrument[];
  trades: Trade[];
  daily_notes: DailyNote[];
  payouts: Payout[];
  categories: LibraryCategory[];
  entries: LibraryEntry[];
  links: LibraryLink[];
  trade_links: TradeLibraryLink[];
  settings: Settings;
}

/** Rows added by a restore, by table name, in the back-end's own key order. */
export type RestoreCounts = Record<string, number>;

type NewRecord<T> = Omit<T, 'id' | 'created_at' | 'updated_at'> & Partial<Pick<T & { id: string }, 'id'>>;

/** An account's fields before the store gives it its id and times. */
export type NewAccount = Omit<Account, 'id' | 'created_at' | 'updated_at'>;

/** The journal operations every page and dialog calls; `makeStore` or the cloud back-end builds it. */
export interface JournalBackend {
  readonly kind: string;
  userEmail(): Promise<string | null>;
  signOut(): Promise<void>;
  ensureSeed(): Promise<void>;
  loadAll(): Promise<JournalData>;

  createAccount(fields: NewRecord<Account>): Promise<Account>;
  updateAccount(id: string, patch: Partial<Account>): Promise<Account>;
  deleteAccount(id: string): Promise<void>;
  createInstrument(fields: Omit<Instrument, 'id'> & { id?: string }): Promise<Instrument>;
  updateInstrument(id: string, patch: Partial<Instrument>): Promise<Instrument>;
  deleteInstrument(id: string): Promise<void>;
  updateSettings(patch: Partial<Settings>): Promise<void>;

  /**
   * The open form's trade, with its chart screenshots (stage "open"). The local
   * journal writes the images first and then saves the trade with their rows, all
   * or nothing; the cloud stores the trade and then uploads each image, and when
   * one fails throws `ScreenshotsNotSaved` with the trade already stored.
   */
  openTrade(fields: OpenTradeFields, screenshots?: readonly ImageFile[]): Promise<Trade>;
  closeTrade(id: string, close: CloseLog, screenshots?: readonly ImageFile[]): Promise<Trade>;
  logClosedTrade(open: OpenTradeFields, close: CloseLog): Promise<Trade>;
  editTrade(id: string, patch: TradeCorrection): Promise<Trade>;
  updateTrade(id: string, patch: Partial<Trade>): Promise<Trade>;
  deleteTrade(id: string): Promise<void>;
  importTrades(list: NewTradeRecord[]): Promise<number>;
  completeImport(id: string, fields: CompleteImportFields): Promise<Trade>;
  addReason(id: string, fields: AddReasonFields): Promise<Trade>;
  syncClose(id: string, close: SyncCloseFields): Promise<Trade>;

  listScreenshots(tradeIds: string[]): Promise<ScreenshotWithUrl[]>;
  uploadScreenshot(tradeId: string, file: ImageFile, stage: ScreenshotStage): Promise<ScreenshotWithUrl>;
  deleteScreenshot(shot: Screenshot): Promise<void>;
  listDailyNotes(accountId: string): Promise<DailyNote[]>;
  upsertDailyNote(accountId: string, day: string, fields: DailyNoteFields): Promise<DailyNote>;

  createCategory(name: string, sortOrder: number): Promise<LibraryCategory>;
  updateCategory(id: string, patch: Partial<LibraryCategory>): Promise<void>;
  deleteCategory(id: string): Promise<void>;
  createEntry(fields: Partial<LibraryEntry> & Pick<LibraryEntry, 'title'>): Promise<LibraryEntry>;
  updateEntry(id: string, patch: Partial<LibraryEntry>): Promise<LibraryEntry>;
  deleteEntry(id: string): Promise<void>;
  createLink(fields: Omit<LibraryLink, 'id' | 'created_at'> & { id?: string }): Promise<LibraryLink>;
  updateLink(id: string, patch: Partial<LibraryLink>): Promise<void>;
  deleteLink(id: string): Promise<void>;
  linkTrade(tradeId: string, entryId: string): Promise<void>;
  unlinkTrade(tradeId: string, entryId: string): Promise<void>;
  uploadLibraryImage(file: ImageFile): Promise<string>;
  resolveImage(ref: string): Promise<string | null>;

  createPayout(fields: Omit<Payout, 'id' | 'created_at'> & { id?: string }): Promise<Payout>;
  deletePayout(id: string): Promise<void>;
  loadDemo(): Promise<void>;
  clearDemo(): Promise<void>;
  exportAll(): Promise<Backup>;
  restore(backup: Backup): Promise<RestoreCounts>;
}
