import type { ReactNode } from 'react';
import { classNames } from './format';

export interface MetricProps {
  label: ReactNode;
  value: ReactNode;
  sub?: ReactNode;
  valueClass?: string;
  suffix?: ReactNode;
  /** The value's type; smaller tiles take "font-metric-large text-metric-large". */
  valueFont?: string;
  subClass?: string;
  /** Beside the label, at the right end of its row (a verdict, an icon). */
  right?: ReactNode;
  /** Drawn between the value and the sub line (a bar, say). */
  children?: ReactNode;
  /** The tile around the column: background, padding, outline. */
  className?: string;
  /** Makes the tile a group with this name, so that it is found by what it shows. */
  groupLabel?: string;
  /** Classes added to the label, such as its colour. */
  labelClass?: string;
  /** The sub line keeps its height while empty, so that tiles in a row line up. */
  keepSub?: boolean;
  /** The value in the metric font at the text's own size and weight, for a tile in a narrow column. */
  compact?: boolean;
}

/** A labelled figure: the kit's one stat tile, from the dashboard's panels to a trade's detail. */
export function Metric({
  label,
  value,
  sub,
  valueClass = 'text-on-surface',
  suffix,
  valueFont = 'font-metric-display text-metric-display',
  subClass = 'text-outline',
  right,
  children,
  className,
  groupLabel,
  labelClass,
  keepSub,
  compact,
}: MetricProps) {
  return (
    <div
      className={classNames('flex flex-col', className)}
      role={groupLabel === undefined ? undefined : 'group'}
      aria-label={groupLabel}
    >
      {right ? (
        <div className="flex items-center justify-between gap-2">
          <span className={classNames('eyebrow', labelClass)}>{label}</span>
          {right}
        </div>
      ) : (
        <div className={classNames('eyebrow', labelClass)}>{label}</div>
      )}
      <div className="flex items-baseline gap-1">
        <span className={classNames(compact ? 'font-metric-display' : `${valueFont} font-bold`, valueClass)}>
          {value}
        </span>
        {suffix && <span className="font-label-micro text-label-micro text-outline">{suffix}</span>}
      </div>
      {children}
      {(sub || keepSub) && (
        <div className={classNames('font-label-micro text-label-micro', subClass, keepSub && 'min-h-[14px]')}>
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
