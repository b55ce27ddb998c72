import type { ReactNode } from 'react';
import { classNames } from './format';
import { Icon } from './Icon';
import type { IconName } from './iconNames';

export interface EmptyStateProps {
  icon: IconName;
  title: ReactNode;
  text?: ReactNode;
  action?: ReactNode;
  className?: string;
}

export function EmptyState({ icon, title, text, action, className }: EmptyStateProps) {
  return (
    <div
      className={classNames(
        'flex flex-col items-center text-center py-10 px-[14px] gap-[5px] bg-black/30 cut-sm shadow-[inset_0_0_0_1px_rgba(252,238,10,.1)] animate-fade',
        className,
      )}
    >
      <div className="w-14 h-14 cut-sm flex items-center justify-center bg-primary/[.07] shadow-[inset_0_0_0_1px_rgba(252,238,10,.3)]">
        <Icon name={icon} size={30} className="text-primary glow-y" />
      </div>
      <div className="font-display text-[16px] font-bold uppercase tracking-[0.08em]">{title}</div>
      {text && <div className="font-body-dense text-body-dense text-outline max-w-md">{text}</div>}
      {action}
    </div>
  );
}
