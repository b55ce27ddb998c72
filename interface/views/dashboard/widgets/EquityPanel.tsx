'use client';
import { useEffect, useId, useMemo, useState } from 'react';
import { equityCurveClock, summarizeTrades, type Account } from '@/domain';
import { EmptyState, Icon, Metric, Segmented } from '@/kit';
import { currencySymbol, formatMoney, formatPct, formatR } from '@/kit/format';
import { accountTradesOf } from '@/storage/accountTrades';
import { useData } from '@/storage/DataProvider';
import { EquityChart, payoutMarkers } from '@/views/shared/EquityChart';
import { accountSeries } from '@/views/shared/equityPoints';
import {
  chartWindow,
  combinedSeries,
  distinctDays,
  inScope,
  rangeStart,
  windowTrades,
  type RangeKey,
  type Scope,
} from './equitySeries';
import { TradeLedger } from './TradeLedger';

const RANGE_OPTIONS: { value: RangeKey; label: string }[] = [
  { value: '7D', label: 'Last 7D' },
  { value: '30D', label: '30D' },
  { value: '90D', label: '90D' },
  { value: 'ALL', label: 'All time' },
];

function scopeOf(account: Pick<Account, 'type'>): Scope {
  return account.type === 'backtest' ? 'backtest' : 'live';
}

/** One account's (or a whole scope's) curve, tiles and latest trades over a chosen range. */
export function EquityPanel({ active }: { active: Account }) {
  const { data } = useData();
  const [scope, setScope] = useState<Scope>(() => scopeOf(active));
  const [selected, setSelected] = useState<string>(active.id);
  const [range, setRange] = useState<RangeKey>('ALL');
  const selectId = useId();

  // Another active account starts the panel afresh: its own scope, itself, the whole range.
  const { id: activeId, type: activeType } = active;
  useEffect(() => {
    setScope(scopeOf({ type: activeType }));
    setSelected(activeId);
    setRange('ALL');
  }, [activeId, activeType]);

  const accounts = useMemo(() => data.accounts.filter((a) => !a.archived && inScope(a, scope)), [data.accounts, scope]);
  const account = selected === 'all' ? null : (data.accounts.find((a) => a.id === selected) ?? null);
  const trades = useMemo(() => {
    // The account's own list, shared with the header and the rule cards.
    if (account) return accountTradesOf(data.trades, account.id);
    const ids = new Set(accounts.map((a) => a.id));
    return data.trades.filter((t) => ids.has(t.account_id));
  }, [data.trades, account, accounts]);

  const now = new Date();
  const start = rangeStart(range, now);
  // All time has no start, so these hold until the trades change; a rolling range renews them.
  const windowed = useMemo(() => windowTrades(trades, start), [trades, start]);
  const stats = useMemo(() => summarizeTrades(windowed), [windowed]);
  const days = useMemo(() => distinctDays(windowed), [windowed]);

  // Accounts of different currencies are added as plain numbers; no one symbol then fits the sum.
  const symbols = [...new Set(accounts.map((a) => currencySymbol(a)))];
  const mixed = !account && symbols.length > 1;
  const prefix = account ? currencySymbol(account) : mixed ? '' : currencySymbol(accounts[0]);
  const money = (v: number | null | undefined, sign = false) => formatMoney(v, { prefix, sign });

  // The curve follows the clock only through the day reset (the floor's last step), so the
  // page's 30 s renders keep it, and the chart keeps what it built from it.
  const clock = account ? equityCurveClock(account, now) : null;
  const series = useMemo(
    () => (account ? accountSeries(trades, account, now) : combinedSeries(trades)),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [account, trades, clock],
  );
  const seriesStart = account ? account.starting_balance : 0;
  const points = useMemo(() => chartWindow(series, start), [series, start]);
  const lastEquity = series.length ? series[series.length - 1].equity : seriesStart;
  const peak = useMemo(
    () => (series.length ? series.reduce((hi, p) => Math.max(hi, p.equity), -Infinity) : seriesStart),
    [series, seriesStart],
  );
  const payouts = account ? data.payouts.filter((p) => p.account_id === account.id) : [];

  const changeScope = (next: Scope) => {
    setScope(next);
    if (inScope(active, next) && !active.archived) setSelected(active.id);
    else setSelected(data.accounts.find((a) => !a.archived && inScope(a, next))?.id ?? 'all');
  };

  return (
    <div className="panel p-space-md flex flex-col gap-space-md" data-testid="equity-panel">
      <div className="flex flex-wrap items-center justify-between gap-space-md">
        <div className="flex items-center gap-2">
          <Icon name="ssid_chart" size={18} className="text-primary glow-y" />
          <h3 className="font-headline-md text-headline-md">Equity &amp; Performance</h3>
        </div>
        <div className="flex flex-wrap items-center gap-space-md">
          <label htmlFor={selectId} className="eyebrow">
            Account:
          </label>
          <select
            id={selectId}
            className="field w-auto py-1"
            value={account ? account.id : 'all'}
            onChange={(event) => setSelected(event.target.value)}
          >
            {accounts.map((a) => (
              <option key={a.id} value={a.id}>
                {a.name}
              </option>
            ))}
            <option value="all">All {scope} accounts (P&amp;L)</option>
          </select>
          <Segmented<Scope>
            options={[
              { value: 'live', label: 'LIVE' },
              { value: 'backtest', label: 'BACKTEST' },
            ]}
            value={scope}
            onChange={changeScope}
            tone={(v) => (v === 'live' ? 'text-secondary font-bold' : 'text-warn font-bold')}
          />
          <Segmented<RangeKey> options={RANGE_OPTIONS} value={range} onChange={setRange} />
        </div>
      </div>

      {mixed && (
        <div className="flex items-center gap-2 font-label-data text-label-data text-warn" role="note">
          <Icon name="currency_exchange" size={14} />
          Mixed currencies ({symbols.join(' ')}): amounts are added as plain numbers, not converted, and shown without a
          symbol.
        </div>
      )}

      <div className="grid grid-cols-2 sm:grid-cols-3 xl:grid-cols-5 gap-space-md">
        <Metric
          label="Total trades"
          value={stats.total}
          suffix="closed"
          sub={
            <span className="text-secondary">
              {stats.wins}W / {stats.losses}L / {stats.breakevens}BE
              {days > 0 ? ` · ${(stats.total / days).toFixed(1)}/day` : ''}
            </span>
          }
        />
        <Metric
          label="Win rate"
          value={stats.winRate == null ? '—' : formatPct(100 * stats.winRate)}
          valueClass="text-secondary"
          suffix={stats.total > 0 ? `(${stats.wins}/${stats.total})` : undefined}
          sub={stats.profitFactor == null ? 'Profit factor —' : `Profit factor ${stats.profitFactor.toFixed(2)}`}
        />
        <Metric
          label="Average R"
          value={formatR(stats.avgR)}
          valueClass="text-primary"
          sub={`Avg win ${formatR(stats.avgWinR)} · loss ${formatR(stats.avgLossR)}`}
        />
        <Metric
          label="Expectancy"
          value={formatR(stats.expectancyR)}
          valueClass={stats.expectancyR != null && stats.expectancyR < 0 ? 'text-tertiary-container' : 'text-secondary'}
          suffix="/ trade"
          sub={stats.expectancyUsd == null ? '—' : `${money(stats.expectancyUsd, true)} per trade`}
        />
        {account ? (
          <Metric
            label="Equity (closed)"
            value={money(lastEquity)}
            sub={
              <span className="text-secondary">
                Peak {money(peak)} · Net {money(lastEquity - seriesStart, true)}
              </span>
            }
          />
        ) : (
          <Metric label="Net P&L" value={money(stats.netPnl, true)} sub={range === 'ALL' ? 'All time' : range} />
        )}
      </div>

      {series.length > 1 ? (
        <EquityChart
          points={points}
          start={seriesStart}
          prefix={prefix}
          showFloor={!!account && account.type === 'prop'}
          startLabel={account ? 'START' : 'ZERO'}
          markers={account ? payoutMarkers(points, payouts, prefix) : []}
        />
      ) : (
        <EmptyState
          icon="show_chart"
          title="No closed trades yet"
          text="The equity curve and stats appear after your first closed trade."
          className="h-[200px] justify-center"
        />
      )}

      <TradeLedger trades={windowed} />
    </div>
  );
}
