import { blankTrade, validateClose, validateTrade, type Account, type Screenshot, type Trade } from '../domain';
import type { ImageFile } from './adapter';
import type {
  AddReasonFields,
  CloseLog,
  CompleteImportFields,
  OpenTradeFields,
  ScreenshotStage,
  SyncCloseFields,
  TradeCorrection,
} from './backend';
import {
  ADD_REASON_FIELDS,
  CLOSE_LOG_FIELDS,
  CLOSED_CORRECTABLE_FIELDS,
  COMPLETE_IMPORT_FIELDS,
  OPEN_CORRECTABLE_FIELDS,
  OPEN_FORM_FIELDS,
  SYNC_CLOSE_FIELDS,
} from './backend';
import { IMPORT_FILLED_FIELDS, type NewTradeRecord } from '../domain/import';
import { deriveTradeFields } from './derive';
import { UserError, errorMessage } from './errors';
import { newId, nowIso } from './ids';
import type { Journal } from './journal';
import { checkRecord } from './recordCheck';
import { storeScreenshotImage } from './storeRecords';
import { detached, indexOfId, isBlank, pickPresent, requireFound, type StoreContext } from './storeContext';

export const LOCKED_REASON = 'entry_reason is locked after the trade is opened';
export const REASON_REQUIRED = 'Reason for entry is required';
/** Followed by the file's name and why: the open form stays, its trade not opened. */
export const SCREENSHOT_NOT_STORED = 'Trade not opened: could not save the screenshot';
/** The same for the close form: the trade stays open. */
export const CLOSE_SCREENSHOT_NOT_STORED = 'Trade not closed: could not save the screenshot';

/** Price and size checks that every way a finished trade comes in must pass. */
const PRICE_AND_LOT_FIELDS = ['entry', 'lots', 'take_profit', 'exit'];

function hasKey(obj: object, key: string): boolean {
  return Object.prototype.hasOwnProperty.call(obj, key);
}

function accountOf(j: Journal, trade: Pick<Trade, 'account_id'>): Account | undefined {
  return j.accounts.find((a) => a.id === trade.account_id);
}

/** Derived and checked against the trades table: what gets stored. */
function finished(j: Journal, trade: Trade): Trade {
  return checkRecord('trades', deriveTradeFields(trade, accountOf(j, trade)));
}

function failOnFirst(check: { ok: boolean; errors: Record<string, string> }, fields?: readonly string[]): void {
  if (check.ok) return;
  for (const [field, message] of Object.entries(check.errors)) {
    if (!fields || fields.includes(field)) throw new UserError(message);
  }
}

function closeCheck(trade: Partial<Trade>, openTime: unknown) {
  return validateClose({
    exit: trade.exit,
    pnl_usd: trade.pnl_usd,
    close_time: trade.close_time,
    open_time: openTime,
    reflection: trade.reflection,
    followed_rules: trade.followed_rules,
    rule_break_notes: trade.rule_break_notes,
  });
}

/** The new open trade built from the open form (not yet derived or stored). */
function buildOpenTrade(fields: OpenTradeFields, now: string): Trade {
  if (isBlank(fields.entry_reason)) throw new UserError(REASON_REQUIRED);
  const form = detached(pickPresent(fields, OPEN_FORM_FIELDS)) as OpenTradeFields;
  // The form's fields keep their lead in the record's key order, which a backup shows.
  return { ...form, ...blankTrade({ ...form, id: newId(), created_at: now, updated_at: now }) };
}

function withCloseLog(trade: Trade, close: CloseLog, now: string): Trade {
  return { ...trade, ...detached(pickPresent(close, CLOSE_LOG_FIELDS)), status: 'closed', updated_at: now };
}

/** The trade life cycle: opening, closing, corrections, imports and broker closes. */
export function tradeOperations(ctx: StoreContext) {
  /**
   * A form's images, written before its trade changes: the trade and their rows then go
   * into the journal together, for the one save after the operation, so a stop anywhere
   * leaves the change out, or in with every screenshot. An image written before a
   * failure stays unused.
   */
  async function imagesFirst(
    tradeId: string,
    files: readonly ImageFile[],
    stage: ScreenshotStage,
    refused: string,
  ): Promise<Screenshot[]> {
    const shots: Screenshot[] = [];
    for (const file of files) {
      try {
        shots.push(await storeScreenshotImage(ctx.adapter, tradeId, file, stage));
      } catch (failure) {
        throw new UserError(`${refused} ${file.name} (${errorMessage(failure)})`);
      }
    }
    return shots;
  }

  async function openTrade(fields: OpenTradeFields, screenshots: readonly ImageFile[] = []): Promise<Trade> {
    const j = await ctx.journal();
    const trade = finished(j, buildOpenTrade(fields, nowIso()));
    const shots = await imagesFirst(trade.id, screenshots, 'open', SCREENSHOT_NOT_STORED);
    j.trades.unshift(trade);
    j.shots.push(...shots);
    return detached(trade);
  }

  async function closeTrade(id: string, close: CloseLog, screenshots: readonly ImageFile[] = []): Promise<Trade> {
    const j = await ctx.journal();
    failOnFirst(closeCheck(close, j.trades[requireFound(j.trades, id, 'Trade')].open_time));
    const shots = await imagesFirst(id, screenshots, 'close', CLOSE_SCREENSHOT_NOT_STORED);
    // Found again: the list may have moved while the images were written.
    const at = requireFound(j.trades, id, 'Trade');
    const closed = finished(j, withCloseLog(j.trades[at], close, nowIso()));
    j.trades[at] = closed;
    j.shots.push(...shots);
    return detached(closed);
  }

  async function logClosedTrade(open: OpenTradeFields, close: CloseLog): Promise<Trade> {
    const j = await ctx.journal();
    failOnFirst(closeCheck(close, open.open_time));
    const now = nowIso();
    const closed = withCloseLog(buildOpenTrade(open, now), close, now);
    // A past trade skips the open dialog's checks, so its prices and size are checked here.
    failOnFirst(validateTrade(closed), PRICE_AND_LOT_FIELDS);
    const trade = finished(j, closed);
    j.trades.unshift(trade);
    return detached(trade);
  }

  async function editTrade(id: string, patch: TradeCorrection): Promise<Trade> {
    if (hasKey(patch, 'entry_reason') || hasKey(patch, 'checklist')) throw new UserError(LOCKED_REASON);
    const j = await ctx.journal();
    const at = requireFound(j.trades, id, 'Trade');
    const trade = j.trades[at];
    // Only what a correction may change for the trade's status; ids, status and the log stay.
    const correctable = trade.status === 'closed' ? CLOSED_CORRECTABLE_FIELDS : OPEN_CORRECTABLE_FIELDS;
    const edited = deriveTradeFields(
      { ...trade, ...detached(pickPresent(patch, correctable)), updated_at: nowIso() },
      accountOf(j, trade),
    );
    failOnFirst(validateTrade({ ...edited, stop_optional: edited.source === 'import' }));
    const stored = checkRecord('trades', edited);
    j.trades[at] = stored;
    return detached(stored);
  }

  async function updateTrade(id: string, patch: Partial<Trade>): Promise<Trade> {
    if (hasKey(patch, 'entry_reason') || hasKey(patch, 'checklist')) throw new UserError(LOCKED_REASON);
    const j = await ctx.journal();
    const at = requireFound(j.trades, id, 'Trade');
    const trade = j.trades[at];
    const stored = checkRecord('trades', { ...trade, ...detached(patch), id: trade.id, updated_at: nowIso() });
    j.trades[at] = stored;
    return detached(stored);
  }

  async function deleteTrade(id: string): Promise<void> {
    const j = await ctx.journal();
    if (indexOfId(j.trades, id) < 0) return;
    ctx.removeImagesAfterSave(j.shots.filter((s) => s.trade_id === id).map((s) => s.path));
    j.trades = j.trades.filter((t) => t.id !== id);
    j.shots = j.shots.filter((s) => s.trade_id !== id);
    j.tradeLinks = j.tradeLinks.filter((l) => l.trade_id !== id);
  }

  async function importTrades(list: NewTradeRecord[]): Promise<number> {
    const j = await ctx.journal();
    const now = nowIso();
    // Every item is checked before any is added, so a refused list adds nothing.
    const built = list.map((item, i) => {
      // The store fills these itself; of them only the floating P&L comes from the importer.
      const given = detached(item);
      for (const field of IMPORT_FILLED_FIELDS) delete given[field];
      const filled = { id: newId(), current_floating_pnl_usd: item.current_floating_pnl_usd ?? null };
      const trade = { ...given, ...blankTrade({ ...given, ...filled, created_at: now, updated_at: now }) };
      try {
        failOnFirst(validateTrade({ ...trade, stop_optional: true }), PRICE_AND_LOT_FIELDS);
        return finished(j, trade);
      } catch (err) {
        // Name the refused item: the caller shows one message for the whole list.
        if (err instanceof UserError) throw new UserError(`Trade ${i + 1} of ${list.length}: ${err.message}`);
        throw err;
      }
    });
    // Each goes in at the front in list order, so the list's last item ends up first.
    j.trades = built.reverse().concat(j.trades);
    return list.length;
  }

  async function completeImport(id: string, fields: CompleteImportFields): Promise<Trade> {
    const j = await ctx.journal();
    const at = requireFound(j.trades, id, 'Trade');
    const trade = j.trades[at];
    if (!trade.needs_reflection) throw new UserError(LOCKED_REASON);
    if (
      !trade.reason_pending &&
      (fields.entry_reason !== trade.entry_reason ||
        JSON.stringify(fields.checklist) !== JSON.stringify(trade.checklist))
    ) {
      throw new UserError(LOCKED_REASON);
    }
    const merged = { ...trade, ...detached(pickPresent(fields, COMPLETE_IMPORT_FIELDS)) };
    failOnFirst(closeCheck(merged, merged.open_time));
    const stored = finished(j, { ...merged, needs_reflection: false, reason_pending: false, updated_at: nowIso() });
    j.trades[at] = stored;
    return detached(stored);
  }

  async function addReason(id: string, fields: AddReasonFields): Promise<Trade> {
    const j = await ctx.journal();
    const at = requireFound(j.trades, id, 'Trade');
    const trade = j.trades[at];
    if (!trade.reason_pending) throw new UserError(LOCKED_REASON);
    if (isBlank(fields.entry_reason)) throw new UserError(REASON_REQUIRED);
    const stored = checkRecord('trades', {
      ...trade,
      ...detached(pickPresent(fields, ADD_REASON_FIELDS)),
      reason_pending: false,
      updated_at: nowIso(),
    });
    j.trades[at] = stored;
    return detached(stored);
  }

  async function syncClose(id: string, close: SyncCloseFields): Promise<Trade> {
    const j = await ctx.journal();
    const at = requireFound(j.trades, id, 'Trade');
    const trade = j.trades[at];
    if (trade.status !== 'open') throw new UserError('Trade is already closed');
    if (Date.parse(close.close_time ?? '') < Date.parse(trade.open_time)) {
      throw new UserError('Close time is before open time');
    }
    const stored = finished(j, {
      ...trade,
      ...detached(pickPresent(close, SYNC_CLOSE_FIELDS)),
      status: 'closed',
      current_floating_pnl_usd: null,
      updated_at: nowIso(),
    });
    j.trades[at] = stored;
    return detached(stored);
  }

  return {
    openTrade,
    closeTrade,
    logClosedTrade,
    editTrade,
    updateTrade,
    deleteTrade,
    importTrades,
    completeImport,
    addReason,
    syncClose,
  };
}
