import { afterEach, beforeEach, describe, expect, it, test, vi } from 'vitest';
import { BrokerError } from './client';
import { LOGIN_EXPIRED, LOGIN_FAILED, NOT_LOGGED_IN, TradeLockerSession, tokenExpiryMs } from './session';
import { FakeBroker, makeJwt } from './testing/fakeBroker';
import { FakeHostBridge } from './testing/fakeHostBridge';

const NOW = Date.UTC(2026, 0, 5, 9, 0);
const KEY = 'tradelocker/live/FIRM-Live/trader@example.com';

let broker: FakeBroker;
let bridge: FakeHostBridge;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(NOW);
  broker = new FakeBroker();
  bridge = new FakeHostBridge(broker).install();
});

afterEach(() => {
  FakeHostBridge.uninstall();
  vi.useRealTimers();
});

function session(email = 'trader@example.com', server = 'FIRM-Live'): TradeLockerSession {
  return new TradeLockerSession('live', server, email);
}

function storeEntry(entry: Record<string, unknown>, key = KEY): void {
  bridge.vault.set(key, JSON.stringify(entry));
}

function vaultEntry(key = KEY): Record<string, unknown> {
  return JSON.parse(bridge.vault.get(key) ?? 'null');
}

async function rejection(promise: Promise<unknown>): Promise<unknown> {
  return promise.then(
    () => {
      throw new Error('expected a failure');
    },
    (e: unknown) => e,
  );
}

describe('tokenExpiryMs', () => {
  test.each([
    ['a readable exp', makeJwt(1_800_000_000), 1_800_000_000_000],
    ['a text exp', makeJwt('1800000000'), 0],
    ['no payload', 'abc', 0],
    ['a payload that is not JSON', 'a.bm90IGpzb24.c', 0],
    ['a payload that is not base64', 'a.%%%.c', 0],
    ['a JSON null payload', 'a.bnVsbA.c', 0],
  ])('%s', (_name, token, expiry) => {
    expect(tokenExpiryMs(token)).toBe(expiry);
  });
});

describe('TradeLockerSession.token', () => {
  it('renews through the vault at first use and then reuses the token from memory', async () => {
    storeEntry({ refreshToken: broker.issueTokens().refreshToken, password: 'secret', extra: 1 });
    const s = session('Trader@Example.com');
    const first = await s.token();
    expect(broker.count('/auth/jwt/refresh', 'POST')).toBe(1);
    // The new refresh token replaces the old one; every other key stays.
    expect(vaultEntry()).toEqual({ refreshToken: 'refresh-2', password: 'secret', extra: 1 });

    const callsBefore = bridge.calls.length;
    expect(await s.token()).toBe(first);
    expect(bridge.calls.length).toBe(callsBefore);
  });

  test.each([
    ['more than a minute left', 60_001, false],
    ['exactly a minute left', 60_000, true],
    ['expired', -1, true],
  ])('with %s the token is renewed: %s', async (_name, leftMs, renewed) => {
    storeEntry({ refreshToken: broker.issueTokens().refreshToken });
    const s = session();
    s.access = makeJwt((NOW + leftMs) / 1000);
    await s.token();
    expect(bridge.count('secret_get')).toBe(renewed ? 1 : 0);
  });

  it('renews an unreadable token before every use', async () => {
    broker.accessTtlMs = 0;
    storeEntry({ refreshToken: broker.issueTokens().refreshToken });
    const s = session();
    s.access = 'not-a-jwt';
    await s.token();
    await s.token();
    expect(broker.count('/auth/jwt/refresh', 'POST')).toBe(2);
  });

  test.each([
    ['no entry', undefined],
    ['an empty entry', ''],
    ['text that is not JSON', 'oops'],
    ['JSON null', 'null'],
    ['a JSON number', '42'],
  ])('with %s it asks for a reconnect', async (_name, stored) => {
    if (stored !== undefined) bridge.vault.set(KEY, stored);
    const error = await rejection(session().token());
    expect(error).toBeInstanceOf(BrokerError);
    expect(error).toMatchObject({ message: NOT_LOGGED_IN, status: 401, needsLogin: true });
  });

  it('says the login expired when the refresh fails and no password is kept', async () => {
    storeEntry({ refreshToken: 'stale' });
    expect(await rejection(session().token())).toMatchObject({ message: LOGIN_EXPIRED, status: 401, needsLogin: true });
    expect(vaultEntry()).toEqual({ refreshToken: 'stale' });
  });

  it('logs in again with the remembered password when the refresh fails', async () => {
    storeEntry({ refreshToken: 'stale', password: 'secret' });
    const s = session();
    const token = await s.token();
    expect(s.access).toBe(token);
    expect(broker.count('/auth/jwt/token', 'POST')).toBe(1);
    expect(vaultEntry()).toEqual({ refreshToken: 'refresh-1', password: 'secret' });
  });

  it('gives the password-login text when the fallback login is refused, and needs a reconnect', async () => {
    const entry = '{"refreshToken":"stale","password":"old"}';
    bridge.vault.set(KEY, entry);
    const s = session();
    const error = await rejection(s.token());
    expect(error).toMatchObject({ message: LOGIN_FAILED, status: 401, needsLogin: true });
    expect(s.access).toBeNull();
    expect(bridge.vault.get(KEY)).toBe(entry);
  });

  it('leaves the password unused while the broker cannot be reached, and asks again later', async () => {
    const entry = '{"refreshToken":"stale","password":"secret"}';
    bridge.vault.set(KEY, entry);
    bridge.failures.set('http_fetch', 'error sending request');
    const s = session();
    const error = await rejection(s.token());
    expect(error).toMatchObject({ needsLogin: false });
    expect((error as Error).message).toMatch(/^Could not reach TradeLocker/);
    expect(broker.count('/auth/jwt/token', 'POST')).toBe(0);
    expect(bridge.vault.get(KEY)).toBe(entry);
  });

  it('treats a refresh reply without tokens as a failed refresh', async () => {
    broker.refreshWithoutTokens = true;
    storeEntry({ refreshToken: broker.issueTokens().refreshToken });
    expect(await rejection(session().token())).toMatchObject({ message: LOGIN_EXPIRED });
  });

  it('passes a vault failure on unwrapped', async () => {
    bridge.failures.set('secret_get', "Couldn't access platform secure storage: Windows ERROR_NO_SUCH_LOGON_SESSION");
    const error = await rejection(session().token());
    expect(error).not.toBeInstanceOf(BrokerError);
    expect((error as Error).message).toBe(
      "Couldn't access platform secure storage: Windows ERROR_NO_SUCH_LOGON_SESSION",
    );
  });

  it('shares one renewal between callers, so a rotated refresh token is used once', async () => {
    storeEntry({ refreshToken: broker.issueTokens().refreshToken });
    const s = session();
    const [a, b, c] = await Promise.all([s.token(), s.token(), s.token(true)]);
    expect(new Set([a, b, c]).size).toBe(1);
    expect(broker.count('/auth/jwt/refresh', 'POST')).toBe(1);
    // A later forced renewal uses the stored, rotated token and succeeds.
    await expect(s.token(true)).resolves.not.toBe(a);
  });

  it('does not let a renewal begun before a new login overwrite it', async () => {
    storeEntry({ refreshToken: broker.issueTokens().refreshToken });
    const s = session();
    bridge.holdFetches = true;
    const renewing = s.token();
    await vi.waitFor(() => expect(bridge.held.length).toBe(1));
    const fresh = broker.issueTokens();
    await s.start(fresh, 'secret');
    bridge.holdFetches = false;
    bridge.releaseAll();
    expect(await renewing).toBe(fresh.accessToken);
    expect(s.access).toBe(fresh.accessToken);
    expect(vaultEntry()).toEqual({ refreshToken: fresh.refreshToken, password: 'secret' });
  });
});

describe('TradeLockerSession.start', () => {
  it('keeps the access token and replaces the whole vault entry', async () => {
    storeEntry({ refreshToken: 'old', password: 'remembered' });
    const s = session();
    await s.start({ accessToken: 'a', refreshToken: 'r' }, null);
    expect(s.access).toBe('a');
    expect(vaultEntry()).toEqual({ refreshToken: 'r' });
    await s.start({ accessToken: 'b', refreshToken: 's' }, 'pw');
    expect(vaultEntry()).toEqual({ refreshToken: 's', password: 'pw' });
    await s.start({ accessToken: 'c', refreshToken: 't' }, '');
    expect(vaultEntry()).toEqual({ refreshToken: 't' });
  });

  it('keeps the access token when the vault write fails, and fails', async () => {
    bridge.failures.set('secret_set', 'Platform secure storage failure: Windows error code 5');
    const s = session();
    await expect(s.start({ accessToken: 'a', refreshToken: 'r' }, null)).rejects.toThrow('Windows error code 5');
    expect(s.access).toBe('a');
  });

  it('leaves a remembered password in place across renewals', async () => {
    const s = session();
    await s.start(broker.issueTokens(), 'secret');
    vi.setSystemTime(NOW + broker.accessTtlMs);
    await s.token();
    expect(vaultEntry()).toMatchObject({ password: 'secret' });
  });

  test.each([
    ['e-mails differing in case share an entry', 'TRADER@example.com', 'FIRM-Live', true],
    ['servers differing in case do not', 'trader@example.com', 'firm-live', false],
  ])('%s', async (_name, email, server, shared) => {
    await session().start({ accessToken: 'a', refreshToken: 'r' }, null);
    expect(new TradeLockerSession('live', server, email).key === KEY).toBe(shared);
  });
});

describe('TradeLockerSession.get', () => {
  async function started(): Promise<TradeLockerSession> {
    const s = session();
    await s.start(broker.issueTokens(), null);
    return s;
  }

  it('sends an authorised GET with the account number and the query', async () => {
    const s = await started();
    broker.data.set('1001', {
      instruments: [{ tradableInstrumentId: 5, name: 'XAUUSD' }],
      positions: [],
      orders: [],
      ordersHistory: [],
    });
    const reply = await s.get('/trade/accounts/1001/instruments', '7', { from: 1700000000000, q: 'a b&c' });
    expect(reply).toEqual({ s: 'ok', d: { instruments: [{ tradableInstrumentId: 5, name: 'XAUUSD' }] } });
    const sent = bridge.calls.at(-1)!.args;
    expect(sent).toEqual({
      method: 'GET',
      url: 'https://live.tradelocker.com/backend-api/trade/accounts/1001/instruments?from=1700000000000&q=a+b%26c',
      headers: { Authorization: `Bearer ${s.access}`, accNum: '7' },
      body: null,
    });
  });

  it('renews once and repeats after a 401', async () => {
    const s = await started();
    broker.revokeAccessTokens();
    const reply = await s.get('/trade/config', '7');
    expect(reply).toBeNull(); // the fake's config is null
    expect(broker.count('/trade/config')).toBe(2);
    expect(broker.count('/auth/jwt/refresh', 'POST')).toBe(1);
  });

  it('ends in the broker text when the repeat is refused too', async () => {
    const s = await started();
    broker.reject401 = 2;
    const error = await rejection(s.get('/trade/config', '7'));
    expect(error).toMatchObject({ message: 'TradeLocker 401: Unauthorized', status: 401, needsLogin: true });
    expect(broker.count('/trade/config')).toBe(2);
  });

  it('reads the vault twice without an entry and asks for a reconnect', async () => {
    const error = await rejection(session().get('/trade/config', '7'));
    expect(error).toMatchObject({ message: NOT_LOGGED_IN, needsLogin: true });
    expect(bridge.count('secret_get')).toBe(2);
    expect(bridge.count('http_fetch')).toBe(0);
  });

  it('tries refresh and password login twice each before giving up', async () => {
    storeEntry({ refreshToken: 'stale', password: 'wrong' });
    const error = await rejection(session().get('/trade/config', '7'));
    expect(error).toMatchObject({ message: LOGIN_FAILED, status: 401, needsLogin: true });
    expect(broker.count('/auth/jwt/refresh', 'POST')).toBe(2);
    expect(broker.count('/auth/jwt/token', 'POST')).toBe(2);
  });

  it('passes other failures on without a repeat', async () => {
    const s = await started();
    broker.overrides.set('/trade/config', { status: 500, body: '{"message":"down"}' });
    expect(await rejection(s.get('/trade/config', '7'))).toMatchObject({
      message: 'TradeLocker 500: down',
      status: 500,
    });
    expect(broker.count('/trade/config')).toBe(1);
  });

  it('lists the login accounts with the session token', async () => {
    const s = await started();
    expect((await s.accounts()).map((a) => a.accNum)).toEqual(['7']);
  });
});
