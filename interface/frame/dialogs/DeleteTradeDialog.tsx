'use client';
// Confirms and performs the permanent removal of a trade with its screenshots and library links.
import { displayTz, tzLabel } from '../../domain';
import { currencySymbol, formatFixed2, formatLongDateTime, formatMoney, formatPrice, pnlClass } from '../../kit/format';
import { useJournalActions } from '../journalActions';
import { DirectionBadge, ResultBadge } from '../../kit/Chip';
import { Modal, ModalHeader } from '../../kit/Modal';
import { useToast } from '../toast';
import { accountLabel, DialogFooter, FooterStatus, SaveButtons } from '../trade/parts';
import { useSubmit, useTradeOf } from '../trade/useTradeForm';
import type { DialogCloser, TradeDialogProps } from '../dialogTypes';

declare module '../dialogTypes' {
  interface DialogPropsByName {
    deleteTrade: TradeDialogProps;
  }
}

export function DeleteTradeDialog({ tradeId, onClose }: TradeDialogProps & DialogCloser) {
  const { trade, account, instrument } = useTradeOf(tradeId);
  const actions = useJournalActions();
  const toast = useToast();
  const { saving, error, run } = useSubmit({ keepSaving: true });
  if (!trade) return null;
  const prefix = currencySymbol(account);
  const isOpen = trade.status === 'open';

  const remove = () =>
    run(async () => {
      // The toast tells of the trade as it was before the delete.
      const text = isOpen
        ? 'Trade deleted (open position). Stats recalculated.'
        : `Trade deleted (${formatMoney(trade.pnl_usd, { prefix, sign: true })}). Stats recalculated.`;
      await actions.deleteTrade(trade.id);
      toast(text, 'info');
      onClose();
    });

  return (
    <Modal onClose={onClose} width="max-w-lg">
      <ModalHeader
        icon="delete"
        title="Delete Trade"
        sub="Permanent. Its screenshots and library links go too."
        onClose={onClose}
      />
      <div className="dialog-body p-5 flex flex-col gap-3">
        <div className="panel p-space-md flex flex-col gap-1">
          <div className="flex items-center gap-2">
            <span className="font-display font-bold">{instrument?.symbol ?? '—'}</span>
            <DirectionBadge direction={trade.direction} />
            <ResultBadge result={trade.result} />
            <span className={`ml-auto font-bold ${isOpen ? 'text-primary' : pnlClass(trade.pnl_usd)}`}>
              {isOpen ? 'OPEN' : formatMoney(trade.pnl_usd, { prefix, sign: true })}
            </span>
          </div>
          <div className="font-label-data text-label-data text-on-surface-variant">
            {formatLongDateTime(trade.open_time)} {tzLabel(displayTz)} · {formatFixed2(trade.lots)} lots ·{' '}
            {formatPrice(trade.entry, instrument)} → {formatPrice(trade.exit, instrument)}
          </div>
          {account && <div className="font-label-micro text-label-micro text-outline">{accountLabel(account)}</div>}
        </div>
        <p className="font-label-data text-label-data text-on-surface-variant">
          Balance, consistency, valid days and the calendar recalculate without this trade.
        </p>
      </div>
      <DialogFooter>
        <FooterStatus error={error} missing={null} />
        <SaveButtons
          onCancel={onClose}
          onSave={remove}
          blocked={false}
          saving={saving}
          icon="delete"
          label="Delete trade"
          savingLabel="Deleting..."
          className="btn-ghost text-tertiary-container"
        />
      </DialogFooter>
    </Modal>
  );
}
