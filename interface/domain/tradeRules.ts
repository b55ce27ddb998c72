// Trade rules: position sizing from a fixed money risk, R multiples, results,
// the checks a trade and a close log must pass, and likely duplicates.

import { roundCents, roundTo } from './records';
import type { Direction, Instrument, Trade, TradeResult } from './records';
import { instantMsOrNaN } from './time';
import { isFiniteNumber } from './values';

function isReadableInstant(value: unknown): boolean {
  return Number.isFinite(instantMsOrNaN(value));
}

function isPrice(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0;
}

function isBlank(value: unknown): boolean {
  return value == null || String(value).trim() === '';
}

// ---------------------------------------------------------------------------
// Sizing

export type SizingInstrument = Pick<
  Instrument,
  | 'contract_size'
  | 'lot_step'
  | 'min_lot'
  | 'value_per_unit_per_lot'
  | 'typical_spread'
  | 'pip_size'
  | 'price_decimals'
  | 'distance_unit'
>;

export interface SizeWarning {
  kind: 'tight' | 'wide' | 'margin';
  level: 'amber' | 'red' | 'blue';
  title: string;
  message: string;
}

export interface PositionSizeResult {
  valid: boolean;
  direction: Direction | null;
  stopDistance: number;
  stopUnits: number;
  unitLabel: '$' | 'pips';
  riskPerLot: number;
  rawLots: number;
  lots: number;
  actualRiskUsd: number;
  minLotRiskUsd: number;
  tpPrice: number | null;
  rewardUsd: number;
  notionalUsd: number;
  marginUsd: number;
  warnings: SizeWarning[];
}

export interface PositionSizeInput {
  entry: number;
  stop: number;
  riskUsd: number;
  rTarget?: number | null;
  instrument: SizingInstrument;
  leverage?: number | null;
}

/** "long" when the stop is below the entry, "short" when above; null for equal or non-positive prices. */
export function directionFromStop(entry: number, stop: number): Direction | null {
  if (!(entry > 0) || !(stop > 0) || entry === stop) return null;
  return stop < entry ? 'long' : 'short';
}

export function distanceUnitLabel(instrument: Pick<Instrument, 'distance_unit'>): '$' | 'pips' {
  return instrument.distance_unit === 'usd' ? '$' : 'pips';
}

/** A price distance in the instrument's own unit: money points as is, otherwise pips. */
export function toDistanceUnits(distance: number, instrument: Pick<Instrument, 'distance_unit' | 'pip_size'>): number {
  return instrument.distance_unit === 'usd' ? distance : distance / instrument.pip_size;
}

/** Decimals of a lot step as written in its shortest form (1e-7 has 7). */
export function stepDecimals(step: number): number {
  const text = String(step);
  const exp = text.match(/e([+-]\d+)$/i);
  if (exp) return Math.max(0, -Number(exp[1]));
  const dot = text.indexOf('.');
  return dot < 0 ? 0 : text.length - dot - 1;
}

function formatDistance(distance: number, unitLabel: '$' | 'pips'): string {
  return unitLabel === '$' ? `$${distance.toFixed(2)}` : `${distance.toFixed(1)} pips`;
}

const THOUSANDS = new Intl.NumberFormat('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

function invalidSize(direction: Direction | null, stopDistance: number, unitLabel: '$' | 'pips'): PositionSizeResult {
  return {
    valid: false,
    direction,
    stopDistance,
    stopUnits: 0,
    unitLabel,
    riskPerLot: 0,
    rawLots: 0,
    lots: 0,
    actualRiskUsd: 0,
    minLotRiskUsd: 0,
    tpPrice: null,
    rewardUsd: 0,
    notionalUsd: 0,
    marginUsd: 0,
    warnings: [],
  };
}

/**
 * Lots that risk at most `riskUsd` at the stop, in whole lot steps, with the
 * target price at `rTarget` R and the warnings the trade dialogs show.
 */
export function positionSize(input: PositionSizeInput): PositionSizeResult {
  const { entry, stop, riskUsd, instrument } = input;
  const leverage = isFiniteNumber(input.leverage) && input.leverage > 0 ? input.leverage : 100;
  const direction = directionFromStop(entry, stop);
  const unitLabel = distanceUnitLabel(instrument);
  const stopDistance = direction ? Math.abs(entry - stop) : 0;
  if (!direction || !isFiniteNumber(riskUsd) || riskUsd <= 0) return invalidSize(direction, stopDistance, unitLabel);

  const riskPerLot = stopDistance * instrument.value_per_unit_per_lot;
  const stopUnits = toDistanceUnits(stopDistance, instrument);
  // An instrument without a usable value or pip size cannot be sized; refuse
  // rather than hand back infinite lots.
  if (!isFiniteNumber(riskPerLot) || riskPerLot <= 0 || !isFiniteNumber(stopUnits)) {
    return invalidSize(direction, stopDistance, unitLabel);
  }
  const rawLots = riskUsd / riskPerLot;
  if (!Number.isFinite(rawLots)) return invalidSize(direction, stopDistance, unitLabel);
  const minLotRiskUsd = roundCents(instrument.min_lot * riskPerLot);

  const step = instrument.lot_step;
  let lots = 0;
  if (rawLots > 0 && step > 0 && Number.isFinite(rawLots / step)) {
    // 28.999999999999996 steps are 29 steps: float noise must not cost a step.
    const steps = Math.trunc(roundTo(rawLots / step, 9));
    lots = roundTo(steps * step, stepDecimals(step));
  }
  if (!(lots >= instrument.min_lot)) lots = 0;

  const actualRiskUsd = roundCents(lots * riskPerLot);
  const rTarget = isFiniteNumber(input.rTarget) && input.rTarget > 0 ? input.rTarget : 0;
  const side = direction === 'long' ? 1 : -1;
  const tpPrice = rTarget > 0 ? roundTo(entry + side * stopDistance * rTarget, instrument.price_decimals) : null;
  const rewardUsd = roundCents(actualRiskUsd * rTarget);
  const notional = roundCents(lots * instrument.contract_size * entry);
  const notionalUsd = Number.isFinite(notional) ? notional : 0;
  const marginUsd = roundCents(notionalUsd / leverage);

  const warnings: SizeWarning[] = [];
  if (instrument.typical_spread > 0 && stopDistance < 3 * instrument.typical_spread) {
    warnings.push({
      kind: 'tight',
      level: 'amber',
      title: `Stop too tight for the spread (${formatDistance(toDistanceUnits(instrument.typical_spread, instrument), unitLabel)})`,
      message: `Stop distance ${formatDistance(stopUnits, unitLabel)} is under 3x the typical spread. Spread alone can stop you out.`,
    });
  }
  if (minLotRiskUsd > riskUsd) {
    warnings.push({
      kind: 'wide',
      level: 'red',
      title: 'Stop too wide: skip this trade',
      message: `The minimum ${String(instrument.min_lot)} lot already risks $${minLotRiskUsd.toFixed(2)}, more than your $${riskUsd.toFixed(2)} risk.`,
    });
  }
  if (lots > 0) {
    warnings.push({
      kind: 'margin',
      level: 'blue',
      title: 'Margin note',
      message: `Notional $${THOUSANDS.format(notionalUsd)} at 1:${leverage} needs about $${marginUsd.toFixed(2)} margin. Check free margin on the platform.`,
    });
  }

  return {
    valid: true,
    direction,
    stopDistance,
    stopUnits,
    unitLabel,
    riskPerLot,
    rawLots,
    lots,
    actualRiskUsd,
    minLotRiskUsd,
    tpPrice,
    rewardUsd,
    notionalUsd,
    marginUsd,
    warnings,
  };
}

// ---------------------------------------------------------------------------
// R multiples and results

/** Realised R: the exit's distance from the entry in units of the initial risk. */
export function rMultiple(
  direction: string,
  entry: number,
  stop: number | null | undefined,
  exit: number | null | undefined,
): number | null {
  if (!isFiniteNumber(exit) || stop == null) return null;
  const risk = Math.abs(entry - stop);
  if (!(risk > 0)) return null;
  const r = direction === 'long' ? (exit - entry) / risk : (entry - exit) / risk;
  if (!Number.isFinite(r)) return null;
  return r === 0 ? 0 : r;
}

/** Planned reward-to-risk from the take profit. */
export function plannedR(
  entry: number,
  stop: number | null | undefined,
  takeProfit: number | null | undefined,
): number | null {
  if (takeProfit == null || stop == null) return null;
  const risk = Math.abs(entry - stop);
  if (!(risk > 0)) return null;
  const r = Math.abs(takeProfit - entry) / risk;
  return Number.isFinite(r) ? r : null;
}

/** Win, loss or breakeven by the net P&L; within ± the threshold is a breakeven. */
export function classifyResult(pnl: number | null | undefined, threshold: number): TradeResult | null {
  if (!isFiniteNumber(pnl)) return null;
  if (Math.abs(pnl) <= Math.abs(threshold)) return 'breakeven';
  return pnl > 0 ? 'win' : 'loss';
}

export function reflectionPrompt(result: string | null | undefined): string {
  switch (result) {
    case 'loss':
      return 'Why do I think I lost?';
    case 'win':
      return 'How did I get this win?';
    case 'breakeven':
      return 'What happened?';
    default:
      return 'Reflection';
  }
}

/** Whether the trade went with its higher-timeframe bias. */
export function biasAlignment(trade: Pick<Trade, 'h1_bias' | 'direction'>): 'with' | 'against' | 'range' | 'unset' {
  if (!trade.h1_bias) return 'unset';
  if (trade.h1_bias === 'range') return 'range';
  if (
    (trade.h1_bias === 'bull' && trade.direction === 'long') ||
    (trade.h1_bias === 'bear' && trade.direction === 'short')
  ) {
    return 'with';
  }
  return 'against';
}

// ---------------------------------------------------------------------------
// Checks

export interface CheckResult {
  ok: boolean;
  errors: Record<string, string>;
}

function collector(): { add: (field: string, message: string) => void; result: () => CheckResult } {
  const errors: Record<string, string> = {};
  return {
    add(field, message) {
      if (!(field in errors)) errors[field] = message;
    },
    result: () => ({ ok: Object.keys(errors).length === 0, errors }),
  };
}

/** The fields of a trade as a form or importer holds them: anything may be missing or malformed. */
export type TradeCheckInput = { readonly [K in keyof Trade]?: unknown } & { stop_optional?: boolean };

/** Checks a whole trade before it is stored; messages are shown to the user as they are. */
export function validateTrade(trade: TradeCheckInput): CheckResult {
  const check = collector();
  const { entry, stop, status } = trade;
  if (!isPrice(entry)) check.add('entry', 'Entry price is required');
  if (!isFiniteNumber(trade.lots) || trade.lots <= 0) check.add('lots', 'Lots must be above 0');
  if (isFiniteNumber(stop)) {
    if (isPrice(entry)) {
      if (trade.direction === 'long') {
        if (stop >= entry) check.add('stop', 'Stop must be below entry for a buy');
      } else if (stop <= entry) {
        check.add('stop', 'Stop must be above entry for a sell');
      }
    }
  } else if (trade.stop_optional !== true) {
    check.add('stop', 'Stop is required');
  }
  if (trade.take_profit != null && !isPrice(trade.take_profit)) check.add('take_profit', 'TP must be above 0 or empty');
  if (!isReadableInstant(trade.open_time)) check.add('open_time', 'Open time is required');
  if (status === 'closed') {
    if (!isPrice(trade.exit)) check.add('exit', 'Exit price is required');
    if (!isFiniteNumber(trade.pnl_usd)) check.add('pnl_usd', 'P&L is required');
    checkCloseTime(check, trade.close_time, trade.open_time);
  }
  return check.result();
}

// An unreadable close time counts as missing, so no unreadable instant gets
// into the journal through a close or an edit.
function checkCloseTime(check: ReturnType<typeof collector>, closeTime: unknown, openTime: unknown): void {
  const close = instantMsOrNaN(closeTime);
  if (!Number.isFinite(close)) {
    check.add('close_time', 'Close time is required');
    return;
  }
  const open = instantMsOrNaN(openTime);
  if (Number.isFinite(open) && close < open) check.add('close_time', 'Close time is before open time');
}

export interface CloseCheckInput {
  exit?: unknown;
  pnl_usd?: unknown;
  close_time?: unknown;
  open_time?: unknown;
  reflection?: unknown;
  followed_rules?: unknown;
  rule_break_notes?: unknown;
}

/** Checks the close log: exit, P&L, close time, reflection and the rules answer. */
export function validateClose(close: CloseCheckInput): CheckResult {
  const check = collector();
  if (!isPrice(close.exit)) check.add('exit', 'Exit price is required');
  if (!isFiniteNumber(close.pnl_usd)) check.add('pnl_usd', 'P&L is required');
  checkCloseTime(check, close.close_time, close.open_time);
  if (isBlank(close.reflection)) check.add('reflection', 'Reflection is required to close the trade');
  if (close.followed_rules == null) check.add('followed_rules', 'Answer: did you follow your rules?');
  else if (close.followed_rules === false && isBlank(close.rule_break_notes))
    check.add('rule_break_notes', 'Explain the rule break');
  return check.result();
}

// ---------------------------------------------------------------------------
// Duplicates

const SAME_OPEN_WINDOW_MS = 900_000;
const SAME_CLOSE_WINDOW_MS = 43_200_000;

export type DuplicateProbe = Pick<
  Trade,
  'account_id' | 'instrument_id' | 'direction' | 'open_time' | 'close_time' | 'pnl_usd'
> & {
  id?: string | null;
};

function withinMs(a: unknown, b: unknown, window: number): boolean {
  const diff = Math.abs(instantMsOrNaN(a) - instantMsOrNaN(b));
  return diff <= window; // NaN from an unreadable time fails
}

/**
 * The trades of the list that are likely the same position as the candidate:
 * same account, instrument and side, opened within 15 minutes, or with the same
 * P&L to the cent and closed within 12 hours. The candidate itself is never
 * reported as its own duplicate.
 */
export function findDuplicateTrades<T extends DuplicateProbe>(candidate: DuplicateProbe, trades: readonly T[]): T[] {
  const candidateId = candidate.id;
  return trades.filter((t) => {
    if (t === candidate || (candidateId != null && candidateId !== '' && t.id === candidateId)) return false;
    if (
      t.account_id !== candidate.account_id ||
      t.instrument_id !== candidate.instrument_id ||
      t.direction !== candidate.direction
    ) {
      return false;
    }
    if (withinMs(t.open_time, candidate.open_time, SAME_OPEN_WINDOW_MS)) return true;
    if (!isFiniteNumber(t.pnl_usd) || !isFiniteNumber(candidate.pnl_usd)) return false;
    // Compare the P&L gap as decimals: 10.005 − 10 is 0.004999… in binary.
    if (!(roundTo(Math.abs(t.pnl_usd - candidate.pnl_usd), 9) < 0.005)) return false;
    return withinMs(t.close_time, candidate.close_time, SAME_CLOSE_WINDOW_MS);
  });
}
