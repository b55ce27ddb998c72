'use client';
// Corrects typing errors in times, prices, size and, for closed trades, net P&L and fees.
// Reason and checklist stay locked and are never sent.
import { useState } from 'react';
import { displayTz, sessionOf, tzLabel, type Direction } from '../../domain';
import type { TradeCorrection } from '../../storage/backend';
import { useData } from '../../storage/DataProvider';
import {
  classNames,
  currencySymbol,
  formatR,
  fromLocalInput,
  parseNumberInput,
  pnlClass,
  toLocalInput,
} from '../../kit/format';
import { useJournalActions } from '../journalActions';
import { ResultBadge } from '../../kit/Chip';
import { TextField } from '../../kit/TextField';
import { Modal, ModalHeader } from '../../kit/Modal';
import { useToast } from '../toast';
import { DirectionPicker } from '../trade/DirectionPicker';
import { accountLabel, DialogFooter, FooterStatus, SaveButtons } from '../trade/parts';
import { PriceFields, tradePrices } from '../trade/PriceFields';
import { editErrors, given, numberText, resultOf, rMultiple } from '../trade/tradeForms';
import { useTradeOf } from '../trade/useTradeForm';
import { useSubmit } from '../useSubmit';
import type { DialogCloser, TradeDialogProps } from '../dialogTypes';

declare module '../dialogTypes' {
  interface DialogPropsByName {
    editTrade: TradeDialogProps;
  }
}

/** The stored instant while its field still shows it (seconds survive), else the typed one. */
export function editedInstant(stored: string | null, text: string): string | null {
  if (stored && text === toLocalInput(stored)) return stored;
  return fromLocalInput(text);
}

const PRICES = tradePrices('take_profit');

export function EditTradeDialog({ tradeId, onClose }: TradeDialogProps & DialogCloser) {
  const { data } = useData();
  const { trade, account, instrument } = useTradeOf(tradeId);
  const actions = useJournalActions();
  const toast = useToast();
  const [direction, setDirection] = useState<Direction>(() => trade?.direction ?? 'long');
  const [openText, setOpenText] = useState(() => (trade ? toLocalInput(trade.open_time) : ''));
  const [closeText, setCloseText] = useState(() => (trade?.close_time ? toLocalInput(trade.close_time) : ''));
  const [texts, setTexts] = useState(() => ({
    entry: numberText(trade?.entry),
    stop: numberText(trade?.stop),
    take_profit: numberText(trade?.take_profit),
    exit: numberText(trade?.exit),
    lots: numberText(trade?.lots),
    pnl_usd: numberText(trade?.pnl_usd),
    fees: numberText(trade?.fees),
  }));
  const { saving, error, run } = useSubmit({ keepSaving: true });

  if (!trade) return null;
  const closed = trade.status === 'closed';
  const prefix = currencySymbol(account);
  const set = (key: keyof typeof texts) => (text: string) => setTexts((current) => ({ ...current, [key]: text }));

  const openInstant = editedInstant(trade.open_time, openText);
  const closeInstant = closed ? editedInstant(trade.close_time, closeText) : null;
  const entry = parseNumberInput(texts.entry);
  const stop = parseNumberInput(texts.stop);
  const tp = parseNumberInput(texts.take_profit);
  const exit = closed ? parseNumberInput(texts.exit) : null;
  const lots = parseNumberInput(texts.lots);
  const pnl = closed ? parseNumberInput(texts.pnl_usd) : null;
  const fees = parseNumberInput(texts.fees) ?? 0;
  const errors = editErrors(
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
  );
  const result = closed ? resultOf(pnl, account) : null;
  const r = given(entry) && given(stop) && given(exit) ? rMultiple(direction, entry, stop, exit) : null;

  const save = async () => {
    if (errors.length > 0 || !openInstant) return;
    const patch: TradeCorrection = {
      direction,
      open_time: openInstant,
      entry: entry as number,
      stop,
      take_profit: tp,
      lots: lots as number,
      session: sessionOf(openInstant, data.settings.session_windows ?? []),
    };
    if (closed) Object.assign(patch, { close_time: closeInstant, exit, pnl_usd: pnl, fees });
    await run(async () => {
      await actions.editTrade(trade.id, patch);
      toast('Trade corrected. Stats recalculated.', 'ok');
      onClose();
    });
  };

  const zone = tzLabel(displayTz);
  return (
    <Modal onClose={onClose} width="max-w-3xl">
      <ModalHeader
        icon="edit"
        title="Edit Trade"
        sub={`${instrument?.symbol ?? '—'} · ${account ? accountLabel(account) : '—'} · fix typos in times, prices, size or P&L. Reason and checklist stay locked.`}
        onClose={onClose}
      />
      <div className="dialog-body p-5 flex flex-col gap-4">
        <div className="flex flex-wrap items-end gap-4">
          <div>
            <span className="eyebrow block">Direction</span>
            <DirectionPicker value={direction} onChange={setDirection} toggleClass="py-1" />
          </div>
          <TextField
            id="et-open"
            type="datetime-local"
            label={`Open time (${zone})`}
            value={openText}
            onChange={setOpenText}
          />
          {closed && (
            <TextField
              id="et-close"
              type="datetime-local"
              label={`Close time (${zone})`}
              value={closeText}
              onChange={setCloseText}
            />
          )}
        </div>
        <PriceFields
          idPrefix="et"
          className={classNames('grid gap-3', closed ? 'grid-cols-3 md:grid-cols-5' : 'grid-cols-4')}
          fields={closed ? PRICES : PRICES.filter((f) => f.key !== 'exit')}
          texts={texts}
          onChange={set}
        />
        {closed && (
          <div className="flex flex-wrap items-end gap-4">
            <TextField
              id="et-pnl_usd"
              type="decimal"
              label={`Net P&L ${prefix} (after fees)`}
              labelClass={pnlClass(pnl)}
              inputClass={pnlClass(pnl)}
              placeholder="0.00"
              value={texts.pnl_usd}
              onChange={set('pnl_usd')}
            />
            <TextField
              id="et-fees"
              type="decimal"
              label={`Fees ${prefix}`}
              placeholder="0.00"
              value={texts.fees}
              onChange={set('fees')}
            />
            {result && <ResultBadge result={result} size="lg" />}
            <span className="font-bold">{formatR(r)}</span>
            <p className="basis-full font-label-micro text-label-micro text-outline">
              Use the platform&apos;s <b>net</b> profit (the figure after commission), as the prop firm counts it.
            </p>
          </div>
        )}
      </div>
      <DialogFooter>
        <FooterStatus error={error} missing={errors.length > 0 ? errors.join(' · ') : null} prefix="" />
        <SaveButtons
          onCancel={onClose}
          onSave={save}
          blocked={errors.length > 0}
          saving={saving}
          icon="save"
          label="Save changes"
        />
      </DialogFooter>
    </Modal>
  );
}
