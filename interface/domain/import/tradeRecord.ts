// What the CSV import and the broker synchronisation hand to the journal
// store's importTrades: a trade without the fields the store fills in itself,
// and the parts both fill in alike.
import type { Trade, TradeChecklist } from '../records';

/** Fields that the store fills in itself when a trade is imported. */
export const IMPORT_FILLED_FIELDS = [
  'id',
  'result',
  'r_multiple',
  'reflection',
  'followed_rules',
  'mistake_tags',
  'rule_break_notes',
  'notes',
  'peak_floating_profit_usd',
  'current_floating_pnl_usd',
  'max_adverse_price',
  'max_favorable_price',
  'created_at',
  'updated_at',
] as const satisfies readonly (keyof Trade)[];
type ImportFilledField = (typeof IMPORT_FILLED_FIELDS)[number];

/** A trade from the CSV import or the broker synchronisation, before the store completes it. */
export type NewTradeRecord = Omit<Trade, ImportFilledField> & Partial<Pick<Trade, ImportFilledField>>;

export const IMPORT_SOURCE = 'import' as const;

/**
 * Imported trades carry the same five checklist keys whatever checklist the
 * user has configured; the complete-log dialog starts a fresh one later.
 */
export function importChecklist(session: string): TradeChecklist {
  return { h1_bias: null, inside_session: session !== 'other', sweep: false, bos: false, fvg: false };
}
