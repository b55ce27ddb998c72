'use client';
// The frame of every settings section and the pieces of its forms: the look of a field, the
// heading of a group of fields and the closing buttons.
import type { ReactNode } from 'react';
import { Icon } from '../../kit/Icon';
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

/** The props of a settings field (the kit's): label, control and note in a column that may shrink in its grid cell. */
export const FIELD = { column: true, className: 'min-w-0' } as const;

/** The closing row of a settings form: "Cancel" and its save button. */
export function FormButtons({
  onCancel,
  onSave,
  disabled,
  icon,
  label,
}: {
  onCancel: () => void;
  onSave: () => unknown;
  disabled: boolean;
  icon: IconName;
  label: string;
}) {
  return (
    <div className="flex justify-end gap-2">
      <button type="button" className="btn-ghost" onClick={onCancel}>
        Cancel
      </button>
      <button type="button" className="btn-primary" disabled={disabled} onClick={() => void onSave()}>
        <Icon name={icon} size={14} />
        {label}
      </button>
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
