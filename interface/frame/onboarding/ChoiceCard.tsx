'use client';
import { classNames } from '../../kit/format';
import { Icon } from '../../kit/Icon';
import type { IconName } from '../../kit/iconNames';

export interface ChoiceCardProps {
  on: boolean;
  onClick: () => void;
  icon?: IconName;
  title: string;
  text: string;
}

/** A selectable card; a group of them behaves like radio buttons (aria-pressed marks the choice). */
export function ChoiceCard({ on, onClick, icon, title, text }: ChoiceCardProps) {
  return (
    <button
      type="button"
      aria-pressed={on}
      onClick={onClick}
      className={classNames(
        'text-left cut-sm ring-1 ring-inset p-3 flex gap-3 items-start transition-colors',
        on ? 'bg-primary/15 ring-primary' : 'bg-black/30 ring-white/10 hover:ring-primary/50',
      )}
    >
      {icon && <Icon name={icon} size={20} className={on ? 'text-primary' : 'text-outline'} />}
      <span className="flex flex-col gap-1 min-w-0">
        <span className={classNames('font-display text-[14px] font-bold uppercase', on && 'text-primary')}>
          {title}
        </span>
        <span className="font-body-dense text-body-dense text-on-surface-variant">{text}</span>
      </span>
    </button>
  );
}
