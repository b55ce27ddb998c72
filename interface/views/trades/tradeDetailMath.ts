// Figures of the trade detail that come from one trade alone.
import { roundCents, type Instrument, type Trade } from '@/domain';
import { formatHoldTime } from '@/kit/format';

/** A trade the broker synchronisation logged ("tl:<account>:<position>"). */
export function isBrokerSynced(t: Pick<Trade, 'external_id'>): boolean {
  return typeof t.external_id === 'string' && t.external_id.startsWith('tl:');
}

/** Money at risk (1R): entry to stop over the lots, 0 without a stop or an instrument. */
export function tradeRisk(
  t: Pick<Trade, 'entry' | 'stop' | 'lots'>,
  instrument: Pick<Instrument, 'value_per_unit_per_lot'> | undefined | null,
): number {
  if (!instrument) return 0;
  const stop = t.stop ?? t.entry;
  const risk = roundCents(Math.abs(t.entry - stop) * t.lots * instrument.value_per_unit_per_lot);
  return Number.isFinite(risk) ? risk : 0;
}

/**
 * Ticked entries of a stored checklist out of the entries it holds: the record keeps the
 * keys of the checklist in force when the trade was taken, so its own size is its total.
 * A chosen bias counts as ticked, any other entry only when exactly true.
 */
export function checklistTicks(checklist: Trade['checklist'] | undefined): { ticked: number; total: number } {
  const record = checklist && typeof checklist === 'object' ? checklist : {};
  let ticked = 0;
  let total = 0;
  for (const [key, value] of Object.entries(record)) {
    total++;
    if (key === 'h1_bias' ? value !== null && value !== undefined && value !== '' : value === true) ticked++;
  }
  return { ticked, total };
}

/** The hold time, running up to `now` while the trade has no close time. */
export function liveDuration(open: string, close: string | null, now: Date): string {
  return formatHoldTime(open, close ?? now);
}
