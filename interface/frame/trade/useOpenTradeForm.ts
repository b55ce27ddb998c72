'use client';
// The open-trade form's state: what opening a trade asks (useEntryForm), the open time and the
// screenshots, and what the form derives from them: the session, the account's status for the
// guardrails, the risk plan and what is still missing. A new prefill (the calculator's)
// is applied over the living form.
import { useEffect, useMemo, useRef, useState } from 'react';
import { displayTz, positionSize, sessionOf, sessionWindowToday, tzLabel, type Direction } from '../../domain';
import { accountStatusOf } from '../../storage/accountStatus';
import type { OpenTradeFields } from '../../storage/backend';
import { useAccountTrades, useData } from '../../storage/DataProvider';
import { fromLocalInput, toLocalInput } from '../../kit/format';
import { sessionName } from './parts';
import { numberText, openFormFigures } from './tradeForms';
import { useEntryForm, type EntryField } from './useTradeForm';

/** What the open-trade form starts from; every key optional. */
export interface OpenTradePrefill {
  account_id?: string;
  instrument_id?: string;
  direction?: Direction;
  entry?: number;
  stop?: number;
  take_profit?: number | null;
  lots?: number;
}

export function useOpenTradeForm(prefill: OpenTradePrefill) {
  const { data } = useData();
  const form = useEntryForm<EntryField>({
    accountId: prefill.account_id,
    instrumentId: prefill.instrument_id,
    direction: prefill.direction,
    texts: {
      entry: numberText(prefill.entry),
      stop: numberText(prefill.stop),
      tp: numberText(prefill.take_profit),
      lots: numberText(prefill.lots),
    },
  });
  const [openText, setOpenText] = useState(() => toLocalInput(new Date()));
  const [files, setFiles] = useState<File[]>([]);
  const { setAccountId, setInstrumentId, setDirection, setTexts, setChecklist } = form;

  const firstPrefill = useRef(prefill);
  useEffect(() => {
    if (prefill === firstPrefill.current) return;
    if (prefill.account_id) setAccountId(prefill.account_id);
    if (prefill.instrument_id) setInstrumentId(prefill.instrument_id);
    if (prefill.direction) setDirection(prefill.direction);
    setTexts((current) => ({
      entry: prefill.entry != null ? numberText(prefill.entry) : current.entry,
      stop: prefill.stop != null ? numberText(prefill.stop) : current.stop,
      lots: prefill.lots != null ? numberText(prefill.lots) : current.lots,
      tp: prefill.take_profit != null ? numberText(prefill.take_profit) : current.tp,
    }));
  }, [prefill, setAccountId, setInstrumentId, setDirection, setTexts]);

  const { account, instrument, direction } = form;
  const { entry, stop, tp, lots } = form.numbers;
  const openInstant = fromLocalInput(openText) ?? new Date().toISOString();
  const windows = data.settings.session_windows ?? [];
  const session = sessionOf(openInstant, windows);
  const zone = tzLabel(displayTz);
  const sessionWindow = windows.find((w) => w.name === session && w.enabled !== false);
  const hours = sessionWindow ? sessionWindowToday(sessionWindow, openInstant, displayTz) : null;
  const sessionHint =
    sessionWindow && hours
      ? `${sessionName(sessionWindow.name)} (${hours.start} - ${hours.end} ${zone})`
      : 'Outside all session windows';

  // Inside-session follows the open time until the user changes it; a new session resets it.
  // Set while rendering (not in an effect) so the form's first frame already shows it and
  // opening the form costs one render and one frame.
  const [sessionShown, setSessionShown] = useState<string | null>(null);
  if (session !== sessionShown) {
    setSessionShown(session);
    const inside = session !== 'other';
    setChecklist((current) => (current.inside_session === inside ? current : { ...current, inside_session: inside }));
  }

  const trades = useAccountTrades(account?.id);
  const status = useMemo(() => (account ? accountStatusOf(account, trades) : null), [account, trades]);
  const figures = openFormFigures({
    account,
    instrument,
    direction,
    entry,
    stop,
    tp,
    lots,
    reason: form.reason,
    blown: Boolean(status?.blown),
  });
  const sizing =
    instrument && account && entry !== null && stop !== null
      ? positionSize({ entry, stop, riskUsd: account.risk_per_trade_usd, rTarget: 2, instrument })
      : null;

  /** The trade as the store takes it; null while something is missing. */
  const fields = (): OpenTradeFields | null =>
    figures.missing.length > 0 ? null : form.openFields(openInstant, session);

  return {
    form,
    openText,
    setOpenText,
    files,
    setFiles,
    session,
    sessionHint,
    zone,
    status,
    figures,
    sizing,
    fields,
  };
}

export type OpenTradeForm = ReturnType<typeof useOpenTradeForm>;
