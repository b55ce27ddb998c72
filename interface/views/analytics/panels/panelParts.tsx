// What the analytics panels share: the panel title row, signed money, rates as percentages
// and the small figure tile.
import type { ReactNode } from 'react';
import { Icon, Metric, type IconName } from '@/kit';
import { classNames, formatMoney, formatPct } from '@/kit/format';

export const signed = (v: number | null | undefined, prefix: string) => formatMoney(v, { prefix, sign: true });

export function PanelTitle({
  icon,
  title,
  right,
  className,
}: {
  icon: IconName;
  title: string;
  right?: ReactNode;
  className?: string;
}) {
  return (
    <div className={classNames('flex flex-wrap items-center gap-2 mb-3', className)}>
      <Icon name={icon} size={18} className="text-primary" />
      <h2 className="font-display font-bold uppercase tracking-wider text-[14px]">{title}</h2>
      {right && <div className="ml-auto">{right}</div>}
    </div>
  );
}

export function pctOrDash(rate: number | null): string {
  return rate == null ? '—' : formatPct(rate * 100, 1);
}

export const TONE_TEXT = {
  g: 'text-secondary',
  r: 'text-tertiary-container',
  a: 'text-warn',
  y: 'text-primary',
} as const;

/** A record's small figure: the kit tile with the value in capitals, coloured by its tone. */
export function Tile({
  label,
  value,
  caption,
  tone,
}: {
  label: string;
  value: string;
  caption: string;
  tone?: keyof typeof TONE_TEXT;
}) {
  return (
    <Metric
      label={label}
      value={value}
      sub={caption}
      className="bg-black/30 p-2"
      valueFont="font-metric-large text-[20px]"
      valueClass={classNames('uppercase', tone ? TONE_TEXT[tone] : 'text-on-surface')}
    />
  );
}
