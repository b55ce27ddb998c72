'use client';
// Completing the log of a trade that came from the broker or a CSV import: the reason and
// checklist while still open, an optional original stop, and the post-mortem.
import { displayTz, tzLabel } from '../../domain';
import { useData } from '../../storage/DataProvider';
import { classNames, currencySymbol, formatLongDateTime, formatMoney, formatPrice, formatR } from '../../kit/format';
import { useJournalActions } from '../journalActions';
import { Chip, ResultBadge } from '../../kit/Chip';
import { TextField } from '../../kit/TextField';
import { Modal, ModalHeader } from '../../kit/Modal';
import { useToast } from '../toast';
import { ChecklistEditor } from '../trade/checklist';
import { CloseLogAnswers } from '../trade/CloseLogAnswers';
import { DialogFooter, FooterStatus, SaveButtons } from '../trade/parts';
import { PositionCard } from '../trade/PositionCard';
import { ReasonField } from '../trade/ReasonField';
import { useCompleteLogForm } from '../trade/useCompleteLogForm';
import { useSubmit } from '../trade/useTradeForm';
import type { DialogCloser, TradeDialogProps } from '../dialogTypes';

declare module '../dialogTypes' {
  interface DialogPropsByName {
    completeLog: TradeDialogProps;
  }
}

export function CompleteLogDialog({ tradeId, onClose }: TradeDialogProps & DialogCloser) {
  const { data } = useData();
  const actions = useJournalActions();
  const toast = useToast();
  const form = useCompleteLogForm(tradeId);
  const { trade, account, instrument, pending, broker, entry, wrongStop, r, missing } = form;
  const { saving, error, run } = useSubmit();

  if (!trade || !account) return null;
  const prefix = currencySymbol(account);

  const save = async () => {
    const fields = form.fields();
    if (!fields) return;
    await run(async () => {
      await actions.completeImport(trade.id, fields);
      toast('Log completed. Entry reason and checklist are now locked.', 'ok');
      onClose();
    });
  };

  return (
    <Modal onClose={onClose}>
      <ModalHeader
        icon="edit_note"
        title={broker ? 'Complete Trade Log' : 'Complete Imported Trade'}
        sub={
          pending
            ? "Write what you'd have logged at the time. The entry reason and checklist lock when you save."
            : 'Your entry reason was written while the trade was open and is locked. Add the post-mortem.'
        }
        onClose={onClose}
      />
      <div className="dialog-body grid grid-cols-1 lg:grid-cols-12 gap-4 p-5">
        <div className="lg:col-span-5 flex flex-col gap-4">
          <PositionCard
            eyebrow={broker ? 'Auto-logged position' : 'Imported position'}
            badge={<Chip tone="amber">{broker ? 'TRADELOCKER' : 'CSV IMPORT'}</Chip>}
            trade={trade}
            instrument={instrument}
            lotsWord="lots"
            figures={[
              { label: 'Entry', value: formatPrice(trade.entry, instrument) },
              { label: 'Exit', value: formatPrice(trade.exit, instrument) },
              { label: 'TP', value: formatPrice(trade.take_profit, instrument) },
            ]}
          >
            <div className="flex items-center gap-2">
              <ResultBadge result={trade.result} size="lg" />
              <span
                className={classNames(
                  'font-bold',
                  (trade.pnl_usd ?? 0) >= 0 ? 'text-secondary' : 'text-tertiary-container',
                )}
              >
                {formatMoney(trade.pnl_usd, { prefix, sign: true })}
              </span>
            </div>
            <div className="font-label-micro text-label-micro text-outline">
              {formatLongDateTime(trade.open_time)} → {formatLongDateTime(trade.close_time)} {tzLabel(displayTz)} ·{' '}
              {trade.session ?? 'other'}
            </div>
          </PositionCard>
          <section className="panel p-space-md flex flex-col gap-1">
            <TextField
              id="cl-stop"
              className="flex flex-col gap-1"
              type="decimal"
              label="Stop loss (optional)"
              labelEnd={r !== null && <span className="font-label-data text-label-data">{formatR(r)}</span>}
              inputClass={classNames('w-full', wrongStop && 'border-tertiary-container')}
              placeholder="original stop, for R"
              value={form.stopText}
              onChange={form.setStopText}
            />
            <p
              className={classNames(
                'font-label-micro text-label-micro',
                wrongStop ? 'text-tertiary-container' : 'text-outline',
              )}
            >
              {wrongStop
                ? 'Must be on the losing side of entry.'
                : 'Without a stop the trade has no R and is left out of R-based stats.'}
            </p>
          </section>
          <section className="panel p-space-md flex flex-col gap-2">
            <span className="eyebrow">Pre-trade checklist (as it was){pending ? '' : ' · locked'}</span>
            <fieldset disabled={!pending} className={classNames(!pending && 'opacity-50')}>
              <ChecklistEditor items={entry.items} value={entry.checklist} onChange={entry.setChecklist} dense />
            </fieldset>
          </section>
        </div>
        <div className="lg:col-span-7 flex flex-col gap-4">
          <section className="panel p-space-md">
            <ReasonField
              id="cl-reason"
              className="flex flex-col gap-2"
              rows={3}
              placeholder="Why did you take this trade?"
              readOnly={!pending}
              value={entry.reason}
              onChange={entry.setReason}
            />
          </section>
          <CloseLogAnswers
            log={form.log}
            tags={data.settings.mistake_tags ?? []}
            result={trade.result}
            look="complete"
          />
        </div>
      </div>
      <DialogFooter>
        <FooterStatus error={error} missing={missing.length > 0 ? missing.join(', ') : null} />
        <SaveButtons
          onCancel={onClose}
          onSave={save}
          blocked={missing.length > 0}
          saving={saving}
          icon="check_circle"
          label="Complete log"
        />
      </DialogFooter>
    </Modal>
  );
}
