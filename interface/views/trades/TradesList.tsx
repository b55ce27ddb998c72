'use client';
// Filters, statistics strip, the paged trade table and the cumulative P&L of the filtered trades.
import { memo, useCallback, useEffect, useMemo, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import { Area, AreaChart, ResponsiveContainer, YAxis } from 'recharts';
import { displayTz, summarizeTrades, tzLabel, type Account, type Trade } from '@/domain';
import { useData } from '@/storage/DataProvider';
import { useUiActions } from '@/frame/UiProvider';
import { TradeFilterPanel } from './TradeFilterPanel';
import { DirectionBadge, EmptyState, Icon, Metric, ResultBadge, type MetricProps } from '@/kit';
import {
  DASH,
  classNames,
  currencySymbol,
  formatFixed2,
  formatMoney,
  formatPct,
  formatPrice,
  formatR,
  formatShortDateTime,
  pnlClass,
} from '@/kit/format';
import {
  INITIAL_FILTERS,
  PAGE_SIZE,
  cumulativePnl,
  filterTrades,
  needsLogCount,
  pageSlice,
  sortNewestFirst,
  thinCurve,
  type TradeFilters,
} from './tradeFilters';

export interface TradesListProps {
  trades: readonly Trade[];
  filters: TradeFilters;
  setFilters: Dispatch<SetStateAction<TradeFilters>>;
  selectedId: string | null;
  onSelect: (id: string) => void;
}

const sessionText = (s: string | null) => (s === 'NY' ? 'New York' : s || DASH);

export function TradesList({ trades, filters, setFilters, selectedId, onSelect }: TradesListProps) {
  const { data, accountsById, instrumentsById } = useData();
  const { openDialog } = useUiActions();

  // Sorted once per journal version. A letter typed in the search shows in its own frame: the
  // box hands its text over once that frame is painted (see the search box), so typing never
  // waits for the list. Any other filter redraws the list in the same frame as its control: a
  // second frame would only add one more paint of the page before the list shows.
  const zone = displayTz;
  // A new object only when what the list shows changes. Keyed by its texts (every filter is
  // one), so a filter added later is never left out.
  const shownKey = JSON.stringify(filters);
  const shownFilters = useMemo<TradeFilters>(() => JSON.parse(shownKey) as TradeFilters, [shownKey]);
  // Kept per trade list by sortNewestFirst itself.
  const sorted = sortNewestFirst(trades);
  const filtered = useMemo(
    () => filterTrades(sorted, shownFilters, { zone, sorted: true }),
    [sorted, shownFilters, zone],
  );
  const stats = useMemo(() => summarizeTrades(filtered), [filtered]);
  const closed = useMemo(() => filtered.filter((t) => t.status === 'closed'), [filtered]);
  const followed = useMemo(() => closed.filter((t) => t.followed_rules === true).length, [closed]);
  const curve = useMemo(() => cumulativePnl(filtered, sorted), [filtered, sorted]);
  const waiting = useMemo(() => needsLogCount(trades, shownFilters.account), [trades, shownFilters.account]);

  const filterAccount: Account | undefined =
    shownFilters.account === 'all' ? data.accounts[0] : accountsById.get(shownFilters.account);
  const prefix = currencySymbol(filterAccount);
  const adherence = closed.length ? followed / closed.length : null;

  // Deletions and narrower filters can leave the stored page past the end: always show a page that exists.
  // The page belongs to the filters it was chosen under: new filters start again at the first page.
  const [paging, setPaging] = useState({ of: shownFilters, page: 0 });
  const page = paging.of === shownFilters ? paging.page : 0;
  const setPage = useCallback((next: number) => setPaging({ of: shownFilters, page: next }), [shownFilters]);
  const view = pageSlice(filtered, page);

  // A newly selected trade (a link from another page, for example) shows on its page of the list.
  const pendingJump = useRef<string | null>(selectedId);
  useEffect(() => {
    pendingJump.current = selectedId;
  }, [selectedId]);
  useEffect(() => {
    const id = pendingJump.current;
    if (!id) return;
    const at = filtered.findIndex((t) => t.id === id);
    if (at < 0) return;
    pendingJump.current = null;
    setPage(Math.floor(at / PAGE_SIZE));
  }, [filtered, selectedId, setPage]);

  const onDelete = useCallback((tradeId: string) => openDialog('deleteTrade', { tradeId }), [openDialog]);

  const update = useCallback(
    (patch: Partial<TradeFilters>) => {
      pendingJump.current = null;
      setFilters((f) => ({ ...f, ...patch }));
    },
    [setFilters],
  );
  const reset = useCallback(() => {
    pendingJump.current = null;
    setFilters({ ...INITIAL_FILTERS });
  }, [setFilters]);

  const accountOptions = useMemo(
    () => [['all', 'All accounts'] as const, ...data.accounts.map((a) => [a.id, a.name] as const)],
    [data.accounts],
  );
  const instrumentOptions = useMemo(
    () => [['all', 'All'] as const, ...data.instruments.map((i) => [i.id, i.symbol] as const)],
    [data.instruments],
  );

  return (
    <div className="flex flex-col gap-space-lg">
      <TradeFilterPanel
        filters={shownFilters}
        accountOptions={accountOptions}
        instrumentOptions={instrumentOptions}
        waiting={waiting}
        onFilter={update}
        onReset={reset}
      />

      {/* Statistics strip */}
      <div
        className="panel flex flex-wrap gap-x-space-lg gap-y-space-md"
        data-tour="trades-stats"
        aria-label="Statistics of the filtered trades"
      >
        <StatCell
          label="Sample"
          value={String(filtered.length)}
          sub={`trades (${filtered.length - closed.length} open)`}
        />
        <StatCell
          label="Net realized P&L"
          value={formatMoney(stats.netPnl, { prefix, sign: true })}
          valueClass={pnlClass(stats.netPnl)}
          sub={shownFilters.account === 'all' ? 'mixed accounts' : undefined}
        />
        <StatCell
          label={`Win rate (${stats.wins}W / ${stats.losses}L)`}
          value={stats.winRate === null ? DASH : formatPct(100 * stats.winRate)}
          valueClass="text-secondary"
          sub={stats.profitFactor !== null ? `${stats.profitFactor.toFixed(2)} PF` : undefined}
        />
        <StatCell
          label="Expectancy / Avg R"
          value={formatR(stats.expectancyR)}
          valueClass={
            stats.expectancyR !== null && stats.expectancyR < 0 ? 'text-tertiary-container' : 'text-secondary'
          }
          sub={`avg ${formatR(stats.avgR)}`}
        />
        <StatCell
          label="Rule adherence"
          value={adherence === null ? DASH : formatPct(100 * adherence)}
          sub={closed.length ? `(${followed}/${closed.length} clean)` : undefined}
        />
      </div>

      {/* List */}
      <div className="panel">
        {filtered.length === 0 ? (
          <EmptyState
            icon="manage_search"
            title={trades.length ? 'No trades match these filters' : 'No trades logged yet'}
            text={
              trades.length
                ? 'Loosen the filters or reset them.'
                : 'Open your first trade from the top bar (+ Trade) or the dashboard.'
            }
          />
        ) : (
          <>
            <div className="overflow-x-auto">
              <table className="w-full font-mono text-[11px] whitespace-nowrap">
                <thead>
                  <tr className="eyebrow h-8 border-b border-white/10">
                    <th className="th !px-[4px]">{`Date / ${tzLabel()}`}</th>
                    <th className="th !px-[4px]">Inst</th>
                    <th className="th !px-[4px]">Dir</th>
                    <th className="th !px-[4px]">Session</th>
                    <th className="th !px-[4px] !text-right">Lots</th>
                    <th className="th !px-[4px] !text-right">Entry → Exit</th>
                    <th className="th !px-[4px] !text-right">R</th>
                    <th className="th !px-[4px] !text-right">Net P&amp;L</th>
                    <th className="th !px-[4px]">Result</th>
                    <th className="th !px-[4px]">
                      <span className="sr-only">Actions</span>
                    </th>
                  </tr>
                </thead>
                <tbody>
                  {view.rows.map((t) => (
                    <TradeRow
                      key={t.id}
                      t={t}
                      selected={t.id === selectedId}
                      symbol={instrumentsById.get(t.instrument_id)?.symbol ?? DASH}
                      decimals={instrumentsById.get(t.instrument_id)?.price_decimals}
                      prefix={currencySymbol(accountsById.get(t.account_id))}
                      onSelect={onSelect}
                      onDelete={onDelete}
                    />
                  ))}
                </tbody>
              </table>
            </div>
            <div className="flex items-center justify-between gap-space-md pt-space-md font-mono text-[11px] text-outline">
              <span>{`Showing ${view.first}-${view.last} of ${filtered.length} trades`}</span>
              <div className="flex items-center gap-space-sm">
                <button
                  type="button"
                  className="btn-ghost !px-2"
                  aria-label="Previous page"
                  disabled={view.index === 0}
                  onClick={() => setPage(view.index - 1)}
                >
                  <Icon name="chevron_left" size={16} />
                </button>
                <span>{`${view.index + 1} / ${view.pages}`}</span>
                <button
                  type="button"
                  className="btn-ghost !px-2"
                  aria-label="Next page"
                  disabled={view.index >= view.pages - 1}
                  onClick={() => setPage(view.index + 1)}
                >
                  <Icon name="chevron_right" size={16} />
                </button>
              </div>
            </div>
          </>
        )}
      </div>

      {curve.length > 1 && <CumulativePanel curve={curve} closedCount={closed.length} prefix={prefix} />}
    </div>
  );
}

/**
 * A figure of the statistics strip, found by its label. Cells take the width of what they show
 * and share what is left, so a long figure moves its neighbours to a second row instead of being cut.
 */
function StatCell({ label, valueClass, ...figure }: MetricProps & { label: string }) {
  return (
    <Metric
      {...figure}
      label={label}
      groupLabel={label}
      className="flex-auto whitespace-nowrap"
      valueClass={valueClass}
    />
  );
}

interface TradeRowProps {
  t: Trade;
  selected: boolean;
  symbol: string;
  decimals: number | undefined;
  prefix: string;
  onSelect: (id: string) => void;
  onDelete: (id: string) => void;
}

// Rows re-render only when their own trade or selection changes, so a keystroke in the
// search box redraws at most one page of rows.
const TradeRow = memo(function TradeRow({ t, selected, symbol, decimals, prefix, onSelect, onDelete }: TradeRowProps) {
  const instrument = decimals === undefined ? null : { price_decimals: decimals };
  const open = t.status === 'open';
  return (
    <tr
      tabIndex={0}
      data-trade-id={t.id}
      aria-current={selected ? 'true' : undefined}
      className={classNames(
        'group h-9 border-b border-white/5 cursor-pointer outline-none focus-visible:outline focus-visible:outline-1 focus-visible:outline-primary focus-visible:-outline-offset-1',
        // A shade under the raised surface, so that red figures stay readable on the selected row.
        selected ? 'bg-surface-container shadow-[inset_3px_0_0_#fcee0a]' : 'hover:bg-white/[.03]',
      )}
      onClick={() => onSelect(t.id)}
      onKeyDown={(e) => {
        if (e.target !== e.currentTarget) return;
        if (e.key === 'Enter' || e.key === ' ') {
          e.preventDefault();
          onSelect(t.id);
        }
      }}
    >
      <td className="px-[4px] whitespace-nowrap">
        {open && (
          <span
            className="inline-block w-1.5 h-1.5 mr-1.5 rounded-full bg-secondary animate-pulse align-middle"
            role="img"
            aria-label="Open"
          />
        )}
        {formatShortDateTime(t.open_time)}
      </td>
      <td className="px-[4px] font-bold">{symbol}</td>
      <td className="px-[4px]">
        <DirectionBadge direction={t.direction} />
      </td>
      <td className="px-[4px] text-on-surface-variant">{sessionText(t.session)}</td>
      <td className="px-[4px] text-right">{formatFixed2(t.lots)}</td>
      <td className="px-[4px] text-right">{`${formatPrice(t.entry, instrument)} → ${formatPrice(t.exit, instrument)}`}</td>
      <td className={classNames('px-[4px] text-right', pnlClass(t.r_multiple))}>{formatR(t.r_multiple)}</td>
      <td className={classNames('px-[4px] text-right whitespace-nowrap', pnlClass(t.pnl_usd))}>
        {open ? DASH : formatMoney(t.pnl_usd, { prefix, sign: true })}
      </td>
      <td className="px-[4px]">
        <span className="inline-flex flex-wrap items-center gap-1">
          <ResultBadge result={t.result} />
          {t.followed_rules === false && <Icon name="warning" size={14} className="text-tertiary-container" />}
          {t.needs_reflection && (
            <span className="chip px-1 text-[10px] font-bold bg-warn/10 text-warn shadow-[inset_0_0_0_1px_rgba(255,157,0,.45)]">
              NEEDS LOG
            </span>
          )}
        </span>
      </td>
      <td className="px-[4px] text-right">
        <button
          type="button"
          title="Delete trade"
          aria-label="Delete trade"
          className={classNames(
            'p-1 text-outline hover:text-tertiary-container hover:opacity-100 focus-visible:opacity-100',
            selected ? 'opacity-100' : 'opacity-40',
          )}
          onClick={(e) => {
            e.stopPropagation();
            onDelete(t.id);
          }}
          onKeyDown={(e) => e.stopPropagation()}
        >
          <Icon name="delete" size={16} />
        </button>
      </td>
    </tr>
  );
});

const CumulativePanel = memo(function CumulativePanel({
  curve,
  closedCount,
  prefix,
}: {
  curve: { v: number }[];
  closedCount: number;
  prefix: string;
}) {
  const last = curve[curve.length - 1].v;
  const drawn = useMemo(() => thinCurve(curve), [curve]);
  return (
    <div className="panel flex flex-col gap-space-sm" aria-label="Cumulative P&L">
      <div className="flex items-center justify-between gap-space-md">
        <div className="flex items-center gap-2">
          <Icon name="monitoring" size={18} className="text-primary glow-y" />
          <h3 className="font-headline-md text-headline-md">{`Cumulative P&L (filtered, ${closedCount} closed)`}</h3>
        </div>
        <span
          className={classNames(
            'chip px-space-sm py-[3px] font-mono font-bold',
            last >= 0 ? 'bg-secondary-container/15 text-secondary' : 'bg-error-container/30 text-error',
          )}
        >
          {formatMoney(last, { prefix, sign: true })}
        </span>
      </div>
      <div className="h-24">
        <ResponsiveContainer width="100%" height="100%">
          <AreaChart data={drawn} margin={{ top: 4, right: 4, bottom: 4, left: 4 }}>
            <defs>
              <linearGradient id="tg" x1="0" y1="0" x2="0" y2="1">
                <stop offset="0%" stopColor="#00ff9f" stopOpacity={0.3} />
                <stop offset="100%" stopColor="#00ff9f" stopOpacity={0} />
              </linearGradient>
            </defs>
            <YAxis hide domain={['dataMin', 'dataMax']} />
            <Area
              type="monotone"
              dataKey="v"
              stroke="#00ff9f"
              strokeWidth={1.5}
              fill="url(#tg)"
              isAnimationActive={false}
            />
          </AreaChart>
        </ResponsiveContainer>
      </div>
    </div>
  );
});
