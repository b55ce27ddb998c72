'use client';
// The complete form's state, for a closed trade that came from the broker or a CSV import:
// its reason and checklist while still open (useEntryRecord), an optional original stop and
// the close log (useCloseLog), and what the form derives from them: R, the close check over
// the trade's own exit, P&L and times, and what is still missing.
import { useState } from 'react';
import type { CompleteImportFields } from '../../storage/backend';
import { parseNumberInput } from '../../kit/format';
import { completeMissing, numberText, rMultiple, stopWrongSide } from './tradeForms';
import { useCloseLog, useEntryRecord, useTradeOf } from './useTradeForm';

export function useCompleteLogForm(tradeId: string) {
  const { trade, account, instrument } = useTradeOf(tradeId);
  const [pending] = useState(() => trade?.reason_pending ?? true);
  const entry = useEntryRecord(trade, pending);
  const [stopText, setStopText] = useState(() => numberText(trade?.stop));
  const log = useCloseLog();

  const broker = (trade?.external_id ?? '').startsWith('tl:');
  const stop = parseNumberInput(stopText);
  const wrongStop = trade ? stopWrongSide(trade.direction, trade.entry, stop) : false;
  const r = trade && stop !== null && !wrongStop ? rMultiple(trade.direction, trade.entry, stop, trade.exit) : null;
  const check = log.check({
    open_time: trade?.open_time,
    close_time: trade?.close_time ?? null,
    exit: trade?.exit ?? null,
    pnl: trade?.pnl_usd ?? null,
    fees: trade?.fees ?? 0,
    peak: trade?.peak_floating_profit_usd ?? null,
  });
  const missing = completeMissing(entry.reason, wrongStop, check.errors);

  /** The completed log as the store takes it; null while something is missing. */
  const fields = (): CompleteImportFields | null => {
    const close = check.close;
    const record = entry.record();
    if (missing.length > 0 || !close || !record) return null;
    const { reflection, followed_rules, mistake_tags, rule_break_notes } = close;
    return { ...record, stop, reflection, followed_rules, mistake_tags, rule_break_notes };
  };

  return {
    trade,
    account,
    instrument,
    pending,
    broker,
    entry,
    stopText,
    setStopText,
    wrongStop,
    r,
    log,
    missing,
    fields,
  };
}

export type CompleteLogForm = ReturnType<typeof useCompleteLogForm>;
