// Every global dialog, by name. A dialog is one file in this folder and one line in this
// table: pages ask for it with `openDialog(name, props)` (useUi), the UI provider keeps the
// open ones, and the frame's dialog layer draws each from here, passing `onClose`.
//
// A line may add what the dialog needs beyond its component: `instanceKey` (a request with
// another key starts a fresh instance, so a dialog about another trade forgets what was typed;
// without it a new request hands new props to the living dialog), `closes` (dialogs that
// close when this one opens) and `guard` (the form sits behind the blown-account guard; it
// says which account the form targets and how to point the request at a fresh account).
import type { ComponentProps, ComponentType } from 'react';
import { AddReasonDialog } from './AddReasonDialog';
import { CalculatorDialog } from './CalculatorDialog';
import { CloseTradeDialog } from './CloseTradeDialog';
import { CompleteLogDialog } from './CompleteLogDialog';
import { ConfirmDialog } from './ConfirmDialog';
import { DeleteTradeDialog } from './DeleteTradeDialog';
import { EditTradeDialog } from './EditTradeDialog';
import { ImportTradesDialog } from './ImportTradesDialog';
import { LogPastTradeDialog } from './LogPastTradeDialog';
import { OpenTradeDialog, type OpenTradeDialogProps } from './OpenTradeDialog';

/** What the frame passes every dialog besides the props it was opened with. */
export interface DialogCloser {
  onClose: () => void;
}

export interface AccountGuard<P> {
  /** The account the form targets, when its request names one (else the active account). */
  accountOf?: (props: P) => string | undefined;
  /** The same request for the fresh account that replaces a blown one. */
  withAccount?: (props: P, accountId: string) => P;
}

export interface DialogEntry<P> {
  component: ComponentType<P & DialogCloser>;
  instanceKey?: (props: P) => string;
  closes?: readonly string[];
  guard?: AccountGuard<P>;
}

const byTrade = ({ tradeId }: { tradeId: string }) => tradeId;

const openTradeGuard: AccountGuard<OpenTradeDialogProps> = {
  accountOf: ({ prefill }) => prefill?.account_id || undefined,
  withAccount: ({ prefill }, accountId) => ({ prefill: { ...prefill, account_id: accountId } }),
};

export const DIALOGS = {
  openTrade: { component: OpenTradeDialog, closes: ['calculator'], guard: openTradeGuard },
  logPast: { component: LogPastTradeDialog, guard: {} },
  closeTrade: { component: CloseTradeDialog, instanceKey: byTrade },
  completeLog: { component: CompleteLogDialog, instanceKey: byTrade },
  editTrade: { component: EditTradeDialog, instanceKey: byTrade },
  deleteTrade: { component: DeleteTradeDialog, instanceKey: byTrade },
  addReason: { component: AddReasonDialog, instanceKey: byTrade },
  calculator: { component: CalculatorDialog },
  importTrades: { component: ImportTradesDialog },
  // Each question a fresh instance: no typed text is carried over from the one before.
  confirm: { component: ConfirmDialog, instanceKey: ({ request }: { request: number }) => String(request) },
} satisfies Record<
  string,
  {
    component: ComponentType<never>;
    instanceKey?: (props: never) => string;
    closes?: readonly string[];
    guard?: object;
  }
>;

export type DialogTable = typeof DIALOGS;
export type DialogName = keyof DialogTable;

/** The props a dialog is opened with: all its component takes but `onClose`. */
export type DialogProps<N extends DialogName> = Omit<ComponentProps<DialogTable[N]['component']>, 'onClose'>;

/** The open dialogs: each one's props, in the order they were opened. */
export type OpenDialogs = { [N in DialogName]?: DialogProps<N> };

/** The table's line for a name, with its props type restored. */
export function dialogEntry<N extends DialogName>(name: N): DialogEntry<DialogProps<N>> {
  return DIALOGS[name] as unknown as DialogEntry<DialogProps<N>>;
}
