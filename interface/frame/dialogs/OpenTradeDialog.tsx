'use client';
// The open-trade form: a position opened now, with its live risk plan, the day's guardrails,
// the locked reason and checklist, and optional chart screenshots.
import { useEffect, useMemo, useRef, useState } from 'react';
import {
  accountStatus,
  displayTz,
  positionSize,
  roundCents,
  sessionOf,
  sessionWindowToday,
  stopReasonText,
  symbolNickname,
  tzLabel,
  type Direction,
  type Instrument,
  type TradeChecklist,
} from '../../domain';
import { useData } from '../../storage/DataProvider';
import { errorMessage } from '../../storage/errors';
import { classNames, currencySymbol, formatMoney, fromLocalInput, parseNumberInput, toLocalInput } from '../format';
import { Chip } from '../kit/Chip';
import { Icon } from '../kit/Icon';
import { KeyValue } from '../kit/Metric';
import { Modal, ModalHeader } from '../Modal';
import { useTourAutoStart } from '../tours/TourProvider';
import { useUi } from '../UiProvider';
import { useToast } from '../toast';
import type { DialogCloser } from './registry';
import {
  checklistScore,
  ChecklistEditor,
  emptyChecklist,
  useEnabledChecklist,
  type ChecklistValue,
} from '../trade/checklist';
import { AccountSelect, CtrlEnter, DecimalInput, FooterStatus, sessionName } from '../trade/parts';
import { ScreenshotPicker } from '../trade/screenshots';
import { defaultInstrumentId, lotSizeNote, openFormFigures } from '../trade/tradeForms';

const REASON_LIMIT = 2000;

/** What the open-trade form starts from; every key optional. */
export interface OpenTradePrefill {
  account_id?: string;
  instrument_id?: string;
  direction?: 'long' | 'short';
  entry?: number;
  stop?: number;
  take_profit?: number | null;
  lots?: number;
}

export interface OpenTradeDialogProps {
  prefill?: OpenTradePrefill;
}

const NO_PREFILL: OpenTradePrefill = {};

/** A prefill number as the text of its field. */
function prefillText(value: number | null | undefined): string {
  return typeof value === 'number' && Number.isFinite(value) ? String(value) : '';
}

/** "$100 per $1 / lot" or "$10 per pip / lot". */
export function instrumentValueNote(instrument: Instrument): string {
  if (instrument.distance_unit === 'usd') return `$${instrument.value_per_unit_per_lot} per $1 / lot`;
  return `$${roundCents(instrument.value_per_unit_per_lot * instrument.pip_size)} per pip / lot`;
}

export function SetupPicker({ value, onChange }: { value: string; onChange: (text: string) => void }) {
  const { data } = useData();
  const setups = data.settings.setups ?? [];
  const [textMode, setTextMode] = useState(() => setups.length === 0 || (value !== '' && !setups.includes(value)));
  const OTHER = '\u0000other';
  return (
    <div className="flex flex-wrap items-center gap-2">
      <label className="eyebrow" htmlFor="fh-setup">
        Setup
      </label>
      {textMode ? (
        <>
          <input
            id="fh-setup"
            className="field flex-1 min-w-[160px]"
            placeholder="e.g. Breakout retest"
            list="fh-setups"
            value={value}
            onChange={(event) => onChange(event.target.value)}
          />
          <datalist id="fh-setups">
            {setups.map((s) => (
              <option key={s} value={s} />
            ))}
          </datalist>
          {setups.length > 0 && (
            <button
              type="button"
              className="font-label-micro text-label-micro text-primary underline"
              onClick={() => {
                setTextMode(false);
                onChange(setups[0]);
              }}
            >
              my setups
            </button>
          )}
        </>
      ) : (
        <select
          id="fh-setup"
          className="field flex-1 min-w-[160px]"
          value={value}
          onChange={(event) => {
            if (event.target.value === OTHER) {
              setTextMode(true);
              onChange('');
            } else onChange(event.target.value);
          }}
        >
          {setups.map((s) => (
            <option key={s} value={s}>
              {s}
            </option>
          ))}
          <option value={OTHER}>Other (type it)...</option>
        </select>
      )}
    </div>
  );
}

export interface NumberTileProps {
  label: string;
  value: string;
  onChange: (text: string) => void;
  tone?: 'red' | 'green';
  tag?: string | null;
  foot?: React.ReactNode;
  unit?: string;
  autoFocus?: boolean;
}

export function NumberTile({ label, value, onChange, tone, tag, foot, unit, autoFocus }: NumberTileProps) {
  const toneText = tone === 'red' ? 'text-tertiary-container' : tone === 'green' ? 'text-secondary' : 'text-on-surface';
  return (
    <div className="bg-surface-container-lowest cut-sm p-3 focus-within:ring-1 focus-within:ring-primary">
      <div className="flex items-center justify-between gap-1">
        <span
          className={classNames(
            'eyebrow uppercase',
            tone === 'red' ? 'text-tertiary-container' : tone === 'green' ? 'text-secondary' : 'text-outline',
          )}
        >
          {label}
        </span>
        {tag && (
          <span
            className={classNames(
              'chip px-1 font-label-micro text-label-micro',
              tone === 'red' ? 'bg-tertiary-container/15 text-tertiary' : 'bg-secondary/10 text-secondary',
            )}
          >
            {tag}
          </span>
        )}
      </div>
      <div className="flex items-baseline gap-1">
        <DecimalInput
          label={label}
          value={value}
          onChange={onChange}
          autoFocus={autoFocus}
          placeholder="0.00"
          className={classNames(
            'w-full bg-transparent text-right font-metric-display text-metric-display outline-none',
            toneText,
          )}
        />
        {unit && <span className="font-label-micro text-label-micro text-outline">{unit}</span>}
      </div>
      <div className="flex justify-between gap-1 font-label-micro text-label-micro text-outline min-h-[14px]">
        {foot}
      </div>
    </div>
  );
}

/** A tile's foot of two parts, one at each end. */
function Foot({ left, right }: { left: React.ReactNode; right?: React.ReactNode }) {
  return (
    <>
      <span>{left}</span>
      {right ? <span>{right}</span> : null}
    </>
  );
}

export function OpenTradeDialog({ prefill = NO_PREFILL, onClose }: OpenTradeDialogProps & DialogCloser) {
  useTourAutoStart('trade_form');
  const { data, activeAccount, accountsById, instrumentsById, mutate, backend } = useData();
  const toast = useToast();
  const { openDialog } = useUi();
  const items = useEnabledChecklist();
  const accounts = data.accounts.filter((a) => !a.archived);

  const [accountId, setAccountId] = useState(() => prefill.account_id || activeAccount?.id || accounts[0]?.id || '');
  const [instrumentId, setInstrumentId] = useState(() => defaultInstrumentId(data.instruments, prefill.instrument_id));
  const [direction, setDirection] = useState<Direction>(prefill.direction || 'long');
  const [entryText, setEntryText] = useState(() => prefillText(prefill.entry));
  const [stopText, setStopText] = useState(() => prefillText(prefill.stop));
  const [tpText, setTpText] = useState(() => prefillText(prefill.take_profit));
  const [lotsText, setLotsText] = useState(() => prefillText(prefill.lots));
  const [openText, setOpenText] = useState(() => toLocalInput(new Date()));
  const [checklist, setChecklist] = useState<ChecklistValue>(() => emptyChecklist(items));
  const [setup, setSetup] = useState(() => data.settings.setups?.[0] ?? '');
  const [reason, setReason] = useState('');
  const [files, setFiles] = useState<File[]>([]);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const busy = useRef(false);

  // A new prefill (the calculator's) is applied over the living form.
  const firstPrefill = useRef(prefill);
  useEffect(() => {
    if (prefill === firstPrefill.current) return;
    if (prefill.account_id) setAccountId(prefill.account_id);
    if (prefill.instrument_id) setInstrumentId(prefill.instrument_id);
    if (prefill.direction) setDirection(prefill.direction);
    if (prefill.entry != null) setEntryText(prefillText(prefill.entry));
    if (prefill.stop != null) setStopText(prefillText(prefill.stop));
    if (prefill.lots != null) setLotsText(prefillText(prefill.lots));
    if (prefill.take_profit != null) setTpText(prefillText(prefill.take_profit));
  }, [prefill]);

  const account = accountsById.get(accountId) ?? null;
  const instrument = instrumentsById.get(instrumentId) ?? null;
  const entry = parseNumberInput(entryText);
  const stop = parseNumberInput(stopText);
  const tp = parseNumberInput(tpText);
  const lots = parseNumberInput(lotsText);
  const openInstant = fromLocalInput(openText) ?? new Date().toISOString();
  const windows = data.settings.session_windows ?? [];
  const session = sessionOf(openInstant, windows);
  const prefix = currencySymbol(account);

  const sessionWindow = windows.find((w) => w.name === session && w.enabled !== false);
  const zone = tzLabel(displayTz);
  const sessionHint = sessionWindow
    ? (() => {
        const hours = sessionWindowToday(sessionWindow, openInstant, displayTz);
        return `${sessionName(sessionWindow.name)} (${hours.start} - ${hours.end} ${zone})`;
      })()
    : 'Outside all session windows';

  // Inside-session follows the open time until the user changes it; a new session resets it.
  useEffect(() => {
    setChecklist((current) => ({ ...current, inside_session: session !== 'other' }));
  }, [session]);

  const status = useMemo(
    () =>
      account
        ? accountStatus(
            account,
            data.trades.filter((t) => t.account_id === account.id),
            new Date(),
          )
        : null,
    [account, data.trades],
  );

  const figures = openFormFigures({
    account,
    instrument,
    direction,
    entry,
    stop,
    tp,
    lots,
    reason,
    blown: Boolean(status?.blown),
  });
  const sizing =
    instrument && account && entry !== null && stop !== null
      ? positionSize({ entry, stop, riskUsd: account.risk_per_trade_usd, rTarget: 2, instrument })
      : null;
  const valid = figures.missing.length === 0;
  const score = checklistScore(checklist, items);
  const money = (value: number, sign = false) => formatMoney(value, { prefix, sign });

  const submit = async () => {
    if (!valid || busy.current || !account || !instrument || entry === null || stop === null || lots === null) return;
    busy.current = true;
    setSaving(true);
    setError(null);
    let opened = false;
    let pending: File[] = files;
    try {
      const trade = await mutate((b) =>
        b.openTrade({
          account_id: account.id,
          instrument_id: instrument.id,
          direction,
          open_time: openInstant,
          entry,
          stop,
          take_profit: tp,
          lots,
          session,
          h1_bias: (checklist.h1_bias as 'bull' | 'bear' | 'range' | null | undefined) ?? null,
          had_sweep: Boolean(checklist.sweep),
          setup: setup.trim() || 'General',
          entry_reason: reason.trim(),
          checklist: checklist as TradeChecklist,
        }),
      );
      opened = true;
      for (const file of files) {
        await backend.uploadScreenshot(trade.id, file, 'open');
        pending = pending.slice(1);
      }
      toast('Trade opened. Entry reason and checklist are now locked.', 'ok');
      onClose();
    } catch (err) {
      if (opened) {
        // The trade is saved: staying open would let the same trade be opened twice.
        toast(
          `Trade opened, but these screenshots were not saved: ${pending.map((f) => f.name).join(', ')} (${errorMessage(err)})`,
          'err',
        );
        onClose();
      } else setError(errorMessage(err));
    } finally {
      busy.current = false;
      setSaving(false);
    }
  };

  const gate = status?.gate;
  const isProp = account?.type === 'prop';

  return (
    <Modal onClose={onClose}>
      <CtrlEnter onPress={() => void submit()} />
      <ModalHeader
        icon="bolt"
        title="Open Trade"
        badges={
          <span className="chip px-2 py-px bg-secondary/10 text-secondary font-label-micro text-label-micro inline-flex items-center gap-1">
            <span className="w-1.5 h-1.5 rounded-full bg-secondary animate-pulse" aria-hidden="true" />
            LOG IN &lt; 20s
          </span>
        }
        sub={`Manual entry · all times ${displayTz}, stored UTC`}
        onClose={onClose}
      />
      <div className="grid grid-cols-1 lg:grid-cols-12 gap-4 p-5">
        <div className="lg:col-span-8 flex flex-col gap-4">
          <section className="panel p-space-md flex flex-col gap-3">
            <div className="flex flex-wrap items-center justify-between gap-2">
              <label className="eyebrow" htmlFor="ot-account">
                Account
              </label>
              {isProp && status && (
                <span className="font-label-data text-label-data">
                  DD Buffer:{' '}
                  <span className={status.buffer.warning ? 'text-warn' : 'text-secondary'}>
                    {money(status.buffer.buffer, true)}
                  </span>
                </span>
              )}
            </div>
            <AccountSelect
              id="ot-account"
              className="field"
              accounts={accounts}
              value={accountId}
              onChange={setAccountId}
            />
            <div className="eyebrow">Pair / Asset</div>
            <div className="grid grid-cols-2 gap-2" role="group" aria-label="Pair / Asset">
              {data.instruments.map((i) => (
                <button
                  key={i.id}
                  type="button"
                  aria-pressed={i.id === instrumentId}
                  onClick={() => setInstrumentId(i.id)}
                  className={classNames(
                    'cut-sm px-3 py-2 text-left',
                    i.id === instrumentId
                      ? 'bg-primary-container text-on-primary-container'
                      : 'bg-surface-container-high text-on-surface-variant',
                  )}
                >
                  <span className="font-bold">{i.symbol}</span>{' '}
                  <span className="font-label-micro text-label-micro">{symbolNickname(i.symbol)}</span>
                  <span className="block font-label-micro text-label-micro">{instrumentValueNote(i)}</span>
                </button>
              ))}
            </div>
            <div className="eyebrow">Order Direction</div>
            <div className="grid grid-cols-2 gap-2" role="group" aria-label="Order Direction">
              {(['long', 'short'] as const).map((d) => (
                <button
                  key={d}
                  type="button"
                  aria-pressed={direction === d}
                  onClick={() => setDirection(d)}
                  className={classNames(
                    'cut-sm px-3 py-2 flex items-center gap-2 font-display font-bold',
                    direction === d
                      ? d === 'long'
                        ? 'bg-secondary text-[#00140c]'
                        : 'bg-tertiary-container text-white'
                      : 'bg-surface-container-high text-on-surface-variant',
                  )}
                >
                  <Icon name={d === 'long' ? 'trending_up' : 'trending_down'} size={20} />
                  <span>
                    {d === 'long' ? 'BUY' : 'SELL'}
                    <span className="block font-label-micro text-label-micro">{d === 'long' ? 'LONG' : 'SHORT'}</span>
                  </span>
                </button>
              ))}
            </div>
          </section>

          <section className="panel p-space-md flex flex-col gap-3" data-tour="tf-order">
            <div className="flex flex-wrap items-center justify-between gap-2">
              <span className="eyebrow">Order Parameters &amp; Risk</span>
              {account && sizing && sizing.lots > 0 && (
                <button
                  type="button"
                  className="font-label-data text-label-data text-primary underline"
                  onClick={() => setLotsText(sizing.lots.toFixed(2))}
                >
                  <Icon name="calculate" /> Size for {money(account.risk_per_trade_usd)} risk: {sizing.lots.toFixed(2)}{' '}
                  lots
                </button>
              )}
            </div>
            <div className="grid grid-cols-2 md:grid-cols-4 gap-2">
              <NumberTile
                label="Entry Price"
                value={entryText}
                onChange={setEntryText}
                autoFocus
                foot={instrument?.symbol}
              />
              <NumberTile
                label="Stop Loss (SL)"
                tone="red"
                value={stopText}
                onChange={setStopText}
                tag={figures.stopDistance !== 0 && figures.distanceText !== '—' ? `-${figures.distanceText}` : null}
                foot={<Foot left={figures.riskAmount ? '-' + money(figures.riskAmount) : '—'} right="-1.00R" />}
              />
              <NumberTile
                label="Take Profit (TP)"
                tone="green"
                value={tpText}
                onChange={setTpText}
                tag={figures.tpDistanceText && figures.tpDistanceText !== '—' ? `+${figures.tpDistanceText}` : null}
                foot={
                  <Foot
                    left={figures.rewardAmount ? '+' + money(figures.rewardAmount) : '—'}
                    right={figures.plannedR !== null ? `+${figures.plannedR.toFixed(2)}R` : null}
                  />
                }
              />
              <NumberTile
                label="Lot Size"
                unit="LOTS"
                value={lotsText}
                onChange={setLotsText}
                foot={
                  <Foot
                    left={`Step ${instrument ? instrument.lot_step : 0.01}`}
                    right={instrument ? lotSizeNote(instrument) : null}
                  />
                }
              />
            </div>
            <div className="flex flex-wrap items-center gap-3 font-label-data text-label-data">
              <label htmlFor="ot-open-time">Open time ({zone}):</label>
              <input
                id="ot-open-time"
                type="datetime-local"
                className="field"
                value={openText}
                onChange={(event) => setOpenText(event.target.value)}
              />
              <button
                type="button"
                className="text-primary underline"
                onClick={() => setOpenText(toLocalInput(new Date()))}
              >
                now
              </button>
              <span>
                Session:{' '}
                <span
                  className={session === 'other' ? 'text-warn font-bold' : 'text-secondary font-bold'}
                  data-testid="session"
                >
                  {session === 'other' ? 'OTHER' : sessionName(session).toUpperCase()}
                </span>{' '}
                (auto)
              </span>
            </div>
            {figures.wrongSide && (
              <p className="font-label-data text-label-data text-tertiary-container" role="alert">
                {direction === 'long'
                  ? 'Stop is above entry: that is a SELL setup. Switch direction or fix the stop.'
                  : 'Stop is below entry: that is a BUY setup. Switch direction or fix the stop.'}
              </p>
            )}
          </section>

          <section className="panel p-space-md flex flex-col gap-3" data-tour="tf-checklist">
            <div className="flex items-center justify-between gap-2">
              <span className="flex items-center gap-1 font-display font-bold uppercase">
                <Icon name="fact_check" size={18} />
                Pre-Trade Checklist
              </span>
              <span
                className={classNames(
                  'font-label-data text-label-data',
                  score.ticked === score.total ? 'text-secondary' : 'text-warn',
                )}
              >
                SCORE: {score.ticked} / {score.total}
              </span>
            </div>
            <ChecklistEditor items={items} value={checklist} onChange={setChecklist} sessionHint={sessionHint} />
            <SetupPicker value={setup} onChange={setSetup} />
            <p className="font-label-micro text-label-micro text-outline flex items-center gap-1">
              <Icon name="info" size={14} />
              Unticked items are recorded, not blocking.
            </p>
          </section>

          <section className="panel p-space-md flex flex-col gap-2">
            <div className="flex flex-wrap items-center justify-between gap-2">
              <span className="flex items-center gap-2">
                <label htmlFor="trade-thesis" className="eyebrow">
                  Reason for Entry
                </label>
                <Chip tone="red">MANDATORY</Chip>
              </span>
              <span className="font-label-micro text-label-micro text-outline flex items-center gap-1">
                <Icon name="lock" size={14} />
                Locked after saving
              </span>
            </div>
            <textarea
              id="trade-thesis"
              className="field-area"
              rows={3}
              maxLength={REASON_LIMIT}
              placeholder="e.g. Asia low swept into H1 FVG, M5 BOS up. Entry on the FVG retest, stop under the sweep wick."
              value={reason}
              onChange={(event) => setReason(event.target.value.slice(0, REASON_LIMIT))}
            />
            <div className="flex justify-between font-label-micro text-label-micro text-outline">
              <span>Anything you add later goes in the trade&apos;s Notes, never here.</span>
              <span>
                Characters: {reason.length} / {REASON_LIMIT}
              </span>
            </div>
          </section>

          <section data-tour="tf-shots">
            <ScreenshotPicker files={files} onChange={setFiles} compact />
          </section>
        </div>

        <div className="lg:col-span-4 flex flex-col gap-4">
          <section className="panel p-space-md flex flex-col gap-3" data-tour="tf-risk">
            <div className="flex items-center justify-between">
              <span className="eyebrow">Risk Profile</span>
              {figures.plannedR !== null && <Chip tone="green">RATIO 1:{figures.plannedR.toFixed(2)}</Chip>}
            </div>
            <div>
              <div className="font-label-micro text-label-micro text-outline">Risk to Reward</div>
              <div
                className={classNames(
                  'font-metric-display text-metric-display',
                  figures.plannedR !== null && 'text-secondary',
                )}
              >
                {figures.plannedR !== null ? `1 : ${figures.plannedR.toFixed(2)}R` : '1 : —'}
              </div>
            </div>
            <div className="grid grid-cols-2 gap-2">
              <div className="bg-surface-container-lowest cut-sm p-2">
                <div className="eyebrow text-tertiary-container">Risk (SL)</div>
                <div className="font-metric-display text-tertiary-container" data-testid="risk-amount">
                  {figures.riskAmount ? `-${money(figures.riskAmount)}` : '—'}
                </div>
                <div className="font-label-micro text-label-micro text-outline">
                  {figures.planPct !== null && account
                    ? `${figures.planPct}% of ${money(account.risk_per_trade_usd)} plan`
                    : `Stop distance ${figures.distanceText}`}
                </div>
              </div>
              <div className="bg-surface-container-lowest cut-sm p-2">
                <div className="eyebrow text-secondary">Reward (TP)</div>
                <div className="font-metric-display text-secondary">
                  {figures.rewardAmount ? `+${money(figures.rewardAmount)}` : '—'}
                </div>
                <div className="font-label-micro text-label-micro text-outline">
                  {figures.plannedR !== null ? `+${figures.plannedR.toFixed(2)}R` : 'No TP'}
                </div>
              </div>
            </div>
            {account && figures.riskAbovePlan && (
              <p className="flex items-start gap-1 font-label-data text-label-data text-warn">
                <Icon name="warning" size={16} />
                Risk is above your {money(account.risk_per_trade_usd)} per-trade plan.
              </p>
            )}
            {figures.overMaxLot && account && lots !== null && (
              <p className="flex items-start gap-1 font-label-data text-label-data text-tertiary-container">
                <Icon name="gpp_bad" size={16} />
                {String(lots)} lots is above the firm&apos;s max of {String(account.max_lot)} lots.
              </p>
            )}
          </section>

          {status && gate && (
            <section className="panel p-space-md flex flex-col gap-3" data-tour="tf-guard">
              <span className="eyebrow">Daily Rule Guardrails</span>
              {status.blown && (
                <div
                  className="flex items-start gap-1 p-2 bg-tertiary-container/20 text-tertiary font-label-data text-label-data"
                  role="alert"
                >
                  <Icon name="dangerous" size={16} />
                  <span>
                    Account blown.{' '}
                    {status.blown.kind === 'max_loss' ? 'The max loss was hit' : 'The daily loss limit was hit'}
                    {status.blown.at ? '' : ' by open positions'}. Your firm has most likely closed this account.
                  </span>
                </div>
              )}
              <div>
                <div className="font-label-micro text-label-micro text-outline">Frequency Quota</div>
                <div className="flex items-center justify-between">
                  <span className="font-label-data text-label-data">Trades Today</span>
                  <span className={classNames('font-bold', gate.done && 'text-tertiary-container')}>
                    {gate.tradesToday} / {gate.maxTrades}
                  </span>
                </div>
                <div
                  className={classNames(
                    'font-label-micro text-label-micro',
                    gate.slotsLeft > 0 ? 'text-secondary' : 'text-tertiary-container',
                  )}
                >
                  {gate.slotsLeft} {gate.slotsLeft === 1 ? 'SLOT' : 'SLOTS'} AVAIL
                </div>
              </div>
              {isProp && account && (
                <div>
                  <div className="font-label-micro text-label-micro text-outline">Prop Daily Limit</div>
                  <div className="flex items-center justify-between">
                    <span className="font-label-data text-label-data">Daily Loss Buffer</span>
                    <span
                      className={classNames(
                        'font-bold',
                        status.dailyLoss.left < figures.riskAmount ? 'text-tertiary-container' : 'text-secondary',
                      )}
                    >
                      {money(status.dailyLoss.left)}
                    </span>
                  </div>
                  <div className="font-label-micro text-label-micro text-outline">
                    {account.daily_dd_pct}% of{' '}
                    {account.daily_dd_basis === 'initial' ? 'starting balance' : 'day-start balance'}
                  </div>
                </div>
              )}
              {gate.done && account && (
                <div className="p-2 bg-tertiary-container/15 font-label-data text-label-data">
                  <div className="flex items-center gap-1 text-tertiary font-bold">
                    <Icon name="block" size={16} />
                    Done for today
                  </div>
                  {gate.reasons.map((r) => (
                    <div key={r}>{stopReasonText(r, account)}</div>
                  ))}
                  <div className="text-outline">You can still log it; it will count against your rules.</div>
                </div>
              )}
              {figures.riskAmount > 0 && status.dailyLoss.left < figures.riskAmount && (
                <KeyValue k="Stop-out would breach daily limit" v="YES" vClass="text-tertiary-container" />
              )}
            </section>
          )}

          <div className="flex flex-col gap-1 font-label-micro text-label-micro text-outline">
            <span>
              <span className="kbd">Esc</span> Cancel
            </span>
            <span>
              <span className="kbd">Tab</span> Next Field
            </span>
            <span>
              <span className="kbd">Ctrl+Enter</span> Open
            </span>
          </div>
        </div>
      </div>
      <div className="flex flex-wrap items-center justify-between gap-3 px-5 py-3 border-t border-primary/15">
        <button
          type="button"
          className="btn-ghost"
          onClick={() =>
            openDialog('calculator', {
              prefill: {
                account_id: accountId || undefined,
                instrument_id: instrumentId || undefined,
                ...(entry !== null ? { entry } : {}),
                ...(stop !== null ? { stop } : {}),
              },
            })
          }
        >
          <Icon name="calculate" /> Open from Calculator
        </button>
        <div className="flex flex-wrap items-center justify-end gap-3 min-w-0 flex-1">
          <FooterStatus error={error} missing={valid ? null : figures.missing.join(', ')} />
          <button type="button" className="btn-ghost" onClick={onClose}>
            Cancel (Esc)
          </button>
          <button
            type="button"
            className="btn-go"
            disabled={!valid || saving}
            aria-busy={saving}
            onClick={() => void submit()}
          >
            <Icon name="bolt" />
            {saving ? 'OPENING...' : 'OPEN TRADE'}
            <span className="kbd">Ctrl+Enter</span>
          </button>
        </div>
      </div>
    </Modal>
  );
}
