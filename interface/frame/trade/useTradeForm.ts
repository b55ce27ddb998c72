'use client';
// The state of the trade forms, in hooks the five trade dialogs share. A dialog is its
// sections (DirectionPicker, PositionCard, CloseLogAnswers, SetupPicker, NumberTile ...) over
// these hooks; the rules that turn typed text into figures and checks are pure, in tradeForms.
// - `useEntryForm`: what opening a trade asks (account, instrument, direction, the price and
//   size texts, checklist, setup, reason), for the open and the past-trade forms.
// - `useCloseLog`: what closing asks (the rules answer, mistake tags, rule-break note,
//   reflection), for the close, complete and past-trade forms.
// - `useTradeOf`: a dialog's trade with its account and instrument.
import { useMemo, useState } from 'react';
import type { Account, Direction, Instrument, Trade } from '../../domain';
import { useData } from '../../storage/DataProvider';
import { parseNumberInput } from '../../kit/format';
import { emptyChecklist, useEnabledChecklist, type ChecklistValue } from './checklist';
import { closeAnswers, defaultInstrumentId, entryRecord, type CloseAnswers } from './tradeForms';

export interface EntryFormStart<K extends string> {
  accountId?: string;
  instrumentId?: string;
  direction?: Direction;
  /** The number fields, by key, with their first texts. */
  texts: Record<K, string>;
}

export function useEntryForm<K extends string>(start: EntryFormStart<K>) {
  const { data, activeAccount, accountsById, instrumentsById } = useData();
  const items = useEnabledChecklist();
  const accounts = useMemo(() => data.accounts.filter((a) => !a.archived), [data.accounts]);
  const [accountId, setAccountId] = useState(() => start.accountId || activeAccount?.id || accounts[0]?.id || '');
  const [instrumentId, setInstrumentId] = useState(() => defaultInstrumentId(data.instruments, start.instrumentId));
  const [direction, setDirection] = useState<Direction>(start.direction || 'long');
  const [texts, setTexts] = useState<Record<K, string>>(start.texts);
  const [checklist, setChecklist] = useState<ChecklistValue>(() => emptyChecklist(items));
  const [setup, setSetup] = useState(() => data.settings.setups?.[0] ?? '');
  const [reason, setReason] = useState('');

  const numbers = Object.fromEntries(
    Object.entries<string>(texts).map(([key, text]) => [key, parseNumberInput(text)]),
  ) as Record<K, number | null>;

  return {
    accounts,
    accountId,
    setAccountId,
    account: (accountsById.get(accountId) ?? null) as Account | null,
    instrumentId,
    setInstrumentId,
    instrument: (instrumentsById.get(instrumentId) ?? null) as Instrument | null,
    instruments: data.instruments,
    direction,
    setDirection,
    texts,
    numbers,
    /** A setter for one number field. */
    setText: (key: K) => (text: string) => setTexts((current) => ({ ...current, [key]: text })),
    setTexts,
    items,
    checklist,
    setChecklist,
    setup,
    setSetup,
    reason,
    setReason,
    /** The reason, checklist and setup as the store takes them. */
    entryFields: () => ({ ...entryRecord(reason, checklist), setup: setup.trim() || 'General' }),
    /** A fresh checklist and an empty reason, for the next trade. */
    clearEntry: () => {
      setChecklist(emptyChecklist(items));
      setReason('');
    },
  };
}

export type EntryForm<K extends string> = ReturnType<typeof useEntryForm<K>>;

export function useCloseLog() {
  const [followed, setFollowed] = useState<boolean | null>(null);
  const [tags, setTags] = useState<string[]>([]);
  const [note, setNote] = useState('');
  const [reflection, setReflection] = useState('');
  return {
    followed,
    setFollowed,
    tags,
    setTags,
    note,
    setNote,
    reflection,
    setReflection,
    /** The answers as the store takes them; only once the rules question is answered. */
    answers: (): CloseAnswers | null => (followed === null ? null : closeAnswers({ followed, tags, note, reflection })),
    clear: () => {
      setFollowed(null);
      setTags([]);
      setNote('');
      setReflection('');
    },
  };
}

export type CloseLogState = ReturnType<typeof useCloseLog>;

/** The trade a dialog is about, with its account and instrument; null parts when gone. */
export function useTradeOf(tradeId: string): {
  trade: Trade | null;
  account: Account | null;
  instrument: Instrument | null;
} {
  const { data, accountsById, instrumentsById } = useData();
  const trade = data.trades.find((t) => t.id === tradeId) ?? null;
  return {
    trade,
    account: trade ? (accountsById.get(trade.account_id) ?? null) : null,
    instrument: trade ? (instrumentsById.get(trade.instrument_id) ?? null) : null,
  };
}
