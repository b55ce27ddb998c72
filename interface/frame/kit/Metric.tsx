import type { ReactNode } from 'react';
import { classNames } from '../format';

export interface MetricProps {
  label: ReactNode;
  value: ReactNode;
  sub?: ReactNode;
  valueClass?: string;
  suffix?: ReactNode;
  /** Classes of the whole metric, such as a tile's box. */
  className?: string;
  /** Classes added to the label, such as its colour. */
  labelClass?: string;
  /** The sub line keeps its height while empty, so that tiles in a row line up. */
  keepSub?: boolean;
  /** The value in the metric font at the text's size, for a tile in a narrow column. */
  compact?: boolean;
}

export function Metric({
  label,
  value,
  sub,
  valueClass = 'text-on-surface',
  suffix,
  className,
  labelClass,
  keepSub,
  compact,
}: MetricProps) {
  return (
    <div className={classNames('flex flex-col', className)}>
      <div className={classNames('eyebrow', labelClass)}>{label}</div>
      <div className="flex items-baseline gap-1">
        <span className={classNames('font-metric-display', !compact && 'text-metric-display font-bold', valueClass)}>
          {value}
        </span>
        {suffix && <span className="font-label-micro text-label-micro text-outline">{suffix}</span>}
      </div>
      {(sub || keepSub) && (
        <div className={classNames('font-label-micro text-label-micro text-outline', keepSub && 'min-h-[14px]')}>
          {sub}
        </div>
      )}
    </div>
  );
}

export interface KeyValueProps {
  k: ReactNode;
  v: ReactNode;
  vClass?: string;
}

export function KeyValue({ k, v, vClass = 'text-on-surface' }: KeyValueProps) {
  return (
    <div className="flex justify-between gap-[10px] font-label-data text-label-data">
      <span className="text-outline">{k}</span>
      <span className={classNames('font-bold text-right', vClass)}>{v}</span>
    </div>
  );
}
