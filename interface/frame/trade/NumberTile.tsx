'use client';
// A number typed into a tile: its label (and a tag) on top, the figure large, a foot line
// under it. The open form's price and size tiles and the calculator's fields are such tiles,
// each in its own colours.
import type { ReactNode } from 'react';
import { classNames } from '../../kit/format';
import { DecimalInput } from '../../kit/TextField';

type Tone = 'red' | 'green';

interface TileLook {
  /** The box sits in a row with its unit. */
  row: boolean;
  label: string;
  tag: string;
  input: string;
  foot: string;
}

function Tile({
  label,
  value,
  onChange,
  tag,
  foot,
  unit,
  autoFocus,
  look,
}: {
  label: string;
  value: string;
  onChange: (text: string) => void;
  tag?: ReactNode;
  foot?: ReactNode;
  unit?: string;
  autoFocus?: boolean;
  look: TileLook;
}) {
  const input = (
    <DecimalInput
      label={label}
      value={value}
      onChange={onChange}
      autoFocus={autoFocus}
      placeholder="0.00"
      className={look.input}
    />
  );
  // A tag that does not fit beside the label moves under it, whole: a figure never breaks or
  // runs under the tile's cut corner. The figure and foot sit at the bottom, so that tiles in a
  // row keep their boxes level whatever their labels take.
  return (
    <div className="flex flex-col bg-surface-container-lowest cut-sm p-3 focus-within:ring-1 focus-within:ring-primary">
      <div className="flex flex-wrap items-center justify-between gap-x-1 gap-y-0.5">
        <span className={look.label}>{label}</span>
        {tag && <span className={classNames('ml-auto whitespace-nowrap', look.tag)}>{tag}</span>}
      </div>
      <div className="mt-auto">
        {look.row ? (
          <div className="flex items-baseline gap-1">
            {input}
            {unit && <span className="font-label-micro text-label-micro text-outline">{unit}</span>}
          </div>
        ) : (
          input
        )}
        <div className={classNames('font-label-micro text-label-micro text-outline min-h-[14px]', look.foot)}>
          {foot}
        </div>
      </div>
    </div>
  );
}

export interface NumberTileProps {
  label: string;
  value: string;
  onChange: (text: string) => void;
  tone?: Tone;
  tag?: string | null;
  foot?: ReactNode;
  unit?: string;
  autoFocus?: boolean;
}

const TONE_TEXT: Record<Tone | 'none', string> = {
  red: 'text-tertiary-container',
  green: 'text-secondary',
  none: 'text-on-surface',
};

/** One price or size tile of the open-trade form. */
export function NumberTile({ tone, tag, unit, ...rest }: NumberTileProps) {
  const look: TileLook = {
    row: true,
    // The eyebrow's wide letter spacing is eased, so that a label keeps to one line where it can.
    label: classNames('eyebrow uppercase !tracking-[0.04em]', tone ? TONE_TEXT[tone] : 'text-outline'),
    tag: classNames(
      'chip px-1 font-label-micro text-label-micro',
      tone === 'red' ? 'bg-tertiary-container/15 text-tertiary' : 'bg-secondary/10 text-secondary',
    ),
    input: classNames(
      'w-full bg-transparent text-right font-metric-display text-metric-display outline-none',
      TONE_TEXT[tone ?? 'none'],
    ),
    // Each part of the foot is a figure: a part that does not fit beside the other moves under it.
    foot: 'flex flex-wrap justify-between gap-x-1',
  };
  return <Tile {...rest} tag={tag} unit={unit} look={look} />;
}

/** One input tile of the lot calculator. */
export function CalculatorField({
  tone,
  ...rest
}: {
  label: string;
  value: string;
  onChange: (text: string) => void;
  foot?: ReactNode;
  tag?: ReactNode;
  tone?: 'red';
  autoFocus?: boolean;
}) {
  const red = tone === 'red';
  const look: TileLook = {
    row: false,
    label: classNames('eyebrow', red && 'text-error'),
    tag: 'font-label-micro text-label-micro text-outline',
    input: classNames(
      'w-full bg-transparent border-0 outline-none font-metric-display text-metric-display',
      red && 'text-error',
    ),
    foot: '',
  };
  return <Tile {...rest} look={look} />;
}
