// Every global dialog, by name. A dialog is one file in this folder, which adds its name and
// props to `DialogPropsByName` (frame/dialogTypes.ts), and one line in this table: pages ask
// for it with `openDialog(name, props)` (useUi), the UI provider keeps the open ones, and the
// frame's dialog layer draws each from here, passing `onClose`. Only the dialog layer and the
// frame's layout import this table; everything else names dialogs through dialogTypes.ts.
//
// A line may add what the dialog needs beyond its component: `instanceKey` (a request with
// another key starts a fresh instance, so a dialog about another trade forgets what was typed;
// without it a new request hands new props to the living dialog), `closes` (dialogs that
// close when this one opens) and `guard` (the form sits behind the blown-account guard; it
// says which account the form targets and how to point the request at a fresh account).
import { AddReasonDialog } from './AddReasonDialog';
import { CalculatorDialog } from './CalculatorDialog';
import { CloseTradeDialog } from './CloseTradeDialog';
import { CompleteLogDialog } from './CompleteLogDialog';
import { ConfirmDialog } from './ConfirmDialog';
import { DeleteTradeDialog } from './DeleteTradeDialog';
import { EditTradeDialog } from './EditTradeDialog';
import { ImportTradesDialog } from './ImportTradesDialog';
import { LogPastTradeDialog } from './LogPastTradeDialog';
import { OpenTradeDialog } from './OpenTradeDialog';
import type { AccountGuard, DialogEntry, DialogName, DialogProps, DialogTable, TradeDialogProps } from '../dialogTypes';

const byTrade = ({ tradeId }: TradeDialogProps) => tradeId;

const openTradeGuard: AccountGuard<DialogProps<'openTrade'>> = {
  accountOf: ({ prefill }) => prefill?.account_id || undefined,
  withAccount: ({ prefill }, accountId) => ({ prefill: { ...prefill, account_id: accountId } }),
};

export const DIALOGS: DialogTable = {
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
  confirm: { component: ConfirmDialog, instanceKey: ({ request }) => String(request) },
};

/** The table's line for a name. */
export function dialogEntry<N extends DialogName>(name: N): DialogEntry<DialogProps<N>> {
  return DIALOGS[name];
}
