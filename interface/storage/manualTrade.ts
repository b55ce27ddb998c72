import type { Trade } from '../domain';
import type { OpenTradeFields } from './backend';

/**
 * A manual trade as it is opened: the open form's fields, status "open", no
 * close log, fees 0, no excursions, no broker or import marks, and both
 * timestamps at `now`. Not derived: an open trade has no result or R yet.
 */
export function newManualTrade(open: OpenTradeFields, id: string, now: string): Trade {
  return {
    id,
    account_id: open.account_id,
    instrument_id: open.instrument_id,
    direction: open.direction,
    status: 'open',
    open_time: open.open_time,
    close_time: null,
    entry: open.entry,
    stop: open.stop,
    take_profit: open.take_profit,
    exit: null,
    lots: open.lots,
    fees: 0,
    pnl_usd: null,
    result: null,
    r_multiple: null,
    session: open.session,
    h1_bias: open.h1_bias,
    had_sweep: open.had_sweep,
    setup: open.setup,
    entry_reason: open.entry_reason,
    checklist: open.checklist,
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
    created_at: now,
    updated_at: now,
  };
}
