import type { ReactNode } from 'react';
import { classNames } from './format';

export type ChipTone = 'green' | 'red' | 'amber' | 'blue' | 'neutral' | 'muted';

// "blue" is drawn in the accent yellow: the name is kept for callers, the look follows the theme.
const TONE_CLASSES: Record<ChipTone, string> = {
  green: 'bg-secondary/10 text-secondary shadow-[inset_0_0_0_1px_rgba(0,255,159,.4)]',
  red: 'bg-tertiary-container/15 text-tertiary shadow-[inset_0_0_0_1px_rgba(255,0,60,.5)]',
  amber: 'bg-warn/10 text-warn shadow-[inset_0_0_0_1px_rgba(255,157,0,.45)]',
  blue: 'bg-primary/10 text-primary shadow-[inset_0_0_0_1px_rgba(252,238,10,.45)]',
  neutral: 'bg-white/5 text-on-surface shadow-[inset_0_0_0_1px_#3a3946]',
  muted: 'bg-white/5 text-outline shadow-[inset_0_0_0_1px_#2a2a35]',
};

export function chipToneClasses(tone: string): string {
  return (TONE_CLASSES as Record<string, string | undefined>)[tone] ?? '';
}

export interface ChipProps {
  children?: ReactNode;
  tone?: ChipTone | (string & {});
  className?: string;
}

export function Chip({ children, tone = 'neutral', className }: ChipProps) {
  return (
    <span
      className={classNames(
        'chip px-space-sm py-[3px] font-bold uppercase whitespace-nowrap tracking-wider',
        chipToneClasses(tone),
        className,
      )}
    >
      {children}
    </span>
  );
}

export type TradeResult = 'win' | 'loss' | 'breakeven';

const RESULT_LOOK: Record<TradeResult, { label: string; classes: string }> = {
  win: { label: 'WIN', classes: 'bg-secondary text-[#00140c] shadow-glow-g' },
  loss: { label: 'LOSS', classes: 'bg-danger-fill text-white shadow-glow-r' },
  breakeven: { label: 'BREAKEVEN', classes: 'bg-warn text-[#140a00]' },
};

const BADGE_SIZE = {
  sm: 'text-[10.5px] px-[5px] py-px',
  lg: 'text-[13px] px-[10px] py-[4px]',
} as const;

export interface ResultBadgeProps {
  result?: TradeResult | null;
  size?: keyof typeof BADGE_SIZE;
}

export function ResultBadge({ result, size = 'sm' }: ResultBadgeProps) {
  const look = result ? RESULT_LOOK[result] : undefined;
  if (!look) return <Chip tone="blue">OPEN</Chip>;
  return (
    <span className={classNames('chip font-display font-bold tracking-widest', BADGE_SIZE[size], look.classes)}>
      <span className="inline-block w-1.5 h-1.5 rotate-45 bg-current opacity-70" aria-hidden="true" />
      {look.label}
    </span>
  );
}

export interface DirectionBadgeProps {
  direction: 'long' | 'short';
  long?: boolean;
}

export function DirectionBadge({ direction, long = false }: DirectionBadgeProps) {
  const isLong = direction === 'long';
  return (
    <span
      className={classNames(
        'chip font-display text-[10.5px] font-bold tracking-widest',
        isLong
          ? 'bg-secondary/15 text-secondary shadow-[inset_0_0_0_1px_rgba(0,255,159,.35)]'
          : 'bg-tertiary-container/15 text-tertiary shadow-[inset_0_0_0_1px_rgba(255,0,60,.45)]',
      )}
    >
      {isLong ? 'BUY' : 'SELL'}
      {long && (isLong ? ' / LONG' : ' / SHORT')}
    </span>
  );
}
