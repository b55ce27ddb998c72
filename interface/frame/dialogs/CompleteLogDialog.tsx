'use client';
// Completing the log of a trade that came from the broker or a CSV import: the reason and
// checklist while still open, an optional original stop, and the post-mortem.
import { useRef, useState } from 'react';
import { displayTz, reflectionPrompt, tzLabel, type TradeChecklist } from '../../domain';
import { useData } from '../../storage/DataProvider';
import { errorMessage } from '../../storage/errors';
import {
  classNames,
  currencySymbol,
  formatFixed2,
  formatLongDateTime,
  formatMoney,
  formatPrice,
  formatR,
  parseNumberInput,
} from '../format';
import { Chip, DirectionBadge, ResultBadge } from '../kit/Chip';
import { Icon } from '../kit/Icon';
import { YesNo } from '../kit/YesNo';
import { Modal, ModalHeader } from '../Modal';
import { useToast } from '../toast';
import type { DialogCloser } from './registry';
import { ChecklistEditor, emptyChecklist, useEnabledChecklist, type ChecklistValue } from '../trade/checklist';
import { DecimalInput, FooterStatus, MistakeTags, SaveButtons } from '../trade/parts';
import { closeErrors, completeMissing, numberText, rMultiple, stopWrongSide } from '../trade/tradeForms';

export function CompleteLogDialog({ tradeId, onClose }: { tradeId: string } & DialogCloser) {
  const { data, accountsById, instrumentsById, mutate } = useData();
  const toast = useToast();
  const trade = data.trades.find((t) => t.id === tradeId) ?? null;
  const account = trade ? (accountsById.get(trade.account_id) ?? null) : null;
  const instrument = trade ? (instrumentsById.get(trade.instrument_id) ?? null) : null;
  const items = useEnabledChecklist();

  const [pending] = useState(() => trade?.reason_pending ?? true);
  const [reason, setReason] = useState(() => (pending ? '' : (trade?.entry_reason ?? '')));
  const [checklist, setChecklist] = useState<ChecklistValue>(() =>
    pending
      ? emptyChecklist(items, Boolean(trade?.checklist?.inside_session))
      : ((trade?.checklist ?? {}) as ChecklistValue),
  );
  const [stopText, setStopText] = useState(() => numberText(trade?.stop));
  const [followed, setFollowed] = useState<boolean | null>(null);
  const [tags, setTags] = useState<string[]>([]);
  const [note, setNote] = useState('');
  const [reflection, setReflection] = useState('');
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const busy = useRef(false);

  if (!trade || !account) return null;

  const broker = (trade.external_id ?? '').startsWith('tl:');
  const stop = parseNumberInput(stopText);
  const wrongStop = stopWrongSide(trade.direction, trade.entry, stop);
  const r = stop !== null && !wrongStop ? rMultiple(trade.direction, trade.entry, stop, trade.exit) : null;
  const errors = closeErrors({
    open_time: trade.open_time,
    close_time: trade.close_time,
    exit: trade.exit,
    pnl: trade.pnl_usd,
    reflection,
    followed,
    note,
  });
  const missing = completeMissing(reason, wrongStop, errors);
  const zone = tzLabel(displayTz);
  const prefix = currencySymbol(account);

  const save = async () => {
    if (missing.length > 0 || busy.current || followed === null) return;
    busy.current = true;
    setSaving(true);
    setError(null);
    try {
      // A locked reason and checklist go back exactly as stored.
      const locked = pending
        ? {
            entry_reason: reason.trim(),
            checklist: checklist as TradeChecklist,
            h1_bias: (checklist.h1_bias as TradeChecklist['h1_bias']) ?? null,
            had_sweep: Boolean(checklist.sweep),
          }
        : {
            entry_reason: trade.entry_reason,
            checklist: trade.checklist,
            h1_bias: trade.h1_bias,
            had_sweep: trade.had_sweep ?? false,
          };
      await mutate((b) =>
        b.completeImport(trade.id, {
          ...locked,
          stop,
          reflection: reflection.trim(),
          followed_rules: followed,
          mistake_tags: tags,
          rule_break_notes: followed ? null : note.trim(),
        }),
      );
      toast('Log completed. Entry reason and checklist are now locked.', 'ok');
      onClose();
    } catch (err) {
      setError(errorMessage(err));
    } finally {
      busy.current = false;
      setSaving(false);
    }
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
      <div className="grid grid-cols-1 lg:grid-cols-12 gap-4 p-5">
        <div className="lg:col-span-5 flex flex-col gap-4">
          <section className="panel p-space-md flex flex-col gap-2">
            <div className="flex items-center justify-between">
              <span className="eyebrow">{broker ? 'Auto-logged position' : 'Imported position'}</span>
              <Chip tone="amber">{broker ? 'TRADELOCKER' : 'CSV IMPORT'}</Chip>
            </div>
            <div className="flex items-center gap-2">
              <span className="font-display text-xl font-bold">{instrument?.symbol ?? '—'}</span>
              <DirectionBadge direction={trade.direction} long />
              <span className="font-label-data text-label-data">{formatFixed2(trade.lots)} lots</span>
            </div>
            <div className="grid grid-cols-3 gap-2 font-label-data text-label-data">
              <div>
                <div className="text-outline">Entry</div>
                {formatPrice(trade.entry, instrument)}
              </div>
              <div>
                <div className="text-outline">Exit</div>
                {formatPrice(trade.exit, instrument)}
              </div>
              <div>
                <div className="text-outline">TP</div>
                {formatPrice(trade.take_profit, instrument)}
              </div>
            </div>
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
              {formatLongDateTime(trade.open_time)} → {formatLongDateTime(trade.close_time)} {zone} ·{' '}
              {trade.session ?? 'other'}
            </div>
          </section>
          <section className="panel p-space-md flex flex-col gap-1">
            <div className="flex items-center justify-between">
              <label className="eyebrow" htmlFor="cl-stop">
                Stop loss (optional)
              </label>
              {r !== null && <span className="font-label-data text-label-data">{formatR(r)}</span>}
            </div>
            <DecimalInput
              id="cl-stop"
              label="Stop loss (optional)"
              className={classNames('field w-full', wrongStop && 'border-tertiary-container')}
              placeholder="original stop, for R"
              value={stopText}
              onChange={setStopText}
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
              <ChecklistEditor items={items} value={checklist} onChange={setChecklist} dense />
            </fieldset>
          </section>
        </div>
        <div className="lg:col-span-7 flex flex-col gap-4">
          <section className="panel p-space-md flex flex-col gap-2">
            <div className="flex items-center justify-between">
              <span className="flex items-center gap-2">
                <label className="eyebrow" htmlFor="cl-reason">
                  Reason for entry{' '}
                </label>
                <Chip tone="red">MANDATORY</Chip>
              </span>
              <span className="font-label-micro text-label-micro text-outline flex items-center gap-1">
                <Icon name="lock" size={14} /> Locked after saving
              </span>
            </div>
            <textarea
              id="cl-reason"
              className={classNames('field-area w-full', !pending && 'opacity-50')}
              rows={3}
              placeholder="Why did you take this trade?"
              readOnly={!pending}
              value={reason}
              onChange={(event) => setReason(event.target.value)}
            />
          </section>
          <section className="panel p-space-md flex flex-col gap-2">
            <div className="flex flex-wrap items-center justify-between gap-2">
              <span className="font-display font-bold uppercase">Followed my rules?</span>
              <YesNo value={followed} onChange={setFollowed} yes="YES · FULL PLAN" no="NO · PLAN BREACH" />
            </div>
            <MistakeTags tags={data.settings.mistake_tags ?? []} selected={tags} onChange={setTags} style="caps" />
            {followed === false && (
              <textarea
                aria-label="Explain the rule break (mandatory)"
                className="field-area w-full"
                rows={2}
                placeholder="Explain the rule break (mandatory)"
                value={note}
                onChange={(event) => setNote(event.target.value)}
              />
            )}
          </section>
          <section className="panel p-space-md flex flex-col gap-2">
            <label className="eyebrow" htmlFor="cl-reflection">
              {reflectionPrompt(trade.result)} · required
            </label>
            <textarea
              id="cl-reflection"
              className="field-area w-full"
              rows={4}
              value={reflection}
              onChange={(event) => setReflection(event.target.value)}
            />
          </section>
        </div>
      </div>
      <div className="flex flex-wrap items-center justify-end gap-3 px-5 py-3 border-t border-primary/15">
        <FooterStatus error={error} missing={missing.length > 0 ? missing.join(', ') : null} />
        <SaveButtons
          onCancel={onClose}
          onSave={save}
          blocked={missing.length > 0}
          saving={saving}
          icon="check_circle"
          label="Complete log"
        />
      </div>
    </Modal>
  );
}
