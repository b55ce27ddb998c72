'use client';
// The edit form's state: the trade's direction, times and figures as the trader corrects
// them, and what the form derives from them: the trade check, the result and R. Reason and
// checklist stay locked and are never sent; an open trade has no close figures to correct.
import { useState } from 'react';
import { sessionOf, type Direction } from '../../domain';
import type { TradeCorrection } from '../../storage/backend';
import { useData } from '../../storage/DataProvider';
import { toLocalInput } from '../../kit/format';
import { editedInstant, editErrors, given, numberText, resultOf, rMultiple } from './tradeForms';
import { useNumberTexts, useTradeOf } from './useTradeForm';

export function useEditTradeForm(tradeId: string) {
  const { data } = useData();
  const { trade, account, instrument } = useTradeOf(tradeId);
  const [direction, setDirection] = useState<Direction>(() => trade?.direction ?? 'long');
  const [openText, setOpenText] = useState(() => (trade ? toLocalInput(trade.open_time) : ''));
  const [closeText, setCloseText] = useState(() => (trade?.close_time ? toLocalInput(trade.close_time) : ''));
  const { texts, numbers, setText } = useNumberTexts(() => ({
    entry: numberText(trade?.entry),
    stop: numberText(trade?.stop),
    take_profit: numberText(trade?.take_profit),
    exit: numberText(trade?.exit),
    lots: numberText(trade?.lots),
    pnl_usd: numberText(trade?.pnl_usd),
    fees: numberText(trade?.fees),
  }));

  const closed = trade?.status === 'closed';
  const openInstant = trade ? editedInstant(trade.open_time, openText) : null;
  const closeInstant = trade && closed ? editedInstant(trade.close_time, closeText) : null;
  const { entry, stop, take_profit: tp, lots } = numbers;
  const exit = closed ? numbers.exit : null;
  const pnl = closed ? numbers.pnl_usd : null;
  const fees = numbers.fees ?? 0;
  const errors = trade
    ? editErrors(
        {
          direction,
          open_time: openInstant ?? openText,
          close_time: closeInstant,
          entry,
          stop,
          take_profit: tp,
          exit,
          lots,
          pnl_usd: pnl,
        },
        trade,
      )
    : [];
  const result = closed ? resultOf(pnl, account) : null;
  const r = given(entry) && given(stop) && given(exit) ? rMultiple(direction, entry, stop, exit) : null;

  /** The correction as the store takes it; null while the check fails. */
  const patch = (): TradeCorrection | null => {
    if (!trade || errors.length > 0 || !openInstant || entry === null || lots === null) return null;
    const open: TradeCorrection = {
      direction,
      open_time: openInstant,
      entry,
      stop,
      take_profit: tp,
      lots,
      session: sessionOf(openInstant, data.settings.session_windows ?? []),
    };
    return closed ? { ...open, close_time: closeInstant, exit, pnl_usd: pnl, fees } : open;
  };

  return {
    trade,
    account,
    instrument,
    closed,
    direction,
    setDirection,
    openText,
    setOpenText,
    closeText,
    setCloseText,
    texts,
    setText,
    pnl,
    errors,
    result,
    r,
    patch,
  };
}

export type EditTradeForm = ReturnType<typeof useEditTradeForm>;
