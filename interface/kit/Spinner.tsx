import { classNames } from './format';

export function Spinner({ className }: { className?: string }) {
  return (
    <span
      className={classNames(
        'inline-block w-4 h-4 border-2 border-outline-variant border-t-primary rounded-full animate-spin',
        className,
      )}
    />
  );
}
