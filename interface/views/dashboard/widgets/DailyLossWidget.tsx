'use client';
import { KeyValue } from '@/kit';
import { formatElapsed } from '@/kit/format';
import { Clock } from '@/frame/Clock';
import { fixed, moneyOf, RuleCard, signClass, VERDICT_BAR, type Verdict, type WidgetProps } from './RuleCard';

export function DailyLossWidget({ acc, m }: WidgetProps) {
  const { dailyLoss } = m;
  const money = moneyOf(acc);
  const verdict: Verdict = dailyLoss.left <= 0 ? 'red' : dailyLoss.pctLeft < 0.5 ? 'amber' : 'green';
  const risk = acc.risk_per_trade_usd;
  const lossesLeft = risk > 0 ? Math.max(0, Math.floor(dailyLoss.left / risk)) : 0;
  return (
    <RuleCard
      testId="card-daily_loss"
      eyebrow="Daily loss limit"
      title="Daily Loss Left Today"
      chip={{ tone: verdict, text: verdict === 'red' ? 'LIMIT HIT' : verdict === 'amber' ? 'CAUTION' : 'NORMAL' }}
      metric={money(dailyLoss.left)}
      metricClass={verdict === 'red' ? 'text-tertiary-container' : 'text-on-surface'}
      metricRight={`Limit: -${money(dailyLoss.limit)} / day (${acc.daily_dd_pct}% of ${acc.daily_dd_basis === 'initial' ? 'start' : 'day start'})`}
      bar={dailyLoss.pctLeft}
      barTone={VERDICT_BAR[verdict]}
      footerLeft={
        <span className={signClass(m.todayRealized, '')}>Realized today: {money(m.todayRealized, true)}</span>
      }
      footerRight={
        <span className={verdict === 'green' ? 'text-secondary' : 'text-warn'}>
          {fixed(100 * dailyLoss.pctLeft, 1)}% left
        </span>
      }
      detail={
        <>
          <KeyValue
            k={`Losses left at ${money(risk)} risk:`}
            v={`${lossesLeft} ${lossesLeft === 1 ? 'trade' : 'trades'}`}
          />
          <KeyValue k="Day-start balance:" v={money(m.dayStart)} />
          <KeyValue
            k="Daily reset in:"
            v={
              <>
                <Clock format={(now) => formatElapsed(now, m.bounds.end)} /> ({acc.day_reset_time} {acc.day_reset_tz})
              </>
            }
            vClass="text-primary"
          />
          <KeyValue
            k="Floating (manual):"
            v={money(m.openFloating, true)}
            vClass={signClass(m.openFloating, 'text-outline')}
          />
        </>
      }
    />
  );
}
