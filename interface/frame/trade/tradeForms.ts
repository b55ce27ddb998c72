// The figures and checks the trade dialogs show, computed from their typed fields. Every rule
// comes from the domain; this module only feeds it and turns the answers into the dialogs' texts.
import {
  accountStatus,
  classifyResult,
  closingPeakReader,
  ddBuffer,
  ddFloor,
  directionFromStop,
  distanceUnitLabel,
  plannedR,
  rMultiple,
  roundCents,
  toDistanceUnits,
  validateClose,
  validateTrade,
  type Account,
  type Direction,
  type Instrument,
  type Trade,
  type TradeChecklist,
  type TradeResult,
} from '../../domain';
import type { AddReasonFields, CloseLog, OpenTradeFields } from '../../storage/backend';
import { DASH, formatDistance, fromLocalInput, toLocalInput } from '../../kit/format';
import type { ChecklistValue } from './checklist';

/** The instrument to start with: the named one, else XAUUSD, else the first. */
export function defaultInstrumentId(instruments: readonly Instrument[], wanted?: string): string {
  if (wanted) return wanted;
  return (instruments.find((i) => i.symbol === 'XAUUSD') ?? instruments[0])?.id ?? '';
}

/** What one unit of a "usd" instrument's contract is: troy ounces for metals (XAU, XAG ...), plain units otherwise. */
export function contractUnit(symbol: string): 'oz' | 'units' {
  return symbol.startsWith('XA') ? 'oz' : 'units';
}

/** The open form's lot-size note: "100 oz/lot", "1 units/lot" (an index), "100k/lot" (a pip instrument). */
export function lotSizeNote(instrument: Pick<Instrument, 'symbol' | 'distance_unit' | 'contract_size'>): string {
  if (instrument.distance_unit === 'usd') return `${instrument.contract_size} ${contractUnit(instrument.symbol)}/lot`;
  return `${(instrument.contract_size / 1000).toFixed(0)}k/lot`;
}

/** Present and not zero. */
export function given(value: number | null | undefined): value is number {
  return typeof value === 'number' && Number.isFinite(value) && value !== 0;
}

/** Present and above zero: a price or size the store can take. */
function positive(value: number | null | undefined): value is number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0;
}

/** A distance in the instrument's own unit ("$12.50", "15.0 pips"), "—" when it cannot be shown. */
export function distanceText(
  distance: number,
  instrument: Pick<Instrument, 'distance_unit' | 'pip_size'> | null | undefined,
): string {
  if (!instrument || !given(distance)) return DASH;
  const units = toDistanceUnits(distance, instrument);
  return Number.isFinite(units) ? formatDistance(units, distanceUnitLabel(instrument)) : DASH;
}

/** A take profit on the losing side of the entry; a non-positive one never fits. */
export function takeProfitWrongSide(direction: Direction, entry: number | null, tp: number | null): boolean {
  if (!given(entry) || !given(tp)) return false;
  if (tp <= 0) return true;
  return direction === 'long' ? tp <= entry : tp >= entry;
}

export interface OpenFormInput {
  account: Pick<Account, 'risk_per_trade_usd' | 'max_lot'> | null;
  instrument: Pick<Instrument, 'value_per_unit_per_lot' | 'distance_unit' | 'pip_size'> | null;
  direction: Direction;
  entry: number | null;
  stop: number | null;
  tp: number | null;
  lots: number | null;
  reason: string;
  blown: boolean;
}

export interface OpenFormFigures {
  stopSide: Direction | null;
  wrongSide: boolean;
  stopDistance: number;
  riskAmount: number;
  rewardAmount: number;
  plannedR: number | null;
  tpWrongSide: boolean;
  distanceText: string;
  tpDistanceText: string | null;
  overMaxLot: boolean;
  riskAbovePlan: boolean;
  /** Risk as a whole percentage of the per-trade plan; null when there is no plan to compare with. */
  planPct: number | null;
  missing: string[];
}

const MAX_LOT_TOLERANCE = 0.000000001;

export function openFormFigures(f: OpenFormInput): OpenFormFigures {
  const { account, instrument, direction, entry, stop, tp, lots } = f;
  const stopSide = given(entry) && given(stop) ? directionFromStop(entry, stop) : null;
  const wrongSide = stopSide !== null && stopSide !== direction;
  const stopDistance = given(entry) && given(stop) ? Math.abs(entry - stop) : 0;
  const value = instrument?.value_per_unit_per_lot ?? 0;
  const risk = instrument && given(lots) && given(stopDistance) ? roundCents(stopDistance * lots * value) : 0;
  const reward =
    instrument && given(lots) && given(entry) && given(tp) ? roundCents(Math.abs(tp - entry) * lots * value) : 0;
  const riskAmount = Number.isFinite(risk) ? risk : 0;
  const rewardAmount = Number.isFinite(reward) ? reward : 0;
  const planned = given(entry) && given(stop) ? plannedR(entry, stop, given(tp) ? tp : null) : null;
  const tpWrongSide = takeProfitWrongSide(direction, entry, tp);
  const plan = account?.risk_per_trade_usd ?? 0;
  const maxLot = account?.max_lot;
  const overMaxLot = given(maxLot) && given(lots) && lots > maxLot + MAX_LOT_TOLERANCE;
  const riskAbovePlan = account !== null && riskAmount > plan + 0.005;
  const planPct = account !== null && riskAmount !== 0 && positive(plan) ? Math.round((riskAmount / plan) * 100) : null;

  const missing: string[] = [];
  if (!account) missing.push('Pick an account');
  if (!instrument) missing.push('Pick an instrument');
  if (!positive(entry)) missing.push('Entry price');
  if (!positive(stop)) missing.push('Stop loss');
  if (wrongSide)
    missing.push(direction === 'long' ? 'Stop must be below entry for a BUY' : 'Stop must be above entry for a SELL');
  if (!positive(lots)) missing.push('Lot size');
  if (tpWrongSide) missing.push('Take profit is on the wrong side of entry');
  if (f.reason.trim() === '') missing.push('Reason for entry');
  if (f.blown) missing.push('This account is blown: reset it first (Trade button) or pick another account');

  return {
    stopSide,
    wrongSide,
    stopDistance,
    riskAmount,
    rewardAmount,
    plannedR: planned,
    tpWrongSide,
    distanceText: distanceText(stopDistance, instrument),
    tpDistanceText: instrument && given(entry) && given(tp) ? distanceText(Math.abs(tp - entry), instrument) : null,
    overMaxLot,
    riskAbovePlan,
    planPct,
    missing,
  };
}

/** The reason and checklist as a trade keeps them, with the bias and the sweep answer copied out. */
export function entryRecord(reason: string, checklist: ChecklistValue): AddReasonFields {
  return {
    entry_reason: reason.trim(),
    checklist: checklist as TradeChecklist,
    h1_bias: (checklist.h1_bias as TradeChecklist['h1_bias']) ?? null,
    had_sweep: Boolean(checklist.sweep),
  };
}

/** The reason and checklist a trade already keeps, sent back unchanged (the store refuses any change). */
export function storedEntryRecord(
  trade: Pick<Trade, 'entry_reason' | 'checklist' | 'h1_bias' | 'had_sweep'>,
): AddReasonFields {
  return {
    entry_reason: trade.entry_reason,
    checklist: trade.checklist,
    h1_bias: trade.h1_bias,
    had_sweep: trade.had_sweep ?? false,
  };
}

export interface OpenFieldsInput {
  account: Pick<Account, 'id'> | null;
  instrument: Pick<Instrument, 'id'> | null;
  direction: Direction;
  /** The open instant; null while the typed time cannot be read. */
  open_time: string | null;
  session: string;
  entry: number | null;
  stop: number | null;
  tp: number | null;
  lots: number | null;
  reason: string;
  checklist: ChecklistValue;
  setup: string;
}

/**
 * The trade as opening it stores it, for the open and the past-trade forms; null while a
 * figure the store needs is missing. A blank take profit is none, a blank setup "General".
 */
export function openTradeFields(f: OpenFieldsInput): OpenTradeFields | null {
  const { account, instrument, open_time, entry, stop, lots } = f;
  if (!account || !instrument || !open_time || entry === null || stop === null || lots === null) return null;
  return {
    account_id: account.id,
    instrument_id: instrument.id,
    direction: f.direction,
    open_time,
    entry,
    stop,
    take_profit: f.tp,
    lots,
    session: f.session,
    ...entryRecord(f.reason, f.checklist),
    setup: f.setup.trim() || 'General',
  };
}

export type CloseAnswers = Pick<CloseLog, 'reflection' | 'followed_rules' | 'mistake_tags' | 'rule_break_notes'>;

/** The close log's answers: a note only for a broken plan, texts trimmed, tags in the order picked. */
export function closeAnswers(log: {
  followed: boolean;
  tags: string[];
  note: string;
  reflection: string;
}): CloseAnswers {
  return {
    reflection: log.reflection.trim(),
    followed_rules: log.followed,
    mistake_tags: log.tags,
    rule_break_notes: log.followed ? null : log.note.trim(),
  };
}

/** The money the price move makes, less the typed fees; only ever a suggestion. */
export function pnlFromPrices(
  direction: Direction,
  entry: number | null,
  exit: number | null,
  lots: number | null,
  instrument: Pick<Instrument, 'value_per_unit_per_lot'> | null,
  fees: number,
): number | null {
  if (!instrument || !given(entry) || !given(exit) || !given(lots)) return null;
  const side = direction === 'long' ? 1 : -1;
  const amount = roundCents((exit - entry) * side * lots * instrument.value_per_unit_per_lot - fees);
  return Number.isFinite(amount) ? amount : null;
}

export interface CloseLogInput {
  open_time: unknown;
  close_time: string | null;
  exit: number | null;
  pnl: number | null;
  reflection: string;
  followed: boolean | null;
  note: string;
}

/** The close check's error texts in its own order. */
export function closeErrors(input: CloseLogInput): string[] {
  return Object.values(
    validateClose({
      open_time: input.open_time,
      close_time: input.close_time,
      exit: input.exit,
      pnl_usd: input.pnl,
      reflection: input.reflection,
      followed_rules: input.followed,
      rule_break_notes: input.note,
    }).errors,
  );
}

export interface CloseCheckInput extends CloseLogInput {
  fees: number;
  peak: number | null;
  tags: string[];
}

/**
 * The one close check of the close, past-trade and complete forms: the check's error texts in
 * its own order and, once there are none, the close log as the store takes it.
 */
export function closeCheck(input: CloseCheckInput): { errors: string[]; close: CloseLog | null } {
  const errors = closeErrors(input);
  const { exit, pnl, close_time: closeTime, followed } = input;
  if (errors.length > 0 || exit === null || pnl === null || closeTime === null || followed === null)
    return { errors, close: null };
  return {
    errors,
    close: {
      exit,
      close_time: closeTime,
      pnl_usd: pnl,
      fees: input.fees,
      peak_floating_profit_usd: input.peak,
      ...closeAnswers({ ...input, followed }),
    },
  };
}

export function resultOf(
  pnl: number | null,
  account: Pick<Account, 'breakeven_threshold_usd'> | null,
): TradeResult | null {
  return account ? classifyResult(pnl, account.breakeven_threshold_usd) : null;
}

export interface PastFormInput {
  blown: boolean;
  account: unknown;
  instrument: unknown;
  openInstant: string | null;
  direction: Direction;
  entry: number | null;
  stop: number | null;
  lots: number | null;
  reason: string;
  closeErrors: string[];
}

/**
 * What the past-trade form still lacks. Negative prices and sizes are named with the open
 * form's texts. The take profit is not looked at: a past trade is logged as it happened,
 * and where its target stood changes nothing the journal counts.
 */
export function pastFormMissing(f: PastFormInput): string[] {
  const missing: string[] = [];
  if (f.blown) missing.push('This account is blown: reset it first or pick another account');
  if (!f.account) missing.push('Account');
  if (!f.instrument) missing.push('Instrument');
  if (!f.openInstant) missing.push('Open time');
  if (!given(f.entry)) missing.push('Entry');
  else if (f.entry < 0) missing.push('Entry price');
  if (!given(f.stop)) missing.push('Stop');
  else if (f.stop < 0) missing.push('Stop loss');
  const side = given(f.entry) && given(f.stop) ? directionFromStop(f.entry, f.stop) : null;
  if (side !== null && side !== f.direction)
    missing.push(f.direction === 'long' ? 'Stop must be below entry' : 'Stop must be above entry');
  if (!given(f.lots)) missing.push('Lots');
  else if (f.lots < 0) missing.push('Lot size');
  if (f.reason.trim() === '') missing.push('Entry reason');
  missing.push(...f.closeErrors);
  return missing;
}

/** A stop on the losing side is required; equal to the entry counts as wrong. */
export function stopWrongSide(direction: Direction, entry: number, stop: number | null): boolean {
  if (stop === null) return false;
  return direction === 'long' ? stop >= entry : stop <= entry;
}

export function completeMissing(reason: string, wrongStop: boolean, errors: string[]): string[] {
  const missing: string[] = [];
  if (reason.trim() === '') missing.push('Entry reason');
  if (wrongStop) missing.push('Stop is on the wrong side of entry');
  return [...missing, ...errors];
}

/** The stored instant while its field still shows it (seconds survive), else the typed one. */
export function editedInstant(stored: string | null, text: string): string | null {
  if (stored && text === toLocalInput(stored)) return stored;
  return fromLocalInput(text);
}

export interface EditCandidate {
  direction: Direction;
  open_time: string;
  close_time: string | null;
  entry: number | null;
  stop: number | null;
  take_profit: number | null;
  exit: number | null;
  lots: number | null;
  pnl_usd: number | null;
}

export function editErrors(candidate: EditCandidate, trade: Pick<Trade, 'status' | 'source'>): string[] {
  return Object.values(
    validateTrade({ ...candidate, status: trade.status, stop_optional: trade.source === 'import' }).errors,
  );
}

type PreviewAccount = Parameters<typeof accountStatus>[0];

/**
 * The drawdown buffer before and after closing the trade with the typed P&L, close time and
 * peak; after is null while the P&L cannot be read. Asked again for each typed figure, it goes
 * over no list of trades: the account's status and the peak after the close are kept per list.
 */
export function drawdownPreview(
  account: PreviewAccount,
  trades: readonly Trade[],
  tradeId: string,
  close: { pnl: number | null; closeTime: string | null; peak: number | null },
  now: Date,
): { before: number; after: number | null } {
  const status = accountStatus(account, trades, now);
  const before = status.buffer.buffer;
  if (close.pnl === null) return { before, after: null };
  const floor = ddFloor(account, closingPeakReader(trades, tradeId, account)({ ...close, pnl: close.pnl }));
  // The equity with this trade's own part (its floating profit while open) given to the typed P&L.
  const closing = status.open.find((t) => t.id === tradeId) ?? status.closed.find((t) => t.id === tradeId);
  const own = (closing?.status === 'open' ? closing.current_floating_pnl_usd : closing?.pnl_usd) ?? 0;
  const equity = status.equity - (Number.isFinite(own) ? own : 0) + close.pnl;
  const after = ddBuffer(equity, floor.floor, floor.maxDdAmount).buffer;
  return { before, after: Number.isFinite(after) ? after : null };
}

export { rMultiple };

/** The colour of an R figure: grey without one, green from zero up, red below. */
export function rTone(r: number | null): string {
  if (r === null) return 'text-outline';
  return r >= 0 ? 'text-secondary' : 'text-tertiary-container';
}

/** A stored number as the text of its field. */
export function numberText(value: number | null | undefined): string {
  return typeof value === 'number' && Number.isFinite(value) ? String(value) : '';
}
