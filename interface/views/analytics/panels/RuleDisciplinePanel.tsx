'use client';
import { memo } from 'react';
import type { Trade, TradeSummary } from '@/domain';
import { classNames, formatR, pnlClass } from '@/kit/format';
import { adherenceOf } from '../figures';
import { PanelTitle, pctOrDash, signed } from './panelParts';

/** Followed against broken: what keeping to the rules made and what breaking them cost. */
export const RuleDisciplinePanel = memo(function RuleDisciplinePanel({
  trades,
  prefix,
}: {
  trades: readonly Trade[];
  prefix: string;
}) {
  const adherence = adherenceOf(trades);
  const costly = adherence.broken.total > 0 && adherence.costOfBreaksUsd < 0;
  return (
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
  );
});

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
        <span className="font-label-data text-label-data text-outline">{`${s.total} ${s.total === 1 ? 'trade' : 'trades'}`}</span>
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
