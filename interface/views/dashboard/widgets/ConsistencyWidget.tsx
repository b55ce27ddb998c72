'use client';
import { KeyValue, type ChipTone } from '@/kit';
import { formatDayLabel, formatPct } from '@/kit/format';
import { fixed, moneyOf, RuleCard, WidgetPlaceholder, type WidgetProps } from './RuleCard';

const SHORT_DAY: Intl.DateTimeFormatOptions = { day: '2-digit', month: 'short' };

export function ConsistencyWidget({ acc, m }: WidgetProps) {
  const { consistency: c } = m;
  const money = moneyOf(acc);
  if (acc.best_day_pct == null || !c.enabled) {
    return (
      <WidgetPlaceholder
        testId="card-consistency"
        icon="balance"
        title="No consistency rule"
        text="This account has no best-day rule. Set one in Settings → Accounts if your firm has it."
      />
    );
  }
  const p = acc.best_day_pct;
  const s = c.bestDayPctOfTotal;
  const onTarget = c.basis === 'profit_target';
  const tone: ChipTone = s == null ? 'muted' : c.ok ? 'green' : 'red';
  let bestDaySuffix = '';
  if (c.bestDayKey) bestDaySuffix = ` (${formatDayLabel(c.bestDayKey, SHORT_DAY)})`;
  else if (c.bestDay > 0) bestDaySuffix = ' (before journal)';
  return (
    <RuleCard
      testId="card-consistency"
      eyebrow="Payout consistency"
      title={onTarget ? `Best Day vs Target (≤${p}%)` : `Best Day vs Total (≤${p}%)`}
      chip={{ tone, text: s == null ? 'NO PROFIT YET' : c.ok ? 'COMPLIANT' : 'OVER LIMIT' }}
      metric={
        <>
          <span className={tone === 'red' ? 'text-tertiary-container' : undefined}>
            {s == null ? '—' : formatPct(s)}
          </span>
          <span className="font-label-data text-label-data text-outline"> / {fixed(p, 1)}% max</span>
        </>
      }
      metricRight={
        s == null ? undefined : c.ok ? (
          <span className="text-secondary">{fixed(p - s, 1)}% cushion</span>
        ) : (
          <span className="text-tertiary-container">{fixed(s - p, 1)}% over</span>
        )
      }
      bar={s == null ? 0 : s / Math.max(p, s)}
      barTone={c.ok ? 'bg-secondary' : 'bg-tertiary-container'}
      footerLeft={`Best day: ${money(c.bestDay)}${bestDaySuffix}`}
      footerRight={onTarget ? `Max best day: ${money(c.maxBestDay)}` : `Total profit: ${money(c.totalProfit)}`}
      detail={
        onTarget ? (
          <>
            <KeyValue k="Largest day allowed:" v={money(c.maxBestDay)} />
            <KeyValue
              k="Still allowed today:"
              v={money(c.todayCeiling)}
              vClass={c.todayCeiling > 0 ? 'text-secondary' : 'text-warn'}
            />
            <p className="font-label-micro text-label-micro text-outline">
              No single day may make more than {p}% of the profit target.
            </p>
          </>
        ) : (
          <>
            <KeyValue k="Total needed for payout:" v={c.requiredTotal === 0 ? '—' : money(c.requiredTotal)} />
            <KeyValue
              k="More profit needed:"
              v={c.moreNeeded === 0 ? 'None' : money(c.moreNeeded)}
              vClass={c.moreNeeded === 0 ? 'text-secondary' : 'text-warn'}
            />
            <p className="font-label-micro text-label-micro text-outline">
              Total needed = best day / {p}%. Days use the account&apos;s trading day ({acc.day_reset_time}{' '}
              {acc.day_reset_tz}).
            </p>
          </>
        )
      }
    />
  );
}
