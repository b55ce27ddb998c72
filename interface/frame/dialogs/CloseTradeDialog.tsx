'use client';
// Closing an open trade is completing its log: exit, close time, net P&L, fees, the rules
// answer, mistake tags, the reflection and proof screenshots, with the drawdown preview.
import { useMemo, useState } from 'react';
import { useAccountTrades, useData } from '../../storage/DataProvider';
import {
  currencySymbol,
  formatFixed2,
  formatMoney,
  fromLocalInput,
  parseNumberInput,
  toLocalInput,
} from '../../kit/format';
import { ScreenshotsNotSaved, useJournalActions } from '../journalActions';
import { Icon } from '../../kit/Icon';
import { Modal, ModalHeader } from '../../kit/Modal';
import { usePaintedValue } from '../../kit/hooks';
import { useToast } from '../toast';
import { CloseLogAnswers } from '../trade/CloseLogAnswers';
import {
  Classification,
  DrawdownAfterClose,
  OpenedPosition,
  Settlement,
  type SettlementKey,
} from '../trade/closeSections';
import { accountLabel, CtrlEnter, DialogFooter, FooterStatus, SaveButtons } from '../trade/parts';
import { ScreenshotPicker } from '../trade/screenshots';
import {
  closeErrors,
  drawdownPreview,
  given,
  numberText,
  pnlFromPrices,
  resultOf,
  rMultiple,
} from '../trade/tradeForms';
import { useCloseLog, useTradeOf } from '../trade/useTradeForm';
import { useSubmit } from '../useSubmit';
import type { DialogCloser, TradeDialogProps } from '../dialogTypes';

declare module '../dialogTypes' {
  interface DialogPropsByName {
    closeTrade: TradeDialogProps;
  }
}

export function CloseTradeDialog({ tradeId, onClose }: TradeDialogProps & DialogCloser) {
  const { data } = useData();
  const { trade, account, instrument } = useTradeOf(tradeId);
  const actions = useJournalActions();
  const toast = useToast();
  const [texts, setTexts] = useState<Record<SettlementKey, string>>(() => ({
    exit: '',
    pnl: '',
    fees: '',
    peak: numberText(trade?.peak_floating_profit_usd),
  }));
  const [closeText, setCloseText] = useState(() => toLocalInput(new Date()));
  const [files, setFiles] = useState<File[]>([]);
  const log = useCloseLog();
  const { saving, error, run } = useSubmit();
  const accountTrades = useAccountTrades(account?.id);

  const exit = parseNumberInput(texts.exit);
  const pnl = parseNumberInput(texts.pnl);
  const fees = parseNumberInput(texts.fees) ?? 0;
  const peak = parseNumberInput(texts.peak);
  const closeInstant = fromLocalInput(closeText);

  // The buffer after the close goes over all of the account's trades: it follows the typed
  // figures a frame later, so that each key is drawn first.
  const settlement = useMemo(() => ({ pnl, closeTime: closeInstant, peak }), [pnl, closeInstant, peak]);
  const previewed = usePaintedValue(settlement);
  const preview = useMemo(() => {
    if (!trade || !account || account.type !== 'prop') return null;
    return drawdownPreview(account, accountTrades, trade.id, previewed, new Date());
  }, [trade, account, accountTrades, previewed]);

  if (!trade || !account) {
    return (
      <Modal onClose={onClose} width="max-w-md">
        <ModalHeader icon="error" title="Trade not found" onClose={onClose} />
      </Modal>
    );
  }

  const prefix = currencySymbol(account);
  const money = (value: number | null | undefined, sign = false) => formatMoney(value, { prefix, sign });
  const setText = (key: SettlementKey) => (text: string) => setTexts((current) => ({ ...current, [key]: text }));
  const result = resultOf(pnl, account);
  const r = given(exit) ? rMultiple(trade.direction, trade.entry, trade.stop, exit) : null;
  const suggestion = pnlFromPrices(trade.direction, trade.entry, exit, trade.lots, instrument, fees);
  const errors = closeErrors({
    open_time: trade.open_time,
    close_time: closeInstant,
    exit,
    pnl,
    reflection: log.reflection,
    followed: log.followed,
    note: log.note,
  });

  const submit = async () => {
    const answers = log.answers();
    if (errors.length > 0 || exit === null || pnl === null || !closeInstant || !answers) return;
    const close = { exit, close_time: closeInstant, pnl_usd: pnl, fees, peak_floating_profit_usd: peak, ...answers };
    await run(async () => {
      try {
        // The screenshots are saved with the close; the toast says so once they are.
        await actions.closeTrade(trade.id, close, files);
        toast('Trade closed and logged.', 'ok');
      } catch (failure) {
        if (!(failure instanceof ScreenshotsNotSaved)) throw failure;
        // The close is saved; the dialog goes so that the trade is never closed twice.
        const names = failure.notSaved.map((f) => f.name).join(', ');
        toast(`Trade closed and logged, but these screenshots were not saved: ${names} (${failure.message})`, 'err');
      }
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
          <OpenedPosition trade={trade} instrument={instrument} closeInstant={closeInstant} />
          <Settlement
            trade={trade}
            instrument={instrument}
            prefix={prefix}
            texts={texts}
            setText={setText}
            closeText={closeText}
            setCloseText={setCloseText}
            pnl={pnl}
            r={r}
            suggestion={suggestion === null ? null : money(suggestion, true)}
            onUseSuggestion={() => suggestion !== null && setText('pnl')(suggestion.toFixed(2))}
          />
        </div>
        <div className="lg:col-span-7 flex flex-col gap-4">
          <Classification result={result} r={r} threshold={money(account.breakeven_threshold_usd)} />
          <CloseLogAnswers log={log} tags={data.settings.mistake_tags ?? []} result={result} look="close" />
          <ScreenshotPicker files={files} onChange={setFiles} label="Proof of execution (screenshots)" compact />
        </div>
      </div>
      <DialogFooter start={preview ? <DrawdownAfterClose {...preview} money={money} /> : <span />}>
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
