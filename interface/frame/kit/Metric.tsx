import type { ReactNode } from 'react';
import { classNames } from '../format';

export interface MetricProps {
  label: ReactNode;
  value: ReactNode;
  sub?: ReactNode;
  valueClass?: string;
  suffix?: ReactNode;
}

export function Metric({ label, value, sub, valueClass = 'text-on-surface', suffix }: MetricProps) {
  return (
    <div className="flex flex-col">
      <div className="eyebrow">{label}</div>
      <div className="flex items-baseline gap-1">
        <span className={classNames('font-metric-display text-metric-display font-bold', valueClass)}>{value}</span>
        {suffix && <span className="font-label-micro text-label-micro text-outline">{suffix}</span>}
      </div>
      {sub && <div className="font-label-micro text-label-micro text-outline">{sub}</div>}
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
