'use client';
import { useState, type KeyboardEvent } from 'react';
import Link from 'next/link';
import {
  currentAndNextSession,
  displayTz,
  roundCents,
  tzLabel,
  type Account,
  type Instrument,
  type SessionWindow,
  type Trade,
} from '@/domain';
import { Chip, DirectionBadge, EmptyState, Icon } from '@/kit';
import {
  classNames,
  currencySymbol,
  formatElapsed,
  formatFixed2,
  formatMoney,
  formatPrice,
  formatR,
  formatShortDateTime,
  parseNumberInput,
} from '@/kit/format';
import { Clock } from '@/frame/Clock';
import { useUiActions } from '@/frame/UiProvider';
import { useToast } from '@/frame/toast';
import { errorMessage } from '@/storage/errors';
import { useData } from '@/storage/DataProvider';
import { useJournalActions } from '@/frame/journalActions';

/** Money at stake to the stop and to the target; a missing instrument counts as worth nothing. */
export function positionMoney(
  t: Pick<Trade, 'entry' | 'stop' | 'take_profit' | 'lots'>,
  instrument: Pick<Instrument, 'value_per_unit_per_lot'> | null | undefined,
): { risk: number; reward: number | null } {
  const value = instrument?.value_per_unit_per_lot ?? 0;
  const risk = roundCents(Math.abs(t.entry - (t.stop ?? t.entry)) * t.lots * value);
  const reward = t.take_profit != null ? roundCents(Math.abs(t.take_profit - t.entry) * t.lots * value) : null;
  return { risk, reward };
}

export function isBrokerSynced(t: Pick<Trade, 'external_id'>): boolean {
  return !!t.external_id && t.external_id.startsWith('tl:');
}

export type FloatingSave =
  | { kind: 'none' }
  | { kind: 'refused' }
  | { kind: 'save'; patch: Pick<Trade, 'current_floating_pnl_usd' | 'peak_floating_profit_usd'> };

/**
 * What leaving the floating P&L field stores. Blank clears the figure; text that is no number is
 * refused, since storing it as "none" would silently wipe the figure the rules engine reads.
 * The recorded peak only ever rises.
 */
export function floatingSave(
  text: string,
  t: Pick<Trade, 'current_floating_pnl_usd' | 'peak_floating_profit_usd'>,
): FloatingSave {
  const value = parseNumberInput(text);
  if (value == null && text.trim() !== '') return { kind: 'refused' };
  if (value === (t.current_floating_pnl_usd ?? null)) return { kind: 'none' };
  const storedPeak = t.peak_floating_profit_usd;
  const peak = value != null && value > (storedPeak ?? 0) ? roundCents(value) : storedPeak;
  return { kind: 'save', patch: { current_floating_pnl_usd: value, peak_floating_profit_usd: peak } };
}

export const FLOATING_NOT_A_NUMBER = 'Floating P&L must be a number. The saved figure is unchanged.';

/** The no-position text: the open session, else the next one, else a plain wait. */
export function sessionHint(now: Date, windows: readonly SessionWindow[]): string {
  const { current, next } = currentAndNextSession(now, windows, displayTz);
  const name = (n: string) => (n === 'NY' ? 'New York' : n);
  if (current) return `${name(current.name)} session is open until ${current.end} ${tzLabel()}. Wait for your setup.`;
  if (next) return `Next session: ${name(next.name)} at ${next.start} ${tzLabel()}.`;
  return 'Waiting for a setup.';
}

export function LiveDuration({ from }: { from: string }) {
  return (
    <span className="inline-flex items-center gap-1.5">
      <span className="relative inline-flex w-2 h-2" aria-hidden="true">
        <span className="absolute inline-flex w-full h-full rounded-full bg-secondary opacity-75 animate-ping" />
        <span className="relative inline-flex w-2 h-2 rounded-full bg-secondary" />
      </span>
      <Clock format={(now) => formatElapsed(from, now)} />
    </span>
  );
}

function signedClass(v: number | null): string {
  if (v == null) return 'text-on-surface';
  return v > 0 ? 'text-secondary' : v < 0 ? 'text-tertiary-container' : 'text-on-surface';
}

interface FloatingProps {
  t: Trade;
  acc: Account;
  riskUsd: number;
}

export function LiveFloatingPnl({ t, acc, riskUsd }: FloatingProps) {
  const v = t.current_floating_pnl_usd;
  return (
    <div className="flex flex-col items-end">
      <span className={classNames('font-bold', v == null ? 'text-outline' : signedClass(v))}>
        {v == null ? '—' : formatMoney(v, { prefix: currencySymbol(acc), sign: true })}
      </span>
      <span className="font-label-micro text-label-micro text-outline">
        {v != null && riskUsd > 0 ? `${formatR(v / riskUsd)} · ` : ''}live · TradeLocker
      </span>
    </div>
  );
}

export function FloatingPnlInput({ t, acc, riskUsd }: FloatingProps) {
  const actions = useJournalActions();
  const toast = useToast();
  const [text, setText] = useState(() =>
    t.current_floating_pnl_usd == null ? '' : String(t.current_floating_pnl_usd),
  );
  const [invalid, setInvalid] = useState(false);
  const value = parseNumberInput(text);

  const save = async () => {
    const plan = floatingSave(text, t);
    if (plan.kind === 'refused') {
      setInvalid(true);
      toast(FLOATING_NOT_A_NUMBER, 'err');
      return;
    }
    setInvalid(false);
    if (plan.kind === 'none') return;
    try {
      await actions.saveFloatingProfit(t.id, plan.patch);
    } catch (failure) {
      toast(errorMessage(failure), 'err');
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') event.currentTarget.blur();
  };

  return (
    <div className="flex flex-col items-end">
      <div className="flex items-center gap-1">
        <span className="text-outline">{currencySymbol(acc)}</span>
        <input
          className={classNames('field w-24 py-0.5 text-right', value != null && signedClass(value))}
          inputMode="decimal"
          placeholder="enter"
          title="Current floating P&L, typed from your platform (optional)"
          aria-label="Floating P&L"
          aria-invalid={invalid || undefined}
          value={text}
          onChange={(event) => {
            setText(event.target.value);
            setInvalid(false);
          }}
          onKeyDown={onKeyDown}
          onBlur={() => void save()}
        />
      </div>
      <span
        className={classNames(
          'font-label-micro text-label-micro',
          invalid ? 'text-tertiary-container' : 'text-outline',
        )}
      >
        {invalid
          ? 'not a number'
          : value != null && riskUsd > 0
            ? `${formatR(value / riskUsd)} · manual`
            : 'manual, optional'}
      </span>
    </div>
  );
}

export interface OpenPositionsWidgetProps {
  acc: Account;
  trades: readonly Trade[];
}

/** The account's open trades with their risk, target and floating P&L; a session hint when flat. */
export function OpenPositionsWidget({ acc, trades }: OpenPositionsWidgetProps) {
  const { instrumentsById, data } = useData();
  const { openDialog } = useUiActions();
  const open = trades.filter((t) => t.status === 'open');
  const lastClosed = trades.find((t) => t.status === 'closed');
  const prefix = currencySymbol(acc);

  return (
    <div className="panel p-space-md flex flex-col gap-space-md" data-testid="open-positions">
      <div className="flex flex-wrap items-center justify-between gap-space-md">
        <div className="flex items-center gap-space-sm">
          <Icon name="radiology" size={18} className="text-primary glow-y" />
          <h3 className="font-headline-md text-headline-md">Open Positions</h3>
          {open.length > 0 ? <Chip tone="green">{open.length} OPEN</Chip> : <Chip tone="muted">FLAT</Chip>}
        </div>
        <div className="flex items-center gap-space-sm">
          <button
            type="button"
            className="btn-ghost"
            title="Log a trade that already happened"
            onClick={() => openDialog('logPast')}
          >
            <Icon name="history" size={16} />
            Past Trade
          </button>
          <button
            type="button"
            className="btn-go"
            onClick={() => openDialog('openTrade', { prefill: { account_id: acc.id } })}
          >
            <Icon name="add" size={16} />
            Open Trade
          </button>
        </div>
      </div>
      {open.length === 0 ? (
        <EmptyState
          icon="shield_moon"
          title="No open positions · flat"
          text={sessionHint(new Date(), data.settings.session_windows)}
          action={
            lastClosed ? (
              <Link href={`/trades/?id=${encodeURIComponent(lastClosed.id)}`} className="btn-ghost mt-space-sm">
                Review last trade
              </Link>
            ) : undefined
          }
        />
      ) : (
        <div className="overflow-x-auto">
          <table className="w-full border-collapse">
            <thead>
              <tr>
                <th className="th text-left">Symbol / Type</th>
                <th className="th text-right">Lots</th>
                <th className="th text-right">Entry</th>
                <th className="th text-left">Stop Loss (Risk)</th>
                <th className="th text-left">Take Profit (Target)</th>
                <th className="th text-left">Opened</th>
                <th className="th text-left">Duration</th>
                <th className="th text-right">Floating P&amp;L</th>
                <th className="th text-right">Actions</th>
              </tr>
            </thead>
            <tbody className="font-label-data text-label-data">
              {open.map((t) => {
                const instrument = instrumentsById.get(t.instrument_id);
                const { risk, reward } = positionMoney(t, instrument);
                const synced = isBrokerSynced(t);
                return (
                  <tr key={t.id} className="border-t border-white/5 align-top" data-testid="open-position">
                    <td className="py-2 pr-space-md">
                      <div className="flex flex-wrap items-center gap-1">
                        <b>{instrument?.symbol ?? ''}</b>
                        <DirectionBadge direction={t.direction} />
                        {t.session != null && (
                          <span className="font-label-micro text-label-micro text-outline">
                            {t.session === 'other' ? 'OFF-SESSION' : t.session.toUpperCase()}
                          </span>
                        )}
                        {synced && (
                          <span title="Logged automatically from TradeLocker">
                            <Chip tone="green">LIVE</Chip>
                          </span>
                        )}
                      </div>
                    </td>
                    <td className="py-2 pr-space-md text-right">{formatFixed2(t.lots)}</td>
                    <td className="py-2 pr-space-md text-right">{formatPrice(t.entry, instrument)}</td>
                    <td className="py-2 pr-space-md">
                      <span className="text-tertiary-container">{formatPrice(t.stop, instrument)}</span>{' '}
                      <span className="font-label-micro text-label-micro text-outline">
                        (-1.00R / {formatMoney(-risk, { prefix })})
                      </span>
                    </td>
                    <td className="py-2 pr-space-md">
                      {t.take_profit != null ? (
                        <>
                          <span className="text-secondary">{formatPrice(t.take_profit, instrument)}</span>{' '}
                          <span className="font-label-micro text-label-micro text-outline">
                            ({formatR(reward != null && risk > 0 ? reward / risk : null)} /{' '}
                            {formatMoney(reward, { prefix, sign: true })})
                          </span>
                        </>
                      ) : (
                        '—'
                      )}
                    </td>
                    <td className="py-2 pr-space-md whitespace-nowrap">{formatShortDateTime(t.open_time)}</td>
                    <td className="py-2 pr-space-md whitespace-nowrap">
                      <LiveDuration from={t.open_time} />
                    </td>
                    <td className="py-2 pr-space-md text-right">
                      {synced ? (
                        <LiveFloatingPnl t={t} acc={acc} riskUsd={risk} />
                      ) : (
                        <FloatingPnlInput t={t} acc={acc} riskUsd={risk} />
                      )}
                    </td>
                    <td className="py-2 text-right">
                      <div className="flex items-center justify-end gap-space-sm whitespace-nowrap">
                        <Link href={`/trades/?id=${encodeURIComponent(t.id)}`} className="text-primary hover:underline">
                          Details
                        </Link>
                        {t.reason_pending && (
                          <button
                            type="button"
                            className="btn-ghost text-warn animate-pulse"
                            onClick={() => openDialog('addReason', { tradeId: t.id })}
                          >
                            Add reason
                          </button>
                        )}
                        {synced ? (
                          <span className="text-outline" title="Closes by itself when you close it on TradeLocker">
                            auto-closes
                          </span>
                        ) : (
                          <button
                            type="button"
                            className="btn-ghost"
                            onClick={() => openDialog('closeTrade', { tradeId: t.id })}
                          >
                            Close &amp; Log
                          </button>
                        )}
                      </div>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
    </div>
  );
}
