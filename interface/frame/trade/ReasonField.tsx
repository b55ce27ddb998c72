'use client';
// The entry reason as the trade forms ask for it: mandatory, and locked once saved.
import type { ReactNode } from 'react';
import { classNames } from '../../kit/format';
import { Chip } from '../../kit/Chip';
import { Icon } from '../../kit/Icon';
import { TextField } from '../../kit/TextField';

export interface ReasonFieldProps {
  id: string;
  label?: string;
  rows: number;
  placeholder: string;
  value: string;
  onChange: (text: string) => void;
  /** Already locked: shown dimmed, not editable. */
  readOnly?: boolean;
  autoFocus?: boolean;
  maxLength?: number;
  /** The box spans the field's width. */
  wide?: boolean;
  hint?: ReactNode;
  className?: string;
}

export function ReasonField({
  label = 'Reason for entry',
  readOnly,
  wide = true,
  className,
  ...rest
}: ReasonFieldProps) {
  return (
    <TextField
      {...rest}
      className={className}
      label={label}
      badge={<Chip tone="red">MANDATORY</Chip>}
      labelEnd={
        <span className="font-label-micro text-label-micro text-outline flex items-center gap-1">
          <Icon name="lock" size={14} /> Locked after saving
        </span>
      }
      readOnly={readOnly}
      inputClass={classNames(wide && 'w-full', readOnly && 'opacity-50')}
    />
  );
}
