// Planning of one broker synchronisation run: which positions are new
// journal trades, which journal trades the broker closed, and which open
// trades have a new floating profit. Pure: the run applies the plan.
import {
  findDuplicateTrades,
  roundCents,
  sessionOf,
  type Account,
  type Instrument,
  type SessionWindow,
  type Trade,
} from '../domain';
import type { SyncCloseFields } from '../storage/backend';
import { IMPORT_SOURCE, importChecklist, matchInstrument, type NewTradeRecord } from '../domain/import';
import type { ClosedPosition, OpenPosition } from './decode';

export interface BrokerCommission {
  perLot: number;
  pct: number;
}

/** Journal instrument symbol → commission entry. */
export type CommissionTable = Readonly<Record<string, BrokerCommission>>;

export interface PlanInput {
  account: Pick<Account, 'id'>;
  accNum: string;
  trades: readonly Trade[];
  instruments: readonly Instrument[];
  /** Broker instrument id → broker instrument name. */
  symbolOf: ReadonlyMap<string, string>;
  open: readonly OpenPosition[];
  closed: readonly ClosedPosition[];
  sinceMs: number;
  commissions: CommissionTable;
  windows: readonly SessionWindow[];
  setup: string | null | undefined;
}

export interface SyncPlan {
  inserts: NewTradeRecord[];
  closes: { id: string; input: SyncCloseFields }[];
  floating: { id: string; pnl: number | null }[];
  unknownSymbols: string[];
  skippedDuplicates: number;
}

export const AUTO_LOGGED_REASON = 'Auto-logged from TradeLocker. Write your entry reason.';

export function externalIdOf(accNum: string, positionId: string): string {
  return `tl:${accNum}:${positionId}`;
}

export function commissionFor(
  commissions: CommissionTable | null | undefined,
  key: string,
  lots: number,
  entry: number,
  instrument: Pick<Instrument, 'contract_size'>,
): number {
  if (!commissions) return 0;
  const own = (k: string) => (Object.prototype.hasOwnProperty.call(commissions, k) ? commissions[k] : undefined);
  const entryOf = own(key) ?? own(key.toUpperCase());
  if (!entryOf) return 0;
  const perLot = Number(entryOf.perLot) || 0;
  const pct = Number(entryOf.pct) || 0;
  return roundCents(perLot * lots + (pct / 100) * lots * instrument.contract_size * entry);
}

function isoOf(ms: number): string {
  return new Date(ms).toISOString();
}

export function planSync(input: PlanInput): SyncPlan {
  const plan: SyncPlan = { inserts: [], closes: [], floating: [], unknownSymbols: [], skippedDuplicates: 0 };
  const accountTrades = input.trades.filter((t) => t.account_id === input.account.id);
  const known = new Map<string, Trade>();
  for (const t of accountTrades) if (t.external_id) known.set(t.external_id, t);
  const manual = accountTrades.filter((t) => !t.external_id || !t.external_id.startsWith('tl:'));
  const unknownNames = new Set<string>();
  const setup = input.setup ? input.setup : 'General';

  const resolve = (instrumentId: string): { instrument: Instrument; brokerName: string } | null => {
    const brokerName = input.symbolOf.get(instrumentId) ?? instrumentId;
    const instrument = matchInstrument(brokerName, input.instruments);
    if (instrument) return { instrument, brokerName };
    if (!unknownNames.has(brokerName)) {
      unknownNames.add(brokerName);
      plan.unknownSymbols.push(brokerName);
    }
    return null;
  };

  const insertUnlessDuplicate = (record: NewTradeRecord) => {
    if (findDuplicateTrades(record, manual).length > 0) plan.skippedDuplicates += 1;
    else plan.inserts.push(record);
  };

  const baseRecord = (
    p: OpenPosition | ClosedPosition,
    instrument: Instrument,
  ): Omit<NewTradeRecord, 'status' | 'close_time' | 'exit' | 'pnl_usd' | 'fees'> => {
    const open_time = isoOf(p.openMs);
    const session = sessionOf(open_time, input.windows);
    return {
      account_id: input.account.id,
      instrument_id: instrument.id,
      direction: p.direction,
      open_time,
      entry: p.entry,
      stop: p.stop ?? null,
      take_profit: p.takeProfit ?? null,
      lots: p.lots,
      session,
      h1_bias: null,
      had_sweep: null,
      setup,
      entry_reason: AUTO_LOGGED_REASON,
      checklist: importChecklist(session),
      source: IMPORT_SOURCE,
      needs_reflection: true,
      reason_pending: true,
      external_id: externalIdOf(input.accNum, p.positionId),
    };
  };

  for (const p of input.open) {
    const trade = known.get(externalIdOf(input.accNum, p.positionId));
    if (trade) {
      const stored = trade.current_floating_pnl_usd ?? null;
      if (trade.status === 'open' && p.unrealizedPl !== stored) {
        plan.floating.push({ id: trade.id, pnl: p.unrealizedPl });
      }
      continue;
    }
    if (p.openMs < input.sinceMs) continue;
    const resolved = resolve(p.instrumentId);
    if (!resolved) continue;
    insertUnlessDuplicate({
      ...baseRecord(p, resolved.instrument),
      status: 'open',
      close_time: null,
      exit: null,
      pnl_usd: null,
      fees: 0,
      current_floating_pnl_usd: p.unrealizedPl,
    });
  }

  const closedByTime = [...input.closed].sort((a, b) => a.closeMs - b.closeMs);
  for (const p of closedByTime) {
    const trade = known.get(externalIdOf(input.accNum, p.positionId));
    if (trade && trade.status === 'closed') continue;
    if (!trade && p.closeMs < input.sinceMs) continue;
    const resolved = resolve(p.instrumentId);
    if (!resolved) continue;
    const { instrument, brokerName } = resolved;
    let fees = commissionFor(input.commissions, instrument.symbol, p.lots, p.entry, instrument);
    if (fees === 0) fees = commissionFor(input.commissions, brokerName, p.lots, p.entry, instrument);
    const close_time = isoOf(Math.max(p.closeMs, p.openMs));
    const sign = p.direction === 'long' ? 1 : -1;
    const pnl_usd = roundCents((p.exit - p.entry) * sign * p.lots * instrument.value_per_unit_per_lot - fees);
    if (trade) {
      plan.closes.push({ id: trade.id, input: { exit: p.exit, close_time, pnl_usd, fees } });
      continue;
    }
    insertUnlessDuplicate({
      ...baseRecord(p, instrument),
      status: 'closed',
      close_time,
      exit: p.exit,
      pnl_usd,
      fees,
    });
  }

  return plan;
}
