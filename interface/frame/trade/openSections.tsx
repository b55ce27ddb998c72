'use client';
// The open-trade form's sections, each over the form's state (useOpenTradeForm): the account,
// instrument and direction; the order with its price and size tiles; the checklist and setup;
// the reason; and, at the right, the risk profile, the day's guardrails and the key legend.
import { roundCents, stopReasonText, symbolNickname, type Instrument } from '../../domain';
import { classNames, toLocalInput } from '../../kit/format';
import { Chip } from '../../kit/Chip';
import { Icon } from '../../kit/Icon';
import { KeyValue, Metric } from '../../kit/Metric';
import { TextField } from '../../kit/TextField';
import { checklistScore, ChecklistEditor } from './checklist';
import { DirectionPicker } from './DirectionPicker';
import { NumberTile } from './NumberTile';
import { AccountSelect, sessionName } from './parts';
import { ReasonField } from './ReasonField';
import { SetupPicker } from './SetupPicker';
import { lotSizeNote } from './tradeForms';
import type { OpenTradeForm } from './useOpenTradeForm';

export const REASON_LIMIT = 2000;

type Money = (value: number, sign?: boolean) => string;

const TILE = 'bg-surface-container-lowest cut-sm p-2';

interface SectionProps {
  open: OpenTradeForm;
  money: Money;
}

/** "$100 per $1 / lot" or "$10 per pip / lot". */
export function instrumentValueNote(instrument: Instrument): string {
  if (instrument.distance_unit === 'usd') return `$${instrument.value_per_unit_per_lot} per $1 / lot`;
  return `$${roundCents(instrument.value_per_unit_per_lot * instrument.pip_size)} per pip / lot`;
}

export function AccountPanel({ open, money }: SectionProps) {
  const { form, status } = open;
  return (
    <section className="panel p-space-md flex flex-col gap-3">
      <AccountSelect
        id="ot-account"
        className="flex flex-col gap-3"
        label="Account"
        labelEnd={
          form.account?.type === 'prop' &&
          status && (
            <span className="font-label-data text-label-data">
              DD Buffer:{' '}
              <span className={status.buffer.warning ? 'text-warn' : 'text-secondary'}>
                {money(status.buffer.buffer, true)}
              </span>
            </span>
          )
        }
        accounts={form.accounts}
        value={form.accountId}
        onChange={form.setAccountId}
      />
      <div className="eyebrow">Pair / Asset</div>
      <div className="grid grid-cols-2 gap-2" role="group" aria-label="Pair / Asset">
        {form.instruments.map((i) => (
          <button
            key={i.id}
            type="button"
            aria-pressed={i.id === form.instrumentId}
            onClick={() => form.setInstrumentId(i.id)}
            className={classNames(
              'cut-sm px-3 py-2 text-left',
              i.id === form.instrumentId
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
      <DirectionPicker value={form.direction} onChange={form.setDirection} look="large" label="Order Direction" />
    </section>
  );
}

/** A tile's foot of two parts, one at each end, each kept whole. */
function Foot({ left, right }: { left: React.ReactNode; right?: React.ReactNode }) {
  return (
    <>
      <span className="whitespace-nowrap">{left}</span>
      {right ? <span className="ml-auto whitespace-nowrap">{right}</span> : null}
    </>
  );
}

export function OrderPanel({ open, money }: SectionProps) {
  const { form, figures, sizing, session } = open;
  const { account, instrument } = form;
  return (
    <section className="panel p-space-md flex flex-col gap-3" data-tour="tf-order">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <span className="eyebrow">Order Parameters &amp; Risk</span>
        {account && sizing && sizing.lots > 0 && (
          <button
            type="button"
            className="font-label-data text-label-data text-primary underline"
            onClick={() => form.setText('lots')(sizing.lots.toFixed(2))}
          >
            <Icon name="calculate" /> Size for {money(account.risk_per_trade_usd)} risk: {sizing.lots.toFixed(2)} lots
          </button>
        )}
      </div>
      <div className="grid grid-cols-2 md:grid-cols-4 gap-2">
        <NumberTile
          label="Entry Price"
          value={form.texts.entry}
          onChange={form.setText('entry')}
          autoFocus
          foot={instrument?.symbol}
        />
        <NumberTile
          label="Stop Loss (SL)"
          tone="red"
          value={form.texts.stop}
          onChange={form.setText('stop')}
          tag={figures.stopDistance !== 0 && figures.distanceText !== '—' ? `-${figures.distanceText}` : null}
          foot={<Foot left={figures.riskAmount ? '-' + money(figures.riskAmount) : '—'} right="-1.00R" />}
        />
        <NumberTile
          label="Take Profit (TP)"
          tone="green"
          value={form.texts.tp}
          onChange={form.setText('tp')}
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
          value={form.texts.lots}
          onChange={form.setText('lots')}
          foot={
            <Foot
              left={`Step ${instrument ? instrument.lot_step : 0.01}`}
              right={instrument ? lotSizeNote(instrument) : null}
            />
          }
        />
      </div>
      <TextField
        id="ot-open-time"
        type="datetime-local"
        className="flex flex-wrap items-center gap-3 font-label-data text-label-data"
        look="plain"
        label={`Open time (${open.zone}):`}
        value={open.openText}
        onChange={open.setOpenText}
        hint={
          <>
            <button
              type="button"
              className="text-primary underline"
              onClick={() => open.setOpenText(toLocalInput(new Date()))}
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
          </>
        }
      />
      {figures.wrongSide && (
        <p className="font-label-data text-label-data text-tertiary-container" role="alert">
          {form.direction === 'long'
            ? 'Stop is above entry: that is a SELL setup. Switch direction or fix the stop.'
            : 'Stop is below entry: that is a BUY setup. Switch direction or fix the stop.'}
        </p>
      )}
    </section>
  );
}

export function ChecklistPanel({ open }: { open: OpenTradeForm }) {
  const { form } = open;
  const score = checklistScore(form.checklist, form.items);
  return (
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
      <ChecklistEditor
        items={form.items}
        value={form.checklist}
        onChange={form.setChecklist}
        sessionHint={open.sessionHint}
      />
      <SetupPicker value={form.setup} onChange={form.setSetup} />
      <p className="font-label-micro text-label-micro text-outline flex items-center gap-1">
        <Icon name="info" size={14} />
        Unticked items are recorded, not blocking.
      </p>
    </section>
  );
}

export function ReasonPanel({ open }: { open: OpenTradeForm }) {
  const { reason, setReason } = open.form;
  return (
    <section className="panel p-space-md">
      <ReasonField
        id="trade-thesis"
        className="flex flex-col gap-2"
        label="Reason for Entry"
        wide={false}
        rows={3}
        maxLength={REASON_LIMIT}
        placeholder="e.g. Asia low swept into H1 FVG, M5 BOS up. Entry on the FVG retest, stop under the sweep wick."
        value={reason}
        onChange={(text) => setReason(text.slice(0, REASON_LIMIT))}
        hint={
          <div className="flex justify-between font-label-micro text-label-micro text-outline">
            <span>Anything you add later goes in the trade&apos;s Notes, never here.</span>
            <span>
              Characters: {reason.length} / {REASON_LIMIT}
            </span>
          </div>
        }
      />
    </section>
  );
}

export function RiskPanel({ open, money }: SectionProps) {
  const { figures, form } = open;
  const { account } = form;
  const lots = form.numbers.lots;
  return (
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
        <Metric
          compact
          className={TILE}
          label="Risk (SL)"
          labelClass="text-tertiary-container"
          value={<span data-testid="risk-amount">{figures.riskAmount ? `-${money(figures.riskAmount)}` : '—'}</span>}
          valueClass="text-tertiary-container"
          sub={
            figures.planPct !== null && account
              ? `${figures.planPct}% of ${money(account.risk_per_trade_usd)} plan`
              : `Stop distance ${figures.distanceText}`
          }
        />
        <Metric
          compact
          className={TILE}
          label="Reward (TP)"
          labelClass="text-secondary"
          value={figures.rewardAmount ? `+${money(figures.rewardAmount)}` : '—'}
          valueClass="text-secondary"
          sub={figures.plannedR !== null ? `+${figures.plannedR.toFixed(2)}R` : 'No TP'}
        />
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
  );
}

export function GuardrailsPanel({ open, money }: SectionProps) {
  const { status, figures } = open;
  const { account } = open.form;
  const gate = status?.gate;
  if (!status || !gate) return null;
  return (
    <section className="panel p-space-md flex flex-col gap-3" data-tour="tf-guard">
      <span className="eyebrow">Daily Rule Guardrails</span>
      {status.blown && (
        <div
          className="flex items-start gap-1 p-2 bg-tertiary-container/20 text-tertiary font-label-data text-label-data"
          role="alert"
        >
          <Icon name="dangerous" size={16} />
          <span>
            Account blown. {status.blown.kind === 'max_loss' ? 'The max loss was hit' : 'The daily loss limit was hit'}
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
      {account?.type === 'prop' && (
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
            {account.daily_dd_pct}% of {account.daily_dd_basis === 'initial' ? 'starting balance' : 'day-start balance'}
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
  );
}

export function KeyLegend() {
  return (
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
  );
}
