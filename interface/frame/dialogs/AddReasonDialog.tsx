'use client';
// The entry reason and checklist of an open trade that arrived without them; they lock on save.
import { useRef, useState } from 'react';
import { displayTz, tzLabel, type TradeChecklist } from '../../domain';
import { useData } from '../../storage/DataProvider';
import { errorMessage } from '../../storage/errors';
import { formatFixed2, formatLongDateTime, formatPrice } from '../format';
import { Chip, DirectionBadge } from '../kit/Chip';
import { Icon } from '../kit/Icon';
import { Modal, ModalHeader } from '../Modal';
import { useToast } from '../toast';
import type { DialogCloser } from './registry';
import { ChecklistEditor, emptyChecklist, useEnabledChecklist, type ChecklistValue } from '../trade/checklist';
import { FooterStatus } from '../trade/parts';

export function AddReasonDialog({ tradeId, onClose }: { tradeId: string } & DialogCloser) {
  const { data, instrumentsById, mutate } = useData();
  const toast = useToast();
  const trade = data.trades.find((t) => t.id === tradeId) ?? null;
  const instrument = trade ? (instrumentsById.get(trade.instrument_id) ?? null) : null;
  const items = useEnabledChecklist();
  const [reason, setReason] = useState('');
  const [checklist, setChecklist] = useState<ChecklistValue>(() =>
    emptyChecklist(items, Boolean(trade?.checklist?.inside_session)),
  );
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const busy = useRef(false);

  if (!trade) return null;

  const save = async () => {
    if (reason.trim() === '' || busy.current) return;
    busy.current = true;
    setSaving(true);
    setError(null);
    try {
      await mutate((b) =>
        b.addReason(trade.id, {
          entry_reason: reason.trim(),
          checklist: checklist as TradeChecklist,
          h1_bias: (checklist.h1_bias as TradeChecklist['h1_bias']) ?? null,
          had_sweep: Boolean(checklist.sweep),
        }),
      );
      toast('Entry reason saved and locked.', 'ok');
      onClose();
    } catch (err) {
      setError(errorMessage(err));
      setSaving(false);
    } finally {
      busy.current = false;
    }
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
      <div className="p-5 flex flex-col gap-4">
        <div>
          <span className="eyebrow block mb-2">Pre-trade checklist</span>
          <ChecklistEditor items={items} value={checklist} onChange={setChecklist} />
        </div>
        <div className="flex flex-col gap-1">
          <div className="flex items-center justify-between">
            <span className="flex items-center gap-2">
              <label className="eyebrow" htmlFor="ar-reason">
                Reason for entry{' '}
              </label>
              <Chip tone="red">MANDATORY</Chip>
            </span>
            <span className="font-label-micro text-label-micro text-outline flex items-center gap-1">
              <Icon name="lock" size={14} /> Locked after saving
            </span>
          </div>
          <textarea
            id="ar-reason"
            autoFocus
            className="field-area w-full"
            rows={4}
            placeholder="What did you see? Bias, sweep, BOS, FVG, why here, why now."
            value={reason}
            onChange={(event) => setReason(event.target.value)}
          />
        </div>
      </div>
      <div className="flex flex-wrap items-center justify-end gap-3 px-5 py-3 border-t border-primary/15">
        <FooterStatus error={error} missing={null} />
        <button type="button" className="btn-ghost" onClick={onClose}>
          Later
        </button>
        <button
          type="button"
          className="btn-go"
          disabled={reason.trim() === '' || saving}
          aria-busy={saving}
          onClick={() => void save()}
        >
          <Icon name="lock" />
          {saving ? 'Saving...' : 'Save & lock reason'}
        </button>
      </div>
    </Modal>
  );
}
