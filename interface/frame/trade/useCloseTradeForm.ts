'use client';
// The close form's state: the settlement the trader types (exit, close time, net P&L, fees,
// peak floating profit), the close log (useCloseLog) and the proof screenshots, and what the
// form derives from them: the result, R, the from-prices P&L, the close check and the
// drawdown buffer before and after the close.
import { useMemo, useState } from 'react';
import type { CloseLog } from '../../storage/backend';
import { useAccountTrades } from '../../storage/DataProvider';
import { fromLocalInput, toLocalInput } from '../../kit/format';
import { usePaintedValue } from '../../kit/hooks';
import { drawdownPreview, given, numberText, pnlFromPrices, resultOf, rMultiple } from './tradeForms';
import { useCloseLog, useNumberTexts, useTradeOf } from './useTradeForm';

/** The figures the trader types to settle the trade. */
export type SettlementKey = 'exit' | 'pnl' | 'fees' | 'peak';

export function useCloseTradeForm(tradeId: string) {
  const { trade, account, instrument } = useTradeOf(tradeId);
  const { texts, numbers, setText } = useNumberTexts<SettlementKey>(() => ({
    exit: '',
    pnl: '',
    fees: '',
    peak: numberText(trade?.peak_floating_profit_usd),
  }));
  const [closeText, setCloseText] = useState(() => toLocalInput(new Date()));
  const [files, setFiles] = useState<File[]>([]);
  const log = useCloseLog();
  const accountTrades = useAccountTrades(account?.id);

  const { exit, pnl, peak } = numbers;
  const fees = numbers.fees ?? 0;
  const closeInstant = fromLocalInput(closeText);

  // The buffer after the close goes over all of the account's trades: it follows the typed
  // figures a frame later, so that each key is drawn first.
  const settlement = useMemo(() => ({ pnl, closeTime: closeInstant, peak }), [pnl, closeInstant, peak]);
  const previewed = usePaintedValue(settlement);
  const preview = useMemo(() => {
    if (!trade || !account || account.type !== 'prop') return null;
    return drawdownPreview(account, accountTrades, trade.id, previewed, new Date());
  }, [trade, account, accountTrades, previewed]);

  const result = resultOf(pnl, account);
  const r = trade && given(exit) ? rMultiple(trade.direction, trade.entry, trade.stop, exit) : null;
  const suggestion = trade ? pnlFromPrices(trade.direction, trade.entry, exit, trade.lots, instrument, fees) : null;
  const check = log.check({ open_time: trade?.open_time, close_time: closeInstant, exit, pnl, fees, peak });

  return {
    trade,
    account,
    instrument,
    texts,
    setText,
    closeText,
    setCloseText,
    closeInstant,
    files,
    setFiles,
    log,
    pnl,
    result,
    r,
    suggestion,
    preview,
    errors: check.errors,
    /** The close as the store takes it; null while the check fails. */
    fields: (): CloseLog | null => check.close,
  };
}

export type CloseTradeForm = ReturnType<typeof useCloseTradeForm>;
