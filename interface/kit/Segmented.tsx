'use client';
import { classNames } from './format';

export interface SegmentOption<T> {
  value: T;
  label: string;
  hidden?: boolean;
}

export interface SegmentedProps<T> {
  options: ReadonlyArray<SegmentOption<T>>;
  value: T;
  onChange: (value: T) => void;
  /** Extra classes for the selected segment, by its value. */
  tone?: (value: T) => string;
  className?: string;
}

export function Segmented<T>({ options, value, onChange, tone, className }: SegmentedProps<T>) {
  return (
    <div role="tablist" className={classNames('seg', className)}>
      {options
        .filter((option) => !option.hidden)
        .map((option) => {
          const selected = option.value === value;
          return (
            <button
              key={String(option.value)}
              type="button"
              role="tab"
              aria-selected={selected}
              className={classNames('seg-btn', selected && 'seg-btn-on', selected && tone?.(option.value))}
              onClick={() => onChange(option.value)}
            >
              {option.label}
            </button>
          );
        })}
    </div>
  );
}
