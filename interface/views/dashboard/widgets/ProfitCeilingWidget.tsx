'use client';
import { moneyOf, RuleCard, WidgetPlaceholder, type WidgetProps } from './RuleCard';

export function ProfitCeilingWidget({ acc, m }: WidgetProps) {
  const { consistency: c } = m;
  const money = moneyOf(acc);
  if (!c.enabled) {
    return (
      <WidgetPlaceholder
        testId="card-ceiling"
        icon="vertical_align_top"
        title="No profit ceiling"
        text="Without a best-day rule there is no daily profit ceiling."
      />
    );
  }
  if (c.basis === 'profit_target') {
    return (
      <WidgetPlaceholder
        testId="card-ceiling"
        icon="vertical_align_top"
        title="No profit ceiling"
        text="The consistency card shows how much more is allowed today."
      />
    );
  }
  const best = c.todayPnl > 0 && c.todayPnl >= c.bestOtherDay;
  const hasOther = c.bestOtherDay > 0;
  return (
    <RuleCard
      testId="card-ceiling"
      eyebrow="Consistency guardrail"
      title="Today's Profit Ceiling"
      chip={best ? { tone: 'amber', text: 'TODAY IS BEST DAY' } : { tone: 'neutral', text: 'SOFT CAP' }}
      metric={hasOther ? money(c.todayCeiling) : '—'}
      metricRight={`Best other day: ${money(c.bestOtherDay)}`}
      bar={hasOther ? Math.max(0, c.todayPnl) / c.bestOtherDay : 0}
      barTone={best ? 'bg-warn' : 'bg-secondary-fixed-dim'}
      footerLeft={`Made today: ${money(c.todayPnl, true)}`}
      footerRight={hasOther ? `${money(c.todayCeiling)} headroom` : undefined}
      detail={
        <>
          <div className="eyebrow">What this means</div>
          <p className="font-body-dense text-body-dense text-on-surface-variant">
            {hasOther
              ? `Make more than ${money(c.todayCeiling)} more today and today becomes your new best day, which raises the total profit needed for payout.`
              : 'No profitable day yet: any profit today becomes your best day.'}
          </p>
        </>
      }
    />
  );
}
