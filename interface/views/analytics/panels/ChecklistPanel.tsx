'use client';
import { memo } from 'react';
import type { ChecklistItem, Trade } from '@/domain';
import { classNames, formatR, pnlClass } from '@/kit/format';
import { checklistRowsOf } from '../figures';
import { PanelTitle, pctOrDash } from './panelParts';

/** Each enabled checklist item: trades with it ticked against trades without. */
export const ChecklistPanel = memo(function ChecklistPanel({
  trades,
  checklistItems,
}: {
  trades: readonly Trade[];
  checklistItems: readonly ChecklistItem[];
}) {
  const checklist = checklistRowsOf(trades, checklistItems);
  return (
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
  );
});
