'use client';
import { KeyValue } from '@/kit';
import {
  fixed,
  moneyOf,
  PHASE_LABELS,
  RuleCard,
  WidgetPlaceholder,
  type RuleCardProps,
  type WidgetProps,
} from './RuleCard';

export function ProfitTargetWidget({ acc, m }: WidgetProps) {
  const { target, valid, consistency, buffer, passed } = m;
  const money = moneyOf(acc);
  const phase = PHASE_LABELS[acc.phase] ?? acc.phase;
  if (!target.enabled) {
    return (
      <WidgetPlaceholder
        testId="card-target"
        icon="flag"
        title="No profit target"
        text={`This is a ${phase.toLowerCase()} account. Challenge and verification phases have a target: set it in Settings → Accounts.`}
      />
    );
  }
  const chip: RuleCardProps['chip'] = passed
    ? { tone: 'green', text: 'PHASE PASSED' }
    : target.reached
      ? { tone: 'amber', text: 'TARGET HIT' }
      : { tone: 'blue', text: `${fixed(100 * target.progress, 0)}%` };
  return (
    <RuleCard
      testId="card-target"
      eyebrow={`${phase} phase`}
      title="Profit Target"
      chip={chip}
      metric={money(target.made, true)}
      metricClass={target.made >= 0 ? 'text-secondary' : 'text-tertiary-container'}
      metricRight={`Target: ${money(target.target)} (${acc.profit_target_pct}%)`}
      bar={target.progress}
      barTone={target.reached ? 'bg-secondary' : 'bg-primary'}
      footerLeft={target.reached ? 'Target reached' : `${money(target.left)} to go`}
      footerRight={`${fixed(100 * target.progress, 1)}%`}
      detail={
        <>
          <KeyValue
            k="Trading days:"
            v={valid.required === 0 ? 'no minimum' : `${Math.min(valid.count, valid.required)} / ${valid.required}`}
            vClass={valid.remaining > 0 ? 'text-warn' : 'text-secondary'}
          />
          {consistency.enabled && (
            <KeyValue
              k="Consistency:"
              v={consistency.ok ? 'OK' : 'over the limit'}
              vClass={consistency.ok ? 'text-secondary' : 'text-tertiary-container'}
            />
          )}
          <KeyValue
            k="Drawdown:"
            v={buffer.breached ? 'BREACHED' : `${money(buffer.buffer)} buffer`}
            vClass={buffer.breached ? 'text-tertiary-container' : 'text-secondary'}
          />
        </>
      }
    />
  );
}
