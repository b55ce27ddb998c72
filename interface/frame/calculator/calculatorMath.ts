// What the lot calculator shows for its typed fields. All sizing is `positionSize`; this
// module only feeds it and turns its result into the calculator's texts.
import { positionSize, roundCents, type Account, type Instrument, type PositionSizeResult } from '../../domain';
import { DASH, formatDistance, formatMoney, formatPrice } from '../../kit/format';
import { contractUnit } from '../trade/tradeForms';

export const R_TARGET_PRESETS = [1.5, 2, 3, 5] as const;

export interface CalculatorInput {
  account: Pick<Account, 'leverage' | 'starting_balance'> | null;
  instrument: Instrument | null;
  entry: number | null;
  stop: number | null;
  risk: number | null;
  rTarget: number | null;
  prefix: string;
}

const nonZero = (n: number | null): n is number => n !== null && Number.isFinite(n) && n !== 0;

export function calculatorResult(c: CalculatorInput): PositionSizeResult | null {
  if (!c.instrument || !nonZero(c.entry) || !nonZero(c.stop) || !nonZero(c.risk)) return null;
  return positionSize({
    entry: c.entry,
    stop: c.stop,
    riskUsd: c.risk,
    rTarget: c.rTarget ?? 0,
    instrument: c.instrument,
    leverage: c.account?.leverage,
  });
}

/** A distance in the result's own unit; "—" when the figure is not a finite number. */
function distance(units: number, unit: '$' | 'pips'): string {
  return Number.isFinite(units) ? formatDistance(units, unit) : DASH;
}

/** A number in its shortest plain form (no exponent, no trailing zeros). */
export function plainNumber(n: number): string {
  if (!Number.isFinite(n)) return DASH;
  return String(Number(n.toPrecision(12)));
}

export function contractNote(instrument: Instrument): string {
  if (instrument.distance_unit === 'usd') {
    return `1 lot = ${plainNumber(instrument.contract_size)} ${contractUnit(instrument.symbol)} · $${plainNumber(instrument.value_per_unit_per_lot)} per $1`;
  }
  return `1 lot = ${plainNumber(instrument.contract_size / 1000)}k · $${plainNumber(roundCents(instrument.value_per_unit_per_lot * instrument.pip_size))} per pip`;
}

export interface CalculatorView {
  result: PositionSizeResult | null;
  canOpen: boolean;
  stopTag: string | null;
  stopFoot: string;
  entryFoot: string;
  riskFoot: string;
  rTargetLabel: string;
  sizeLine: string;
  lotsText: string;
  stopDistance: { value: string; sub: string };
  actualRisk: { value: string; sub: string };
  takeProfit: { value: string; sub: string };
  returnAtTp: { value: string; sub: string };
}

export function calculatorView(c: CalculatorInput): CalculatorView {
  const result = calculatorResult(c);
  const valid = result !== null && result.valid;
  const money = (value: number, sign = false) => formatMoney(value, { prefix: c.prefix, sign });
  const rTarget = c.rTarget !== null && Number.isFinite(c.rTarget) ? c.rTarget : null;
  const balance = c.account ? c.account.starting_balance || 1 : 1;
  const riskPct = ((c.risk ?? 0) / balance) * 100;
  return {
    result,
    canOpen: result !== null && result.lots > 0,
    stopTag: valid ? distance(result.stopUnits, result.unitLabel) : null,
    stopFoot:
      result?.direction === 'long'
        ? 'below entry → BUY'
        : result?.direction === 'short'
          ? 'above entry → SELL'
          : 'Invalidation',
    entryFoot: c.instrument?.distance_unit === 'usd' ? 'USD per oz' : 'price',
    riskFoot: c.account && Number.isFinite(riskPct) ? `${riskPct.toFixed(2)}% of start` : '',
    rTargetLabel: rTarget ? `${rTarget.toFixed(1)}R` : '',
    sizeLine: valid
      ? `Raw ${result.rawLots.toFixed(4)} lots → rounded down to step ${c.instrument?.lot_step}`
      : 'Enter entry, stop and risk',
    lotsText: result ? result.lots.toFixed(2) : DASH,
    stopDistance: {
      value: valid ? distance(result.stopUnits, result.unitLabel) : DASH,
      sub: valid ? `${money(result.riskPerLot)} per 1.00 lot` : '',
    },
    actualRisk: {
      value: result ? money(-result.actualRiskUsd) : DASH,
      sub: result && c.risk !== null ? `${money(roundCents(c.risk - result.actualRiskUsd))} under plan` : '',
    },
    takeProfit: {
      value: result && nonZero(result.tpPrice) ? formatPrice(result.tpPrice, c.instrument) : DASH,
      sub: valid && rTarget ? `${distance(result.stopUnits * rTarget, result.unitLabel)} away` : '',
    },
    returnAtTp: {
      value: result ? money(result.rewardUsd, true) : DASH,
      sub: rTarget ? `+${rTarget.toFixed(2)}R target` : '',
    },
  };
}

/** One row of the quick reference's lot-size table for a stop distance. */
export interface RiskMathRow {
  stop: string;
  lots: number;
  actualRisk: number;
  reward: number;
}

export function riskMathRows(instrument: Instrument, risk: number): RiskMathRow[] {
  const usd = instrument.distance_unit === 'usd';
  const distances = usd ? [1, 2, 3, 5, 8, 12] : [5, 8, 10, 15, 20, 30];
  return distances.map((d) => {
    const priceDistance = usd ? d : d * instrument.pip_size;
    const sized = positionSize({ entry: 1000, stop: 1000 - priceDistance, riskUsd: risk, rTarget: 2, instrument });
    return {
      stop: usd ? `$${d.toFixed(2)}` : `${d} pips`,
      lots: sized.lots,
      actualRisk: sized.actualRiskUsd,
      reward: sized.rewardUsd,
    };
  });
}
