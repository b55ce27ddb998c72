'use client';
import { createContext, useContext, useEffect, useId, useRef, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useFocusTrap } from './focusTrap';
import { classNames } from './format';
import { useKeydown } from './hooks';
import { Icon } from './Icon';
import type { IconName } from './iconNames';

/** Sequence numbers of the mounted modals, in mounting order; the last one is on top. */
export const modalStack: number[] = [];
let nextModalNumber = 1;

function drawerIsOpen(): boolean {
  return document.querySelector('[data-drawer-open="true"]') !== null;
}

/** True when this modal is the top-most one and the quick-reference drawer is closed. */
export function isTopModal(number: number): boolean {
  return modalStack[modalStack.length - 1] === number && !drawerIsOpen();
}

const ModalNumberContext = createContext<{ current: number } | null>(null);
const ModalTitleContext = createContext<string | undefined>(undefined);

/** The id the dialog's title takes, so that the dialog is announced by it. */
export function useModalTitleId(): string | undefined {
  return useContext(ModalTitleContext);
}

/**
 * Whether the dialog around the caller may act on global keys and pastes now: only the
 * top-most dialog does, so Ctrl+Enter or a pasted image never lands in one beneath it.
 * Outside any modal this is always true.
 */
export function useIsTopDialog(): () => boolean {
  const number = useContext(ModalNumberContext);
  return () => (number ? isTopModal(number.current) : true);
}

/**
 * A window key listener that runs only while the surrounding dialog is the top-most one, and
 * never for a key that a running tour or the drawer has already handled.
 */
export function useDialogKeydown(handler: (event: KeyboardEvent) => void): void {
  const isTop = useIsTopDialog();
  useKeydown((event) => {
    if (!event.defaultPrevented && isTop()) handler(event);
  });
}

/** A window paste listener that runs only while the surrounding dialog is the top-most one. */
export function useDialogPaste(handler: (event: ClipboardEvent) => void): void {
  const isTop = useIsTopDialog();
  const latest = useRef({ handler, isTop });
  latest.current = { handler, isTop };
  useEffect(() => {
    const listener = (event: ClipboardEvent) => {
      if (latest.current.isTop()) latest.current.handler(event);
    };
    window.addEventListener('paste', listener);
    return () => window.removeEventListener('paste', listener);
  }, []);
}

export interface ModalProps {
  onClose: () => void;
  children?: ReactNode;
  /** A max-width class. */
  width?: string;
  className?: string;
}

const DIALOG_CUT = '[clip-path:polygon(0_0,calc(100%-22px)_0,100%_22px,100%_100%,22px_100%,0_calc(100%-22px))]';

/**
 * A dialog over the content area. Escape closes the top-most one; keyboard focus stays inside
 * the top-most one and goes back to where it was when the dialog closes. The dialog never grows
 * past the window: its title and footer stay in view and the child marked `dialog-body` scrolls.
 */
export function Modal({ onClose, children, width = 'max-w-5xl', className }: ModalProps) {
  const number = useRef(0);
  const close = useRef(onClose);
  close.current = onClose;
  const box = useRef<HTMLDivElement>(null);
  const titleId = useId();
  useFocusTrap(box);

  useEffect(() => {
    number.current = nextModalNumber++;
    const own = number.current;
    modalStack.push(own);
    const onKey = (event: KeyboardEvent) => {
      // An Escape already handled (by a running tour, the drawer or a newer layer) closes nothing more.
      if (event.key !== 'Escape' || event.defaultPrevented || !isTopModal(own)) return;
      event.preventDefault();
      close.current();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
      const at = modalStack.indexOf(own);
      if (at >= 0) modalStack.splice(at, 1);
    };
  }, []);

  if (typeof document === 'undefined') return null;
  // The overlay covers the content area only (right of the sidebar, below the header); clicking it closes nothing.
  return createPortal(
    <div className="fixed top-14 left-[220px] right-0 bottom-0 z-40 flex justify-center overflow-y-auto p-5 bg-[#040406]/80 backdrop-blur-[12px] animate-fade">
      <div
        ref={box}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        className={classNames(
          'dialog-box relative w-full my-auto max-h-full flex flex-col overflow-hidden animate-pop bg-gradient-to-b from-[#121218] to-[#0b0b10] shadow-modal',
          DIALOG_CUT,
          width,
          className,
        )}
      >
        <div className="absolute top-0 left-0 w-1/3 h-[3px] bg-primary shadow-glow-y" aria-hidden="true" />
        <ModalNumberContext.Provider value={number}>
          <ModalTitleContext.Provider value={titleId}>{children}</ModalTitleContext.Provider>
        </ModalNumberContext.Provider>
      </div>
    </div>,
    document.body,
  );
}

export interface ModalHeaderProps {
  icon?: IconName;
  title: ReactNode;
  badges?: ReactNode;
  sub?: ReactNode;
  onClose: () => void;
  right?: ReactNode;
}

/**
 * The dialog's title row. The close control keeps its place at the right of the title: the
 * title and its sub-line take the room that is left, and a long sub-line wraps under the title.
 */
export function ModalHeader({ icon, title, badges, sub, onClose, right }: ModalHeaderProps) {
  const titleId = useModalTitleId();
  return (
    <div className="flex items-start justify-between gap-[10px] px-5 py-[14px] border-b border-primary/15 bg-gradient-to-r from-primary/[.07] to-transparent to-55%">
      <div className="flex flex-1 items-center gap-[10px] min-w-0">
        {icon && (
          <div className="w-9 h-9 shrink-0 cut-sm bg-primary flex items-center justify-center">
            <Icon name={icon} size={20} className="text-[#060608]" />
          </div>
        )}
        <div className="min-w-0">
          <div className="flex flex-wrap items-center gap-2">
            <h2 id={titleId} className="font-display text-[19px] font-bold uppercase tracking-[0.08em]">
              {title}
            </h2>
            {badges}
          </div>
          {sub && <div className="font-label-micro text-label-micro text-on-surface-variant">{sub}</div>}
        </div>
      </div>
      {/* As high as the icon tile, so that the close control sits level with the title. */}
      <div className="flex shrink-0 items-center gap-2 min-h-9">
        {right}
        <EscapeCloseButton onClose={onClose} className="transition-colors" />
      </div>
    </div>
  );
}

/** The ESC key cap and the close cross: the close control of a dialog or a drawer. */
export function EscapeCloseButton({
  onClose,
  label,
  className,
}: {
  onClose: () => void;
  /** The control's name where "Close (Esc)" alone would not say what it closes. */
  label?: string;
  className?: string;
}) {
  return (
    <button
      type="button"
      title="Close (Esc)"
      aria-label={label}
      onClick={onClose}
      className={classNames(
        'inline-flex items-center gap-1 text-on-surface-variant hover:text-tertiary-container',
        className,
      )}
    >
      <span className="kbd">ESC</span>
      <Icon name="close" size={20} />
    </button>
  );
}
