'use client';
// Draws the open dialogs from the table, in table order. The trade forms sit behind the
// blown-account guard: while the account a form targets is a blown prop account, the reset
// question stands where the forms would be, and "Yes, I reset it" points them at the fresh one.
import { Fragment, useMemo } from 'react';
import type { Account } from '../../domain';
import { useData } from '../../storage/DataProvider';
import { useJournalActions } from '../journalActions';
import { BlownAccountDialog, useBlownState } from '../onboarding/BlownAccountDialog';
import { useToast } from '../toast';
import { useUi } from '../UiProvider';
import type { DialogEntry, DialogName, OpenDialogs } from '../dialogTypes';
import { DIALOGS, dialogEntry } from './registry';

const NAMES = Object.keys(DIALOGS) as DialogName[];
const GUARDED = NAMES.filter((name) => dialogEntry(name).guard);

function entryOf(name: DialogName): DialogEntry<object> {
  return dialogEntry(name) as unknown as DialogEntry<object>;
}

/** The account the open trade forms target: the first guarded form's own account, else the active one. */
function formAccount(
  dialogs: OpenDialogs,
  accountsById: ReadonlyMap<string, Account>,
  active: Account | null,
): Account | null {
  const first = GUARDED.find((name) => dialogs[name] !== undefined);
  if (!first) return null;
  const named = entryOf(first).guard?.accountOf?.(dialogs[first] as object);
  return (named ? accountsById.get(named) : undefined) ?? active;
}

export function DialogLayer() {
  const { dialogs, openDialog, closeDialog } = useUi();
  const { accountsById, activeAccount } = useData();
  const { setActiveAccount } = useJournalActions();
  const toast = useToast();
  const closers = useMemo(
    () => Object.fromEntries(NAMES.map((name) => [name, () => closeDialog(name)])) as Record<DialogName, () => void>,
    [closeDialog],
  );

  const account = formAccount(dialogs, accountsById, activeAccount);
  const breach = useBlownState(account);
  const blocked = account !== null && breach !== null;

  const onReset = (fresh: Account) => {
    setActiveAccount(fresh.id);
    for (const name of GUARDED) {
      const props = dialogs[name] as object | undefined;
      const withAccount = entryOf(name).guard?.withAccount;
      if (props && withAccount) (openDialog as (n: DialogName, p: object) => void)(name, withAccount(props, fresh.id));
    }
    toast(`Fresh ${fresh.name} started. The blown one is archived with its trades.`, 'ok');
  };

  let guardShown = false;
  return (
    <>
      {NAMES.map((name) => {
        const props = dialogs[name] as object | undefined;
        if (props === undefined) return null;
        const entry = entryOf(name);
        if (blocked && entry.guard) {
          if (guardShown) return null;
          guardShown = true;
          return (
            <BlownAccountDialog
              key="blown"
              account={account}
              breach={breach}
              onNo={() => GUARDED.forEach((guarded) => closeDialog(guarded))}
              onReset={onReset}
            />
          );
        }
        const Dialog = entry.component;
        const key = entry.instanceKey ? `${name}:${entry.instanceKey(props)}` : name;
        return (
          <Fragment key={key}>
            <Dialog {...props} onClose={closers[name]} />
          </Fragment>
        );
      })}
    </>
  );
}
