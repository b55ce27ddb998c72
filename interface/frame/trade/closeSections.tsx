'use client';
// The close form's own sections: the position as opened with its locked reason, the
// settlement the trader types (exit, close time, net P&L, fees, peak floating profit), the
// classification the P&L gives, and the drawdown buffer before and after the close.
import { displayTz, tzLabel, type Instrument, type Trade, type TradeResult } from '../../domain';
import { classNames, formatHoldTime, formatLongDateTime, formatPrice, formatR } from '../../kit/format';
import { ResultBadge } from '../../kit/Chip';
import { Icon } from '../../kit/Icon';
import { TextField } from '../../kit/TextField';
import { ChecklistView } from './checklist';
import { PositionCard } from './PositionCard';
import { rTone } from './tradeForms';
import type { SettlementKey } from './useCloseTradeForm';

/** The position as opened, its hold time up to the typed close, and the locked reason and checklist. */
export function OpenedPosition({
  trade,
  instrument,
  closeInstant,
}: {
  trade: Trade;
  instrument: Instrument | null;
  closeInstant: string | null;
}) {
  return (
    <>
      <PositionCard
        eyebrow="Position Reference"
        badge={
          <span className="chip px-2 py-px bg-white/5 text-outline font-label-micro text-label-micro inline-flex items-center gap-1">
            <Icon name="lock" size={12} /> Locked Record
          </span>
        }
        trade={trade}
        instrument={instrument}
        lotsWord="Lots"
        figures={[
          { label: 'Entry', value: formatPrice(trade.entry, instrument) },
          { label: 'Original SL', value: formatPrice(trade.stop, instrument), tone: 'text-tertiary-container' },
          { label: 'Target TP', value: formatPrice(trade.take_profit, instrument), tone: 'text-secondary' },
        ]}
      >
        <div className="flex flex-wrap gap-3 font-label-micro text-label-micro text-outline">
          <span className="flex items-center gap-1">
            <Icon name="schedule" size={14} /> {formatLongDateTime(trade.open_time)} {tzLabel(displayTz)}
          </span>
          <span className="flex items-center gap-1">
            <Icon name="timer" size={14} /> {closeInstant ? formatHoldTime(trade.open_time, closeInstant) : '—'}
          </span>
        </div>
      </PositionCard>
      <section className="panel p-space-md flex flex-col gap-2">
        <span className="eyebrow flex items-center gap-1">
          <Icon name="history_edu" size={14} /> Original Entry Reason (locked)
        </span>
        <p className="italic whitespace-pre-line">“{trade.entry_reason}”</p>
        <ChecklistView c={trade.checklist} />
      </section>
    </>
  );
}

export interface SettlementProps {
  trade: Trade;
  instrument: Instrument | null;
  prefix: string;
  texts: Record<SettlementKey, string>;
  setText: (key: SettlementKey) => (text: string) => void;
  closeText: string;
  setCloseText: (text: string) => void;
  pnl: number | null;
  r: number | null;
  /** The price move less the fees, offered for the P&L; null when it cannot be worked out. */
  suggestion: string | null;
  onUseSuggestion: () => void;
}

export function Settlement({
  trade,
  instrument,
  prefix,
  texts,
  setText,
  closeText,
  setCloseText,
  pnl,
  r,
  suggestion,
  onUseSuggestion,
}: SettlementProps) {
  return (
    <section className="panel p-space-md flex flex-col gap-3">
      <span className="eyebrow">Execution Settlement</span>
      <TextField
        id="ct-exit"
        type="decimal"
        label="Exit Price"
        autoFocus
        inputClass="w-full"
        placeholder={formatPrice(trade.take_profit ?? trade.entry, instrument)}
        value={texts.exit}
        onChange={setText('exit')}
      />
      <TextField
        id="ct-close-time"
        type="datetime-local"
        label={`Close Time (${tzLabel(displayTz)})`}
        inputClass="w-full"
        value={closeText}
        onChange={setCloseText}
      />
      <TextField
        id="ct-pnl"
        type="decimal"
        label={`Net P&L ${prefix}`}
        labelEnd={
          r !== null && <span className={classNames('font-label-data text-label-data', rTone(r))}>{formatR(r)}</span>
        }
        inputClass={classNames(
          'w-full',
          pnl !== null && pnl > 0 && 'text-secondary',
          pnl !== null && pnl < 0 && 'text-tertiary-container',
        )}
        placeholder="from your platform"
        value={texts.pnl}
        onChange={setText('pnl')}
      />
      <TextField
        id="ct-fees"
        type="decimal"
        label="Fees (commission + swap)"
        inputClass="w-full"
        placeholder="0.00"
        value={texts.fees}
        onChange={setText('fees')}
      />
      {suggestion !== null && (
        <button
          type="button"
          className="text-left font-label-data text-label-data text-primary underline"
          onClick={onUseSuggestion}
        >
          <Icon name="sync" /> Use {suggestion} (from prices − fees). Prefer the platform&apos;s figure.
        </button>
      )}
      <div>
        <TextField
          id="ct-peak"
          type="decimal"
          className="flex items-center justify-between gap-2"
          labelClass="flex items-center gap-1"
          label={
            <>
              <Icon name="trending_up" size={14} /> Peak floating profit (optional)
            </>
          }
          inputClass="w-28 text-right"
          placeholder="0.00"
          value={texts.peak}
          onChange={setText('peak')}
        />
        <p className="font-label-micro text-label-micro text-outline">
          Highest floating profit during the trade. Feeds the real-time trailing peak equity.
        </p>
      </div>
    </section>
  );
}

export function Classification({
  result,
  r,
  threshold,
}: {
  result: TradeResult | null;
  r: number | null;
  /** The break-even band, as money. */
  threshold: string;
}) {
  return (
    <section className="panel p-space-md flex flex-col gap-2">
      <div className="flex flex-wrap items-center gap-2">
        <span className="eyebrow">Classification:</span>
        {result ? <ResultBadge result={result} size="lg" /> : <span className="text-outline">enter P&amp;L</span>}
        <span className="font-label-micro text-label-micro text-outline">auto from P&amp;L (±{threshold} = BE)</span>
      </div>
      <div className="flex items-center gap-2">
        <span className="eyebrow">Computed R:</span>
        <span className={classNames('font-bold', rTone(r))}>{formatR(r)}</span>
      </div>
    </section>
  );
}

/** The footer's drawdown buffer now and, once the P&L reads, after the close. */
export function DrawdownAfterClose({
  before,
  after,
  money,
}: {
  before: number;
  after: number | null;
  money: (value: number) => string;
}) {
  return (
    <span className="flex items-center gap-2 font-label-data text-label-data" data-testid="dd-preview">
      <Icon name="account_balance_wallet" size={16} />
      <span className="eyebrow">Drawdown buffer after close</span>
      <span>
        {money(before)}
        {after !== null && (
          <span className={after >= before ? 'text-secondary' : 'text-tertiary-container'}> → {money(after)}</span>
        )}
      </span>
    </span>
  );
}
