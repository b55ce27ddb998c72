'use client';
// Confirms and performs the permanent removal of a trade with its screenshots and library links.
import { useRef, useState } from 'react';
import { displayTz, tzLabel } from '../../domain';
import { useData } from '../../storage/DataProvider';
import { errorMessage } from '../../storage/errors';
import { currencySymbol, formatFixed2, formatLongDateTime, formatMoney, formatPrice, pnlClass } from '../format';
import { DirectionBadge, ResultBadge } from '../kit/Chip';
import { Icon } from '../kit/Icon';
import { Modal, ModalHeader } from '../Modal';
import { useToast } from '../toast';
import type { DialogCloser } from './registry';
import { accountLabel, FooterStatus } from '../trade/parts';

export function DeleteTradeDialog({ tradeId, onClose }: { tradeId: string } & DialogCloser) {
  const { data, accountsById, instrumentsById, mutate } = useData();
  const toast = useToast();
  const [deleting, setDeleting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const busy = useRef(false);
  const trade = data.trades.find((t) => t.id === tradeId) ?? null;
  if (!trade) return null;
  const account = accountsById.get(trade.account_id) ?? null;
  const instrument = instrumentsById.get(trade.instrument_id) ?? null;
  const prefix = currencySymbol(account);
  const isOpen = trade.status === 'open';

  const remove = async () => {
    if (busy.current) return;
    busy.current = true;
    setDeleting(true);
    setError(null);
    // The toast tells of the trade as it was before the delete.
    const text = isOpen
      ? 'Trade deleted (open position). Stats recalculated.'
      : `Trade deleted (${formatMoney(trade.pnl_usd, { prefix, sign: true })}). Stats recalculated.`;
    try {
      await mutate((b) => b.deleteTrade(trade.id));
      toast(text, 'info');
      onClose();
    } catch (err) {
      setError(errorMessage(err));
      setDeleting(false);
    } finally {
      busy.current = false;
    }
  };

  return (
    <Modal onClose={onClose} width="max-w-lg">
      <ModalHeader
        icon="delete"
        title="Delete Trade"
        sub="Permanent. Its screenshots and library links go too."
        onClose={onClose}
      />
      <div className="p-5 flex flex-col gap-3">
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
      <div className="flex flex-wrap items-center justify-end gap-3 px-5 py-3 border-t border-primary/15">
        <FooterStatus error={error} missing={null} />
        <button type="button" className="btn-ghost" onClick={onClose}>
          Cancel
        </button>
        <button
          type="button"
          className="btn-ghost text-tertiary-container"
          disabled={deleting}
          aria-busy={deleting}
          onClick={() => void remove()}
        >
          <Icon name="delete" />
          {deleting ? 'Deleting...' : 'Delete trade'}
        </button>
      </div>
    </Modal>
  );
}
