// What the rule widgets share: their props, the verdict colours, the money helper, the
// card every rule widget draws (header, big figure, bar, footer, details) and the stand-in
// for a rule the account does not have.
import type { ReactNode } from 'react';
import type { Account, AccountStatus, Phase } from '@/domain';
import { CardHeader, Chip, Icon, ProgressBar, type ChipTone, type IconName } from '@/kit';
import { classNames, currencySymbol, formatMoney } from '@/kit/format';

export interface WidgetProps {
  acc: Account;
  m: AccountStatus;
}

export const PHASE_LABELS: Readonly<Record<Phase, string>> = {
  challenge: 'Challenge',
  verification: 'Verification',
  funded: 'Funded',
};

export type Verdict = 'green' | 'amber' | 'red';

export const VERDICT_TEXT: Record<Verdict, string> = {
  green: 'text-secondary',
  amber: 'text-warn',
  red: 'text-tertiary-container',
};
export const VERDICT_BAR: Record<Verdict, string> = {
  green: 'bg-secondary',
  amber: 'bg-warn',
  red: 'bg-tertiary-container',
};

export function moneyOf(acc: Account) {
  const prefix = currencySymbol(acc);
  return (v: number | null | undefined, sign = false) => formatMoney(v, { prefix, sign });
}

export function signClass(v: number, zero = 'text-on-surface'): string {
  return v > 0 ? 'text-secondary' : v < 0 ? 'text-tertiary-container' : zero;
}

export const fixed = (v: number, d: number) => v.toFixed(d);

export interface RuleCardProps {
  testId: string;
  eyebrow: ReactNode;
  title: ReactNode;
  chip?: { tone: ChipTone; text: ReactNode };
  headerRight?: ReactNode;
  metric: ReactNode;
  metricClass?: string;
  metricRight?: ReactNode;
  bar: number;
  barTone: string;
  footerLeft: ReactNode;
  footerRight?: ReactNode;
  detail: ReactNode;
}

/** Header with the verdict, the big figure, its bar, two footer labels and a box of details. */
export function RuleCard(props: RuleCardProps) {
  return (
    <div className="panel p-space-md flex flex-col justify-between gap-space-md" data-testid={props.testId}>
      <CardHeader
        eyebrow={props.eyebrow}
        title={props.title}
        right={props.headerRight ?? (props.chip && <Chip tone={props.chip.tone}>{props.chip.text}</Chip>)}
      />
      <div className="flex items-baseline justify-between gap-space-md">
        <span
          className={classNames('font-metric-display text-metric-display font-bold', props.metricClass)}
          data-role="metric"
        >
          {props.metric}
        </span>
        {props.metricRight && (
          <span className="font-label-micro text-label-micro text-outline text-right">{props.metricRight}</span>
        )}
      </div>
      <ProgressBar value={props.bar} tone={props.barTone} />
      <div className="flex justify-between gap-space-md font-label-micro text-label-micro text-outline">
        <span>{props.footerLeft}</span>
        {props.footerRight && <span className="text-right">{props.footerRight}</span>}
      </div>
      <div className="bg-surface-container-lowest p-space-sm rounded flex flex-col gap-1">{props.detail}</div>
    </div>
  );
}

/** Stands in for a card whose rule the account does not have. */
export function WidgetPlaceholder({
  icon,
  title,
  text,
  testId,
}: {
  icon: IconName;
  title: string;
  text: string;
  testId?: string;
}) {
  return (
    <div
      className="panel p-space-md flex flex-col justify-center items-center text-center gap-space-md opacity-70"
      data-testid={testId}
    >
      <Icon name={icon} size={28} className="text-outline" />
      <div className="font-headline-sm text-headline-sm uppercase">{title}</div>
      <p className="font-body-dense text-body-dense text-on-surface-variant max-w-sm">{text}</p>
    </div>
  );
}
