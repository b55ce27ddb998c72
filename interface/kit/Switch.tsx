'use client';
import type { ReactNode } from 'react';
import { classNames } from './format';

export interface SwitchProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  label?: ReactNode;
}

export function Switch({ checked, onChange, label }: SwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      className="inline-flex items-center gap-2 font-body-dense text-body-dense text-on-surface-variant"
      onClick={() => onChange(!checked)}
    >
      <span
        className={classNames(
          'relative shrink-0 w-9 h-[18px] cut-sm transition-colors duration-200',
          checked ? 'bg-primary shadow-glow-y' : 'bg-surface-container-highest',
        )}
      >
        <span
          className={classNames(
            'absolute top-[3px] w-3 h-3 transition-all duration-200',
            checked ? 'left-[21px] bg-[#060608]' : 'left-[3px] bg-outline',
          )}
        />
      </span>
      {label}
    </button>
  );
}
