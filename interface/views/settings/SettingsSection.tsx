'use client';
// The frame of every settings section, and two small form pieces used inside them.
import { cloneElement, isValidElement, useId, type ReactNode } from 'react';
import { Icon } from '../../kit/Icon';
import { classNames } from '../../kit/format';
import type { IconName } from '../../kit/iconNames';

export interface SettingsSectionProps {
  id: string;
  icon: IconName;
  title: ReactNode;
  sub?: ReactNode;
  right?: ReactNode;
  children?: ReactNode;
}

export function SettingsSection({ id, icon, title, sub, right, children }: SettingsSectionProps) {
  const headingId = `${id}-title`;
  return (
    <section id={id} aria-labelledby={headingId} className="panel flex flex-col gap-space-md scroll-mt-16">
      <div className="flex items-start justify-between gap-2">
        <div className="min-w-0">
          <h2 id={headingId} className="font-headline-md text-headline-md flex items-center gap-2">
            <Icon name={icon} size={18} className="text-primary" />
            {title}
          </h2>
          {sub && <p className="font-body-dense text-body-dense text-outline">{sub}</p>}
        </div>
        {right && <div className="flex items-center gap-2 shrink-0">{right}</div>}
      </div>
      {children}
    </section>
  );
}

export interface SettingsFieldProps {
  label: ReactNode;
  hint?: ReactNode;
  className?: string;
  children?: ReactNode;
}

/** A labelled control: the label names the control and the hint describes it, for screen readers too. */
export function SettingsField({ label, hint, className, children }: SettingsFieldProps) {
  const id = useId();
  const control = isValidElement<{ id?: string; 'aria-describedby'?: string }>(children)
    ? cloneElement(children, { id: children.props.id ?? id, 'aria-describedby': hint ? `${id}-hint` : undefined })
    : children;
  const forId = isValidElement<{ id?: string }>(children) ? (children.props.id ?? id) : undefined;
  return (
    <div className={classNames('flex flex-col gap-1 min-w-0', className)}>
      <label className="eyebrow" htmlFor={forId}>
        {label}
      </label>
      {control}
      {hint && (
        <span id={`${id}-hint`} className="font-label-micro text-label-micro text-outline">
          {hint}
        </span>
      )}
    </div>
  );
}

export function FormGroupHeading({ icon, children }: { icon: IconName; children?: ReactNode }) {
  return (
    <h3 className="font-headline-sm text-headline-sm flex items-center gap-2">
      <Icon name={icon} size={16} className="text-primary" />
      {children}
    </h3>
  );
}
