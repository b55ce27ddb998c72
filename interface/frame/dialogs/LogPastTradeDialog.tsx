'use client';
// A trade that already happened, opened and closed in one step on its real dates with its
// close log; warns of likely duplicates and can save several trades in a row.
import { useMemo, useRef, useState } from 'react';
import {
  displayTz,
  findDuplicateTrades,
  reflectionPrompt,
  sessionOf,
  symbolNickname,
  tzLabel,
  type Direction,
  type TradeChecklist,
} from '../../domain';
import { useData } from '../../storage/DataProvider';
import { errorMessage } from '../../storage/errors';
import {
  classNames,
  currencySymbol,
  formatMoney,
  formatR,
  formatShortDateTime,
  fromLocalInput,
  parseNumberInput,
  toLocalInput,
} from '../format';
import { Chip, ResultBadge } from '../kit/Chip';
import { Icon } from '../kit/Icon';
import { YesNo } from '../kit/YesNo';
import { Modal, ModalHeader } from '../Modal';
import { useBlownState } from '../onboarding/BlownAccountDialog';
import { useTourAutoStart } from '../tours/TourProvider';
import { useUi } from '../UiProvider';
import { useToast } from '../toast';
import type { DialogCloser } from './registry';
import { ChecklistEditor, emptyChecklist, useEnabledChecklist, type ChecklistValue } from '../trade/checklist';
import { SetupPicker } from './OpenTradeDialog';
import { AccountSelect, DecimalInput, FooterStatus, MistakeTags, NumberField, TimeField } from '../trade/parts';
import {
  closeErrors,
  defaultInstrumentId,
  given,
  pastFormMissing,
  pnlFromPrices,
  resultOf,
  rMultiple,
} from '../trade/tradeForms';

export const EMPTY_PAST_TRADE_FIELDS = { entry: '', stop: '', tp: '', exit: '', lots: '', pnl: '', fees: '' };
type PastFields = typeof EMPTY_PAST_TRADE_FIELDS;

const DAY_MS = 86_400_000;

export function LogPastTradeDialog({ onClose }: DialogCloser) {
  useTourAutoStart('past_trade');
  const { data, activeAccount, accountsById, instrumentsById, mutate } = useData();
  const toast = useToast();
  const { openDialog } = useUi();
  const items = useEnabledChecklist();
  const accounts = data.accounts.filter((a) => !a.archived);

  const [accountId, setAccountId] = useState(() => activeAccount?.id || accounts[0]?.id || '');
  const [instrumentId, setInstrumentId] = useState(() => defaultInstrumentId(data.instruments));
  const [direction, setDirection] = useState<Direction>('long');
  const [openText, setOpenText] = useState(() => toLocalInput(new Date(Date.now() - DAY_MS)));
  const [closeText, setCloseText] = useState(openText);
  const [texts, setTexts] = useState<PastFields>(EMPTY_PAST_TRADE_FIELDS);
  const [checklist, setChecklist] = useState<ChecklistValue>(() => emptyChecklist(items));
  const [setup, setSetup] = useState(() => data.settings.setups?.[0] ?? '');
  const [reason, setReason] = useState('');
  const [followed, setFollowed] = useState<boolean | null>(null);
  const [tags, setTags] = useState<string[]>([]);
  const [note, setNote] = useState('');
  const [reflection, setReflection] = useState('');
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [logged, setLogged] = useState(0);
  const busy = useRef(false);

  const account = accountsById.get(accountId) ?? null;
  const instrument = instrumentsById.get(instrumentId) ?? null;
  const set = (key: keyof PastFields) => (text: string) => setTexts((current) => ({ ...current, [key]: text }));
  const entry = parseNumberInput(texts.entry);
  const stop = parseNumberInput(texts.stop);
  const tp = parseNumberInput(texts.tp);
  const exit = parseNumberInput(texts.exit);
  const lots = parseNumberInput(texts.lots);
  const pnl = parseNumberInput(texts.pnl);
  const fees = parseNumberInput(texts.fees) ?? 0;
  const openInstant = fromLocalInput(openText);
  const closeInstant = fromLocalInput(closeText);
  const blown = useBlownState(account);
  const prefix = currencySymbol(account);
  const money = (value: number | null | undefined, sign = false) => formatMoney(value, { prefix, sign });
  const result = resultOf(pnl, account);
  const r = given(entry) && given(stop) && given(exit) ? rMultiple(direction, entry, stop, exit) : null;
  const suggestion = pnlFromPrices(direction, entry, exit, lots, instrument, fees);
  const errors = closeErrors({
    open_time: openInstant ?? '',
    close_time: closeInstant,
    exit,
    pnl,
    reflection,
    followed,
    note,
  });
  const missing = pastFormMissing({
    blown: blown !== null,
    account,
    instrument,
    openInstant,
    direction,
    entry,
    stop,
    lots,
    reason,
    closeErrors: errors,
  });

  const duplicates = useMemo(() => {
    if (!openInstant) return [];
    return findDuplicateTrades(
      {
        account_id: accountId,
        instrument_id: instrumentId,
        direction,
        open_time: openInstant,
        close_time: closeInstant,
        pnl_usd: pnl,
      },
      data.trades,
    );
  }, [accountId, instrumentId, direction, openInstant, closeInstant, pnl, data.trades]);

  const hasPrior =
    account !== null &&
    (account.prior_best_day_usd != null || account.prior_profit_usd != null || account.prior_valid_days != null);

  const save = async (another: boolean) => {
    if (missing.length > 0 || busy.current) return;
    if (!account || !instrument || entry === null || stop === null || lots === null || !openInstant || !closeInstant)
      return;
    if (exit === null || pnl === null || followed === null) return;
    busy.current = true;
    setSaving(true);
    setError(null);
    try {
      await mutate((b) =>
        b.logClosedTrade(
          {
            account_id: account.id,
            instrument_id: instrument.id,
            direction,
            open_time: openInstant,
            entry,
            stop,
            lots,
            take_profit: tp,
            session: sessionOf(openInstant, data.settings.session_windows ?? []),
            h1_bias: (checklist.h1_bias as TradeChecklist['h1_bias']) ?? null,
            had_sweep: Boolean(checklist.sweep),
            setup: setup.trim() || 'General',
            entry_reason: reason.trim(),
            checklist: checklist as TradeChecklist,
          },
          {
            exit,
            close_time: closeInstant,
            pnl_usd: pnl,
            fees,
            peak_floating_profit_usd: null,
            reflection: reflection.trim(),
            followed_rules: followed,
            mistake_tags: tags,
            rule_break_notes: followed ? null : note.trim(),
          },
        ),
      );
      setLogged((n) => n + 1);
      toast(`Past trade logged (${money(pnl, true)}).`, 'ok');
      if (another) {
        setTexts(EMPTY_PAST_TRADE_FIELDS);
        setChecklist(emptyChecklist(items));
        setReason('');
        setFollowed(null);
        setTags([]);
        setNote('');
        setReflection('');
      } else onClose();
    } catch (err) {
      setError(errorMessage(err));
    } finally {
      busy.current = false;
      setSaving(false);
    }
  };

  const zone = tzLabel(displayTz);
  const field = (key: keyof PastFields, label: string, labelClass?: string) => (
    <NumberField id={`pt-${key}`} label={label} labelClass={labelClass} value={texts[key]} onChange={set(key)} />
  );

  return (
    <Modal onClose={onClose} width="max-w-6xl">
      <ModalHeader
        icon="history"
        title="Log Past Trade"
        sub="A trade that already happened. Saved as closed on its real dates, so consistency, valid days and the calendar include it."
        right={logged > 0 ? <Chip tone="green">{logged} LOGGED</Chip> : undefined}
        onClose={onClose}
      />
      {hasPrior && (
        <div className="mx-5 mt-3 flex items-start gap-2 p-2 bg-warn/10 text-warn font-label-data text-label-data">
          <Icon name="warning" size={16} />
          This account has &quot;Before this journal&quot; values in Settings. If this trade is already counted there,
          clear them once your history is logged, or it is counted twice.
        </div>
      )}
      {duplicates.length > 0 && (
        <div
          className="mx-5 mt-3 flex items-start gap-2 p-2 bg-warn/10 text-on-surface font-label-data text-label-data"
          role="status"
          data-testid="duplicates"
        >
          <Icon name="content_copy" size={16} className="text-warn" />
          <div>
            <b>Looks like a trade you already have:</b>
            <ul>
              {duplicates.slice(0, 3).map((d) => (
                <li key={d.id}>
                  {formatShortDateTime(d.open_time)} · {d.status === 'open' ? 'open' : money(d.pnl_usd, true)}{' '}
                  <button
                    type="button"
                    className="text-tertiary-container underline"
                    onClick={() => openDialog('deleteTrade', { tradeId: d.id })}
                  >
                    delete it
                  </button>
                </li>
              ))}
            </ul>
            Saving anyway is allowed.
          </div>
        </div>
      )}
      <div className="grid grid-cols-1 lg:grid-cols-12 gap-4 p-5">
        <div className="lg:col-span-7 flex flex-col gap-4">
          <div className="grid grid-cols-1 md:grid-cols-2 gap-3">
            <div>
              <label className="eyebrow block" htmlFor="pt-account">
                Account
              </label>
              <AccountSelect
                id="pt-account"
                className="field w-full"
                accounts={accounts}
                value={accountId}
                onChange={setAccountId}
              />
            </div>
            <div>
              <label className="eyebrow block" htmlFor="pt-instrument">
                Instrument / direction
              </label>
              <div className="flex gap-2">
                <select
                  id="pt-instrument"
                  className="field flex-1"
                  value={instrumentId}
                  onChange={(event) => setInstrumentId(event.target.value)}
                >
                  {data.instruments.length === 0 && <option value="">No instrument</option>}
                  {data.instruments.map((i) => {
                    const nick = symbolNickname(i.symbol);
                    return (
                      <option key={i.id} value={i.id}>
                        {i.symbol}
                        {nick ? ` · ${nick}` : ''}
                      </option>
                    );
                  })}
                </select>
                <div className="inline-flex gap-1" role="group" aria-label="Direction">
                  {(['long', 'short'] as const).map((d) => (
                    <button
                      key={d}
                      type="button"
                      aria-pressed={direction === d}
                      onClick={() => setDirection(d)}
                      className={classNames(
                        'cut-sm px-3 font-display font-bold',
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
            </div>
          </div>
          <div className="grid grid-cols-1 md:grid-cols-2 gap-3" data-tour="pt-times">
            <TimeField id="pt-open" label={`Open time (${zone})`} value={openText} onChange={setOpenText} />
            <TimeField id="pt-close" label={`Close time (${zone})`} value={closeText} onChange={setCloseText} />
          </div>
          <div className="grid grid-cols-3 md:grid-cols-6 gap-3">
            {field('entry', 'Entry')}
            {field('stop', 'Stop', 'text-tertiary-container')}
            {field('tp', 'TP (opt.)', 'text-secondary')}
            {field('exit', 'Exit')}
            {field('lots', 'Lots')}
            {field('fees', `Fees ${prefix}`)}
          </div>
          <div className="flex flex-wrap items-end gap-3">
            <div data-tour="pt-pnl">
              <label className="eyebrow block" htmlFor="pt-pnl">
                Net P&amp;L {prefix} (after fees)
              </label>
              <DecimalInput
                id="pt-pnl"
                label={`Net P&L ${prefix} (after fees)`}
                className={classNames(
                  'field',
                  pnl !== null && pnl > 0 && 'text-secondary',
                  pnl !== null && pnl < 0 && 'text-tertiary-container',
                )}
                placeholder="e.g. 21.88"
                value={texts.pnl}
                onChange={set('pnl')}
              />
            </div>
            {suggestion !== null && (
              <button
                type="button"
                className="font-label-data text-label-data text-primary underline"
                onClick={() => set('pnl')(suggestion.toFixed(2))}
              >
                Use {money(suggestion, true)} from prices
              </button>
            )}
            <span className="ml-auto flex items-center gap-2">
              {result && <ResultBadge result={result} size="lg" />}
              <span
                className={classNames(
                  'font-bold',
                  r === null ? 'text-outline' : r >= 0 ? 'text-secondary' : 'text-tertiary-container',
                )}
              >
                {formatR(r)}
              </span>
            </span>
          </div>
          <div className="flex flex-col gap-2">
            <span className="eyebrow">Checklist at the time (recorded, not blocking)</span>
            <ChecklistEditor items={items} value={checklist} onChange={setChecklist} />
            <SetupPicker value={setup} onChange={setSetup} />
          </div>
        </div>
        <div className="lg:col-span-5 flex flex-col gap-3">
          <div>
            <label className="eyebrow block" htmlFor="pt-reason">
              Reason for entry <span className="text-outline">· required · locks after saving</span>
            </label>
            <textarea
              id="pt-reason"
              className="field-area w-full"
              rows={2}
              value={reason}
              onChange={(event) => setReason(event.target.value)}
            />
          </div>
          <div className="flex flex-wrap items-center justify-between gap-2">
            <span className="eyebrow">Followed my rules?</span>
            <YesNo value={followed} onChange={setFollowed} />
          </div>
          <MistakeTags tags={data.settings.mistake_tags ?? []} selected={tags} onChange={setTags} style="caps" />
          {followed === false && (
            <textarea
              aria-label="Explain the rule break (required)"
              className="field-area w-full"
              rows={2}
              placeholder="Explain the rule break (required)"
              value={note}
              onChange={(event) => setNote(event.target.value)}
            />
          )}
          <div>
            <label className="eyebrow block" htmlFor="pt-reflection">
              {result ? reflectionPrompt(result) : 'Reflection'} <span className="text-outline">· required</span>
            </label>
            <textarea
              id="pt-reflection"
              className="field-area w-full"
              rows={3}
              value={reflection}
              onChange={(event) => setReflection(event.target.value)}
            />
          </div>
        </div>
      </div>
      <div className="flex flex-wrap items-center justify-end gap-3 px-5 py-3 border-t border-primary/15">
        <FooterStatus error={error} missing={missing.length > 0 ? missing.join(', ') : null} />
        <button type="button" className="btn-ghost" onClick={onClose}>
          {logged > 0 ? 'Done' : 'Cancel'}
        </button>
        <button
          type="button"
          className="btn-ghost"
          disabled={missing.length > 0 || saving}
          onClick={() => void save(true)}
        >
          <Icon name="add" /> Save &amp; add another
        </button>
        <button
          type="button"
          className="btn-go"
          disabled={missing.length > 0 || saving}
          aria-busy={saving}
          onClick={() => void save(false)}
        >
          <Icon name="check_circle" />
          {saving ? 'Saving...' : 'Save trade'}
        </button>
      </div>
    </Modal>
  );
}
