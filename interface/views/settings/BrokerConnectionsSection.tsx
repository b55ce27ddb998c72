'use client';
import { useState, type FormEvent } from 'react';
import {
  listTradeLockerAccounts,
  reconnectConnection,
  removeConnection,
  saveConnection,
  sessionFor,
  tradeLockerLogin,
  useBrokerSync,
  type BrokerConnection,
  type BrokerEnv,
  type BrokerSyncStatus,
  type TokenPair,
  type TradeLockerAccount,
} from '../../broker';
import type { BrokerCommission } from '../../broker';
import { tzLabel } from '../../domain';
import { Icon } from '../../kit/Icon';
import { Segmented } from '../../kit/Segmented';
import { Switch } from '../../kit/Switch';
import { classNames, fromLocalInput, parseNumberInput, toLocalInput } from '../../kit/format';
import { SelectField, TextField } from '../../kit/TextField';
import { TextInput } from '../../kit/TextInput';
import { useToast } from '../../frame/toast';
import { useSubmit } from '../../frame/useSubmit';
import { useData } from '../../storage/DataProvider';
import { isDesktop } from '../../storage/files';
import { newId } from '../../storage/ids';
import { FIELD, FormButtons, SettingsSection } from './SettingsSection';
import { useJournalActions } from '../../frame/journalActions';

export interface LoginRecord {
  env: BrokerEnv;
  server: string;
  email: string;
  password: string;
  remember: boolean;
}

const EMPTY_LOGIN: LoginRecord = { env: 'live', server: '', email: '', password: '', remember: true };

/** The login form's boxes, all required. */
const LOGIN_FIELDS = [
  { key: 'server', label: 'Server (as on the TradeLocker login)', placeholder: "your firm's server name" },
  { key: 'email', label: 'Email', type: 'email', autoComplete: 'off' },
  { key: 'password', label: 'Password', type: 'password', autoComplete: 'off' },
] as const;

type Panel =
  | { kind: 'none' }
  | { kind: 'login'; reconnect?: BrokerConnection }
  | {
      kind: 'link';
      login: LoginRecord;
      tokens: TokenPair | null;
      accounts: TradeLockerAccount[];
      existing?: BrokerConnection;
    };

/** "never", "<s>s ago", "<m> min ago", else the instant in the computer's own locale and zone. */
export function lastSyncText(lastOk: number | null, now: number = Date.now()): string {
  if (lastOk == null) return 'never';
  const s = Math.round((now - lastOk) / 1000);
  if (s < 60) return `${s}s ago`;
  if (s < 3600) return `${Math.round(s / 60)} min ago`;
  return new Date(lastOk).toLocaleString();
}

/** The commission table of the link form: only instruments with a number other than 0. */
export function commissionsOf(
  texts: Record<string, { perLot: string; pct: string }>,
): Record<string, BrokerCommission> {
  const table: Record<string, BrokerCommission> = {};
  for (const [symbol, t] of Object.entries(texts)) {
    const perLot = parseNumberInput(t.perLot) ?? 0;
    const pct = parseNumberInput(t.pct) ?? 0;
    if (perLot !== 0 || pct !== 0) table[symbol] = { perLot, pct };
  }
  return table;
}

export function BrokerLoginForm({
  initial,
  onDone,
  onCancel,
}: {
  initial?: Partial<LoginRecord>;
  onDone: (login: LoginRecord, tokens: TokenPair, accounts: TradeLockerAccount[]) => Promise<void> | void;
  onCancel: () => void;
}) {
  const [login, setLogin] = useState<LoginRecord>({ ...EMPTY_LOGIN, ...initial });
  const { saving: busy, error: failure, run } = useSubmit();
  const set = (change: Partial<LoginRecord>) => setLogin((l) => ({ ...l, ...change }));

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void run(async () => {
      const record = { ...login, email: login.email.trim(), server: login.server.trim() };
      const tokens = await tradeLockerLogin(record.env, record.email, record.password, record.server);
      const accounts = await listTradeLockerAccounts(record.env, tokens.accessToken);
      await onDone(record, tokens, accounts);
    });
  };

  return (
    <form
      className="bg-black/30 cut-sm p-space-md flex flex-col gap-space-sm"
      aria-label="TradeLocker login"
      onSubmit={submit}
    >
      <div className="flex flex-col gap-1">
        <span className="eyebrow">Environment</span>
        <Segmented<BrokerEnv>
          options={[
            { value: 'live', label: 'Live' },
            { value: 'demo', label: 'Demo' },
          ]}
          value={login.env}
          onChange={(env) => set({ env })}
        />
      </div>
      <div className="grid grid-cols-1 md:grid-cols-3 gap-2">
        {LOGIN_FIELDS.map(({ key, ...field }) => (
          <TextField
            key={key}
            {...FIELD}
            {...field}
            required
            value={login[key]}
            onChange={(text) => set({ [key]: text })}
          />
        ))}
      </div>
      <Switch
        checked={login.remember}
        onChange={(remember) => set({ remember })}
        label="Remember password (stored in the system keyring) so the app can log in again by itself. Off = reconnect about once a week."
      />
      <p className="font-label-micro text-label-micro text-outline">
        Read-only: the journal only reads positions and order history. It never places, changes or closes trades. Your
        login is sent only to TradeLocker.
      </p>
      <div className="flex flex-wrap items-center justify-end gap-2">
        {failure && (
          <span className="text-error flex-1 font-body-dense text-body-dense" role="alert">
            {failure}
          </span>
        )}
        <button type="button" className="btn-ghost" onClick={onCancel}>
          Cancel
        </button>
        <button type="submit" className="btn-primary" disabled={busy}>
          <Icon name="login" size={14} />
          {busy ? 'Logging in...' : 'Log in to TradeLocker'}
        </button>
      </div>
    </form>
  );
}

/** The two commission boxes of an instrument: $ per lot and % of the position's value. */
const COMMISSION_BOXES = [
  { key: 'perLot', placeholder: '$/lot', name: '$ per lot' },
  { key: 'pct', placeholder: '%', name: '%' },
] as const;

export function accountLabel(a: TradeLockerAccount): string {
  let text = `#${a.accNum} ${a.name}`;
  if (a.currency) text += ` · ${a.currency}`;
  if (a.balance != null) text += ` ${a.balance}`;
  return text;
}

export function BrokerLinkForm({
  login,
  tokens,
  accounts,
  existing,
  onDone,
  onCancel,
}: {
  login: LoginRecord;
  tokens: TokenPair | null;
  accounts: TradeLockerAccount[];
  existing?: BrokerConnection;
  onDone: (connection: BrokerConnection) => void;
  onCancel: () => void;
}) {
  const { data, activeAccountId } = useData();
  const choices = data.accounts.filter((a) => !a.archived);
  const [brokerId, setBrokerId] = useState(existing?.tlAccountId ?? accounts[0]?.id ?? '');
  const [journalId, setJournalId] = useState(existing?.journalAccountId ?? activeAccountId ?? choices[0]?.id ?? '');
  const [since, setSince] = useState(() => toLocalInput(existing ? existing.sinceMs : Date.now()));
  const [commissions, setCommissions] = useState<Record<string, { perLot: string; pct: string }>>(() =>
    Object.fromEntries(
      data.instruments.map((i) => {
        const c = existing?.commissions[i.symbol];
        return [i.symbol, { perLot: c ? String(c.perLot) : '', pct: c ? String(c.pct) : '' }];
      }),
    ),
  );
  const { saving, run } = useSubmit({ keepSaving: true, toastFailure: true });
  const chosen = accounts.find((a) => a.id === brokerId);

  const save = () => {
    const start = fromLocalInput(since);
    if (start === null || !chosen) return;
    const connection: BrokerConnection = {
      id: existing?.id ?? newId(),
      kind: 'tradelocker',
      env: login.env,
      server: login.server,
      email: login.email,
      tlAccountId: chosen.id,
      accNum: chosen.accNum,
      tlAccountName: chosen.name,
      journalAccountId: journalId,
      sinceMs: Date.parse(start),
      commissions: commissionsOf(commissions),
    };
    void run(async () => {
      if (tokens) await sessionFor(connection).start(tokens, login.remember ? login.password : null);
      saveConnection(connection);
      onDone(connection);
    });
  };

  return (
    <div
      className="bg-black/30 cut-sm p-space-md flex flex-col gap-space-sm"
      role="group"
      aria-label="Link a TradeLocker account"
    >
      <div className="grid grid-cols-1 md:grid-cols-3 gap-2">
        <SelectField
          {...FIELD}
          label="TradeLocker account"
          value={brokerId}
          disabled={!!existing}
          options={accounts.map((a) => [a.id, accountLabel(a)])}
          onChange={setBrokerId}
        />
        <SelectField
          {...FIELD}
          label="Logs into journal account"
          value={journalId}
          options={choices.map((a) => [a.id, `[${a.type}] ${a.name}`])}
          onChange={setJournalId}
        >
          {!choices.some((a) => a.id === journalId) && <option value={journalId}>{journalId ? '—' : ''}</option>}
        </SelectField>
        <TextField
          {...FIELD}
          label={`Log trades from (${tzLabel()})`}
          note="Earlier trades are left alone. Trades that match ones you already logged are skipped."
          type="datetime-local"
          value={since}
          onChange={setSince}
        />
      </div>
      <div className="flex flex-col gap-1">
        <span className="eyebrow">Commission per instrument</span>
        <p className="font-label-micro text-label-micro text-outline">
          TradeLocker&apos;s API gives fill prices but not each trade&apos;s commission, so the journal works out
          P&amp;L from prices and subtracts this. Check one closed trade on your platform: commission ÷ lots = $ per
          lot, or commission ÷ (lots × price × contract) × 100 = % of value (crypto often charges a %).
        </p>
        <div className="grid grid-cols-1 md:grid-cols-3 gap-2">
          {data.instruments.map((i) => (
            <div key={i.id} className="flex items-center gap-1">
              <span className="font-label-data text-label-data w-20">{i.symbol}</span>
              {COMMISSION_BOXES.map(({ key, placeholder, name }) => (
                <TextInput
                  key={key}
                  className="h-7 w-20"
                  inputMode="decimal"
                  placeholder={placeholder}
                  label={`${i.symbol} commission ${name}`}
                  value={commissions[i.symbol]?.[key] ?? ''}
                  onChange={(text) => setCommissions((c) => ({ ...c, [i.symbol]: { ...c[i.symbol], [key]: text } }))}
                />
              ))}
            </div>
          ))}
        </div>
      </div>
      <FormButtons
        onCancel={onCancel}
        onSave={save}
        disabled={saving || !chosen || !journalId}
        icon="link"
        label={existing ? 'Save' : 'Connect & start logging'}
      />
    </div>
  );
}

function ConnectionRow({
  connection,
  status,
  onReconnect,
  onSync,
  onEdit,
  onDisconnect,
}: {
  connection: BrokerConnection;
  status: BrokerSyncStatus;
  onReconnect: () => void;
  onSync: () => void;
  onEdit: () => void;
  onDisconnect: () => void;
}) {
  const { accountsById } = useData();
  const journal = accountsById.get(connection.journalAccountId);
  const unknown = status.lastResult?.unknownSymbols ?? [];
  const dot = status.lastError ? 'bg-error' : status.lastOk ? 'bg-secondary' : 'bg-outline';
  return (
    <div
      className="flex flex-wrap items-start justify-between gap-2 bg-surface-container-lowest rounded px-space-sm py-space-sm"
      data-testid="connection-row"
    >
      <div className="flex items-start gap-2 min-w-0 flex-1">
        <span className={classNames('mt-1.5 w-2 h-2 rounded-full shrink-0', dot)} aria-hidden="true" />
        <div className="min-w-0">
          <div className="font-bold flex items-center gap-1 flex-wrap">
            TradeLocker {connection.env === 'demo' ? '(demo) ' : ''}#{connection.accNum} {connection.tlAccountName}
            <Icon name="arrow_forward" size={14} />
            {journal ? journal.name : <span className="text-error">deleted account</span>}
          </div>
          <div className="font-label-micro text-label-micro text-outline truncate">
            {connection.email} @ {connection.server} · from {new Date(connection.sinceMs).toLocaleString()} · last sync{' '}
            {lastSyncText(status.lastOk)}
            {status.running ? ' · syncing...' : ''}
            {unknown.length > 0 ? ` · add instrument(s) in Settings: ${unknown.join(', ')}` : ''}
          </div>
          {status.lastError && <div className="text-error font-body-dense text-body-dense">{status.lastError}</div>}
        </div>
      </div>
      <div className="flex flex-wrap items-center gap-1">
        {status.needsLogin && (
          <button type="button" className="btn-primary h-7" onClick={onReconnect}>
            <Icon name="login" size={14} />
            Reconnect
          </button>
        )}
        <button type="button" className="btn-ghost h-7" disabled={status.running} onClick={onSync}>
          <Icon name="sync" size={14} />
          Sync now
        </button>
        <button type="button" className="btn-ghost h-7" onClick={onEdit}>
          <Icon name="tune" size={14} />
          Edit
        </button>
        <button type="button" className="btn-ghost h-7 text-error" onClick={onDisconnect}>
          <Icon name="link_off" size={14} />
          Disconnect
        </button>
      </div>
    </div>
  );
}

export function BrokerConnectionsSection() {
  const { data } = useData();
  const actions = useJournalActions();
  const toast = useToast();
  const { connections, status } = useBrokerSync();
  const [panel, setPanel] = useState<Panel>({ kind: 'none' });

  if (!isDesktop()) {
    return (
      <SettingsSection
        id="brokers"
        icon="sync_alt"
        title="Broker connections"
        sub="Trades log themselves from your broker."
      >
        <p className="font-body-dense text-body-dense text-outline">
          Available in the desktop app (the Quillary program). Browsers block direct calls to broker APIs.
        </p>
      </SettingsSection>
    );
  }

  const syncNow = async (connection: BrokerConnection) => {
    // The journal reloads first when the run wrote to it (also when it failed half-way).
    const result = await actions.syncBroker(connection, data);
    if (!result) return;
    let text = `Synced: ${result.inserted} new, ${result.closed} closed`;
    if (result.skippedDuplicates !== 0) text += `, ${result.skippedDuplicates} already in the journal`;
    toast(text, 'info');
  };

  const afterLogin = async (login: LoginRecord, tokens: TokenPair, accounts: TradeLockerAccount[]) => {
    if (panel.kind === 'login' && panel.reconnect) {
      const connection = panel.reconnect;
      await reconnectConnection(connection, login, tokens, login.remember ? login.password : null);
      toast('Reconnected to TradeLocker');
      setPanel({ kind: 'none' });
      void syncNow(connection);
      return;
    }
    if (accounts.length === 0) {
      toast('This login has no TradeLocker accounts', 'err');
      return;
    }
    setPanel({ kind: 'link', login, tokens, accounts });
  };

  const edit = (c: BrokerConnection) =>
    setPanel({
      kind: 'link',
      login: { env: c.env, server: c.server, email: c.email, password: '', remember: false },
      tokens: null,
      accounts: [
        { id: c.tlAccountId, accNum: c.accNum, name: c.tlAccountName, currency: '', status: '', balance: null },
      ],
      existing: c,
    });

  const disconnect = async (c: BrokerConnection) => {
    await removeConnection(c.id);
    toast('Disconnected. Logged trades stay in the journal.', 'info');
  };

  return (
    <SettingsSection
      id="brokers"
      icon="sync_alt"
      title="Broker connections"
      sub="TradeLocker: positions appear in the journal as you open them (add your reason), and close by themselves with exit, P&L and fees. Syncs every 20 s while the app is open; trades made while it was closed are picked up next time."
      right={
        panel.kind === 'none' && (
          <button type="button" className="btn-primary" onClick={() => setPanel({ kind: 'login' })}>
            <Icon name="add_link" size={14} />
            Connect TradeLocker
          </button>
        )
      }
    >
      {panel.kind === 'login' && (
        <BrokerLoginForm
          key={panel.reconnect?.id ?? 'new'}
          initial={
            panel.reconnect
              ? {
                  env: panel.reconnect.env,
                  server: panel.reconnect.server,
                  email: panel.reconnect.email,
                  password: '',
                  remember: true,
                }
              : undefined
          }
          onDone={afterLogin}
          onCancel={() => setPanel({ kind: 'none' })}
        />
      )}
      {panel.kind === 'link' && (
        <BrokerLinkForm
          key={panel.existing?.id ?? 'new'}
          login={panel.login}
          tokens={panel.tokens}
          accounts={panel.accounts}
          existing={panel.existing}
          onCancel={() => setPanel({ kind: 'none' })}
          onDone={(connection) => {
            const edited = !!panel.existing;
            setPanel({ kind: 'none' });
            toast(edited ? 'Connection saved' : 'Connected. Syncing now...');
            void syncNow(connection);
          }}
        />
      )}
      {connections.length === 0 && panel.kind === 'none' && (
        <p className="font-body-dense text-body-dense text-outline">
          No broker connected. Trades are logged by hand or imported from CSV.
        </p>
      )}
      {connections.map((c) => (
        <ConnectionRow
          key={c.id}
          connection={c}
          status={status(c.id)}
          onReconnect={() => setPanel({ kind: 'login', reconnect: c })}
          onSync={() => void syncNow(c)}
          onEdit={() => edit(c)}
          onDisconnect={() => void disconnect(c)}
        />
      ))}
    </SettingsSection>
  );
}
