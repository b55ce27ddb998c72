'use client';
import { classNames } from './format';
import { Icon } from './Icon';

export interface YesNoProps {
  value: boolean | null;
  onChange: (value: boolean) => void;
  yes?: string;
  no?: string;
}

const BUTTON = 'inline-flex items-center gap-1 font-label-micro text-label-micro px-[10px] py-[2px] rounded';
const IDLE = 'text-on-surface-variant hover:text-on-surface';

export function YesNo({ value, onChange, yes = 'YES', no = 'NO' }: YesNoProps) {
  return (
    <div className="inline-flex cut-sm bg-black/40 p-[3px] gap-[3px]">
      <button
        type="button"
        aria-pressed={value === true}
        className={classNames(BUTTON, value === true ? 'bg-secondary text-[#00140c] font-bold shadow-glow-g' : IDLE)}
        onClick={() => onChange(true)}
      >
        {yes}
      </button>
      <button
        type="button"
        aria-pressed={value === false}
        className={classNames(BUTTON, value === false ? 'bg-danger-fill text-white font-bold shadow-glow-r' : IDLE)}
        onClick={() => onChange(false)}
      >
        {value === false && <Icon name="warning" size={12} />}
        {no}
      </button>
    </div>
  );
}
