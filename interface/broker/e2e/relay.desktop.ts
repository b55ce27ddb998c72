// The broker client through the real program's relay: the client runs here, every
// request crosses the page's hostBridge into the host's http_fetch, and a fake broker
// answers over loopback HTTPS under a test authority (the program's test build
// trusts that authority and sends the broker's hosts to loopback).
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { brokerApiDomain, listTradeLockerAccounts, tradeLockerLogin } from '../client';
import { FakeBroker } from '../testing/fakeBroker';
import { serveFakeBroker, type FakeBrokerServer } from '../testing/fakeBrokerServer';
// @ts-expect-error the desktop harness is plain JavaScript without type declarations
import { startDesktop } from '../../../tests/desktop/harness.mjs';
// @ts-expect-error as above
import { makeTestAuthority } from '../../../tests/desktop/loopbackBroker.mjs';

interface DesktopApp {
  invoke(
    command: string,
    payload: unknown,
    options?: unknown,
  ): Promise<{ ok: boolean; value?: unknown; error?: string }>;
  waitForBridge(): Promise<void>;
  stop(): Promise<void>;
}

const binary = process.env.QUILLARY_RELAY_TEST_BINARY;
const work = mkdtempSync(join(tmpdir(), 'quill-relay-e2e-'));
const broker = new FakeBroker();
let server: FakeBrokerServer;
let app: DesktopApp;

beforeAll(async () => {
  if (!binary) throw new Error('QUILLARY_RELAY_TEST_BINARY must name the test build of the program');
  const authority = makeTestAuthority(work, brokerApiDomain());
  server = await serveFakeBroker(broker, { key: readFileSync(authority.key), cert: readFileSync(authority.cert) });
  app = await startDesktop({
    binary,
    env: { QUILL_RELAY_TEST_CA: authority.ca, QUILL_RELAY_TEST_CONNECT_TO: `::127.0.0.1:${server.port}` },
  });
  await app.waitForBridge();
  // The client reaches the host the way it does in the page: through hostBridge.
  (globalThis as { hostBridge?: unknown }).hostBridge = {
    invoke: async (command: string, payload: unknown) => {
      const r = await app.invoke(command, payload);
      if (!r.ok) throw r.error;
      return r.value;
    },
  };
});

afterAll(async () => {
  delete (globalThis as { hostBridge?: unknown }).hostBridge;
  await app?.stop();
  await server?.close();
  rmSync(work, { recursive: true, force: true });
});

describe('broker client through the real relay', () => {
  it('logs in and lists the accounts over HTTPS', async () => {
    const { email, password, server: brokerServer } = broker.login;
    const tokens = await tradeLockerLogin('demo', email, password, brokerServer);
    expect(tokens.accessToken).toBeTruthy();
    const accounts = await listTradeLockerAccounts('demo', tokens.accessToken);
    expect(accounts.map((a) => [a.id, a.accNum, a.name])).toEqual([['1001', '7', 'Main']]);
    const seen = broker.requests.map((r) => `${r.method} ${new URL(r.url).host}${new URL(r.url).pathname}`);
    expect(seen).toEqual([
      `POST demo.${brokerApiDomain()}/backend-api/auth/jwt/token`,
      `GET demo.${brokerApiDomain()}/backend-api/auth/jwt/all-accounts`,
    ]);
  });

  it('answers with the status first and passes a refusal through as a reply', async () => {
    const r = await app.invoke('http_fetch', {
      method: 'POST',
      url: `https://demo.${brokerApiDomain()}/backend-api/auth/jwt/token`,
      headers: {},
      body: JSON.stringify({ email: 'nobody@example.com', password: 'x', server: 'X' }),
    });
    expect(r.ok).toBe(true);
    expect(Object.keys(r.value as object)).toEqual(['status', 'body']);
    expect((r.value as { status: number }).status).toBeGreaterThanOrEqual(400);
  });

  it('refuses a host outside the broker domain before anything is sent', async () => {
    const before = broker.requests.length;
    const r = await app.invoke('http_fetch', { method: 'GET', url: 'https://evil.example/x', headers: {}, body: null });
    expect(r).toEqual({ ok: false, error: 'host not allowed: evil.example' });
    expect(broker.requests.length).toBe(before);
  });
});
