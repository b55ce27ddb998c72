'use client';
// The selected trade: what was decided before it (locked), what was learnt after it
// (post-mortem, screenshots, library links, notes) and every action its state allows.
import { memo } from 'react';
import { distanceUnitLabel, toDistanceUnits, tzLabel, type Instrument, type Trade } from '@/domain';
import { useData } from '@/storage/DataProvider';
import { useUiActions } from '@/frame/UiProvider';
import { useTicking } from '@/kit/hooks';
import { DirectionBadge, EmptyState, Icon, Metric, ResultBadge, type MetricProps } from '@/kit';
import {
  DASH,
  classNames,
  currencySymbol,
  formatDistance,
  formatFixed2,
  formatLongDateTime,
  formatMoney,
  formatPrice,
  formatR,
  formatTime,
  pnlClass,
} from '@/kit/format';
import { ChecklistView } from '@/frame/trade/checklist';
import { TradeScreenshots } from '@/frame/trade/screenshots';
import { TradeNotes } from './TradeNotes';
import { TradeLibraryLinks } from './TradeLibraryLinks';
import { checklistTicks, isBrokerSynced, liveDuration, tradeRisk } from './tradeDetailMath';

/** "$12.50" or "15.0 pips" between two prices; empty without an instrument. */
function distance(a: number, b: number, instrument: Instrument | undefined): string {
  if (!instrument) return '';
  return formatDistance(toDistanceUnits(Math.abs(a - b), instrument), distanceUnitLabel(instrument));
}

/**
 * A running trade's duration, counting on its own clock: the detail around it is not drawn again
 * each second, and the duration itself only when its text changes.
 */
function LiveDuration({ open }: { open: string }) {
  return <>{useTicking((now) => liveDuration(open, null, now), [open], { interval: 1000, same: Object.is })}</>;
}

// Drawn again for its own trade only, not for every key typed in the list's filters beside it.
export const TradeDetail = memo(function TradeDetail({ id }: { id: string | null }) {
  const { data, instrumentsById, accountsById } = useData();
  const trade = id ? data.trades.find((t) => t.id === id) : undefined;
  if (!trade) {
    return (
      <div className="panel">
        <EmptyState
          icon="touch_app"
          title="Select a trade"
          text="Pick a row to see its locked entry reason, checklist, post-mortem, screenshots and notes."
        />
      </div>
    );
  }
  return (
    <TradeDetailBody
      t={trade}
      instrument={instrumentsById.get(trade.instrument_id)}
      accountName={accountsById.get(trade.account_id)?.name ?? DASH}
      prefix={currencySymbol(accountsById.get(trade.account_id))}
      mistakeTags={data.settings.mistake_tags ?? []}
    />
  );
});

/** One of the detail's four figures, found by its label; a long value is cut to the tile. */
function Tile({ label, valueClass, ...figure }: MetricProps & { label: string }) {
  return (
    <Metric
      {...figure}
      label={label}
      groupLabel={label}
      className="min-w-0 p-space-md bg-black/30 cut-sm shadow-[inset_0_0_0_1px_#2a2a35]"
      valueClass={classNames('grow truncate', valueClass)}
    />
  );
}

function TradeDetailBody({
  t,
  instrument,
  accountName,
  prefix,
  mistakeTags,
}: {
  t: Trade;
  instrument: Instrument | undefined;
  accountName: string;
  prefix: string;
  mistakeTags: readonly string[];
}) {
  const ui = useUiActions();
  const open = t.status === 'open';
  const synced = isBrokerSynced(t);
  const risk = tradeRisk(t, instrument);
  const peak = t.peak_floating_profit_usd;
  const fees = typeof t.fees === 'number' && Number.isFinite(t.fees) ? t.fees : 0;
  const symbol = instrument?.symbol ?? DASH;
  const ticks = checklistTicks(t.checklist);
  const money = (v: number | null | undefined, sign = false) => formatMoney(v, { prefix, sign });
  const price = (v: number | null | undefined) => formatPrice(v, instrument);
  const sessionName = t.session === 'NY' ? 'New York' : t.session || DASH;

  return (
    <div className="flex flex-col gap-space-lg" aria-label="Trade detail">
      {/* Head */}
      <div className="panel flex flex-col gap-space-md">
        <div className="flex flex-wrap items-start justify-between gap-space-md">
          <div className="flex items-center gap-2 flex-wrap">
            <h2 className="font-headline-lg text-headline-lg">{`${symbol} ${t.direction === 'long' ? 'LONG' : 'SHORT'}`}</h2>
            <DirectionBadge direction={t.direction} />
            <ResultBadge result={t.result} />
          </div>
          <div className="flex items-center gap-space-sm flex-wrap">
            <span className="flex items-center gap-1 font-mono text-[11px] text-outline">
              <Icon name="schedule" size={14} />
              {formatLongDateTime(t.open_time)} {tzLabel()}
            </span>
            <button type="button" className="btn-ghost" onClick={() => ui.openDialog('editTrade', { tradeId: t.id })}>
              <Icon name="edit" size={16} />
              Edit
            </button>
            <button
              type="button"
              className="btn-ghost text-tertiary-container"
              onClick={() => ui.openDialog('deleteTrade', { tradeId: t.id })}
            >
              <Icon name="delete" size={16} />
              Delete
            </button>
          </div>
        </div>
        <div className="font-mono text-[12px] text-on-surface-variant">
          {`${accountName} · ${sessionName} session · setup ${t.setup || DASH}`}
        </div>
        <div className="grid grid-cols-2 2xl:grid-cols-4 gap-space-sm">
          <Tile
            label="Net realized P&L"
            value={open ? 'OPEN' : money(t.pnl_usd, true)}
            valueClass={pnlClass(t.pnl_usd)}
            sub={`${formatR(t.r_multiple)}${open ? '' : ' final'}`}
            subClass={pnlClass(t.r_multiple)}
          />
          <Tile
            label="Duration"
            value={
              t.close_time ? liveDuration(t.open_time, t.close_time, new Date()) : <LiveDuration open={t.open_time} />
            }
            sub={t.close_time ? `Exit @ ${formatTime(t.close_time, undefined, true)}` : 'running'}
          />
          <Tile label="Fees (comm. + swap)" value={money(-Math.abs(fees))} sub={`Risk ${money(risk)} (1R)`} />
          <Tile
            label="Peak floating profit"
            value={peak ? money(peak, true) : DASH}
            valueClass={peak ? 'text-secondary' : undefined}
            sub={peak && risk ? `${formatR(peak / risk)} MFE` : 'not recorded'}
          />
        </div>
        <div className="flex flex-wrap gap-x-space-lg gap-y-1 font-mono text-[12px]" aria-label="Prices">
          <span>
            Entry: <b>{price(t.entry)}</b>
          </span>
          <span>
            Stop: <b className="text-tertiary-container">{price(t.stop)}</b>{' '}
            {t.stop === null || t.stop === undefined ? (
              <span className="text-warn">(not recorded)</span>
            ) : (
              <span className="text-outline">({distance(t.entry, t.stop, instrument)})</span>
            )}
          </span>
          <span>
            TP: <b className="text-secondary">{price(t.take_profit)}</b>
            {t.take_profit !== null && t.take_profit !== undefined && (
              <span className="text-outline"> ({distance(t.take_profit, t.entry, instrument)})</span>
            )}
          </span>
          <span>
            Exit: <b>{price(t.exit)}</b>
            {` · ${formatFixed2(t.lots)} lots`}
          </span>
        </div>
        <div className="flex flex-wrap gap-space-sm">
          {open && t.reason_pending && (
            <button type="button" className="btn-primary" onClick={() => ui.openDialog('addReason', { tradeId: t.id })}>
              <Icon name="edit_note" size={16} />
              Add your entry reason
            </button>
          )}
          {!open && t.needs_reflection && (
            <button
              type="button"
              className="btn-primary"
              onClick={() => ui.openDialog('completeLog', { tradeId: t.id })}
            >
              <Icon name="edit_note" size={16} />
              {synced ? 'Auto-logged: complete the log' : 'Imported: complete the log'}
            </button>
          )}
          {open && !synced && (
            <button
              type="button"
              className="btn-primary"
              onClick={() => ui.openDialog('closeTrade', { tradeId: t.id })}
            >
              <Icon name="check_circle" size={16} />
              Close &amp; Log this trade
            </button>
          )}
          {open && synced && (
            <span className="flex items-center gap-1 font-mono text-[11px] text-outline">
              <Icon name="sync" size={14} />
              Live from TradeLocker: closes here by itself when you close it on the platform.
            </span>
          )}
        </div>
      </div>

      {/* Locked reason and checklist */}
      <div className="panel flex flex-col gap-space-md">
        <div className="flex flex-wrap items-center justify-between gap-space-sm">
          <div className="flex items-center gap-2">
            <Icon name="lock" size={18} className="text-primary glow-y" />
            <h3 className="font-headline-md text-headline-md">Locked entry reason &amp; checklist</h3>
          </div>
          <span className="chip px-space-sm py-[3px] font-bold bg-primary/10 text-primary shadow-[inset_0_0_0_1px_rgba(252,238,10,.45)]">
            <Icon name="verified" size={14} />
            {`Locked at open (${formatTime(t.created_at, undefined, true)})`}
          </span>
        </div>
        <blockquote className="italic whitespace-pre-wrap border-l-2 border-primary pl-space-md text-on-surface">
          {`“${t.entry_reason ?? ''}”`}
        </blockquote>
        <div className="flex items-center justify-between">
          <span className="eyebrow">Pre-trade checklist</span>
          <span className="font-mono text-[11px] text-outline">{`${ticks.ticked} / ${ticks.total} ticked`}</span>
        </div>
        <ChecklistView c={t.checklist} />
      </div>

      {/* Post-mortem */}
      <div className="panel flex flex-col gap-space-md">
        <div className="flex flex-wrap items-center justify-between gap-space-sm">
          <div className="flex items-center gap-2">
            <Icon name="psychology" size={18} className="text-primary glow-y" />
            <h3 className="font-headline-md text-headline-md">Post-mortem &amp; discipline</h3>
          </div>
          {!open && !t.needs_reflection && (
            <span
              className={classNames(
                'chip px-space-sm py-[3px] font-bold',
                t.followed_rules
                  ? 'bg-secondary/10 text-secondary shadow-[inset_0_0_0_1px_rgba(0,255,159,.4)]'
                  : 'bg-tertiary-container/15 text-tertiary shadow-[inset_0_0_0_1px_rgba(255,0,60,.5)]',
              )}
            >
              {`Followed rules: ${t.followed_rules ? 'YES' : 'NO'}`}
            </span>
          )}
        </div>
        {!open && t.needs_reflection ? (
          <p className="text-outline">Not logged yet. Use “complete the log” above.</p>
        ) : open ? (
          <p className="text-outline">Written when the trade closes.</p>
        ) : (
          <PostMortem t={t} mistakeTags={mistakeTags} />
        )}
      </div>

      <TradeScreenshots tradeId={t.id} />
      <TradeLibraryLinks t={t} />
      <TradeNotes key={t.id} t={t} />
      <div className="flex justify-end">
        <button
          type="button"
          className="flex items-center gap-1 font-mono text-[11px] text-outline hover:text-tertiary-container"
          onClick={() => ui.openDialog('deleteTrade', { tradeId: t.id })}
        >
          <Icon name="delete" size={14} />
          Delete trade
        </button>
      </div>
    </div>
  );
}

function PostMortem({ t, mistakeTags }: { t: Trade; mistakeTags: readonly string[] }) {
  const own = Array.isArray(t.mistake_tags) ? t.mistake_tags : [];
  const all = [...new Set([...mistakeTags, ...own])];
  return (
    <div className="flex flex-col gap-space-md">
      <p className="whitespace-pre-wrap">{t.reflection ?? ''}</p>
      <div className="eyebrow">Mistake tags</div>
      <div className="flex flex-wrap gap-space-sm" aria-label="Mistake tags">
        {own.length === 0 && (
          <span className="chip px-space-sm py-[3px] font-bold bg-secondary/10 text-secondary shadow-[inset_0_0_0_1px_rgba(0,255,159,.4)]">
            <Icon name="done_all" size={14} />
            Clean execution, no tags
          </span>
        )}
        {all.map((tag) => (
          <span
            key={tag}
            data-tagged={own.includes(tag) ? 'true' : 'false'}
            className={classNames(
              'chip px-space-sm py-[3px]',
              own.includes(tag)
                ? 'bg-tertiary-container/30 text-tertiary font-semibold'
                : 'bg-surface-container-high text-outline line-through',
            )}
          >
            {tag}
          </span>
        ))}
      </div>
      {t.rule_break_notes && t.rule_break_notes.trim() !== '' && (
        <div className="p-space-md bg-tertiary-container/15 shadow-[inset_0_0_0_1px_rgba(255,0,60,.5)] cut-sm">
          <div className="eyebrow !text-tertiary">Rule break note</div>
          <p className="whitespace-pre-wrap">{t.rule_break_notes}</p>
        </div>
      )}
    </div>
  );
}
