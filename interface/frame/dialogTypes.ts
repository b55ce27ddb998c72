// The names of the global dialogs and the props each is opened with, apart from the dialog
// table (dialogs/registry.ts), which imports every dialog: the UI provider, the pages and the
// dialogs themselves name dialogs through these types without importing any dialog.
//
// Each dialog file adds its own name and props to `DialogPropsByName`, in a
// `declare module '../dialogTypes'` block beside its component. The table must then hold a
// line for that name, and the compiler checks that the line's component takes those props.
import type { ComponentType } from 'react';

/** What the frame passes every dialog besides the props it was opened with. */
export interface DialogCloser {
  onClose: () => void;
}

/** The props of a dialog about one trade. */
export interface TradeDialogProps {
  tradeId: string;
}

/** The props of a dialog that is opened with none. */
export type NoDialogProps = Record<never, never>;

/** Every dialog's name, with the props it is opened with; filled in by the dialog files. */
// eslint-disable-next-line @typescript-eslint/no-empty-object-type -- each dialog file adds its line
export interface DialogPropsByName {}

export type DialogName = keyof DialogPropsByName;

/** The props a dialog is opened with: all its component takes but `onClose`. */
export type DialogProps<N extends DialogName> = DialogPropsByName[N];

/** The open dialogs: each one's props, in the order they were opened. */
export type OpenDialogs = { [N in DialogName]?: DialogProps<N> };

export interface AccountGuard<P> {
  /** The account the form targets, when its request names one (else the active account). */
  accountOf?: (props: P) => string | undefined;
  /** The same request for the fresh account that replaces a blown one. */
  withAccount?: (props: P, accountId: string) => P;
}

/** A line of the table: the dialog's component, and what opening it keys, closes or guards. */
export interface DialogEntry<P> {
  component: ComponentType<P & DialogCloser>;
  instanceKey?: (props: P) => string;
  closes?: readonly DialogName[];
  guard?: AccountGuard<P>;
}

/** The table: one line for every dialog name. */
export type DialogTable = { [N in DialogName]: DialogEntry<DialogProps<N>> };
