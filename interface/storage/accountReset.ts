// Archiving a blown prop account and starting a fresh one with the same rules, retry-safe:
// the local store keeps a change whose save failed, so creating again after a failure would
// leave two fresh accounts. Each reset remembers what it already achieved and redoes only the rest.
import type { Account } from '../domain';
import type { JournalBackend, NewAccount } from './backend';

/** What one account creation achieved so far; kept across retries. */
export interface CreationMemo {
  /** Account ids that existed before the first attempt. */
  knownIds: Set<string> | null;
  created: Account | null;
}

export function newCreationMemo(): CreationMemo {
  return { knownIds: null, created: null };
}

function sameAccount(candidate: Account, fields: NewAccount): boolean {
  return (
    !candidate.archived &&
    candidate.name === fields.name &&
    candidate.type === fields.type &&
    candidate.starting_balance === fields.starting_balance
  );
}

/** An account this creation left in the store although the call failed (its save failed). */
async function leftover(backend: JournalBackend, memo: CreationMemo, fields: NewAccount): Promise<Account | null> {
  if (!memo.knownIds) return null;
  try {
    const { accounts } = await backend.loadAll();
    return accounts.find((a) => !memo.knownIds!.has(a.id) && sameAccount(a, fields)) ?? null;
  } catch {
    return null;
  }
}

/**
 * Creates the account once. A failed call is checked for an account it left behind, which
 * is then kept as the created one, so the retry only has to finish what is left.
 */
export async function createAccountOnce(
  backend: JournalBackend,
  fields: NewAccount,
  memo: CreationMemo,
): Promise<Account> {
  if (memo.created) return memo.created;
  if (memo.knownIds) {
    memo.created = await leftover(backend, memo, fields);
    if (memo.created) return memo.created;
  } else {
    memo.knownIds = new Set((await backend.loadAll()).accounts.map((a) => a.id));
  }
  try {
    memo.created = await backend.createAccount(fields);
    return memo.created;
  } catch (failure) {
    memo.created = await leftover(backend, memo, fields);
    throw failure;
  }
}

/** The blown account's copy: same rules, balance and name; no history, not archived. */
export function freshAccountFields(blown: Account): NewAccount {
  const { id: _id, created_at: _created, updated_at: _updated, ...fields } = blown;
  return {
    ...fields,
    archived: false,
    peak_equity_usd: null,
    prior_best_day_usd: null,
    prior_profit_usd: null,
    prior_valid_days: null,
  };
}

/** One reset's progress, kept while the same blown account is being reset. */
export interface ResetProgress {
  fresh: NewAccount;
  archiveName: string;
  creation: CreationMemo;
  archived: boolean;
}

// Progress by blown account id, for this page's life: closing the dialog after a failure and
// trying again later must still not start a second fresh account.
const progressByAccount = new Map<string, ResetProgress>();

/** The reset under way for the account, or a new one; the archive's name is the first attempt's. */
export function resetProgressFor(account: Account, archiveName: string): ResetProgress {
  let progress = progressByAccount.get(account.id);
  if (!progress) {
    progress = { fresh: freshAccountFields(account), archiveName, creation: newCreationMemo(), archived: false };
    progressByAccount.set(account.id, progress);
  }
  return progress;
}

export function forgetResetProgress(accountId?: string): void {
  if (accountId === undefined) progressByAccount.clear();
  else progressByAccount.delete(accountId);
}

/**
 * Starts a fresh copy of the blown account and archives the blown one under the archive's name.
 * The trades stay on the archived account. Retried with the same progress, it redoes only the
 * step that failed.
 */
export async function resetBlownAccount(
  account: Account,
  backend: JournalBackend,
  archiveName: string,
  progress: ResetProgress = resetProgressFor(account, archiveName),
): Promise<Account> {
  const created = await createAccountOnce(backend, progress.fresh, progress.creation);
  if (!progress.archived) {
    await backend.updateAccount(account.id, { archived: true, name: progress.archiveName });
    progress.archived = true;
  }
  // Done: a later reset of the same account (unarchived again by hand) starts afresh.
  if (progressByAccount.get(account.id) === progress) progressByAccount.delete(account.id);
  return created;
}
