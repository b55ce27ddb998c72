// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Account } from '../domain';
import type { JournalBackend } from '../storage/backend';
import { DataProvider, EMPTY_DATA, type BackendChoice } from '../storage/DataProvider';
import { testAccount, testTrade } from '../storage/testing/journalFixture';
import type { JournalData } from '../storage/journal';
import { makeLocalAdapter } from '../storage/localBackend';
import { memoryFiles } from '../storage/testing/memoryFiles';

const replace = vi.fn();
let pathname = '/';
vi.mock('next/navigation', () => ({ useRouter: () => ({ replace, push: vi.fn() }), usePathname: () => pathname }));
vi.mock('next/link', () => ({
  default: ({ href, children, ...rest }: { href: string; children: ReactNode }) => (
    <a href={href} {...rest}>
      {children}
    </a>
  ),
}));
// Stand-ins for the dialogs other parts provide, showing what the frame hands them.
vi.mock('./dialogs/OpenTradeDialog', () => ({
  OpenTradeDialog: ({ prefill }: { prefill?: object }) => (
    <div data-testid="open-trade">{JSON.stringify(prefill ?? {})}</div>
  ),
}));
vi.mock('./dialogs/LogPastTradeDialog', () => ({ LogPastTradeDialog: () => <div data-testid="past-trade" /> }));
vi.mock('./onboarding/BlownAccountDialog', async () => {
  const { accountStatus } = await import('../domain');
  return {
    useBlownState: (account: Account | null) =>
      account && account.type === 'prop'
        ? accountStatus(
            account,
            blownTrades.filter((t) => t.account_id === account.id),
            new Date(),
          ).blown
        : null,
    BlownAccountDialog: ({
      account,
      onNo,
      onReset,
    }: {
      account: Account;
      onNo: () => void;
      onReset: (a: Account) => void;
    }) => (
      <div data-testid="blown">
        {account.name}
        <button onClick={onNo}>No</button>
        <button onClick={() => onReset({ ...account, id: 'fresh', name: 'Fresh 10k' })}>Reset</button>
      </div>
    ),
  };
});

import { AppShell } from './AppShell';
import { useToast, useToastList, type ShowToast, type Toast } from './toast';
import { DIALOGS } from './dialogs/registry';
import { UiProvider, useUi } from './UiProvider';

/** Tests run without a page: the day's backup waits one turn, as for a page that shows the journal at once. */
const showNow = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

// Rendering whole screens in jsdom is slow on a busy machine; the default 5 s is too tight.
vi.setConfig({ testTimeout: 20_000 });

const loss = (id: string, account: string) =>
  testTrade(id, {
    account_id: account,
    status: 'closed',
    open_time: '2024-03-04T10:00:00Z',
    close_time: '2024-03-04T11:00:00Z',
    pnl_usd: -50_000,
  });
const blownTrades = [loss('b1', 'prop-blown')];

function journal(): JournalData {
  return {
    ...EMPTY_DATA,
    accounts: [
      testAccount('prop-ok', { name: 'Alpha 50k', starting_balance: 50_000 }),
      testAccount('live-1', { name: 'Live one', type: 'live', starting_balance: 1000 }),
      testAccount('prop-blown', { name: 'Blown 10k' }),
      testAccount('live-blown', { name: 'Live down', type: 'live', starting_balance: 1000 }),
      testAccount('prop-old', { name: 'Archived', archived: true }),
      testAccount('fresh', { name: 'Fresh 10k' }),
    ],
    trades: [...blownTrades, loss('b2', 'live-blown'), loss('b3', 'prop-old')],
  };
}

function backendWith(load: () => Promise<JournalData>, extra: Partial<JournalBackend> = {}) {
  return {
    kind: 'local',
    ensureSeed: vi.fn(async () => {}),
    userEmail: vi.fn(async () => 'This computer'),
    loadAll: vi.fn(load),
    updateSettings: vi.fn(async () => {}),
    signOut: vi.fn(async () => {}),
    ...extra,
  } as unknown as JournalBackend & { loadAll: ReturnType<typeof vi.fn>; signOut: ReturnType<typeof vi.fn> };
}

let ui: ReturnType<typeof useUi>;
let toast: ShowToast;
let toasts: readonly Toast[];
function UiProbe() {
  ui = useUi();
  toast = useToast();
  toasts = useToastList();
  return null;
}

function mount(choice: BackendChoice) {
  return render(
    <DataProvider choose={() => choice}>
      <UiProvider rules={DIALOGS}>
        <UiProbe />
        <AppShell>
          <h1>The page</h1>
        </AppShell>
      </UiProvider>
    </DataProvider>,
  );
}

beforeEach(() => {
  replace.mockReset();
  pathname = '/';
  localStorage.clear();
});
afterEach(cleanup);

describe('which screen', () => {
  it('signed out: the loading line while the move to the login page runs', async () => {
    const backend = backendWith(async () => journal());
    mount({ backend, session: { hasSession: async () => false, onChange: () => () => {} } });
    await waitFor(() => expect(replace).toHaveBeenCalledWith('/login/'));
    expect(screen.getByText('Loading journal...')).toBeTruthy();
    expect(screen.queryByText('The page')).toBeNull();
  });

  it('a failed load shows the error panel; Retry reads again and shows the journal', async () => {
    let fail = true;
    const backend = backendWith(async () => {
      if (fail) throw new Error('trades.csv line 2: bad row');
      return journal();
    });
    mount({ backend });
    await screen.findByText('Could not load the journal');
    expect(screen.getByText('trades.csv line 2: bad row')).toBeTruthy();
    expect(screen.queryByText('The page')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    await screen.findByText('Could not load the journal'); // still failing: the panel stays
    fail = false;
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    await screen.findByText('The page');
    expect(backend.ensureSeed).toHaveBeenCalledTimes(1);
  });

  it('Sign out on the error panel: a failure stays put, success goes to the login page', async () => {
    const backend = backendWith(async () => {
      throw new Error('unreadable');
    });
    backend.signOut.mockRejectedValueOnce(new Error('no'));
    mount({ backend });
    await screen.findByText('unreadable');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Sign out' })));
    expect(replace).not.toHaveBeenCalled();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Sign out' })));
    expect(replace).toHaveBeenCalledWith('/login/');
  });
});

describe('ready frame', () => {
  const ready = async (data = journal()) => {
    const backend = backendWith(async () => data);
    mount({ backend });
    await screen.findByText('The page');
    return backend;
  };

  it('navigation marks the current route; the calculator entry opens the calculator', async () => {
    pathname = '/trades';
    await ready();
    const current = screen.getAllByRole('link').filter((a) => a.getAttribute('aria-current') === 'page');
    expect(current.map((a) => a.getAttribute('href'))).toEqual(['/trades/']);
    fireEvent.click(screen.getByRole('navigation').querySelector('button')!);
    expect(ui.dialogs.calculator).toEqual({});
  });

  it('switcher: BLOWN only for the unarchived blown prop account, grouped list, choosing a row switches', async () => {
    await ready();
    const opener = screen.getByRole('button', { name: /Switch account/ });
    expect(opener.textContent).toContain('[Prop] Alpha 50k · Equity $50,000.00');
    expect(opener.textContent).not.toContain('BLOWN');
    fireEvent.click(opener);
    const list = screen.getByTestId('account-list');
    const groups = [...list.querySelectorAll('[role="group"]')].map((g) => [
      g.getAttribute('aria-label'),
      [...g.querySelectorAll('button')].map((b) => b.textContent),
    ]);
    expect(groups).toEqual([
      ['Prop', ['Alpha 50k$50,000.00', 'Blown 10kBLOWN-$40,000.00', 'Fresh 10k$10,000.00']],
      ['Live', ['Live one$1,000.00', 'Live down-$49,000.00']],
    ]);
    fireEvent.click(screen.getByRole('button', { name: /Blown 10k/ }));
    expect(screen.queryByTestId('account-list')).toBeNull();
    expect(screen.getByRole('button', { name: /Switch account/ }).textContent).toContain('BLOWN');
    fireEvent.click(screen.getByRole('button', { name: /Switch account/ }));
    fireEvent.mouseDown(document.body);
    expect(screen.queryByTestId('account-list')).toBeNull();
  });

  it('without an account the switcher is a link to add one; the trade buttons still open their forms', async () => {
    await ready({ ...EMPTY_DATA });
    expect(screen.getByRole('link', { name: /Add an account/ }).getAttribute('href')).toBe('/settings/');
    fireEvent.click(screen.getByRole('button', { name: /Trade/ }));
    fireEvent.click(screen.getByRole('button', { name: /Past trade/ }));
    expect(screen.getByTestId('open-trade').textContent).toBe('{}');
    expect(screen.getByTestId('past-trade')).toBeTruthy();
  });

  it('a trade form for a blown prop account shows the blown dialog; reset re-opens the form on the fresh account', async () => {
    await ready();
    act(() => ui.openDialog('openTrade', { prefill: { account_id: 'prop-blown', lots: 2 } }));
    expect(screen.getByTestId('blown').textContent).toContain('Blown 10k');
    expect(screen.queryByTestId('open-trade')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Reset' }));
    expect(JSON.parse(screen.getByTestId('open-trade').textContent!)).toEqual({ account_id: 'fresh', lots: 2 });
    expect(toasts.map((t) => [t.text, t.kind])).toEqual([
      ['Fresh Fresh 10k started. The blown one is archived with its trades.', 'ok'],
    ]);
    expect(screen.getByRole('button', { name: /Switch account/ }).textContent).toContain('Fresh 10k');
  });

  it('"No" on the blown dialog drops both trade requests; a missing prefill account checks the active one', async () => {
    await ready();
    act(() => {
      ui.openDialog('openTrade', { prefill: { account_id: 'prop-blown' } });
      ui.openDialog('logPast');
    });
    fireEvent.click(screen.getByRole('button', { name: 'No' }));
    expect(ui.dialogs.openTrade).toBeUndefined();
    expect(ui.dialogs.logPast).toBeUndefined();
    act(() => ui.openDialog('openTrade', { prefill: { account_id: 'gone' } }));
    expect(screen.getByTestId('open-trade')).toBeTruthy(); // active account Alpha is fine
  });

  it('user menu of the local journal: "Switch storage" signs out, then goes to the login page', async () => {
    const backend = await ready();
    fireEvent.click(screen.getByRole('button', { name: 'User menu' }));
    expect(screen.getByRole('menu').textContent).toContain('This computer');
    await act(async () => fireEvent.click(screen.getByRole('menuitem', { name: /Switch storage/ })));
    expect(backend.signOut).toHaveBeenCalled();
    expect(replace).toHaveBeenCalledWith('/login/');
  });

  it('a daily backup that could not be made shows as an error toast, also one that failed before the frame was up', async () => {
    const broken = memoryFiles({ 'journal.json': '{}\n' });
    broken.list = async () => {
      throw new Error('backups: Permission denied (os error 13)');
    };
    const local = makeLocalAdapter({
      beforeBackup: showNow,
      files: () => broken,
      today: () => '2024-03-05',
    });
    await local.load();
    await local.whenBackedUp();
    await ready();
    const errors = () => [...document.querySelectorAll('[data-toast-kind="err"]')].map((t) => t.textContent);
    await waitFor(() =>
      expect(errors()).toEqual([
        "errorToday's backup of the journal could not be made: backups: Permission denied (os error 13)",
      ]),
    );

    await act(async () => {
      await local.load();
      await local.whenBackedUp();
    });
    expect(errors()).toHaveLength(2);
  });

  it('toasts show in order with their kind', async () => {
    await ready();
    act(() => {
      toast('Saved');
      toast('Disk full', 'err');
    });
    const shown = [...document.querySelectorAll('[data-toast-kind]')].map((t) => [
      t.getAttribute('data-toast-kind'),
      t.textContent,
    ]);
    expect(shown).toEqual([
      ['ok', 'check_circleSaved'],
      ['err', 'errorDisk full'],
    ]);
  });
});
