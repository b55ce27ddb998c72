'use client';
// Toasts in contexts of their own: raising one re-renders the toast stack only, never the
// components that read the open dialogs or the quick reference. The function that raises a
// toast never changes, so a component that only toasts renders once for all of them.
import { createContext, useCallback, useContext, useEffect, useRef, useState, type ReactNode } from 'react';

export type ToastKind = 'ok' | 'info' | 'err';

export interface Toast {
  id: number;
  text: string;
  kind: ToastKind;
}

export type ShowToast = (text: string, kind?: ToastKind) => void;

/** How long a toast of each kind stays, in milliseconds. */
export function toastLifetime(kind: ToastKind): number {
  return kind === 'err' ? 6000 : 3000;
}

// One counter for the whole page: toast ids only grow until the next page load.
let nextToastId = 1;

const ToastContext = createContext<ShowToast | null>(null);
const ToastListContext = createContext<readonly Toast[]>([]);

export function ToastProvider({ children }: { children?: ReactNode }) {
  const [toasts, setToasts] = useState<readonly Toast[]>([]);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const pending = timers.current;
    return () => {
      pending.forEach(clearTimeout);
      pending.clear();
    };
  }, []);

  const toast = useCallback<ShowToast>((text, kind = 'ok') => {
    const id = nextToastId++;
    setToasts((list) => [...list, { id, text, kind }]);
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setToasts((list) => list.filter((item) => item.id !== id));
    }, toastLifetime(kind));
    timers.current.add(timer);
  }, []);

  return (
    <ToastContext.Provider value={toast}>
      <ToastListContext.Provider value={toasts}>{children}</ToastListContext.Provider>
    </ToastContext.Provider>
  );
}

/** Raises a toast: the text and its kind ("ok" when none is given). */
export function useToast(): ShowToast {
  const toast = useContext(ToastContext);
  if (!toast) throw new Error('useToast outside ToastProvider');
  return toast;
}

/** The visible toasts, oldest first; only the toast stack reads them. */
export function useToastList(): readonly Toast[] {
  return useContext(ToastListContext);
}
