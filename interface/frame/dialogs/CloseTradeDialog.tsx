'use client';
// Closing an open trade is completing its log: exit, close time, net P&L, fees, the rules
// answer, mistake tags, the reflection and proof screenshots, with the drawdown preview.
import { useMemo, useRef, useState } from 'react';
import { displayTz, reflectionPrompt, tzLabel } from '../../domain';
import { useData } from '../../storage/DataProvider';
import { errorMessage } from '../../storage/errors';
import {
  classNames,
  currencySymbol,
  formatFixed2,
  formatHoldTime,
  formatLongDateTime,
  formatMoney,
  formatPrice,
  formatR,
  fromLocalInput,
  parseNumberInput,
  toLocalInput,
} from '../format';
import { DirectionBadge, ResultBadge } from '../kit/Chip';
import { Icon } from '../kit/Icon';
import { YesNo } from '../kit/YesNo';
import { Modal, ModalHeader } from '../Modal';
import { useToast } from '../toast';
import type { DialogCloser } from './registry';
import { ChecklistView } from '../trade/checklist';
import {
  accountLabel,
  CtrlEnter,
  DecimalInput,
  FooterStatus,
  MistakeTags,
  SaveButtons,
  TimeField,
} from '../trade/parts';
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

export function CloseTradeDialog({ tradeId, onClose }: { tradeId: string } & DialogCloser) {
  const { data, accountsById, instrumentsById, mutate, backend } = useData();
  const toast = useToast();
  const trade = data.trades.find((t) => t.id === tradeId) ?? null;
  const account = trade ? (accountsById.get(trade.account_id) ?? null) : null;
  const instrument = trade ? (instrumentsById.get(trade.instrument_id) ?? null) : null;

  const [exitText, setExitText] = useState('');
  const [closeText, setCloseText] = useState(() => toLocalInput(new Date()));
  const [pnlText, setPnlText] = useState('');
  const [feesText, setFeesText] = useState('');
  const [peakText, setPeakText] = useState(() => numberText(trade?.peak_floating_profit_usd));
  const [followed, setFollowed] = useState<boolean | null>(null);
  const [tags, setTags] = useState<string[]>([]);
  const [note, setNote] = useState('');
  const [reflection, setReflection] = useState('');
  const [files, setFiles] = useState<File[]>([]);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const busy = useRef(false);

  const exit = parseNumberInput(exitText);
  const pnl = parseNumberInput(pnlText);
  const fees = parseNumberInput(feesText) ?? 0;
  const peak = parseNumberInput(peakText);
  const closeInstant = fromLocalInput(closeText);
  const zone = tzLabel(displayTz);

  const preview = useMemo(() => {
    if (!trade || !account || account.type !== 'prop') return null;
    const trades = data.trades.filter((t) => t.account_id === account.id);
    return drawdownPreview(account, trades, trade.id, { pnl, closeTime: closeInstant, peak }, new Date());
  }, [trade, account, data.trades, pnl, closeInstant, peak]);

  if (!trade || !account) {
    return (
      <Modal onClose={onClose} width="max-w-md">
        <ModalHeader icon="error" title="Trade not found" onClose={onClose} />
      </Modal>
    );
  }

  const prefix = currencySymbol(account);
  const money = (value: number | null | undefined, sign = false) => formatMoney(value, { prefix, sign });
  const result = resultOf(pnl, account);
  const r = given(exit) ? rMultiple(trade.direction, trade.entry, trade.stop, exit) : null;
  const suggestion = pnlFromPrices(trade.direction, trade.entry, exit, trade.lots, instrument, fees);
  const errors = closeErrors({
    open_time: trade.open_time,
    close_time: closeInstant,
    exit,
    pnl,
    reflection,
    followed,
    note,
  });
  const symbol = instrument?.symbol ?? '—';

  const submit = async () => {
    if (errors.length > 0 || busy.current || exit === null || pnl === null || !closeInstant || followed === null)
      return;
    busy.current = true;
    setSaving(true);
    setError(null);
    let closed = false;
    let pending = files;
    try {
      await mutate((b) =>
        b.closeTrade(trade.id, {
          exit,
          close_time: closeInstant,
          pnl_usd: pnl,
          fees,
          peak_floating_profit_usd: peak,
          reflection: reflection.trim(),
          followed_rules: followed,
          mistake_tags: tags,
          rule_break_notes: followed ? null : note.trim(),
        }),
      );
      closed = true;
      for (const file of files) {
        await backend.uploadScreenshot(trade.id, file, 'close');
        pending = pending.slice(1);
      }
      toast('Trade closed and logged.', 'ok');
      onClose();
    } catch (err) {
      if (closed) {
        // The close is saved; the dialog goes so that the trade is never closed twice.
        toast(
          `Trade closed and logged, but these screenshots were not saved: ${pending.map((f) => f.name).join(', ')} (${errorMessage(err)})`,
          'err',
        );
        onClose();
      } else setError(errorMessage(err));
    } finally {
      busy.current = false;
      setSaving(false);
    }
  };

  return (
    <Modal onClose={onClose}>
      <CtrlEnter onPress={() => void submit()} />
      <ModalHeader
        icon="verified"
        title="Close & Log Trade"
        badges={
          <span className="font-label-data text-label-data text-on-surface-variant">
            | {symbol} {trade.direction === 'long' ? 'BUY' : 'SELL'} {formatFixed2(trade.lots)}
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
      <div className="grid grid-cols-1 lg:grid-cols-12 gap-4 p-5">
        <div className="lg:col-span-5 flex flex-col gap-4">
          <section className="panel p-space-md flex flex-col gap-2">
            <div className="flex items-center justify-between">
              <span className="eyebrow">Position Reference</span>
              <span className="chip px-2 py-px bg-white/5 text-outline font-label-micro text-label-micro inline-flex items-center gap-1">
                <Icon name="lock" size={12} /> Locked Record
              </span>
            </div>
            <div className="flex items-center gap-2">
              <span className="font-display text-xl font-bold">{symbol}</span>
              <DirectionBadge direction={trade.direction} long />
              <span className="font-label-data text-label-data">{formatFixed2(trade.lots)} Lots</span>
            </div>
            <div className="grid grid-cols-3 gap-2 font-label-data text-label-data">
              <div>
                <div className="text-outline">Entry</div>
                {formatPrice(trade.entry, instrument)}
              </div>
              <div>
                <div className="text-outline">Original SL</div>
                <span className="text-tertiary-container">{formatPrice(trade.stop, instrument)}</span>
              </div>
              <div>
                <div className="text-outline">Target TP</div>
                <span className="text-secondary">{formatPrice(trade.take_profit, instrument)}</span>
              </div>
            </div>
            <div className="flex flex-wrap gap-3 font-label-micro text-label-micro text-outline">
              <span className="flex items-center gap-1">
                <Icon name="schedule" size={14} /> {formatLongDateTime(trade.open_time)} {zone}
              </span>
              <span className="flex items-center gap-1">
                <Icon name="timer" size={14} /> {closeInstant ? formatHoldTime(trade.open_time, closeInstant) : '—'}
              </span>
            </div>
          </section>
          <section className="panel p-space-md flex flex-col gap-2">
            <span className="eyebrow flex items-center gap-1">
              <Icon name="history_edu" size={14} /> Original Entry Reason (locked)
            </span>
            <p className="italic whitespace-pre-line">“{trade.entry_reason}”</p>
            <ChecklistView c={trade.checklist} />
          </section>
          <section className="panel p-space-md flex flex-col gap-3">
            <span className="eyebrow">Execution Settlement</span>
            <div>
              <label className="eyebrow block" htmlFor="ct-exit">
                Exit Price
              </label>
              <DecimalInput
                id="ct-exit"
                label="Exit Price"
                autoFocus
                className="field w-full"
                placeholder={
                  trade.take_profit != null
                    ? formatPrice(trade.take_profit, instrument)
                    : formatPrice(trade.entry, instrument)
                }
                value={exitText}
                onChange={setExitText}
              />
            </div>
            <TimeField id="ct-close-time" label={`Close Time (${zone})`} value={closeText} onChange={setCloseText} />
            <div>
              <div className="flex items-center justify-between">
                <label className="eyebrow" htmlFor="ct-pnl">
                  Net P&amp;L {prefix}
                </label>
                {r !== null && (
                  <span
                    className={classNames(
                      'font-label-data text-label-data',
                      r >= 0 ? 'text-secondary' : 'text-tertiary-container',
                    )}
                  >
                    {formatR(r)}
                  </span>
                )}
              </div>
              <DecimalInput
                id="ct-pnl"
                label={`Net P&L ${prefix}`}
                className={classNames(
                  'field w-full',
                  pnl !== null && pnl > 0 && 'text-secondary',
                  pnl !== null && pnl < 0 && 'text-tertiary-container',
                )}
                placeholder="from your platform"
                value={pnlText}
                onChange={setPnlText}
              />
            </div>
            <div>
              <label className="eyebrow block" htmlFor="ct-fees">
                Fees (commission + swap)
              </label>
              <DecimalInput
                id="ct-fees"
                label="Fees (commission + swap)"
                className="field w-full"
                placeholder="0.00"
                value={feesText}
                onChange={setFeesText}
              />
            </div>
            {suggestion !== null && (
              <button
                type="button"
                className="text-left font-label-data text-label-data text-primary underline"
                onClick={() => setPnlText(suggestion.toFixed(2))}
              >
                <Icon name="sync" /> Use {money(suggestion, true)} (from prices − fees). Prefer the platform&apos;s
                figure.
              </button>
            )}
            <div>
              <div className="flex items-center justify-between gap-2">
                <label className="eyebrow flex items-center gap-1" htmlFor="ct-peak">
                  <Icon name="trending_up" size={14} /> Peak floating profit (optional)
                </label>
                <DecimalInput
                  id="ct-peak"
                  label="Peak floating profit (optional)"
                  className="field w-28 text-right"
                  placeholder="0.00"
                  value={peakText}
                  onChange={setPeakText}
                />
              </div>
              <p className="font-label-micro text-label-micro text-outline">
                Highest floating profit during the trade. Feeds the real-time trailing peak equity.
              </p>
            </div>
          </section>
        </div>
        <div className="lg:col-span-7 flex flex-col gap-4">
          <section className="panel p-space-md flex flex-col gap-2">
            <div className="flex flex-wrap items-center gap-2">
              <span className="eyebrow">Classification:</span>
              {result ? <ResultBadge result={result} size="lg" /> : <span className="text-outline">enter P&amp;L</span>}
              <span className="font-label-micro text-label-micro text-outline">
                auto from P&amp;L (±{money(account.breakeven_threshold_usd)} = BE)
              </span>
            </div>
            <div className="flex items-center gap-2">
              <span className="eyebrow">Computed R:</span>
              <span
                className={classNames(
                  'font-bold',
                  r === null ? 'text-outline' : r >= 0 ? 'text-secondary' : 'text-tertiary-container',
                )}
              >
                {formatR(r)}
              </span>
            </div>
          </section>
          <section className="panel p-space-md flex flex-col gap-3">
            <div className="flex flex-wrap items-center justify-between gap-2">
              <span className="flex items-center gap-1 font-display font-bold uppercase">
                <Icon name="verified_user" size={18} /> Followed my rules?
              </span>
              <YesNo value={followed} onChange={setFollowed} yes="YES · FULL PLAN" no="NO · PLAN BREACH" />
            </div>
            <span className="eyebrow">Mistake tags</span>
            <MistakeTags tags={data.settings.mistake_tags ?? []} selected={tags} onChange={setTags} />
            {followed === false && (
              <div>
                <label className="eyebrow flex items-center gap-1 text-tertiary-container" htmlFor="ct-note">
                  <Icon name="report" size={14} /> Explain the rule break (mandatory)
                </label>
                <textarea
                  id="ct-note"
                  className="field-area w-full"
                  rows={2}
                  placeholder="Which rule, and what triggered it?"
                  value={note}
                  onChange={(event) => setNote(event.target.value)}
                />
              </div>
            )}
          </section>
          <section className="panel p-space-md flex flex-col gap-2">
            <div className="flex items-center justify-between">
              <label htmlFor="reflection" className="eyebrow">
                {result ? reflectionPrompt(result) : 'Reflection (enter P&L first)'}
              </label>
              <span className="font-label-micro text-label-micro text-warn flex items-center gap-1">
                <Icon name="edit_note" size={14} /> Required
              </span>
            </div>
            <textarea
              id="reflection"
              className="field-area w-full"
              rows={4}
              placeholder="Mindset, entry quality, management, what you'd repeat or change..."
              value={reflection}
              onChange={(event) => setReflection(event.target.value)}
            />
            <div className="flex justify-between font-label-micro text-label-micro">
              {reflection.trim() ? (
                <span className="text-secondary flex items-center gap-1">
                  <Icon name="check_circle" size={14} /> Reflection filled
                </span>
              ) : (
                <span className="text-outline flex items-center gap-1">
                  <Icon name="radio_button_unchecked" size={14} /> The trade cannot be closed without it
                </span>
              )}
              <span className="text-outline">{reflection.length} chars</span>
            </div>
          </section>
          <ScreenshotPicker files={files} onChange={setFiles} label="Proof of execution (screenshots)" compact />
        </div>
      </div>
      <div className="flex flex-wrap items-center justify-between gap-3 px-5 py-3 border-t border-primary/15">
        {preview ? (
          <span className="flex items-center gap-2 font-label-data text-label-data" data-testid="dd-preview">
            <Icon name="account_balance_wallet" size={16} />
            <span className="eyebrow">Drawdown buffer after close</span>
            <span>
              {money(preview.before)}
              {preview.after !== null && (
                <span className={preview.after >= preview.before ? 'text-secondary' : 'text-tertiary-container'}>
                  {' '}
                  → {money(preview.after)}
                </span>
              )}
            </span>
          </span>
        ) : (
          <span />
        )}
        <div className="flex flex-wrap items-center justify-end gap-3 min-w-0 flex-1">
          <FooterStatus error={error} missing={errors[0] ?? null} prefix="" title={errors.join(' · ')} />
          <SaveButtons
            onCancel={onClose}
            onSave={submit}
            blocked={errors.length > 0}
            saving={saving}
            icon="check_circle"
            label="Close & Log Trade"
          />
        </div>
      </div>
    </Modal>
  );
}
