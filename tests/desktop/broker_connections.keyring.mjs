// The broker connections section end to end in the real program: a login to a loopback
// HTTPS stand-in of the broker through the host's relay, the login's refresh token kept
// in a real keyring, an account linked, a synchronisation that lands trades in
// trades.csv, a fresh page that renews the login from the keyring, and a disconnect
// that removes the secret.
//
// Needs the program's test build (QUILLARY_RELAY_TEST_BINARY) and a Secret Service on
// the session bus, so it is not a *.test.mjs of this folder's run: CTest runs it on its
// own inside host/broker/tests/run_vault_tests.sh (desktop_broker_connections).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';

import { loadKit, startOnJournal } from './journalKit.mjs';
import { startLoopbackBroker } from './loopbackBroker.mjs';

const binary = process.env.QUILLARY_RELAY_TEST_BINARY;
const domain = process.env.QUILL_BROKER_API_DOMAIN || 'tradelocker.com';
const root = mkdtempSync(join(tmpdir(), 'quill-broker-flow-'));
after(() => rmSync(root, { recursive: true, force: true }));

const PASSWORD = 'Qx-7731';
// The login as typed; the vault's key holds the e-mail in lower case.
const LOGIN = { email: 'T@Q.io', password: PASSWORD, server: 'FX-1' };
const VAULT_KEY = 'tradelocker/live/FX-1/t@q.io';
const MINUTE = 60_000;

/** The login's vault entry as another program on the desktop reads it, or null. */
function keyringEntry() {
  const r = spawnSync('secret-tool', ['lookup', 'service', 'Fernhollow', 'account', VAULT_KEY], { encoding: 'utf8' });
  return r.status === 0 && r.stdout !== '' ? JSON.parse(r.stdout) : null;
}

/** Files under `dir` whose bytes hold `text` (as UTF-8 or UTF-16, as browser storage keeps it). */
function filesHolding(dir, text) {
  const needles = [Buffer.from(text, 'utf8'), Buffer.from(text, 'utf16le')];
  const hits = [];
  const walk = (at) => {
    for (const name of readdirSync(at)) {
      const path = join(at, name);
      const info = statSync(path, { throwIfNoEntry: false });
      if (info?.isDirectory()) walk(path);
      else if (info?.isFile() && needles.some((n) => readFileSync(path).includes(n))) hits.push(path);
    }
  };
  walk(dir);
  return hits;
}

// Rows in the broker's default column layouts.
const positionRow = (id, side, qty, price, openMs, pl) => [id, 100, 'r', side, qty, price, null, null, openMs, pl, 's'];
const fillRow = (id, positionId, side, qty, price, atMs, isOpen) =>
  [
    id,
    100,
    'r',
    qty,
    side,
    'market',
    'Filled',
    qty,
    price,
    null,
    null,
    'IOC',
    null,
    atMs,
    atMs,
    isOpen,
    positionId,
  ].concat([null, null, null, null, 's']);

test('connect, sync, renew from the keyring and disconnect a TradeLocker login', async (t) => {
  assert.ok(binary, 'QUILLARY_RELAY_TEST_BINARY names the test build of the program');
  assert.ok(process.env.DBUS_SESSION_BUS_ADDRESS, 'a session bus with a Secret Service');
  assert.equal(keyringEntry(), null, 'the keyring starts without the login');

  mkdirSync(join(root, 'broker'));
  const standIn = await startLoopbackBroker(join(root, 'broker'), domain);
  t.after(() => standIn.close());
  const { broker } = standIn;
  broker.login = { ...LOGIN };
  const now = Date.now();
  const data = broker.accountData('1001');
  data.instruments = [{ tradableInstrumentId: 100, name: 'XAUUSD' }];
  // One position still open, and one opened and closed since the start time.
  data.positions = [positionRow('P1', 'buy', 1, 2000, now - 60 * MINUTE, 12.5)];
  data.ordersHistory = [
    fillRow('F1', 'C1', 'buy', 2, 2010, now - 90 * MINUTE, true),
    fillRow('F2', 'C1', 'sell', 2, 2015, now - 80 * MINUTE, false),
  ];

  const kit = await loadKit(root);
  const app = await startOnJournal(kit, root, (j) => ({ ...j, settings: { ...j.settings, display_tz: 'UTC' } }), {
    binary,
    env: { ...standIn.env, DBUS_SESSION_BUS_ADDRESS: process.env.DBUS_SESSION_BUS_ADDRESS },
  });
  t.after(() => app.stop());
  const tradesTable = kit.LOCAL_TABLES.find((table) => table.file === 'trades.csv');
  const storedTrades = () => kit.parseTableText(tradesTable, readFileSync(join(app.dataDir, 'trades.csv'), 'utf8'));
  const xauusd = kit.testInstrument('ins-1', 'XAUUSD');

  await app.navigate('quillary://localhost/settings/#brokers');
  const section = { role: 'region', name: 'Broker connections' };

  await t.test(
    'a login through the relay, refused then accepted; the link stores the token in the keyring',
    async () => {
      await app.clickOn({ role: 'button', name: 'Connect TradeLocker' });
      const login = { role: 'form', name: 'TradeLocker login' };
      await app.typeInto(
        { role: 'textbox', name: 'Server (as on the TradeLocker login)', within: login },
        LOGIN.server,
      );
      await app.typeInto({ role: 'textbox', name: 'Email', within: login }, LOGIN.email);
      // A refused login shows the broker's answer in the form, which stays filled.
      await app.typeInto({ role: 'textbox', name: 'Password', within: login }, 'wrong');
      await app.clickOn({ role: 'button', name: 'Log in to TradeLocker', within: login });
      const refusal = await app.textOf({ role: 'alert', within: login });
      assert.equal(refusal.trim(), 'TradeLocker 401: Invalid credentials');
      await app.typeInto({ role: 'textbox', name: 'Password', within: login }, PASSWORD);
      await app.clickOn({ role: 'button', name: 'Log in to TradeLocker', within: login });

      const link = { role: 'group', name: 'Link a TradeLocker account' };
      const account = await app.textOf({ role: 'combobox', name: 'TradeLocker account', within: link });
      assert.equal(account.trim(), '#7 Main · USD 10000');
      const since = new Date(now - 2 * 60 * MINUTE).toISOString().slice(0, 16);
      await app.setValue({ name: /^Log trades from \(/, within: link }, since);
      await app.typeInto({ role: 'textbox', name: 'XAUUSD commission $ per lot', within: link }, '3.5');
      await app.clickOn({ role: 'button', name: 'Connect & start logging', within: link });

      const requests = broker.requests.map((r) => `${r.method} ${new URL(r.url).host}${new URL(r.url).pathname}`);
      assert.deepEqual(requests.slice(0, 3), [
        `POST live.${domain}/backend-api/auth/jwt/token`,
        `POST live.${domain}/backend-api/auth/jwt/token`,
        `GET live.${domain}/backend-api/auth/jwt/all-accounts`,
      ]);
      const entry = await app.until('the login in the keyring', async () => keyringEntry());
      assert.deepEqual(entry, { refreshToken: 'refresh-1', password: PASSWORD });
    },
  );

  await t.test('one synchronisation lands the open and the closed position in trades.csv', async () => {
    const logged = await app.until('the broker trades in trades.csv', async () => {
      const rows = storedTrades().filter((r) => r.external_id?.startsWith('tl:'));
      return rows.length === 2 ? rows : null;
    });
    const byId = Object.fromEntries(logged.map((r) => [r.external_id, r]));
    assert.deepEqual(Object.keys(byId).sort(), ['tl:7:C1', 'tl:7:P1']);
    const open = byId['tl:7:P1'];
    assert.equal(open.status, 'open');
    assert.equal(open.entry, 2000);
    assert.equal(open.current_floating_pnl_usd, 12.5);
    const closed = byId['tl:7:C1'];
    assert.equal(closed.status, 'closed');
    assert.deepEqual([closed.entry, closed.exit, closed.lots], [2010, 2015, 2]);
    assert.equal(closed.fees, 7, '3.5 per lot on 2 lots');
    assert.equal(closed.pnl_usd, 5 * 2 * xauusd.value_per_unit_per_lot - 7);
    for (const row of logged) {
      assert.equal(row.account_id, 'acc-1');
      assert.equal(row.needs_reflection, true);
      assert.equal(row.reason_pending, true);
    }
    const connection = await app.waitForText(/last sync \d+s ago/, { within: section });
    assert.match(connection, /TradeLocker #7 Main/);
  });

  await t.test('the secrets are only in the keyring', async () => {
    const stored = await app.execute(`return localStorage.getItem('fh_broker_connections')`);
    assert.doesNotMatch(stored, /refresh-1|Qx-7731/);
    for (const secret of ['refresh-1', PASSWORD]) {
      assert.deepEqual(filesHolding(app.dataDir, secret), [], `${secret} in the journal folder`);
      assert.deepEqual(filesHolding(app.xdgDataHome, secret), [], `${secret} in the web view's storage`);
    }
  });

  await t.test('a fresh page renews the login with the refresh token from the keyring', async () => {
    const renewals = broker.count('/auth/jwt/refresh', 'POST');
    await app.navigate('quillary://localhost/settings/#brokers');
    const renewed = await app.until('the renewal written back', () => {
      const entry = keyringEntry();
      return entry && entry.refreshToken !== 'refresh-1' ? entry : null;
    });
    assert.equal(broker.count('/auth/jwt/refresh', 'POST'), renewals + 1);
    const refresh = broker.requests.find((r) => r.url.endsWith('/auth/jwt/refresh'));
    assert.deepEqual(JSON.parse(refresh.body), { refreshToken: 'refresh-1' });
    assert.deepEqual(renewed, { refreshToken: 'refresh-2', password: PASSWORD });
    await app.waitForText(/last sync \d+s ago/, { within: section });
  });

  await t.test('Disconnect removes the connection and its secret; the trades stay', async () => {
    await app.clickOn({ role: 'button', name: 'Disconnect', within: section });
    await app.waitForText(/Disconnected\. Logged trades stay in the journal\./i);
    await app.waitForText(/No broker connected/, { within: section });
    assert.equal(keyringEntry(), null);
    assert.equal(await app.execute(`return localStorage.getItem('fh_broker_connections')`), '[]');
    assert.equal(storedTrades().filter((r) => r.external_id?.startsWith('tl:')).length, 2);
  });

  await t.test('with the broker out of reach, the login says so in plain words and hides the transport', async () => {
    await standIn.close(); // nothing listens on its port any more: the connection is refused
    await app.clickOn({ role: 'button', name: 'Connect TradeLocker' });
    const login = { role: 'form', name: 'TradeLocker login' };
    await app.typeInto({ role: 'textbox', name: 'Server (as on the TradeLocker login)', within: login }, LOGIN.server);
    await app.typeInto({ role: 'textbox', name: 'Email', within: login }, LOGIN.email);
    await app.typeInto({ role: 'textbox', name: 'Password', within: login }, PASSWORD);
    await app.clickOn({ role: 'button', name: 'Log in to TradeLocker', within: login });
    const failure = (await app.textOf({ role: 'alert', within: login })).trim();
    assert.equal(failure, 'Could not reach TradeLocker: the server turned the connection away. Try again in a moment.');
    assert.doesNotMatch(failure, /error sending|https?:|backend-api|Failed to connect/);
  });
});
