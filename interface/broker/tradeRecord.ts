// What the CSV import and the broker synchronisation hand to the journal
// store's importTrades, and the parts both fill in alike.
import type { TradeChecklist } from '../domain';
import type { ImportTradeRecord } from '../storage/backend';

export type NewTradeRecord = ImportTradeRecord;

export const IMPORT_SOURCE = 'import' as const;

/**
 * Imported trades carry the same five checklist keys whatever checklist the
 * user has configured; the complete-log dialog starts a fresh one later.
 */
export function importChecklist(session: string): TradeChecklist {
  return { h1_bias: null, inside_session: session !== 'other', sweep: false, bos: false, fvg: false };
}
