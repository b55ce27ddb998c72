'use client';
// The entry reason and checklist of an open trade that arrived without them; they lock on save.
import { displayTz, tzLabel } from '../../domain';
import { formatFixed2, formatLongDateTime, formatPrice } from '../../kit/format';
import { useJournalActions } from '../journalActions';
import { DirectionBadge } from '../../kit/Chip';
import { Modal, ModalHeader } from '../../kit/Modal';
import { useToast } from '../toast';
import { ChecklistEditor } from '../trade/checklist';
import { DialogFooter, FooterStatus, SaveButtons } from '../trade/parts';
import { ReasonField } from '../trade/ReasonField';
import { useEntryRecord, useSubmit, useTradeOf } from '../trade/useTradeForm';
import type { DialogCloser, TradeDialogProps } from '../dialogTypes';

declare module '../dialogTypes' {
  interface DialogPropsByName {
    addReason: TradeDialogProps;
  }
}

export function AddReasonDialog({ tradeId, onClose }: TradeDialogProps & DialogCloser) {
  const { trade, instrument } = useTradeOf(tradeId);
  const actions = useJournalActions();
  const toast = useToast();
  const entry = useEntryRecord(trade);
  const { saving, error, run } = useSubmit({ keepSaving: true });
  if (!trade) return null;
  const blank = entry.reason.trim() === '';

  const save = async () => {
    const record = entry.record();
    if (blank || !record) return;
    await run(async () => {
      await actions.addReason(trade.id, record);
      toast('Entry reason saved and locked.', 'ok');
      onClose();
    });
  };

  return (
    <Modal onClose={onClose} width="max-w-2xl">
      <ModalHeader
        icon="edit_note"
        title="Why did you take it?"
        sub="Write it now, while the trade is fresh. It locks when you save, like any trade you open here."
        onClose={onClose}
      />
      <div className="flex flex-wrap items-center gap-3 px-5 py-2 border-b border-primary/10 font-label-data text-label-data">
        <span className="font-display font-bold">{instrument?.symbol ?? '—'}</span>
        <DirectionBadge direction={trade.direction} />
        <span>
          {formatFixed2(trade.lots)} lots @ {formatPrice(trade.entry, instrument)}
        </span>
        <span className="text-tertiary-container">SL {formatPrice(trade.stop, instrument)}</span>
        <span className="text-secondary">TP {formatPrice(trade.take_profit, instrument)}</span>
        <span className="ml-auto text-outline">
          {formatLongDateTime(trade.open_time)} {tzLabel(displayTz)}
        </span>
      </div>
      <div className="dialog-body p-5 flex flex-col gap-4">
        <div>
          <span className="eyebrow block mb-2">Pre-trade checklist</span>
          <ChecklistEditor items={entry.items} value={entry.checklist} onChange={entry.setChecklist} />
        </div>
        <ReasonField
          id="ar-reason"
          className="flex flex-col gap-1"
          autoFocus
          rows={4}
          placeholder="What did you see? Bias, sweep, BOS, FVG, why here, why now."
          value={entry.reason}
          onChange={entry.setReason}
        />
      </div>
      <DialogFooter>
        <FooterStatus error={error} missing={null} />
        <SaveButtons
          onCancel={onClose}
          cancel="Later"
          onSave={save}
          blocked={blank}
          saving={saving}
          icon="lock"
          label="Save & lock reason"
        />
      </DialogFooter>
    </Modal>
  );
}
