// @vitest-environment jsdom
// The broker section against the fake broker behind the fake host bridge, with the
// real data provider over an in-memory journal.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { getConnections, updateSyncStatus } from '../../broker/connections';
import { FakeBroker, type Row } from '../../broker/testing/fakeBroker';
import { FakeHostBridge } from '../../broker/testing/fakeHostBridge';
import { freshConnectionMemory, freshSyncMemory } from '../../broker/testing/memory';
import { useToastList } from '../../frame/toast';
import { UiProvider } from '../../frame/UiProvider';
import type { JournalBackend } from '../../storage/backend';
import { DataProvider } from '../../storage/DataProvider';
import { testAccount, testInstrument, testJournal } from '../../storage/testing/journalFixture';
import { makeStore } from '../../storage/store';
import { makeMemoryAdapter } from '../../storage/testing/memoryAdapter';
import { BrokerConnectionsSection, commissionsOf, lastSyncText } from './BrokerConnectionsSection';

let broker: FakeBroker;
let bridge: FakeHostBridge;
let backend: JournalBackend;

function ToastList() {
  const toasts = useToastList();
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

function renderSection() {
  return render(
    <DataProvider choose={() => ({ backend })}>
      <UiProvider>
        <BrokerConnectionsSection />
        <ToastList />
      </UiProvider>
    </DataProvider>,
  );
}

const toastTexts = () =>
  within(screen.getByRole('list', { name: 'toasts' }))
    .queryAllByRole('listitem')
    .map((li) => li.textContent);

function positionRow(id: string, openMs: number): Row {
  return [id, 100, 'r', 'buy', 0.5, 2000, `SL-${id}`, null, openMs, 12.5, 's'];
}

async function logIn(email = 'trader@example.com', password = 'secret') {
  fireEvent.change(screen.getByLabelText('Server (as on the TradeLocker login)'), { target: { value: ' FIRM-Live ' } });
  fireEvent.change(screen.getByLabelText('Email'), { target: { value: email } });
  fireEvent.change(screen.getByLabelText('Password'), { target: { value: password } });
  fireEvent.click(screen.getByRole('button', { name: /Log in to TradeLocker/ }));
}

beforeEach(async () => {
  localStorage.clear();
  freshConnectionMemory();
  freshSyncMemory();
  broker = new FakeBroker();
  broker.accountData('1001').instruments = [{ tradableInstrumentId: 100, name: 'XAUUSD.pro' }];
  bridge = new FakeHostBridge(broker).install();
  const j = testJournal();
  j.trades = [];
  j.accounts = [testAccount('acc-1', { name: 'Challenge 10k' }), testAccount('acc-2', { name: 'Old', archived: true })];
  j.instruments = [testInstrument('ins-1', 'XAUUSD')];
  backend = makeStore(makeMemoryAdapter({ journal: j }));
});

afterEach(() => {
  cleanup();
  FakeHostBridge.uninstall();
});

describe('BrokerConnectionsSection', () => {
  it('logs in, links a broker account, syncs a position into the journal and disconnects', async () => {
    broker.accountData('1001').positions = [positionRow('p1', Date.now() + 60_000)];
    renderSection();
    await screen.findByText('No broker connected. Trades are logged by hand or imported from CSV.');
    fireEvent.click(screen.getByRole('button', { name: /Connect TradeLocker/ }));
    expect(screen.queryByRole('button', { name: /Connect TradeLocker/ })).toBeNull();

    await logIn('trader@example.com', 'wrong');
    expect((await screen.findByRole('alert')).textContent).toMatch(/^TradeLocker 401/);

    await logIn();
    const link = await screen.findByRole('group', { name: 'Link a TradeLocker account' });
    const brokerSelect = within(link).getByLabelText('TradeLocker account') as HTMLSelectElement;
    expect(brokerSelect.selectedOptions[0].textContent).toBe('#7 Main · USD 10000');
    const journalSelect = within(link).getByLabelText('Logs into journal account') as HTMLSelectElement;
    expect([...journalSelect.options].map((o) => o.textContent)).toEqual(['[prop] Challenge 10k']);
    fireEvent.change(within(link).getByLabelText('XAUUSD commission $ per lot'), { target: { value: '3.5' } });
    fireEvent.click(within(link).getByRole('button', { name: /Connect & start logging/ }));

    await waitFor(() => expect(toastTexts()).toContain('Connected. Syncing now...'));
    const [connection] = getConnections();
    expect(connection).toMatchObject({
      server: 'FIRM-Live',
      email: 'trader@example.com',
      tlAccountId: '1001',
      accNum: '7',
      journalAccountId: 'acc-1',
      commissions: { XAUUSD: { perLot: 3.5, pct: 0 } },
    });
    expect(bridge.vault.size).toBe(1);
    expect([...bridge.vault.values()][0]).toContain('secret'); // "remember" is on by default

    await waitFor(() => expect(toastTexts()).toContain('Synced: 1 new, 0 closed'), { timeout: 10_000 });
    const trades = (await backend.loadAll()).trades;
    expect(trades.map((t) => t.external_id)).toEqual(['tl:7:p1']);
    const row = screen.getByTestId('connection-row');
    expect(row.textContent).toContain('TradeLocker #7 Main');
    expect(row.textContent).toContain('Challenge 10k');
    expect(row.textContent).toMatch(/last sync \ds ago/);

    fireEvent.click(within(row).getByRole('button', { name: /Disconnect/ }));
    await waitFor(() => expect(toastTexts()).toContain('Disconnected. Logged trades stay in the journal.'));
    expect(getConnections()).toEqual([]);
    expect(bridge.vault.size).toBe(0);
    expect((await backend.loadAll()).trades).toHaveLength(1);
  }, 20_000);

  it('offers Reconnect when the login lapsed and refuses the tokens of another login', async () => {
    localStorage.setItem(
      'fh_broker_connections',
      JSON.stringify([
        {
          id: 'c1',
          kind: 'tradelocker',
          env: 'live',
          server: 'FIRM-Live',
          email: 'trader@example.com',
          tlAccountId: '1001',
          accNum: '7',
          tlAccountName: 'Main',
          journalAccountId: 'gone',
          sinceMs: Date.now(),
          commissions: {},
        },
      ]),
    );
    renderSection();
    const row = await screen.findByTestId('connection-row');
    expect(row.textContent).toContain('deleted account');
    expect(row.textContent).toContain('last sync never');
    act(() =>
      updateSyncStatus('c1', { needsLogin: true, lastError: 'TradeLocker login expired. Reconnect in Settings.' }),
    );
    expect(row.textContent).toContain('TradeLocker login expired. Reconnect in Settings.');
    fireEvent.click(within(row).getByRole('button', { name: /Reconnect/ }));
    expect((screen.getByLabelText('Email') as HTMLInputElement).value).toBe('trader@example.com');

    broker.login = { email: 'other@example.com', password: 'pw', server: 'FIRM-Live' };
    await logIn('other@example.com', 'pw');
    expect((await screen.findByRole('alert')).textContent).toBe(
      'This connection belongs to trader@example.com on FIRM-Live (live). Log in with that login to reconnect it.',
    );
    expect(bridge.vault.size).toBe(0);
  });

  it('shows only a notice outside the desktop program', async () => {
    FakeHostBridge.uninstall();
    renderSection();
    await screen.findByText(
      'Available in the desktop app (the Quillary program). Browsers block direct calls to broker APIs.',
    );
    expect(screen.queryByRole('button', { name: /Connect TradeLocker/ })).toBeNull();
  });
});

describe('section helpers', () => {
  it.each([
    [null, 'never'],
    [1_000_000 - 4_400, '4s ago'],
    [1_000_000 - 150_000, '3 min ago'],
  ])('lastSyncText(%j)', (lastOk, text) => {
    expect(lastSyncText(lastOk, 1_000_000)).toBe(text);
  });

  it('keeps only commissions with a number other than 0', () => {
    expect(
      commissionsOf({ A: { perLot: '', pct: '0' }, B: { perLot: '-2', pct: '' }, C: { perLot: '1,5', pct: '0.1' } }),
    ).toEqual({ B: { perLot: -2, pct: 0 }, C: { perLot: 15, pct: 0.1 } });
  });
});
