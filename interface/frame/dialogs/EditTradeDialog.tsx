'use client';
// Corrects typing errors in times, prices, size and, for closed trades, net P&L and fees.
// Reason and checklist stay locked and are never sent.
import { useRef, useState } from 'react';
import { displayTz, sessionOf, tzLabel, type Direction } from '../../domain';
import type { TradeCorrection } from '../../storage/backend';
import { useData } from '../../storage/DataProvider';
import { errorMessage } from '../../storage/errors';
import {
  classNames,
  currencySymbol,
  formatR,
  fromLocalInput,
  parseNumberInput,
  pnlClass,
  toLocalInput,
} from '../format';
import { ResultBadge } from '../kit/Chip';
import { Modal, ModalHeader } from '../Modal';
import { useToast } from '../toast';
import type { DialogCloser } from './registry';
import { accountLabel, DecimalInput, FooterStatus, NumberField, SaveButtons, TimeField } from '../trade/parts';
import { editErrors, given, numberText, resultOf, rMultiple } from '../trade/tradeForms';

/** The stored instant while its field still shows it (seconds survive), else the typed one. */
export function editedInstant(stored: string | null, text: string): string | null {
  if (stored && text === toLocalInput(stored)) return stored;
  return fromLocalInput(text);
}

export function EditTradeDialog({ tradeId, onClose }: { tradeId: string } & DialogCloser) {
  const { data, accountsById, instrumentsById, mutate } = useData();
  const toast = useToast();
  const trade = data.trades.find((t) => t.id === tradeId) ?? null;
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
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const busy = useRef(false);

  if (!trade) return null;
  const account = accountsById.get(trade.account_id) ?? null;
  const instrument = instrumentsById.get(trade.instrument_id) ?? null;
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
    if (errors.length > 0 || busy.current || !openInstant) return;
    busy.current = true;
    setSaving(true);
    setError(null);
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
    try {
      await mutate((b) => b.editTrade(trade.id, patch));
      toast('Trade corrected. Stats recalculated.', 'ok');
      onClose();
    } catch (err) {
      setError(errorMessage(err));
      setSaving(false);
    } finally {
      busy.current = false;
    }
  };

  const zone = tzLabel(displayTz);
  const field = (key: keyof typeof texts, label: string, labelClass?: string) => (
    <NumberField id={`et-${key}`} label={label} labelClass={labelClass} value={texts[key]} onChange={set(key)} />
  );

  return (
    <Modal onClose={onClose} width="max-w-3xl">
      <ModalHeader
        icon="edit"
        title="Edit Trade"
        sub={`${instrument?.symbol ?? '—'} · ${account ? accountLabel(account) : '—'} · fix typos in times, prices, size or P&L. Reason and checklist stay locked.`}
        onClose={onClose}
      />
      <div className="p-5 flex flex-col gap-4">
        <div className="flex flex-wrap items-end gap-4">
          <div>
            <span className="eyebrow block">Direction</span>
            <div className="inline-flex gap-1" role="group" aria-label="Direction">
              {(['long', 'short'] as const).map((d) => (
                <button
                  key={d}
                  type="button"
                  aria-pressed={direction === d}
                  onClick={() => setDirection(d)}
                  className={classNames(
                    'cut-sm px-3 py-1 font-display font-bold',
                    direction === d
                      ? d === 'long'
                        ? 'bg-secondary text-[#00140c]'
                        : 'bg-tertiary-container text-white'
                      : 'bg-surface-container-high text-on-surface-variant',
                  )}
                >
                  {d === 'long' ? 'BUY' : 'SELL'}
                </button>
              ))}
            </div>
          </div>
          <TimeField id="et-open" label={`Open time (${zone})`} value={openText} onChange={setOpenText} fill={false} />
          {closed && (
            <TimeField
              id="et-close"
              label={`Close time (${zone})`}
              value={closeText}
              onChange={setCloseText}
              fill={false}
            />
          )}
        </div>
        <div className={classNames('grid gap-3', closed ? 'grid-cols-3 md:grid-cols-5' : 'grid-cols-4')}>
          {field('entry', 'Entry')}
          {field('stop', 'Stop', 'text-tertiary-container')}
          {field('take_profit', 'TP (opt.)', 'text-secondary')}
          {closed && field('exit', 'Exit')}
          {field('lots', 'Lots')}
        </div>
        {closed && (
          <div className="flex flex-wrap items-end gap-4">
            <div>
              <label className={classNames('eyebrow block', pnlClass(pnl))} htmlFor="et-pnl_usd">
                Net P&amp;L {prefix} (after fees)
              </label>
              <DecimalInput
                id="et-pnl_usd"
                label={`Net P&L ${prefix} (after fees)`}
                className={classNames('field', pnlClass(pnl))}
                placeholder="0.00"
                value={texts.pnl_usd}
                onChange={set('pnl_usd')}
              />
            </div>
            <div>
              <label className="eyebrow block" htmlFor="et-fees">
                Fees {prefix}
              </label>
              <DecimalInput
                id="et-fees"
                label={`Fees ${prefix}`}
                className="field"
                placeholder="0.00"
                value={texts.fees}
                onChange={set('fees')}
              />
            </div>
            {result && <ResultBadge result={result} size="lg" />}
            <span className="font-bold">{formatR(r)}</span>
            <p className="basis-full font-label-micro text-label-micro text-outline">
              Use the platform&apos;s <b>net</b> profit (the figure after commission), as the prop firm counts it.
            </p>
          </div>
        )}
      </div>
      <div className="flex flex-wrap items-center justify-end gap-3 px-5 py-3 border-t border-primary/15">
        <FooterStatus error={error} missing={errors.length > 0 ? errors.join(' · ') : null} prefix="" />
        <SaveButtons
          onCancel={onClose}
          onSave={save}
          blocked={errors.length > 0}
          saving={saving}
          icon="save"
          label="Save changes"
        />
      </div>
    </Modal>
  );
}
