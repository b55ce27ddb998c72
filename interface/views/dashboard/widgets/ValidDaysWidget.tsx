'use client';
import { classNames, formatDayLabel } from '@/kit/format';
import { fixed, moneyOf, RuleCard, WidgetPlaceholder, type WidgetProps } from './RuleCard';

export function ValidDaysWidget({ acc, m }: WidgetProps) {
  const { valid } = m;
  const money = moneyOf(acc);
  if (valid.required === 0) {
    return (
      <WidgetPlaceholder
        testId="card-valid_days"
        icon="event_available"
        title="No minimum trading days"
        text="This account has no minimum number of trading days. Set one in Settings → Accounts if your firm has it."
      />
    );
  }
  const cells = Math.max(valid.required, 1);
  const done = Math.min(valid.count, valid.required);
  const lastDay = valid.days.length ? valid.days[valid.days.length - 1] : null;
  return (
    <RuleCard
      testId="card-valid_days"
      eyebrow="Payout requirement"
      title={`Valid Trading Days (${valid.count}/${valid.required})`}
      chip={
        valid.remaining > 0
          ? { tone: 'blue', text: valid.remaining === 1 ? '1 DAY REMAIN' : `${valid.remaining} DAYS REMAIN` }
          : { tone: 'green', text: 'MET' }
      }
      metric={`${done} of ${valid.required} passed`}
      metricRight={
        <span className="text-secondary">
          {fixed((done / cells) * 100, 1)}% met
          {valid.count > valid.required ? ` (+${valid.count - valid.required})` : ''}
        </span>
      }
      bar={done / cells}
      barTone="bg-secondary"
      footerLeft={
        acc.min_valid_day_profit_pct > 0
          ? `Valid day = profit ≥ ${money(valid.threshold)} (${acc.min_valid_day_profit_pct}% of start)`
          : 'Any day with a closed trade counts'
      }
      detail={
        <>
          <div
            className="grid gap-1"
            style={{ gridTemplateColumns: `repeat(${cells}, minmax(0, 1fr))` }}
            data-testid="valid-day-strip"
          >
            {Array.from({ length: cells }, (_, i) => (
              <span
                key={i}
                className={classNames('h-2', i < valid.count ? 'bg-secondary' : 'bg-surface-container-highest')}
                title={valid.days[i] ? formatDayLabel(valid.days[i]) : 'Pending'}
              />
            ))}
          </div>
          <div className="eyebrow mt-1">Last valid day</div>
          <div className={classNames('font-label-data text-label-data font-bold', lastDay && 'text-secondary')}>
            {lastDay ? formatDayLabel(lastDay) : '—'}
          </div>
        </>
      }
    />
  );
}
