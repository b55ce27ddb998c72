'use client';
import { classNames } from './format';
import { Icon } from './kit/Icon';
import { useToastList, type ToastKind } from './toast';
import type { IconName } from './kit/iconNames';

const LOOK: Record<ToastKind, { surface: string; icon: IconName }> = {
  err: { surface: 'bg-tertiary-container text-white', icon: 'error' },
  info: { surface: 'bg-[#0d0d12]/95 text-on-surface shadow-[inset_0_0_0_1px_#3a3946]', icon: 'info' },
  ok: {
    surface:
      'bg-[#0d0d12]/95 text-secondary shadow-[inset_0_0_0_1px_rgba(0,255,159,0.5),0_0_24px_rgba(0,255,159,0.15)]',
    icon: 'check_circle',
  },
};

/** The toast stack, newest at the bottom. */
export function Toasts() {
  const toasts = useToastList();
  return (
    <div
      className="fixed bottom-4 right-4 z-[80] flex flex-col gap-2 pointer-events-none"
      role="status"
      aria-live="polite"
    >
      {toasts.map((toast) => {
        const look = LOOK[toast.kind] ?? LOOK.ok;
        return (
          <div
            key={toast.id}
            data-toast-kind={toast.kind}
            className={classNames(
              'cut-sm shadow-modal backdrop-blur animate-slidein flex items-center gap-2 px-4 py-3 font-display text-[13px] font-semibold uppercase tracking-wider pointer-events-auto',
              look.surface,
            )}
          >
            <Icon name={look.icon} size={16} />
            <span>{toast.text}</span>
          </div>
        );
      })}
    </div>
  );
}
