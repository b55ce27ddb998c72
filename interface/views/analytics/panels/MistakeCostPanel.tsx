'use client';
import { memo } from 'react';
import type { Trade } from '@/domain';
import { EmptyState } from '@/kit';
import { formatR, pnlClass } from '@/kit/format';
import { mistakesOf } from '../figures';
import { PanelTitle, signed } from './panelParts';

/** Each mistake tag with what it cost, costliest first. */
export const MistakeCostPanel = memo(function MistakeCostPanel({
  trades,
  prefix,
}: {
  trades: readonly Trade[];
  prefix: string;
}) {
  const mistakes = mistakesOf(trades);
  const maxMistakeR = mistakes.reduce((m, r) => Math.max(m, Math.abs(r.totalR)), 0);
  return (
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
  );
});
