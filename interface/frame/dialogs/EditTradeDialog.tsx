'use client';
// Corrects typing errors in times, prices, size and, for closed trades, net P&L and fees.
// Reason and checklist stay locked and are never sent.
import { displayTz, tzLabel } from '../../domain';
import { classNames, currencySymbol, formatR, pnlClass } from '../../kit/format';
import { useJournalActions } from '../journalActions';
import { ResultBadge } from '../../kit/Chip';
import { TextField } from '../../kit/TextField';
import { Modal, ModalHeader } from '../../kit/Modal';
import { useToast } from '../toast';
import { DirectionPicker } from '../trade/DirectionPicker';
import { accountLabel, DialogFooter, FooterStatus, SaveButtons } from '../trade/parts';
import { PriceFields, tradePrices } from '../trade/PriceFields';
import { useEditTradeForm } from '../trade/useEditTradeForm';
import { useSubmit } from '../trade/useTradeForm';
import type { DialogCloser, TradeDialogProps } from '../dialogTypes';

declare module '../dialogTypes' {
  interface DialogPropsByName {
    editTrade: TradeDialogProps;
  }
}

const PRICES = tradePrices('take_profit');

export function EditTradeDialog({ tradeId, onClose }: TradeDialogProps & DialogCloser) {
  const actions = useJournalActions();
  const toast = useToast();
  const form = useEditTradeForm(tradeId);
  const { trade, account, instrument, closed, texts, setText, errors, pnl } = form;
  const { saving, error, run } = useSubmit({ keepSaving: true });

  if (!trade) return null;
  const prefix = currencySymbol(account);

  const save = async () => {
    const patch = form.patch();
    if (!patch) return;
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
            <DirectionPicker value={form.direction} onChange={form.setDirection} toggleClass="py-1" />
          </div>
          <TextField
            id="et-open"
            type="datetime-local"
            label={`Open time (${zone})`}
            value={form.openText}
            onChange={form.setOpenText}
          />
          {closed && (
            <TextField
              id="et-close"
              type="datetime-local"
              label={`Close time (${zone})`}
              value={form.closeText}
              onChange={form.setCloseText}
            />
          )}
        </div>
        <PriceFields
          idPrefix="et"
          className={classNames('grid gap-3', closed ? 'grid-cols-3 md:grid-cols-5' : 'grid-cols-4')}
          fields={closed ? PRICES : PRICES.filter((f) => f.key !== 'exit')}
          texts={texts}
          onChange={setText}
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
              onChange={setText('pnl_usd')}
            />
            <TextField
              id="et-fees"
              type="decimal"
              label={`Fees ${prefix}`}
              placeholder="0.00"
              value={texts.fees}
              onChange={setText('fees')}
            />
            {form.result && <ResultBadge result={form.result} size="lg" />}
            <span className="font-bold">{formatR(form.r)}</span>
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
