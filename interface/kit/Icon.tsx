import { classNames } from './format';
import type { IconName } from './iconNames';

export interface IconProps {
  /** Ligature name of the icon font, e.g. "arrow_forward". */
  name: IconName;
  size?: number;
  fill?: boolean;
  className?: string;
}

export function Icon({ name, size = 16, fill = false, className }: IconProps) {
  return (
    <span className={classNames('msym', fill && 'msym-fill', className)} aria-hidden="true" style={{ fontSize: size }}>
      {name}
    </span>
  );
}
