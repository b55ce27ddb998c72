'use client';
import { useEffect, useId, useState, type FormEvent } from 'react';
import { Icon, KeyValue } from '@/kit';
import { currencySymbol, parseNumberInput } from '@/kit/format';
import { useToast } from '@/frame/toast';
import { errorMessage } from '@/storage/errors';
import { fixed, moneyOf, RuleCard, VERDICT_BAR, VERDICT_TEXT, type Verdict, type WidgetProps } from './RuleCard';
import { useJournalActions } from '@/frame/journalActions';

/** What a typed peak override means: a number, none (blank), or text that is refused. */
export function readOverride(text: string): { ok: true; value: number | null } | { ok: false } {
  if (text.trim() === '') return { ok: true, value: null };
  const value = parseNumberInput(text);
  return value == null ? { ok: false } : { ok: true, value };
}

export const OVERRIDE_NOT_A_NUMBER = 'Peak equity must be a number. The saved override is unchanged.';

function PeakOverride({ acc, m }: WidgetProps) {
  const actions = useJournalActions();
  const toast = useToast();
  const inputId = useId();
  const stored = acc.peak_equity_usd;
  const [text, setText] = useState(stored == null ? '' : String(stored));
  const [invalid, setInvalid] = useState(false);
  const [busy, setBusy] = useState(false);
  const money = moneyOf(acc);

  useEffect(() => {
    setText(stored == null ? '' : String(stored));
    setInvalid(false);
  }, [stored]);

  const send = async (value: number | null) => {
    setBusy(true);
    try {
      await actions.updateAccount(acc.id, { peak_equity_usd: value });
      toast(value == null ? 'Peak override cleared' : 'Peak equity updated, floor recalculated');
    } catch (failure) {
      toast(errorMessage(failure), 'err');
    } finally {
      setBusy(false);
    }
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    const read = readOverride(text);
    // Unreadable text must not reach the store as "none": that would clear the saved override.
    if (!read.ok) {
      setInvalid(true);
      toast(OVERRIDE_NOT_A_NUMBER, 'err');
      return;
    }
    setInvalid(false);
    void send(read.value);
  };

  return (
    <>
      <div className="flex items-center gap-1 text-warn font-label-data text-label-data font-bold">
        <Icon name="warning" size={14} />
        High water mark notice
      </div>
      <p className="font-body-dense text-body-dense text-on-surface-variant">
        Floor may be higher than shown if a trade was floating in profit. Check the platform and update peak equity.
      </p>
      <form className="flex items-center gap-space-sm" onSubmit={onSubmit}>
        <label htmlFor={inputId} className="font-label-data text-label-data text-outline">
          {currencySymbol(acc)}
        </label>
        <input
          id={inputId}
          className="field flex-1 min-w-0 py-1"
          inputMode="decimal"
          aria-label="Peak equity override"
          aria-invalid={invalid || undefined}
          placeholder={m.peak.historyPeak.toFixed(2)}
          value={text}
          onChange={(event) => {
            setText(event.target.value);
            setInvalid(false);
          }}
        />
        <button type="submit" className="btn-ghost" disabled={busy}>
          Save
        </button>
        {stored != null && (
          <button
            type="button"
            className="btn-ghost"
            title="Clear override"
            aria-label="Clear override"
            disabled={busy}
            onClick={() => void send(null)}
          >
            <Icon name="close" size={14} />
          </button>
        )}
      </form>
      {invalid && (
        <p role="alert" className="font-label-micro text-label-micro text-tertiary-container">
          {OVERRIDE_NOT_A_NUMBER}
        </p>
      )}
      <div className="flex justify-between gap-space-md font-label-micro text-label-micro text-outline">
        <span>Computed peak {money(m.peak.historyPeak)}</span>
        <span>
          Used: <b className="text-on-surface">{money(m.peak.used)}</b>
          {m.peak.source === 'override' ? ' (your override)' : ''}
        </span>
      </div>
    </>
  );
}

export function DrawdownWidget({ acc, m }: WidgetProps) {
  const { buffer, floor } = m;
  const money = moneyOf(acc);
  const share = Math.max(0, buffer.pctOfMax);
  const verdict: Verdict = buffer.breached ? 'red' : buffer.warning ? 'amber' : 'green';
  const trailing = acc.max_dd_type === 'trailing';
  const eyebrow = trailing
    ? acc.trailing_basis === 'realtime'
      ? 'Trailing drawdown · real-time'
      : 'Trailing drawdown · end of day'
    : 'Static drawdown';
  const chipText = buffer.breached
    ? 'BREACHED'
    : share > 1
      ? `SAFETY: ${fixed(share, 1)}x MAX DD`
      : `SAFETY: ${fixed(100 * share, 1)}%`;
  return (
    <RuleCard
      testId="card-drawdown"
      eyebrow={eyebrow}
      title="Drawdown Floor & Buffer"
      chip={{ tone: verdict, text: chipText }}
      metric={money(buffer.buffer, true)}
      metricClass={VERDICT_TEXT[verdict]}
      metricRight={`Floor: ${money(floor.floor)}`}
      bar={share}
      barTone={VERDICT_BAR[verdict]}
      footerLeft={`Max DD: -${money(floor.maxDdAmount)} (${acc.max_dd_pct}%)`}
      footerRight={
        <span className={verdict === 'green' ? 'text-secondary' : 'text-warn'}>
          {floor.locked ? 'Floor locked at start' : buffer.warning ? 'Under 50% of max DD' : 'Safe cushion'}
        </span>
      }
      detail={
        trailing ? (
          <PeakOverride acc={acc} m={m} />
        ) : (
          <>
            <KeyValue k="Static floor" v={money(floor.floor)} />
            <KeyValue k="Current equity" v={money(m.equity)} />
          </>
        )
      }
    />
  );
}
