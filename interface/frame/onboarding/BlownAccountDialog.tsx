'use client';
// Placeholder: replaced by the real component; kept so that callers build meanwhile.
import type { Account, Breach } from '../../domain';

export function useBlownState(_account: Account | null | undefined): Breach | null {
  return null;
}

export function BlownAccountDialog(_props: {
  account: Account;
  breach: Breach;
  onNo: () => void;
  onReset: (fresh: Account) => void;
}) {
  return null;
}
