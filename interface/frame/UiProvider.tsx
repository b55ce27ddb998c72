'use client';
// The interface state every journal page shares: which global dialogs are open (by name, with
// the props each was opened with) and whether the quick reference is out. The toasts have a
// provider of their own inside this one.
import { createContext, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import type { DialogName, DialogProps, OpenDialogs } from './dialogTypes';
import { ToastProvider } from './toast';

/** Asks for a dialog by name; a dialog that takes no props needs none. */
export type OpenDialog = <N extends DialogName>(
  name: N,
  ...props: object extends DialogProps<N> ? [props?: DialogProps<N>] : [props: DialogProps<N>]
) => void;

/** What the UI provider needs of the dialog table: the dialogs each one closes when it opens. */
export type DialogRules = Partial<Record<DialogName, { readonly closes?: readonly DialogName[] }>>;

export interface UiContextValue {
  /** The open dialogs, each with the props it was opened with. */
  dialogs: OpenDialogs;
  openDialog: OpenDialog;
  closeDialog: (name: DialogName) => void;
  quickRef: boolean;
  setQuickRef: (next: boolean | ((previous: boolean) => boolean)) => void;
}

export type UiActions = Pick<UiContextValue, 'openDialog' | 'closeDialog' | 'setQuickRef'>;

const UiContext = createContext<UiContextValue | null>(null);
const UiActionsContext = createContext<UiActions | null>(null);

export function useUi(): UiContextValue {
  const value = useContext(UiContext);
  if (!value) throw new Error('useUi outside UiProvider');
  return value;
}

/**
 * Only the actions, which never change: a component that opens dialogs but shows none of
 * the UI state (a list of ten thousand trades) does not render again when a dialog opens.
 */
export function useUiActions(): UiActions {
  const value = useContext(UiActionsContext);
  if (!value) throw new Error('useUiActions outside UiProvider');
  return value;
}

/**
 * The open dialogs and the quick reference, with the toasts in their own provider inside.
 * `rules` is the dialog table (dialogs/registry.ts), handed in by the frame's layout.
 */
const NO_RULES: DialogRules = {};

export function UiProvider({ children, rules = NO_RULES }: { children?: ReactNode; rules?: DialogRules }) {
  return (
    <ToastProvider>
      <UiState rules={rules}>{children}</UiState>
    </ToastProvider>
  );
}

function UiState({ children, rules }: { children?: ReactNode; rules: DialogRules }) {
  const [dialogs, setDialogs] = useState<OpenDialogs>({});
  const [quickRef, setQuickRef] = useState(false);

  // F1 toggles the quick reference from anywhere, also while typing in a field.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'F1') return;
      event.preventDefault();
      setQuickRef((open) => !open);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const actions = useMemo(() => {
    const openDialog = ((name: DialogName, props?: object) =>
      setDialogs((current) => {
        const next: Record<string, object> = { ...current };
        for (const other of rules[name]?.closes ?? []) delete next[other];
        // A dialog that is open already keeps its place in the order and takes the new props.
        next[name] = props ?? {};
        return next as OpenDialogs;
      })) as OpenDialog;
    const closeDialog = (name: DialogName) =>
      setDialogs((current) => {
        if (!(name in current)) return current;
        const next = { ...current };
        delete next[name];
        return next;
      });
    return { openDialog, closeDialog, setQuickRef };
  }, [rules]);

  const value = useMemo<UiContextValue>(() => ({ dialogs, quickRef, ...actions }), [dialogs, quickRef, actions]);

  return (
    <UiActionsContext.Provider value={actions}>
      <UiContext.Provider value={value}>{children}</UiContext.Provider>
    </UiActionsContext.Provider>
  );
}
