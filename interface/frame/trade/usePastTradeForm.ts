'use client';
// The past-trade form's state: what opening a trade asks (useEntryForm) on its real open and
// close times, the close log (useCloseLog), and what the form derives from them: the result,
// R, the from-prices P&L, the likely duplicates and what is still missing.
import { useMemo, useState } from 'react';
import { DAY_MS, findDuplicateTrades, sessionOf } from '../../domain';
import type { CloseLog, OpenTradeFields } from '../../storage/backend';
import { useData } from '../../storage/DataProvider';
import { fromLocalInput, toLocalInput } from '../../kit/format';
import { useBlownState } from '../onboarding/BlownAccountDialog';
import { given, pastFormMissing, pnlFromPrices, resultOf, rMultiple } from './tradeForms';
import { useCloseLog, useEntryForm } from './useTradeForm';

export const EMPTY_PAST_TRADE_FIELDS = { entry: '', stop: '', tp: '', exit: '', lots: '', pnl: '', fees: '' };
export type PastField = keyof typeof EMPTY_PAST_TRADE_FIELDS;

export function usePastTradeForm() {
  const { data } = useData();
  const form = useEntryForm<PastField>({ texts: EMPTY_PAST_TRADE_FIELDS });
  const log = useCloseLog();
  const [openText, setOpenText] = useState(() => toLocalInput(new Date(Date.now() - DAY_MS)));
  const [closeText, setCloseText] = useState(openText);
  const [logged, setLogged] = useState(0);

  const { account, instrument, direction, accountId, instrumentId } = form;
  const { entry, stop, exit, lots, pnl } = form.numbers;
  const fees = form.numbers.fees ?? 0;
  const openInstant = fromLocalInput(openText);
  const closeInstant = fromLocalInput(closeText);
  const blown = useBlownState(account);
  const result = resultOf(pnl, account);
  const r = given(entry) && given(stop) && given(exit) ? rMultiple(direction, entry, stop, exit) : null;
  const suggestion = pnlFromPrices(direction, entry, exit, lots, instrument, fees);
  const check = log.check({ open_time: openInstant ?? '', close_time: closeInstant, exit, pnl, fees, peak: null });
  const missing = pastFormMissing({
    blown: blown !== null,
    account,
    instrument,
    openInstant,
    direction,
    entry,
    stop,
    lots,
    reason: form.reason,
    closeErrors: check.errors,
  });

  const duplicates = useMemo(() => {
    if (!openInstant) return [];
    return findDuplicateTrades(
      {
        account_id: accountId,
        instrument_id: instrumentId,
        direction,
        open_time: openInstant,
        close_time: closeInstant,
        pnl_usd: pnl,
      },
      data.trades,
    );
  }, [accountId, instrumentId, direction, openInstant, closeInstant, pnl, data.trades]);

  const hasPrior =
    account !== null &&
    (account.prior_best_day_usd != null || account.prior_profit_usd != null || account.prior_valid_days != null);

  /** The trade as the store takes it; null while something is missing. */
  const fields = (): { open: OpenTradeFields; close: CloseLog } | null => {
    if (missing.length > 0 || !openInstant || !check.close) return null;
    const open = form.openFields(openInstant, sessionOf(openInstant, data.settings.session_windows ?? []));
    return open && { open, close: check.close };
  };

  /** After "Save & add another": the numbers, checklist, reason and answers go; account, instrument, direction, times and setup stay. */
  const nextTrade = () => {
    setLogged((n) => n + 1);
    form.setTexts(EMPTY_PAST_TRADE_FIELDS);
    form.clearEntry();
    log.clear();
  };

  return {
    form,
    log,
    openText,
    setOpenText,
    closeText,
    setCloseText,
    logged,
    pnl,
    result,
    r,
    suggestion,
    missing,
    duplicates,
    hasPrior,
    fields,
    nextTrade,
  };
}
