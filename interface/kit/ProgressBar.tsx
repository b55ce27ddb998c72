import { classNames } from './format';

export interface ProgressBarProps {
  /** Share filled, 0 to 1. */
  value: number;
  tone?: string;
  track?: string;
  h?: string;
  className?: string;
}

/** The filled share: clamped to 0..1, anything that is not a finite number counts as empty. */
export function progressShare(value: number): number {
  return Number.isFinite(value) ? Math.min(1, Math.max(0, value)) : 0;
}

export function ProgressBar({
  value,
  tone = 'bg-secondary',
  track = 'bg-surface-container-lowest',
  h = 'h-2',
  className,
}: ProgressBarProps) {
  // The fill's glow takes its colour from currentColor, so the bg- tone is mirrored as text-.
  const glowColour = tone.replace(/\bbg-/g, 'text-');
  return (
    <div className={classNames('relative w-full overflow-hidden', track, h, className)}>
      <div
        className={classNames(
          'relative h-full transition-[width] duration-700 ease-out shadow-[0_0_10px_currentColor]',
          tone,
          glowColour,
        )}
        style={{ width: `${progressShare(value) * 100}%` }}
      >
        <div className="absolute inset-0 sheen" />
      </div>
      <div className="absolute inset-0 pointer-events-none bg-[repeating-linear-gradient(90deg,transparent_0_9px,rgba(6,6,8,.85)_9px_11px)]" />
    </div>
  );
}
