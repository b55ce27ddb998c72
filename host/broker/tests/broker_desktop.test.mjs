// The broker commands from the page, through hostBridge and the real program.
// Runs inside run_vault_tests.sh, so a Secret Service is on the session bus.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startDesktop } from '../../../tests/desktop/harness.mjs';

describe('broker commands from the page', () => {
  let app;
  before(async () => {
    app = await startDesktop({ env: { DBUS_SESSION_BUS_ADDRESS: process.env.DBUS_SESSION_BUS_ADDRESS } });
    await app.waitForBridge();
  });
  after(async () => app && app.stop());

  test('secret_set then secret_get gives the value back; delete leaves null', async () => {
    const key = 'tradelocker/demo/Broker-Live/trader@example.com';
    const value = JSON.stringify({ refreshToken: 'r-\u00e9-\u{1F511}', password: null });
    assert.deepEqual(await app.invoke('secret_get', { key }), { ok: true, value: null });
    assert.deepEqual(await app.invoke('secret_set', { key, value }), { ok: true, value: null });
    assert.deepEqual(await app.invoke('secret_get', { key }), { ok: true, value });
    assert.deepEqual(await app.invoke('secret_delete', { key }), { ok: true, value: null });
    assert.deepEqual(await app.invoke('secret_get', { key }), { ok: true, value: null });
  });

  test('refusals and argument faults reach the page as their texts', async () => {
    const cases = [
      ['http_fetch', { method: 'GET', url: 'https://evil.example/x', headers: {}, body: null }, 'host not allowed: evil.example'],
      ['http_fetch', { method: 'GET', url: 'http://demo.tradelocker.com/', headers: {} }, 'host not allowed: demo.tradelocker.com'],
      ['http_fetch', { method: 'GET', url: 'https://evil.example/' },
        'invalid args `headers` for command `http_fetch`: command http_fetch missing required key headers'],
      ['secret_set', { key: 'k' }, 'invalid args `value` for command `secret_set`: command secret_set missing required key value'],
      ['secret_get', { key: 'k'.repeat(514) }, "Attribute 'user' is longer than platform limit of 513 chars"],
      ['Secret_get', { key: 'k' }, 'Command Secret_get not found'],
    ];
    for (const [command, args, error] of cases)
      assert.deepEqual(await app.invoke(command, args), { ok: false, error }, `${command} ${JSON.stringify(args).slice(0, 80)}`);
  });
});
