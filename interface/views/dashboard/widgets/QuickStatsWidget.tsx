'use client';
import { CardHeader, Metric, type MetricProps } from '@/kit';
import { classNames, formatPct, formatR } from '@/kit/format';
import { moneyOf, type WidgetProps } from './RuleCard';

/** One of the card's four figures: a small kit tile on the card's dark inset. */
function StatCell(figure: MetricProps) {
  return (
    <Metric
      {...figure}
      className="bg-surface-container-lowest p-space-sm rounded"
      valueFont="font-metric-large text-metric-large"
    />
  );
}

export function QuickStatsWidget({ acc, m }: WidgetProps) {
  const { stats } = m;
  const money = moneyOf(acc);
  return (
    <div className="panel p-space-md flex flex-col gap-space-md" data-testid="card-stats">
      <CardHeader eyebrow="All closed trades" title="Quick Stats" />
      <div className="grid grid-cols-2 gap-space-sm">
        <StatCell
          label="Trades"
          value={stats.total}
          sub={`${stats.wins}W / ${stats.losses}L / ${stats.breakevens}BE`}
        />
        <StatCell
          label="Win rate"
          value={stats.winRate == null ? '—' : formatPct(100 * stats.winRate)}
          valueClass="text-secondary"
        />
        <StatCell
          label="Expectancy"
          value={formatR(stats.expectancyR)}
          sub={`${stats.expectancyUsd == null ? '—' : money(stats.expectancyUsd, true)} / trade`}
        />
        <StatCell
          label="Profit factor"
          value={stats.profitFactor == null ? '—' : stats.profitFactor.toFixed(2)}
          sub={`avg ${formatR(stats.avgR)}`}
        />
      </div>
      <div className="flex justify-between items-baseline font-label-data text-label-data">
        <span className="text-outline">Net P&amp;L</span>
        <span className={classNames('font-bold', stats.netPnl >= 0 ? 'text-secondary' : 'text-tertiary-container')}>
          {money(stats.netPnl, true)}
        </span>
      </div>
    </div>
  );
}
