import type { ReactNode } from 'react';
import { Icon } from './Icon';
import type { IconName } from './iconNames';

export interface CardHeaderProps {
  title: ReactNode;
  eyebrow?: ReactNode;
  icon?: IconName;
  right?: ReactNode;
}

export function CardHeader({ title, eyebrow, icon, right }: CardHeaderProps) {
  return (
    <div className="flex items-center justify-between gap-[10px]">
      <div className="min-w-0">
        {eyebrow && <div className="eyebrow">{eyebrow}</div>}
        <div className="flex items-center gap-2">
          {icon && <Icon name={icon} size={18} className="text-primary glow-y" />}
          {/* A narrow card wraps its title rather than cut it. */}
          <h3 className="font-headline-md text-headline-md">{title}</h3>
        </div>
      </div>
      {right}
    </div>
  );
}
