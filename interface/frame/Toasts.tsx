'use client';
import { classNames } from '../kit/format';
import { Icon } from '../kit/Icon';
import { useToastList, type ToastKind } from './toast';
import type { IconName } from '../kit/iconNames';

const LOOK: Record<ToastKind, { surface: string; icon: IconName }> = {
  err: { surface: 'bg-danger-fill text-white', icon: 'error' },
  info: {
    surface: 'bg-[#0d0d12]/95 no-blur:bg-[#0d0d12] text-on-surface shadow-[inset_0_0_0_1px_#3a3946]',
    icon: 'info',
  },
  ok: {
    surface:
      'bg-[#0d0d12]/95 no-blur:bg-[#0d0d12] text-secondary shadow-[inset_0_0_0_1px_rgba(0,255,159,0.5),0_0_24px_rgba(0,255,159,0.15)]',
    icon: 'check_circle',
  },
};

// A path a toast names (from a "/" that starts a word to ": ", ", " or the end).
const PATH = /(^|\s)(\/.*?)(?=: |, |$)/g;

/**
 * A toast's text cut into plain runs and the paths it names. Toasts are set in
 * capitals, but a path must read exactly as written, or it names a file that
 * does not exist.
 */
export function pathParts(text: string): { text: string; path: boolean }[] {
  const parts: { text: string; path: boolean }[] = [];
  let at = 0;
  for (const m of text.matchAll(PATH)) {
    const start = (m.index ?? 0) + m[1].length;
    if (start > at) parts.push({ text: text.slice(at, start), path: false });
    parts.push({ text: m[2], path: true });
    at = start + m[2].length;
  }
  if (at < text.length) parts.push({ text: text.slice(at), path: false });
  return parts;
}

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
            <span>
              {pathParts(toast.text).map((part, i) =>
                part.path ? (
                  <span key={i} className="normal-case">
                    {part.text}
                  </span>
                ) : (
                  part.text
                ),
              )}
            </span>
          </div>
        );
      })}
    </div>
  );
}
