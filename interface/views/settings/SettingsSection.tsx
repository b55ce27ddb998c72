'use client';
// The frame of every settings section, the look of its fields and the heading of a group of them.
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

export function FormGroupHeading({ icon, children }: { icon: IconName; children?: ReactNode }) {
  return (
    <h3 className="font-headline-sm text-headline-sm flex items-center gap-2">
      <Icon name={icon} size={16} className="text-primary" />
      {children}
    </h3>
  );
}
