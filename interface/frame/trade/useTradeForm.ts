'use client';
// The state of the trade forms, in hooks the trade dialogs share. A dialog is its sections
// (DirectionPicker, PositionCard, CloseLogAnswers, SetupPicker, NumberTile ...) over its form's
// hook (useOpenTradeForm, usePastTradeForm, useCloseTradeForm, useEditTradeForm,
// useCompleteLogForm), each made of these; the rules that turn typed text into figures and
// checks are pure, in tradeForms.
// - `useNumberTexts`: a form's number fields, as typed and as read.
// - `useEntryForm`: what opening a trade asks (account, instrument, direction, the price and
//   size texts, checklist, setup, reason), for the open and the past-trade forms.
// - `useEntryRecord`: the reason and checklist of a trade that arrived without them, for the
//   add-reason and complete forms.
// - `useCloseLog`: what closing asks (the rules answer, mistake tags, rule-break note,
//   reflection) and the close check over it, for the close, complete and past-trade forms.
// - `useTradeOf`: a dialog's trade with its account and instrument.
import { useMemo, useState } from 'react';
import type { Account, Direction, Instrument, Trade } from '../../domain';
import type { AddReasonFields } from '../../storage/backend';
import { useData } from '../../storage/DataProvider';
import { parseNumberInput } from '../../kit/format';
import { ScreenshotsNotSaved } from '../journalActions';
import type { ShowToast } from '../toast';
import { emptyChecklist, useEnabledChecklist, type ChecklistValue } from './checklist';
import {
  closeCheck,
  defaultInstrumentId,
  entryRecord,
  openTradeFields,
  storedEntryRecord,
  type CloseCheckInput,
} from './tradeForms';

/** A form's number fields by key: the texts as typed, and each read as a number (null when blank or unreadable). */
export function useNumberTexts<K extends string>(start: Record<K, string> | (() => Record<K, string>)) {
  const [texts, setTexts] = useState<Record<K, string>>(start);
  const numbers = Object.fromEntries(
    Object.entries<string>(texts).map(([key, text]) => [key, parseNumberInput(text)]),
  ) as Record<K, number | null>;
  return {
    texts,
    numbers,
    /** A setter for one field. */
    setText: (key: K) => (text: string) => setTexts((current) => ({ ...current, [key]: text })),
    setTexts,
  };
}

/** The number fields every form that opens a trade has. */
export type EntryField = 'entry' | 'stop' | 'tp' | 'lots';

export interface EntryFormStart<K extends string> {
  accountId?: string;
  instrumentId?: string;
  direction?: Direction;
  /** The number fields, by key, with their first texts. */
  texts: Record<EntryField | K, string>;
}

export function useEntryForm<K extends string>(start: EntryFormStart<K>) {
  const { data, activeAccount, accountsById, instrumentsById } = useData();
  const items = useEnabledChecklist();
  const accounts = useMemo(() => data.accounts.filter((a) => !a.archived), [data.accounts]);
  const [accountId, setAccountId] = useState(() => start.accountId || activeAccount?.id || accounts[0]?.id || '');
  const [instrumentId, setInstrumentId] = useState(() => defaultInstrumentId(data.instruments, start.instrumentId));
  const [direction, setDirection] = useState<Direction>(start.direction || 'long');
  const { texts, numbers, setText, setTexts } = useNumberTexts<EntryField | K>(start.texts);
  const [checklist, setChecklist] = useState<ChecklistValue>(() => emptyChecklist(items));
  const [setup, setSetup] = useState(() => data.settings.setups?.[0] ?? '');
  const [reason, setReason] = useState('');
  const account = (accountsById.get(accountId) ?? null) as Account | null;
  const instrument = (instrumentsById.get(instrumentId) ?? null) as Instrument | null;

  return {
    accounts,
    accountId,
    setAccountId,
    account,
    instrumentId,
    setInstrumentId,
    instrument,
    instruments: data.instruments,
    direction,
    setDirection,
    texts,
    numbers,
    setText,
    setTexts,
    items,
    checklist,
    setChecklist,
    setup,
    setSetup,
    reason,
    setReason,
    /** The trade as the store takes it, opened at `openTime` in `session`; null while a figure is missing. */
    openFields: (openTime: string | null, session: string) =>
      openTradeFields({
        account,
        instrument,
        direction,
        open_time: openTime,
        session,
        entry: numbers.entry,
        stop: numbers.stop,
        tp: numbers.tp,
        lots: numbers.lots,
        reason,
        checklist,
        setup,
      }),
    /** A fresh checklist and an empty reason, for the next trade. */
    clearEntry: () => {
      setChecklist(emptyChecklist(items));
      setReason('');
    },
  };
}

export type EntryForm<K extends string> = ReturnType<typeof useEntryForm<K>>;

/**
 * The entry reason and checklist of a trade that arrived without them (`pending`): an empty
 * reason and a fresh checklist that keeps the trade's session answer. A trade whose reason is
 * not pending shows its own, and they go back to the store unchanged.
 */
export function useEntryRecord(trade: Trade | null, pending = true) {
  const items = useEnabledChecklist();
  const [reason, setReason] = useState(() => (pending ? '' : (trade?.entry_reason ?? '')));
  const [checklist, setChecklist] = useState<ChecklistValue>(() =>
    pending
      ? emptyChecklist(items, Boolean(trade?.checklist?.inside_session))
      : ((trade?.checklist ?? {}) as ChecklistValue),
  );
  return {
    items,
    reason,
    setReason,
    checklist,
    setChecklist,
    /** The reason and checklist as the store takes them. */
    record: (): AddReasonFields | null =>
      pending ? entryRecord(reason, checklist) : trade ? storedEntryRecord(trade) : null,
  };
}

/** What the close check reads besides the answers: the trade's open time and the close's figures. */
export type CloseFigures = Omit<CloseCheckInput, 'reflection' | 'followed' | 'note' | 'tags'>;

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
    /** The close check over the answers: its error texts, and the close log once there are none. */
    check: (figures: CloseFigures) => closeCheck({ ...figures, followed, tags, note, reflection }),
    clear: () => {
      setFollowed(null);
      setTags([]);
      setNote('');
      setReflection('');
    },
  };
}

export type CloseLogState = ReturnType<typeof useCloseLog>;

/**
 * Saves a trade whose screenshots are stored after it, and says so. Screenshots that could
 * not be stored leave the trade saved: the toast names them, and the save still counts, so
 * that the dialog goes and the trade is never saved twice.
 */
export async function saveWithScreenshots(
  save: () => Promise<unknown>,
  toast: ShowToast,
  texts: { saved: string; savedAs: string },
): Promise<void> {
  try {
    await save();
    toast(texts.saved, 'ok');
  } catch (failure) {
    if (!(failure instanceof ScreenshotsNotSaved)) throw failure;
    const names = failure.notSaved.map((f) => f.name).join(', ');
    toast(`${texts.savedAs}, but these screenshots were not saved: ${names} (${failure.message})`, 'err');
  }
}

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
