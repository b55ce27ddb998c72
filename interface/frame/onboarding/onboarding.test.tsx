// @vitest-environment jsdom
import { act, cleanup, configure, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { smartMoneyChecklist, type Account, type Breach } from '../../domain';
import { DataProvider, useData } from '../../storage/DataProvider';
import { makeStore } from '../../storage/store';
import {
  accountFields,
  closeLog,
  emptyJournal,
  openFields,
  testAdapter,
  type TestAdapter,
} from '../../storage/testing/storeFixture';
import { useToastList } from '../toast';
import { UiProvider } from '../UiProvider';
import { BlownAccountDialog, useBlownState } from './BlownAccountDialog';
import { forgetResetProgress } from '../../storage/accountReset';
import { FirstRunWizard } from './FirstRunWizard';

vi.mock('next/link', () => ({
  default: ({
    href,
    children,
    onClick,
    className,
  }: {
    href: string;
    children: ReactNode;
    onClick?: () => void;
    className?: string;
  }) => (
    <a href={href} className={className} onClick={(e) => (e.preventDefault(), onClick?.())}>
      {children}
    </a>
  ),
}));

// Rendering the store, the provider and the wizard takes a while on a busy machine.
vi.setConfig({ testTimeout: 60_000 });
configure({ asyncUtilTimeout: 15_000 });

afterEach(() => {
  cleanup();
  forgetResetProgress();
  shownActive = null;
});

let shownActive: string | null = null;
function Toasts() {
  const toasts = useToastList();
  const { activeAccountId } = useData();
  shownActive = activeAccountId;
  return (
    <ul aria-label="toasts">
      {toasts.map((t) => (
        <li key={t.id} data-kind={t.kind}>
          {t.text}
        </li>
      ))}
    </ul>
  );
}

function mount(adapter: TestAdapter, content: ReactNode) {
  const store = makeStore(adapter);
  render(
    <DataProvider choose={() => ({ backend: store })}>
      <UiProvider>
        {content}
        <Toasts />
      </UiProvider>
    </DataProvider>,
  );
  return store;
}

const toastTexts = () =>
  Array.from(document.querySelectorAll('[aria-label="toasts"] li')).map((li) => [
    li.getAttribute('data-kind'),
    li.textContent,
  ]);
const saved = (adapter: TestAdapter) => adapter.base.load();
const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });

function WizardWhileEmpty() {
  const { status, data } = useData();
  if (status !== 'ready') return null;
  return data.accounts.length === 0 ? <FirstRunWizard /> : <p>Dashboard</p>;
}

describe('FirstRunWizard', () => {
  it('writes the settings and the first account, makes it active and steps aside', async () => {
    const adapter = testAdapter(emptyJournal());
    mount(adapter, <WizardWhileEmpty />);
    expect(await screen.findByRole('heading', { name: 'How do you trade?' })).toBeTruthy();
    expect((screen.getByLabelText('Your timezone (all times are shown in it)') as HTMLInputElement).value).toBe('UTC');
    type('Your timezone (all times are shown in it)', 'Europe/London');
    fireEvent.click(screen.getByRole('button', { name: /Smart money/ }));
    type('Your setups (optional, comma separated)', ' A , , B,,');
    fireEvent.click(screen.getByRole('button', { name: /Next/ }));

    expect(screen.getByText('Set up · step 2 of 2')).toBeTruthy();
    expect((screen.getByLabelText('Firm') as HTMLSelectElement).value).toBe('ftmo');
    expect((screen.getByLabelText('Program / phase') as HTMLSelectElement).value).toBe('2step-phase1');
    expect(screen.getByRole('link', { name: /Visit FTMO/ }).getAttribute('rel')).toBe('noopener noreferrer sponsored');
    type('Starting balance', '100,000');
    type('Risk per trade ($)', '250');
    fireEvent.click(screen.getByRole('button', { name: /Start journaling/ }));

    expect(await screen.findByText('Dashboard')).toBeTruthy();
    const journal = await saved(adapter);
    expect(journal.settings).toMatchObject({
      display_tz: 'Europe/London',
      setups: ['A', 'B'],
      checklist_items: smartMoneyChecklist,
    });
    expect(journal.accounts).toHaveLength(1);
    expect(journal.accounts[0]).toMatchObject({
      name: 'FTMO 100K · 2-Step · Phase 1',
      type: 'prop',
      firm: 'ftmo',
      starting_balance: 100000,
      risk_per_trade_usd: 250,
    });
    expect(shownActive).toBe(journal.accounts[0].id);
    expect(toastTexts()).toContainEqual(['ok', 'Your journal is ready']);
  });

  it('refuses an unknown zone on step 1 and missing amounts on step 2, writing nothing', async () => {
    const adapter = testAdapter(emptyJournal());
    mount(adapter, <WizardWhileEmpty />);
    await screen.findByRole('heading', { name: 'How do you trade?' });
    const savesBefore = adapter.persisted.length;
    type('Your timezone (all times are shown in it)', 'Mars/Olympus');
    fireEvent.click(screen.getByRole('button', { name: /Next/ }));
    expect(screen.getByRole('heading', { name: 'How do you trade?' })).toBeTruthy();
    expect(toastTexts()[0]?.[0]).toBe('err');
    expect(toastTexts()[0]?.[1]).toContain('Mars/Olympus');

    type('Your timezone (all times are shown in it)', 'Asia/Tokyo');
    fireEvent.click(screen.getByRole('button', { name: /Next/ }));
    for (const [balance, risk] of [
      ['0', '100'],
      ['10000', '-5'],
      ['', '100'],
      ['abc', '100'],
    ]) {
      type('Starting balance', balance);
      type('Risk per trade ($)', risk);
      fireEvent.click(screen.getByRole('button', { name: /Start journaling/ }));
    }
    expect(toastTexts().slice(1)).toEqual(Array(4).fill(['err', 'Enter the starting balance and your risk per trade']));
    expect(adapter.persisted).toHaveLength(savesBefore);
  });

  it('"Another firm" hides the program and the link; Back keeps every value', async () => {
    const adapter = testAdapter(emptyJournal());
    mount(adapter, <WizardWhileEmpty />);
    await screen.findByRole('heading', { name: 'How do you trade?' });
    type('Your setups (optional, comma separated)', 'Breakout');
    fireEvent.click(screen.getByRole('button', { name: /Next/ }));
    fireEvent.change(screen.getByLabelText('Firm'), { target: { value: '' } });
    expect(screen.queryByLabelText('Program / phase')).toBeNull();
    expect(screen.queryByRole('link', { name: /Visit/ })).toBeNull();
    expect(screen.getByText('You will enter the rules yourself in Settings → Accounts.')).toBeTruthy();
    type('Account name', 'Mine');
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect((screen.getByLabelText('Your setups (optional, comma separated)') as HTMLInputElement).value).toBe(
      'Breakout',
    );
    fireEvent.click(screen.getByRole('button', { name: /Next/ }));
    expect((screen.getByLabelText('Account name') as HTMLInputElement).value).toBe('Mine');
    expect((screen.getByLabelText('Firm') as HTMLSelectElement).value).toBe('');
  });

  it('keeps the settings after a failed account save, and finishing again makes no second account', async () => {
    const adapter = testAdapter(emptyJournal());
    mount(adapter, <WizardWhileEmpty />);
    await screen.findByRole('heading', { name: 'How do you trade?' });
    await waitFor(() => expect(adapter.pendingSaves).toBe(0));
    type('Your timezone (all times are shown in it)', 'Asia/Tokyo');
    fireEvent.click(screen.getByRole('button', { name: /Next/ }));
    fireEvent.click(screen.getByRole('button', { name: /My own money/ }));
    // The settings save passes, the account's save fails once.
    const realPersist = adapter.persist;
    let saves = 0;
    adapter.persist = async (j) => {
      saves++;
      if (saves === 2) throw new Error('disk full');
      return realPersist(j);
    };
    fireEvent.click(screen.getByRole('button', { name: /Start journaling/ }));
    await waitFor(() => expect(toastTexts()).toContainEqual(['err', 'disk full']));
    expect(screen.getByRole('button', { name: /Start journaling/ })).toHaveProperty('disabled', false);
    expect(saves).toBe(2);
    expect((await saved(adapter)).settings.display_tz).toBe('Asia/Tokyo');
    expect((await saved(adapter)).accounts).toHaveLength(0);

    fireEvent.click(screen.getByRole('button', { name: /Start journaling/ }));
    expect(await screen.findByText('Dashboard')).toBeTruthy();
    const accounts = (await saved(adapter)).accounts;
    expect(accounts.map((a) => [a.name, a.type])).toEqual([['My account', 'live']]);
  });
});

const breach = (at: string | null): Breach => ({
  kind: at ? 'max_loss' : 'daily_loss',
  day: '2026-03-05',
  at,
  tradeId: null,
  equity: 0,
  line: 0,
  overBy: 0,
});

async function blownStore() {
  const journal = emptyJournal();
  const adapter = testAdapter(journal);
  const store = makeStore(adapter);
  const account = await store.createAccount(accountFields({ name: 'FTMO 10K', currency: 'EUR' }));
  const trade = await store.openTrade(openFields(account.id, { open_time: '2026-03-05T08:00:00.000Z' }));
  await store.closeTrade(trade.id, closeLog({ pnl_usd: -1500, exit: 1985, close_time: '2026-03-05T09:00:00.000Z' }));
  const base = testAdapter(await adapter.base.load());
  return { adapter: base, account };
}

describe('BlownAccountDialog', () => {
  it('names the breach and the balance of the fresh account', async () => {
    const { adapter, account } = await blownStore();
    const onNo = vi.fn();
    mount(
      adapter,
      <BlownAccountDialog
        account={account}
        breach={breach('2026-03-05T09:00:00.000Z')}
        onNo={onNo}
        onReset={vi.fn()}
      />,
    );
    expect(screen.getByRole('dialog', { name: 'Account blown' })).toBeTruthy();
    expect(screen.getByText('FTMO 10K hit its max loss on Thu, 05 Mar.')).toBeTruthy();
    expect(screen.getByText(/with the same rules and a €10,000.00 balance\./)).toBeTruthy();
    expect(document.activeElement?.textContent).toContain('Yes, I reset it');
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(onNo).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('link', { name: 'Settings → Accounts' }));
    expect(onNo).toHaveBeenCalledTimes(2);
  });

  it('says "with its open positions" for a breach without a close time', async () => {
    const { adapter, account } = await blownStore();
    mount(adapter, <BlownAccountDialog account={account} breach={breach(null)} onNo={vi.fn()} onReset={vi.fn()} />);
    expect(screen.getByText('FTMO 10K hit its daily loss limit with its open positions.')).toBeTruthy();
  });

  it('shows a failed reset, ignores Escape while busy, and the retry starts one fresh account', async () => {
    const { adapter, account } = await blownStore();
    const onNo = vi.fn();
    const onReset = vi.fn();
    mount(
      adapter,
      <BlownAccountDialog
        account={account}
        breach={breach('2026-03-05T09:00:00.000Z')}
        onNo={onNo}
        onReset={onReset}
      />,
    );
    await waitFor(() => expect(shownActive).toBe(account.id));
    await waitFor(() => expect(adapter.pendingSaves).toBe(0));
    adapter.saveFailures.push(new Error('accounts.csv: locked'));
    adapter.holdSaves = true;
    fireEvent.click(screen.getByRole('button', { name: /Yes, I reset it/ }));
    await waitFor(() => expect(adapter.pendingSaves).toBe(1));
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(onNo).not.toHaveBeenCalled();
    expect(screen.getByRole('button', { name: /No/ })).toHaveProperty('disabled', true);
    adapter.holdSaves = false;
    act(() => adapter.release());
    expect(await screen.findByRole('alert')).toHaveProperty('textContent', 'accounts.csv: locked');
    expect(onReset).not.toHaveBeenCalled();

    fireEvent.click(screen.getByRole('button', { name: /Yes, I reset it/ }));
    await waitFor(() => expect(onReset).toHaveBeenCalledTimes(1));
    const accounts = (await adapter.base.load()).accounts;
    expect(accounts.map((a) => [a.name, a.archived])).toEqual([
      ['FTMO 10K (blown 05 Mar)', true],
      ['FTMO 10K', false],
    ]);
    expect((onReset.mock.calls[0][0] as Account).id).toBe(accounts[1].id);
  });
});

describe('useBlownState', () => {
  function Probe({ id }: { id: string | null }) {
    const { data, status } = useData();
    const account = data.accounts.find((a) => a.id === id) ?? null;
    const blown = useBlownState(account);
    return <p>{status === 'ready' ? (blown ? `blown ${blown.kind} ${blown.day}` : 'fine') : 'loading'}</p>;
  }

  it('finds the breach of a prop account only', async () => {
    const { adapter, account } = await blownStore();
    const live = await makeStore(adapter).createAccount(accountFields({ name: 'Live', type: 'live' }));
    mount(
      adapter,
      <>
        <Probe id={account.id} />
        <Probe id={live.id} />
        <Probe id={null} />
      </>,
    );
    await waitFor(() => expect(screen.queryByText('loading')).toBeNull());
    expect(screen.getByText(/^blown max_loss|^blown daily_loss/)).toBeTruthy();
    expect(screen.getAllByText('fine')).toHaveLength(2);
  });
});
