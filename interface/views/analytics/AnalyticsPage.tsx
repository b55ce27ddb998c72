'use client';
import Link from 'next/link';
import { useMemo, useState, type ReactNode } from 'react';
import {
  checklistStats,
  displayTz,
  equityCurve,
  excursionStats,
  mistakeStats,
  rulesAdherence,
  streakStats,
  type Account,
  type GroupRow,
  type TradeSummary,
} from '../../domain';
import {
  EmptyState,
  Icon,
  Segmented,
  Chip,
  classNames,
  currencySymbol,
  formatMoney,
  formatPct,
  formatR,
  pnlClass,
  useNow,
} from '../../frame';
import { NoAccountOnboarding } from '../../frame/NoAccountOnboarding';
import { useTourAutoStart } from '../../frame/tours/TourProvider';
import { useData } from '../../storage/DataProvider';
import { EquityChart, payoutMarkers } from '../dashboard/EquityChart';
import {
  BREAKDOWN_OPTIONS,
  RANGE_OPTIONS,
  breakdownOption,
  breakdownRows,
  cutoffIso,
  eligibleAccounts,
  filterTrades,
  groupLabel,
  holdText,
  streakText,
  type AnalyticsMode,
  type AnalyticsRange,
} from './analyticsModel';
import { PayoutsPanel } from './PayoutsPanel';
import type { IconName } from '@/frame/kit/iconNames';
import { accountTradesOf } from '@/storage/accountTrades';

const signed = (v: number | null | undefined, prefix: string) => formatMoney(v, { prefix, sign: true });

export function AnalyticsPage() {
  const { data } = useData();
  if (data.accounts.length === 0) return <NoAccountOnboarding />;
  return <AnalyticsView />;
}

export function AnalyticsView() {
  useTourAutoStart('analytics');
  const { data, activeAccount } = useData();
  const [mode, setModeState] = useState<AnalyticsMode>(() =>
    activeAccount?.type === 'backtest' ? 'backtest' : 'live',
  );
  const [filter, setFilter] = useState<string>(() => activeAccount?.id ?? 'all');
  const [range, setRange] = useState<AnalyticsRange>('ALL');
  const [breakdown, setBreakdown] = useState('session');
  const now = useNow(60_000);

  const eligible = useMemo(() => eligibleAccounts(data.accounts, mode), [data.accounts, mode]);
  const selected = filter === 'all' ? null : (eligible.find((a) => a.id === filter) ?? null);
  const prefix = currencySymbol(selected ?? eligible[0] ?? null);
  // The cut-off moves by the minute, so the memo below is not redone every second.
  const cutoff = cutoffIso(range, Math.floor(now.getTime() / 60_000) * 60_000);
  const filtered = useMemo(() => {
    const ids = new Set(selected ? [selected.id] : eligible.map((a) => a.id));
    return filterTrades(data.trades, ids, cutoff);
  }, [data.trades, selected, eligible, cutoff]);
  const closed = useMemo(() => filtered.filter((t) => t.status === 'closed'), [filtered]);
  const needsLog = filtered.filter((t) => t.needs_reflection).length;

  function setMode(next: AnalyticsMode) {
    setModeState(next);
    setFilter('all');
  }

  return (
    <div className="flex flex-col gap-3 stagger">
      <div className="panel flex flex-wrap items-center gap-3" data-tour="analytics-filters">
        <Icon name="monitoring" size={20} className="text-primary" />
        <h1 className="font-display text-[20px] font-bold uppercase tracking-wider">Analytics</h1>
        <label className="flex items-center gap-2 font-label-data text-label-data">
          <span id="analytics-account-label">Account:</span>
          <select
            className="field w-auto"
            aria-labelledby="analytics-account-label"
            value={selected ? selected.id : 'all'}
            onChange={(e) => setFilter(e.target.value)}
          >
            <option value="all">All {mode} accounts</option>
            {eligible.map((a) => (
              <option key={a.id} value={a.id}>
                {a.name}
              </option>
            ))}
          </select>
        </label>
        <Segmented
          options={[
            { value: 'live' as const, label: 'LIVE' },
            { value: 'backtest' as const, label: 'BACKTEST' },
          ]}
          value={mode}
          onChange={setMode}
        />
        <div className="ml-auto flex items-center gap-3">
          {needsLog > 0 && (
            <Link href="/trades/" className="chip px-2 py-1 bg-warn/10 text-warn flex items-center gap-1">
              <Icon name="edit_note" size={14} />
              {needsLog} imported trade{needsLog === 1 ? '' : 's'} need a log
            </Link>
          )}
          <Segmented options={RANGE_OPTIONS} value={range} onChange={setRange} />
        </div>
      </div>

      {closed.length === 0 ? (
        <EmptyState
          icon="monitoring"
          title="No closed trades yet"
          text="Analytics fill in as you close trades (or import them from MT5 / TradeLocker on the Trades page)."
        />
      ) : (
        <Panels
          filtered={filtered}
          closed={closed}
          prefix={prefix}
          breakdown={breakdown}
          setBreakdown={setBreakdown}
          checklistItems={data.settings.checklist_items.filter((i) => i.enabled)}
        />
      )}

      {closed.length > 0 &&
        (selected ? (
          <EquityAndPayouts acc={selected} prefix={prefix} />
        ) : (
          <div className="panel flex items-center gap-2 text-outline">
            <Icon name="info" />
            Pick a single account to see its equity curve with the drawdown floor and payouts.
          </div>
        ))}

      {closed.length > 0 && (
        <div className="flex justify-end">
          <Chip tone="muted">Times in {displayTz} · days by each account&apos;s trading day</Chip>
        </div>
      )}
    </div>
  );
}

function PanelTitle({
  icon,
  title,
  right,
  className,
}: {
  icon: IconName;
  title: string;
  right?: ReactNode;
  className?: string;
}) {
  return (
    <div className={classNames('flex flex-wrap items-center gap-2 mb-3', className)}>
      <Icon name={icon} size={18} className="text-primary" />
      <h2 className="font-display font-bold uppercase tracking-wider text-[14px]">{title}</h2>
      {right && <div className="ml-auto">{right}</div>}
    </div>
  );
}

type PanelsProps = {
  filtered: ReturnType<typeof filterTrades>;
  closed: ReturnType<typeof filterTrades>;
  prefix: string;
  breakdown: string;
  setBreakdown: (v: string) => void;
  checklistItems: Parameters<typeof checklistStats>[1];
};

function Panels({ filtered, closed, prefix, breakdown, setBreakdown, checklistItems }: PanelsProps) {
  // A breakdown switch redraws the page; only its own table needs computing again.
  const adherence = useMemo(() => rulesAdherence(filtered), [filtered]);
  const mistakes = useMemo(() => mistakeStats(filtered), [filtered]);
  const streaks = useMemo(() => streakStats(filtered), [filtered]);
  const checklistKey = JSON.stringify(checklistItems);
  const checklist = useMemo(() => checklistStats(filtered, checklistItems), [filtered, checklistKey]); // eslint-disable-line react-hooks/exhaustive-deps
  const excursions = useMemo(() => excursionStats(closed), [closed]);
  const rows = useMemo(() => breakdownRows(filtered, breakdown), [filtered, breakdown]);
  const option = breakdownOption(breakdown);
  const costly = adherence.broken.total > 0 && adherence.costOfBreaksUsd < 0;
  const maxMistakeR = mistakes.reduce((m, r) => Math.max(m, Math.abs(r.totalR)), 0);

  return (
    <>
      <section
        className={classNames('panel', costly && 'panel-red')}
        data-tour="analytics-discipline"
        aria-label="Rule discipline"
      >
        <PanelTitle
          icon="gavel"
          title="Rule discipline"
          right={
            adherence.broken.total > 0 ? (
              <span className="font-label-data text-label-data">
                Breaking rules cost you{' '}
                <b className={classNames(pnlClass(adherence.costOfBreaksUsd), 'glow-r')}>
                  {signed(adherence.costOfBreaksUsd, prefix)}
                </b>
                {' · '}
                {formatR(adherence.costOfBreaksR, 1)}
              </span>
            ) : undefined
          }
        />
        <div className="grid md:grid-cols-2 gap-3">
          <RulesCard title="Followed my rules" s={adherence.followed} tone="g" prefix={prefix} />
          <RulesCard title="Broke my rules" s={adherence.broken} tone="r" prefix={prefix} />
        </div>
        {adherence.unanswered > 0 && (
          <p className="mt-2 text-[12px] text-outline">
            {adherence.unanswered} closed trade(s) without a rules answer (imported, not completed yet).
          </p>
        )}
      </section>

      <div className="grid xl:grid-cols-5 gap-3">
        <section className="panel xl:col-span-2" aria-label="Mistake cost">
          <PanelTitle icon="money_off" title="Mistake cost" />
          {mistakes.length === 0 ? (
            <EmptyState
              icon="verified"
              title="No mistake tags logged"
              text="Tags you pick when closing a trade show up here, ranked by what they cost."
            />
          ) : (
            <ul className="flex flex-col gap-2">
              {mistakes.map((m) => (
                <li key={m.tag} className="flex flex-col gap-1">
                  <div className="flex flex-wrap items-baseline gap-2 font-label-data text-label-data">
                    <span className="uppercase font-bold">{m.tag}</span>
                    <span className="text-outline">
                      {m.count}× · avg {formatR(m.avgR, 2)} ·{' '}
                    </span>
                    <span className={pnlClass(m.totalR)}>{formatR(m.totalR, 1)}</span>
                    <span className={pnlClass(m.netPnl)}>{signed(m.netPnl, prefix)}</span>
                  </div>
                  <div className="h-1.5 bg-surface-container-lowest">
                    <div
                      className={m.totalR < 0 ? 'h-full bg-tertiary-container' : 'h-full bg-secondary'}
                      style={{ width: `${maxMistakeR > 0 ? (Math.abs(m.totalR) / maxMistakeR) * 100 : 0}%` }}
                    />
                  </div>
                </li>
              ))}
            </ul>
          )}
        </section>
        <section className="panel xl:col-span-3" data-tour="analytics-breakdown" aria-label="Records">
          <PanelTitle icon="military_tech" title="Records" />
          <div className="grid grid-cols-2 md:grid-cols-4 gap-2">
            <Tile label="Win streak" value={String(streaks.maxWinStreak)} caption="max in a row" tone="g" />
            <Tile label="Loss streak" value={String(streaks.maxLossStreak)} caption="max in a row" tone="r" />
            <Tile
              label="Current"
              value={streakText(streaks.current)}
              caption="latest streak"
              tone={streaks.current?.kind === 'win' ? 'g' : streaks.current?.kind === 'loss' ? 'r' : undefined}
            />
            <Tile
              label="Largest loss"
              value={formatR(streaks.largestLossR)}
              caption={formatMoney(streaks.largestLossUsd, { prefix })}
              tone="r"
            />
            <Tile
              label="Largest win"
              value={formatR(streaks.largestWinR)}
              caption={signed(streaks.largestWinUsd, prefix)}
              tone="g"
            />
            <Tile
              label="Avg hold"
              value={holdText(streaks.avgHoldMin)}
              caption={`longest ${holdText(streaks.longestHoldMin)}`}
            />
            <Tile label="Avg hold · wins" value={holdText(streaks.avgHoldWinMin)} caption="winners" tone="g" />
            <Tile label="Avg hold · losses" value={holdText(streaks.avgHoldLossMin)} caption="losers" tone="r" />
          </div>
        </section>
      </div>

      <section className="panel" aria-label="Edge by condition">
        <PanelTitle
          icon="stacked_bar_chart"
          title="Edge by condition"
          right={
            <Segmented
              options={BREAKDOWN_OPTIONS.map((o) => ({ value: o.value, label: o.label }))}
              value={breakdown}
              onChange={setBreakdown}
            />
          }
        />
        <GroupStatsTable rows={rows} prefix={prefix} first={option.label} />
      </section>

      <section className="panel overflow-x-auto" aria-label="Checklist items">
        <PanelTitle icon="fact_check" title="Checklist items: ticked vs not" />
        <table className="w-full font-label-data text-label-data">
          <thead>
            <tr className="text-left text-outline">
              {[
                'Item',
                'Ticked · trades',
                'Win rate',
                'Expectancy',
                'Not ticked · trades',
                'Win rate',
                'Expectancy',
                'Edge of ticking',
              ].map((h, i) => (
                <th key={i} className="eyebrow py-1 pr-2 font-normal">
                  {h}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {checklist.map((row) => {
              const edge =
                row.ticked.expectancyR != null && row.unticked.expectancyR != null
                  ? row.ticked.expectancyR - row.unticked.expectancyR
                  : null;
              return (
                <tr
                  key={row.item}
                  className={classNames('border-t border-white/5', row.item === 'all' && 'bg-primary/5')}
                >
                  <td className="py-1 pr-2">{row.label}</td>
                  <td className="py-1 pr-2">{row.ticked.trades}</td>
                  <td className="py-1 pr-2">{pctOrDash(row.ticked.winRate)}</td>
                  <td className={classNames('py-1 pr-2', pnlClass(row.ticked.expectancyR))}>
                    {formatR(row.ticked.expectancyR)}
                  </td>
                  <td className="py-1 pr-2 text-outline">{row.unticked.trades}</td>
                  <td className="py-1 pr-2 text-outline">{pctOrDash(row.unticked.winRate)}</td>
                  <td className={classNames('py-1 pr-2', pnlClass(row.unticked.expectancyR))}>
                    {formatR(row.unticked.expectancyR)}
                  </td>
                  <td className={classNames('py-1 pr-2 font-bold', pnlClass(edge))}>
                    {edge == null ? '—' : formatR(edge)}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </section>

      <ExcursionPanel ex={excursions} closedCount={closed.length} />
    </>
  );
}

function pctOrDash(rate: number | null): string {
  return rate == null ? '—' : formatPct(rate * 100, 1);
}

const TONE_TEXT = { g: 'text-secondary', r: 'text-tertiary-container', a: 'text-warn', y: 'text-primary' } as const;

function Tile({
  label,
  value,
  caption,
  tone,
}: {
  label: string;
  value: string;
  caption: string;
  tone?: keyof typeof TONE_TEXT;
}) {
  return (
    <div className="bg-black/30 p-2 flex flex-col">
      <span className="eyebrow">{label}</span>
      <span
        className={classNames(
          'font-metric-large text-[20px] font-bold uppercase',
          tone ? TONE_TEXT[tone] : 'text-on-surface',
        )}
      >
        {value}
      </span>
      <span className="font-label-micro text-label-micro text-outline">{caption}</span>
    </div>
  );
}

export function RulesCard({
  title,
  s,
  tone,
  prefix,
}: {
  title: string;
  s: TradeSummary;
  tone: 'g' | 'r';
  prefix: string;
}) {
  const colour = tone === 'g' ? 'text-secondary' : 'text-tertiary-container';
  const outline =
    tone === 'g' ? 'shadow-[inset_0_0_0_1px_rgba(0,255,159,.35)]' : 'shadow-[inset_0_0_0_1px_rgba(255,0,60,.4)]';
  const glow = s.netPnl > 0 ? 'glow-g' : s.netPnl < 0 ? 'glow-r' : '';
  return (
    <div className={classNames('p-3 bg-black/30 flex flex-col gap-2', outline)} aria-label={title}>
      <div className="flex items-center justify-between">
        <span className={classNames('font-display font-bold uppercase tracking-wider text-[13px]', colour)}>
          {title}
        </span>
        <span className="font-label-data text-label-data text-outline">{s.total} trades</span>
      </div>
      <span className={classNames('font-metric-display text-metric-display font-bold', pnlClass(s.netPnl), glow)}>
        {s.total === 0 ? '—' : signed(s.netPnl, prefix)}
      </span>
      <div className="grid grid-cols-3 gap-2 font-label-data text-label-data">
        <div>
          <div className="eyebrow">Win rate</div>
          {pctOrDash(s.winRate)}
        </div>
        <div>
          <div className="eyebrow">Expectancy</div>
          <span className={pnlClass(s.expectancyR)}>{formatR(s.expectancyR)}</span>
        </div>
        <div>
          <div className="eyebrow">Total R</div>
          <span className={pnlClass(s.totalR)}>{formatR(s.totalR, 1)}</span>
        </div>
      </div>
    </div>
  );
}

export function DivergingBar({ value, max }: { value: number; max: number }) {
  const share = max > 0 ? Math.min(1, Math.abs(value) / max) : 0;
  const width = `${50 * share}%`;
  const right = value >= 0;
  return (
    <div className="relative h-2 bg-surface-container-lowest" aria-hidden="true">
      <div className="absolute top-0 bottom-0 left-1/2 w-px bg-white/20" />
      <div
        className={classNames(
          'absolute top-0 bottom-0',
          right ? 'left-1/2 bg-secondary shadow-glow-g' : 'right-1/2 bg-tertiary-container shadow-glow-r',
        )}
        style={{ width }}
      />
    </div>
  );
}

export function GroupStatsTable({
  rows,
  prefix,
  first = 'Group',
}: {
  rows: GroupRow[];
  prefix: string;
  first?: string;
}) {
  if (rows.length === 0) return <EmptyState icon="query_stats" title="No closed trades in this filter" />;
  const max = rows.reduce((m, r) => Math.max(m, Math.abs(r.totalR)), 0);
  return (
    <div className="overflow-x-auto">
      <table className="w-full font-label-data text-label-data" aria-label={`${first} breakdown`}>
        <thead>
          <tr className="text-left">
            {[first, 'Trades', 'Win rate', 'Expectancy', 'Total R'].map((h) => (
              <th key={h} className="eyebrow py-1 pr-2 font-normal">
                {h}
              </th>
            ))}
            <th className="eyebrow py-1 pr-2 font-normal w-[28%]">R contribution</th>
            <th className="eyebrow py-1 pr-2 font-normal">Net $</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((r) => (
            <tr key={r.key} className="border-t border-white/5">
              <td className="py-1 pr-2 uppercase font-bold">{groupLabel(r.key)}</td>
              <td className="py-1 pr-2">
                {r.trades} ({r.wins}W/{r.losses}L)
              </td>
              <td className="py-1 pr-2">{pctOrDash(r.winRate)}</td>
              <td className={classNames('py-1 pr-2 font-bold', pnlClass(r.expectancyR))}>
                {formatR(r.expectancyR, 2)}
              </td>
              <td className={classNames('py-1 pr-2', pnlClass(r.totalR))}>{formatR(r.totalR, 1)}</td>
              <td className="py-1 pr-2">
                <DivergingBar value={r.totalR} max={max} />
              </td>
              <td className={classNames('py-1 pr-2', pnlClass(r.netPnl))}>{signed(r.netPnl, prefix)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

function ExcursionPanel({ ex, closedCount }: { ex: ReturnType<typeof excursionStats>; closedCount: number }) {
  const flagged = ex.items.filter((i) => i.flags.length > 0).slice(0, 12);
  return (
    <section className="panel" aria-label="MAE / MFE">
      <PanelTitle
        icon="swap_vert"
        title="MAE / MFE: stops & targets"
        right={
          <span className="font-label-micro text-label-micro text-outline">
            {ex.covered} of {closedCount} closed trades have max adverse / favorable prices
          </span>
        }
      />
      {ex.covered === 0 ? (
        <EmptyState
          icon="swap_vert"
          title="No excursion data yet"
          text="Enter the max adverse and max favorable price on a trade (Trades → trade detail → Trade notes). They show how close winners came to the stop and how far trades ran."
        />
      ) : (
        <div className="grid lg:grid-cols-3 gap-4">
          <div className="grid grid-cols-2 gap-2 content-start">
            <Tile
              label="Tight stops"
              value={String(ex.tightStops)}
              caption="winners within 0.2R of the stop"
              tone={ex.tightStops > 0 ? 'a' : 'g'}
            />
            <Tile
              label="Greedy targets"
              value={String(ex.greedyTargets)}
              caption="reached 80% of TP, then lost"
              tone={ex.greedyTargets > 0 ? 'a' : 'g'}
            />
            <Tile label="Avg winner MAE" value={formatR(ex.avgWinnerMaeR)} caption="heat taken by winners" />
            <Tile label="Avg loser MFE" value={formatR(ex.avgLoserMfeR)} caption="profit seen by losers" />
            <Tile
              label="Avg capture"
              value={ex.avgCapture == null ? '—' : formatPct(ex.avgCapture * 100, 0)}
              caption="realized R ÷ MFE (winners)"
              tone="y"
            />
          </div>
          <ShareBars
            title="How often price reached each target (MFE)"
            rows={ex.targetHit.map((h) => ({ label: `${h.r}R`, share: h.share }))}
            bar="bg-primary"
            labelClass="text-primary"
            note="A target hit less than ~40% of the time is likely too greedy for your entries."
          />
          <div className="flex flex-col gap-2">
            <ShareBars
              title="How close winners came to the stop (MAE)"
              rows={ex.winnerMae.map((h) => ({ label: `≥${h.r}R`, share: h.share }))}
              bar="bg-tertiary-container"
              note="Many winners near 1R of heat means the stop has little room: it may be too tight."
            />
            {flagged.length > 0 && (
              <div className="flex flex-wrap gap-1">
                {flagged.map((i) => {
                  const tight = i.flags.includes('tight_stop');
                  return (
                    <Link key={i.id} href={`/trades/?id=${encodeURIComponent(i.id)}`}>
                      <Chip tone={tight ? 'amber' : 'red'}>
                        {tight ? 'TIGHT' : 'GREEDY'} · {formatR(i.realizedR)}
                      </Chip>
                    </Link>
                  );
                })}
              </div>
            )}
          </div>
        </div>
      )}
    </section>
  );
}

function ShareBars({
  title,
  rows,
  bar,
  labelClass,
  note,
}: {
  title: string;
  rows: { label: string; share: number | null }[];
  bar: string;
  labelClass?: string;
  note: string;
}) {
  return (
    <div className="flex flex-col gap-1">
      <div className="eyebrow">{title}</div>
      {rows.map((r) => (
        <div key={r.label} className="flex items-center gap-2 font-label-data text-label-data">
          <span className={classNames('w-12', labelClass)}>{r.label}</span>
          <div className="flex-1 h-2 bg-surface-container-lowest">
            <div className={classNames('h-full', bar)} style={{ width: `${(r.share ?? 0) * 100}%` }} />
          </div>
          <span className="w-10 text-right">{r.share == null ? '—' : formatPct(r.share * 100, 0)}</span>
        </div>
      ))}
      <p className="text-[12px] text-outline">{note}</p>
    </div>
  );
}

function EquityAndPayouts({ acc, prefix }: { acc: Account; prefix: string }) {
  const { data } = useData();
  const points = useMemo(() => {
    const trades = accountTradesOf(data.trades, acc.id);
    let curve: ReturnType<typeof equityCurve> = [];
    try {
      curve = equityCurve(trades, acc);
    } catch {
      curve = [];
    }
    return curve.map((p, i) => ({
      i,
      t: p.t,
      equity: p.equity,
      floor: acc.type === 'prop' ? p.floor : null,
      pnl: p.pnl,
      r: p.r,
    }));
  }, [data.trades, acc]);
  const payouts = data.payouts.filter((p) => p.account_id === acc.id);
  const markers = payoutMarkers(points, payouts, prefix);
  return (
    <div className="grid xl:grid-cols-3 gap-3">
      <section className="panel xl:col-span-2" aria-label="Equity">
        <PanelTitle icon="ssid_chart" title={`Equity · ${acc.name}`} />
        <div className="min-h-[280px]">
          <EquityChart
            points={points}
            start={acc.starting_balance}
            prefix={prefix}
            showFloor={acc.type === 'prop'}
            markers={markers}
          />
        </div>
      </section>
      <PayoutsPanel acc={acc} />
    </div>
  );
}
