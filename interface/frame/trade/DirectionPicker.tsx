'use client';
// The trade forms' BUY / SELL choice: large tiles with the side spelt out on the open form,
// a compact pair of toggles on the past-trade and edit forms.
import type { Direction } from '../../domain';
import { classNames } from '../../kit/format';
import { Icon } from '../../kit/Icon';

const SIDES = ['long', 'short'] as const;

function sideColours(direction: Direction, on: boolean): string {
  if (!on) return 'bg-surface-container-high text-on-surface-variant';
  return direction === 'long' ? 'bg-secondary text-[#00140c]' : 'bg-danger-fill text-white';
}

export interface DirectionPickerProps {
  value: Direction;
  onChange: (direction: Direction) => void;
  /** `large`: two tiles, "BUY" over "LONG"; `compact`: two toggles. */
  look?: 'large' | 'compact';
  /** The group's name for screen readers. */
  label?: string;
  /** Classes added to each compact toggle. */
  toggleClass?: string;
}

export function DirectionPicker({
  value,
  onChange,
  look = 'compact',
  label = 'Direction',
  toggleClass,
}: DirectionPickerProps) {
  const large = look === 'large';
  return (
    <div className={large ? 'grid grid-cols-2 gap-2' : 'inline-flex gap-1'} role="group" aria-label={label}>
      {SIDES.map((side) => (
        <button
          key={side}
          type="button"
          aria-pressed={value === side}
          onClick={() => onChange(side)}
          className={classNames(
            large
              ? 'cut-sm px-3 py-2 flex items-center gap-2 font-display font-bold'
              : 'cut-sm px-3 font-display font-bold',
            !large && toggleClass,
            sideColours(side, value === side),
          )}
        >
          {large && <Icon name={side === 'long' ? 'trending_up' : 'trending_down'} size={20} />}
          {large ? (
            <span>
              {side === 'long' ? 'BUY' : 'SELL'}
              <span className="block font-label-micro text-label-micro">{side === 'long' ? 'LONG' : 'SHORT'}</span>
            </span>
          ) : side === 'long' ? (
            'BUY'
          ) : (
            'SELL'
          )}
        </button>
      ))}
    </div>
  );
}
