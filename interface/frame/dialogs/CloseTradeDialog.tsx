'use client';
// Closing an open trade is completing its log: exit, close time, net P&L, fees, the rules
// answer, mistake tags, the reflection and proof screenshots, with the drawdown preview.
import { useData } from '../../storage/DataProvider';
import { currencySymbol, formatFixed2, formatMoney } from '../../kit/format';
import { useJournalActions } from '../journalActions';
import { Icon } from '../../kit/Icon';
import { Modal, ModalHeader } from '../../kit/Modal';
import { useToast } from '../toast';
import { CloseLogAnswers } from '../trade/CloseLogAnswers';
import { Classification, DrawdownAfterClose, OpenedPosition, Settlement } from '../trade/closeSections';
import { accountLabel, CtrlEnter, DialogFooter, FooterStatus, SaveButtons } from '../trade/parts';
import { ScreenshotPicker } from '../trade/screenshots';
import { useCloseTradeForm } from '../trade/useCloseTradeForm';
import { saveWithScreenshots, useSubmit } from '../trade/useTradeForm';
import type { DialogCloser, TradeDialogProps } from '../dialogTypes';

declare module '../dialogTypes' {
  interface DialogPropsByName {
    closeTrade: TradeDialogProps;
  }
}

export function CloseTradeDialog({ tradeId, onClose }: TradeDialogProps & DialogCloser) {
  const { data } = useData();
  const actions = useJournalActions();
  const toast = useToast();
  const form = useCloseTradeForm(tradeId);
  const { trade, account, instrument, log, errors, suggestion } = form;
  const { saving, error, run } = useSubmit();

  if (!trade || !account) {
    return (
      <Modal onClose={onClose} width="max-w-md">
        <ModalHeader icon="error" title="Trade not found" onClose={onClose} />
      </Modal>
    );
  }

  const prefix = currencySymbol(account);
  const money = (value: number | null | undefined, sign = false) => formatMoney(value, { prefix, sign });

  const submit = async () => {
    const close = form.fields();
    if (!close) return;
    await run(async () => {
      await saveWithScreenshots(() => actions.closeTrade(trade.id, close, form.files), toast, {
        saved: 'Trade closed and logged.',
        savedAs: 'Trade closed and logged',
      });
      onClose();
    });
  };

  return (
    <Modal onClose={onClose}>
      <CtrlEnter onPress={() => void submit()} />
      <ModalHeader
        icon="verified"
        title="Close & Log Trade"
        badges={
          <span className="font-label-data text-label-data text-on-surface-variant">
            | {instrument?.symbol ?? '—'} {trade.direction === 'long' ? 'BUY' : 'SELL'} {formatFixed2(trade.lots)}
          </span>
        }
        onClose={onClose}
      />
      <div className="flex flex-wrap items-center justify-between gap-2 px-5 py-2 border-b border-primary/10 font-label-data text-label-data">
        <span>
          <span className="text-outline">Account:</span> {accountLabel(account)}
          {account.type === 'prop' && (
            <>
              {' '}
              <span className="text-outline">Rules:</span> Daily {account.daily_dd_pct}% / Max {account.max_dd_pct}%{' '}
              {account.max_dd_type}
            </>
          )}
        </span>
        <span className="text-outline flex items-center gap-1">
          <Icon name="lock" size={14} /> Closing = completing the log. Reflection is required.
        </span>
      </div>
      <div className="dialog-body grid grid-cols-1 lg:grid-cols-12 gap-4 p-5">
        <div className="lg:col-span-5 flex flex-col gap-4">
          <OpenedPosition trade={trade} instrument={instrument} closeInstant={form.closeInstant} />
          <Settlement
            trade={trade}
            instrument={instrument}
            prefix={prefix}
            texts={form.texts}
            setText={form.setText}
            closeText={form.closeText}
            setCloseText={form.setCloseText}
            pnl={form.pnl}
            r={form.r}
            suggestion={suggestion === null ? null : money(suggestion, true)}
            onUseSuggestion={() => suggestion !== null && form.setText('pnl')(suggestion.toFixed(2))}
          />
        </div>
        <div className="lg:col-span-7 flex flex-col gap-4">
          <Classification result={form.result} r={form.r} threshold={money(account.breakeven_threshold_usd)} />
          <CloseLogAnswers log={log} tags={data.settings.mistake_tags ?? []} result={form.result} look="close" />
          <ScreenshotPicker
            files={form.files}
            onChange={form.setFiles}
            label="Proof of execution (screenshots)"
            compact
          />
        </div>
      </div>
      <DialogFooter start={form.preview ? <DrawdownAfterClose {...form.preview} money={money} /> : <span />}>
        <FooterStatus error={error} missing={errors[0] ?? null} prefix="" title={errors.join(' · ')} />
        <SaveButtons
          onCancel={onClose}
          onSave={submit}
          blocked={errors.length > 0}
          saving={saving}
          icon="check_circle"
          label="Close & Log Trade"
        />
      </DialogFooter>
    </Modal>
  );
}
