import { afterEach, describe, expect, it } from 'vitest';
import type { Account } from '../domain';
import type { JournalBackend } from './backend';
import { makeStore } from './store';
import { accountFields, closeLog, emptyJournal, openFields, testAdapter } from './testing/storeFixture';
import {
  createAccountOnce,
  forgetResetProgress,
  newCreationMemo,
  resetBlownAccount,
  resetProgressFor,
} from './accountReset';

afterEach(() => forgetResetProgress());

/** The dialog names the archive after the breach day (05 March). */
const archive = 'FTMO 10K (blown 05 Mar)';

async function blownJournal() {
  const adapter = testAdapter(emptyJournal());
  const store = makeStore(adapter);
  const account = await store.createAccount(
    accountFields({
      name: 'FTMO 10K',
      firm: 'ftmo',
      program: '2step-phase1',
      phase: 'challenge',
      peak_equity_usd: 10400,
      prior_profit_usd: 50,
      prior_best_day_usd: 20,
      prior_valid_days: 2,
      is_demo: true,
    }),
  );
  const trade = await store.openTrade(openFields(account.id));
  await store.closeTrade(trade.id, closeLog({ pnl_usd: -1100, exit: 1989 }));
  return { adapter, store, account };
}

async function accountsOf(store: JournalBackend): Promise<readonly Account[]> {
  return (await store.loadAll()).accounts;
}

/** The adapter's state on "disk": what the last successful save wrote. */
async function savedAccounts(adapter: ReturnType<typeof testAdapter>): Promise<Account[]> {
  return (await adapter.base.load()).accounts;
}

describe('resetBlownAccount', () => {
  it('archives the blown account with its trades and starts a copy without history', async () => {
    const { store, account } = await blownJournal();
    const fresh = await resetBlownAccount(account, store, archive);
    const data = await store.loadAll();
    const old = data.accounts.find((a) => a.id === account.id)!;
    expect(old).toMatchObject({ archived: true, name: 'FTMO 10K (blown 05 Mar)' });
    expect(fresh.id).not.toBe(account.id);
    const { id: _a, created_at: _b, updated_at: _c, ...copied } = account;
    expect(fresh).toMatchObject({
      ...copied,
      archived: false,
      peak_equity_usd: null,
      prior_best_day_usd: null,
      prior_profit_usd: null,
      prior_valid_days: null,
    });
    expect(data.trades.map((t) => t.account_id)).toEqual([account.id]);
  });

  it('keeps the fresh account when its save failed and only archives on the retry', async () => {
    const { adapter, store, account } = await blownJournal();
    adapter.saveFailures.push(new Error('disk full'));
    await expect(resetBlownAccount(account, store, archive)).rejects.toThrow('disk full');
    // The store keeps the unsaved account in memory; retrying must not add a second one.
    const fresh = await resetBlownAccount(account, store, archive);
    const accounts = await savedAccounts(adapter);
    expect(accounts).toHaveLength(2);
    expect(accounts.find((a) => a.id === fresh.id)?.archived).toBe(false);
    expect(accounts.find((a) => a.id === account.id)).toMatchObject({
      archived: true,
      name: 'FTMO 10K (blown 05 Mar)',
    });
  });

  it('retries only the archive when it failed after the account was created', async () => {
    const { adapter, store, account } = await blownJournal();
    const progress = resetProgressFor(account, archive);
    const realUpdate = store.updateAccount;
    let failUpdate = true;
    const flaky: JournalBackend = {
      ...store,
      updateAccount: async (id, patch) => {
        if (failUpdate) {
          failUpdate = false;
          throw new Error('locked');
        }
        return realUpdate(id, patch);
      },
    };
    await expect(resetBlownAccount(account, flaky, archive, progress)).rejects.toThrow('locked');
    expect(progress.creation.created).not.toBeNull();
    expect(progress.archived).toBe(false);
    // The dialog was closed and opened again: the same progress is found by account.
    const fresh = await resetBlownAccount(account, flaky, archive);
    expect(fresh.id).toBe(progress.creation.created!.id);
    const accounts = await savedAccounts(adapter);
    expect(accounts.map((a) => [a.name, a.archived])).toEqual([
      ['FTMO 10K (blown 05 Mar)', true],
      ['FTMO 10K', false],
    ]);
  });

  it('creates again when the failed creation left nothing behind', async () => {
    const { store, account } = await blownJournal();
    let refuse = true;
    const flaky: JournalBackend = {
      ...store,
      createAccount: async (fields) => {
        if (refuse) {
          refuse = false;
          throw new Error('offline');
        }
        return store.createAccount(fields);
      },
    };
    await expect(resetBlownAccount(account, flaky, archive)).rejects.toThrow('offline');
    expect((await accountsOf(store)).map((a) => a.archived)).toEqual([false]);
    await resetBlownAccount(account, flaky, archive);
    expect((await accountsOf(store)).map((a) => [a.name, a.archived])).toEqual([
      ['FTMO 10K (blown 05 Mar)', true],
      ['FTMO 10K', false],
    ]);
  });

  it('names the archive from the name before the first attempt, also when retried on a renamed copy', async () => {
    const { store, account } = await blownJournal();
    const progress = resetProgressFor(account, archive);
    const renamed = { ...account, name: 'FTMO 10K (blown 05 Mar)' };
    await resetBlownAccount(renamed, store, `${renamed.name} (blown 05 Mar)`, progress);
    expect((await accountsOf(store)).find((a) => a.id === account.id)?.name).toBe('FTMO 10K (blown 05 Mar)');
  });

  it('forgets a finished reset, so the account can be reset again later', async () => {
    const { store, account } = await blownJournal();
    const first = await resetBlownAccount(account, store, archive);
    await store.updateAccount(account.id, { archived: false, name: 'FTMO 10K' });
    const second = await resetBlownAccount(account, store, archive);
    expect(second.id).not.toBe(first.id);
    expect((await accountsOf(store)).filter((a) => !a.archived).map((a) => a.id)).toEqual([first.id, second.id]);
  });
});

describe('createAccountOnce', () => {
  it('returns the same account for every call with one memo', async () => {
    const store = makeStore(testAdapter(emptyJournal()));
    const memo = newCreationMemo();
    const a = await createAccountOnce(store, accountFields(), memo);
    const b = await createAccountOnce(store, accountFields(), memo);
    expect(b.id).toBe(a.id);
    expect(await accountsOf(store)).toHaveLength(1);
  });
});
