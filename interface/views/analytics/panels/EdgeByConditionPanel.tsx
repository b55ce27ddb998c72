'use client';
import { memo } from 'react';
import type { GroupRow, Trade } from '@/domain';
import { EmptyState, Segmented } from '@/kit';
import { classNames, formatR, pnlClass } from '@/kit/format';
import { BREAKDOWN_OPTIONS, breakdownOption, groupLabel } from '../analyticsModel';
import { breakdownRowsOf } from '../figures';
import { PanelTitle, pctOrDash, signed } from './panelParts';

/** Results grouped by one condition at a time; the page keeps which one. */
export const EdgeByConditionPanel = memo(function EdgeByConditionPanel({
  trades,
  prefix,
  breakdown,
  setBreakdown,
}: {
  trades: readonly Trade[];
  prefix: string;
  breakdown: string;
  setBreakdown: (v: string) => void;
}) {
  // Each breakdown's rows are kept per list: switching back reads them again.
  const rows = breakdownRowsOf(trades, breakdown);
  const option = breakdownOption(breakdown);
  return (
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
  );
});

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
