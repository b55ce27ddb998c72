import { afterEach, beforeEach, describe, expect, it, test, vi } from 'vitest';
import {
  BrokerError,
  apiBase,
  brokerVaultKey,
  deleteBrokerSecret,
  listTradeLockerAccounts,
  refreshTokens,
  tradeLockerLogin,
  tradeLockerRequest,
} from './client';
import { FakeBroker } from './testing/fakeBroker';
import { FakeHostBridge } from './testing/fakeHostBridge';

let broker: FakeBroker;
let bridge: FakeHostBridge;

beforeEach(() => {
  broker = new FakeBroker();
  bridge = new FakeHostBridge(broker).install();
});

afterEach(() => {
  FakeHostBridge.uninstall();
});

async function failure(promise: Promise<unknown>): Promise<BrokerError> {
  const error = await promise.then(
    () => null,
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(BrokerError);
  return error as BrokerError;
}

describe('apiBase', () => {
  it('puts the environment in front of the broker domain', () => {
    expect(apiBase('live')).toBe('https://live.tradelocker.com/backend-api');
    expect(apiBase('demo', 'broker.test')).toBe('https://demo.broker.test/backend-api');
  });
});

describe('tradeLockerRequest', () => {
  it('sends one relay call with the JSON body, or null for none', async () => {
    await tradeLockerLogin('demo', 'trader@example.com', 'secret', 'FIRM-Live');
    // The fake refuses the made-up token; only what was sent matters here.
    await tradeLockerRequest('GET', `${apiBase('demo')}/trade/config`, {
      Authorization: 'Bearer x',
      accNum: '7',
    }).catch(() => null);
    expect(bridge.calls.map((c) => c.args)).toEqual([
      {
        method: 'POST',
        url: 'https://demo.tradelocker.com/backend-api/auth/jwt/token',
        headers: {},
        body: '{"email":"trader@example.com","password":"secret","server":"FIRM-Live"}',
      },
      {
        method: 'GET',
        url: 'https://demo.tradelocker.com/backend-api/trade/config',
        headers: { Authorization: 'Bearer x', accNum: '7' },
        body: null,
      },
    ]);
  });

  test.each([
    ['a reply with message', JSON.stringify({ message: 'Bad thing', errmsg: 'other' }), 'TradeLocker 400: Bad thing'],
    ['a reply with only errmsg', JSON.stringify({ errmsg: 'Other thing' }), 'TradeLocker 400: Other thing'],
    ['a null message', JSON.stringify({ message: null, errmsg: 'Fallback' }), 'TradeLocker 400: Fallback'],
    ['a non-text message', JSON.stringify({ message: { code: 3 } }), 'TradeLocker 400: {"code":3}'],
    ['an empty message', JSON.stringify({ message: '' }), 'TradeLocker 400: request failed'],
    ['a body that is not JSON', `<html>${'x'.repeat(300)}`, `TradeLocker 400: <html>${'x'.repeat(154)}`],
    ['an empty body', '', 'TradeLocker 400: request failed'],
    ['a JSON list', '[1,2]', 'TradeLocker 400: [1,2]'],
  ])('gives the detail of %s', async (_name, body, message) => {
    broker.rawReply = body;
    broker.rawStatus = 400;
    const error = await failure(tradeLockerRequest('GET', `${apiBase('live')}/x`, {}));
    expect(error).toMatchObject({ message, status: 400, needsLogin: false });
  });

  test.each([
    [401, true],
    [403, false],
    [500, false],
  ])('status %i needs a login: %s', async (status, needsLogin) => {
    broker.rawReply = '{"message":"no"}';
    broker.rawStatus = status;
    const error = await failure(tradeLockerRequest('GET', `${apiBase('live')}/x`, {}));
    expect(error).toMatchObject({ message: `TradeLocker ${status}: no`, status, needsLogin });
  });

  test.each([
    ['an empty body', '', null],
    ['a non-JSON body', 'OK', null],
    ['JSON', '{"a":1}', { a: 1 }],
  ])('gives the parsed value of %s below 400', async (_name, body, value) => {
    broker.rawReply = body;
    expect(await tradeLockerRequest('GET', `${apiBase('live')}/x`, {})).toEqual(value);
  });

  it('reports a relay failure as unreachable in plain words, keeping the relay text as the detail', async () => {
    const relayText =
      'error sending request for url (https://live.tradelocker.com/backend-api/auth/jwt/token): name not found ' +
      '(Could not resolve host: live.tradelocker.com)';
    bridge.failures.set('http_fetch', relayText);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const error = await failure(tradeLockerRequest('POST', `${apiBase('live')}/auth/jwt/token`, {}, {}));
    expect(error).toMatchObject({
      message:
        'Could not reach TradeLocker: its address could not be looked up. Check that this computer is online and try again.',
      status: 0,
      needsLogin: false,
      detail: relayText,
    });
    expect(error.message).not.toMatch(/error sending|https:|resolve/);
    expect(warn).toHaveBeenCalledWith(expect.stringContaining(relayText));
    warn.mockRestore();
  });

  it('reports a domain outside the relay suffix with the relay text', async () => {
    const error = await failure(tradeLockerRequest('GET', `${apiBase('live', 'elsewhere.example')}/x`, {}));
    expect(error.message).toBe('Could not reach TradeLocker: host not allowed: live.elsewhere.example');
  });

  it('reports a missing host bridge as unreachable', async () => {
    FakeHostBridge.uninstall();
    const error = await failure(tradeLockerRequest('GET', `${apiBase('live')}/x`, {}));
    expect(error.message).toBe('Could not reach TradeLocker: The desktop host is not available');
  });
});

describe('login and refresh', () => {
  it('logs in and refreshes with rotating tokens', async () => {
    const pair = await tradeLockerLogin('live', 'trader@example.com', 'secret', 'FIRM-Live');
    const renewed = await refreshTokens('live', pair.refreshToken);
    expect(renewed.refreshToken).not.toBe(pair.refreshToken);
    const error = await failure(refreshTokens('live', pair.refreshToken));
    expect(error).toMatchObject({ status: 401, needsLogin: true });
  });

  it('passes a refused login on with the broker text', async () => {
    const error = await failure(tradeLockerLogin('live', 'trader@example.com', 'wrong', 'FIRM-Live'));
    expect(error).toMatchObject({ message: 'TradeLocker 401: Invalid credentials', status: 401, needsLogin: true });
  });

  test.each([
    ['not JSON', 'Welcome'],
    ['without a refresh token', '{"accessToken":"a"}'],
    ['with an empty access token', '{"accessToken":"","refreshToken":"r"}'],
  ])('a login reply %s has no login token', async (_name, body) => {
    broker.rawReply = body;
    const error = await failure(tradeLockerLogin('live', 'a', 'b', 'c'));
    expect(error).toMatchObject({ message: 'TradeLocker did not return a login token', status: 0, needsLogin: false });
  });

  it('a refresh reply without tokens needs a login', async () => {
    broker.rawReply = '{}';
    const error = await failure(refreshTokens('live', 'r'));
    expect(error).toMatchObject({ message: 'TradeLocker did not return a token', status: 401, needsLogin: true });
  });
});

describe('listTradeLockerAccounts', () => {
  it('maps every account, whatever its status, with defaults', async () => {
    broker.accounts = [
      { id: '1', accNum: '11', name: 'A', currency: 'EUR', status: 'ACTIVE', accountBalance: 5000.5 },
      { id: '2', accNum: '12', status: 'RESTRICTED', aaccountBalance: '1234.5' },
      { id: 3, accNum: 13, name: null, currency: null } as never,
      { id: '4', accNum: '14', accountBalance: null, aaccountBalance: 7 },
      { id: '5', accNum: '15', accountBalance: '' },
      { id: '6', accNum: '16', accountBalance: 'n/a' },
      { id: '7', accNum: '17', accountBalance: null },
    ];
    const { accessToken } = broker.issueTokens();
    const accounts = await listTradeLockerAccounts('live', accessToken);
    expect(accounts).toEqual([
      { id: '1', accNum: '11', name: 'A', currency: 'EUR', status: 'ACTIVE', balance: 5000.5 },
      { id: '2', accNum: '12', name: '', currency: 'USD', status: 'RESTRICTED', balance: 1234.5 },
      { id: '3', accNum: '13', name: '', currency: 'USD', status: '', balance: null },
      { id: '4', accNum: '14', name: '', currency: 'USD', status: '', balance: 7 },
      { id: '5', accNum: '15', name: '', currency: 'USD', status: '', balance: 0 },
      { id: '6', accNum: '16', name: '', currency: 'USD', status: '', balance: null },
      { id: '7', accNum: '17', name: '', currency: 'USD', status: '', balance: 0 },
    ]);
    expect(bridge.calls[0].args.headers).toEqual({ Authorization: `Bearer ${accessToken}` });
  });

  test.each([
    ['a non-JSON reply', 'nope'],
    ['a reply without accounts', '{"other":1}'],
    ['accounts that are not a list', '{"accounts":{"a":1}}'],
  ])('gives an empty list for %s', async (_name, body) => {
    broker.rawReply = body;
    expect(await listTradeLockerAccounts('live', 't')).toEqual([]);
  });
});

describe('vault key', () => {
  test.each([
    ['live', 'FIRM', 'Trader@Example.com', 'tradelocker/live/FIRM/trader@example.com'],
    ['demo', 'firm', 'trader@example.com', 'tradelocker/demo/firm/trader@example.com'],
    ['demo', ' FIRM ', 'A@B', 'tradelocker/demo/ FIRM /a@b'],
  ])('%s %s %s → %s', (env, server, email, key) => {
    expect(brokerVaultKey(env, server, email)).toBe(key);
  });

  it('deletes an entry through secret_delete and passes the host failure on', async () => {
    bridge.vault.set('k', 'v');
    await deleteBrokerSecret('k');
    expect(bridge.vault.has('k')).toBe(false);
    bridge.failures.set('secret_delete', 'Platform secure storage failure: Windows error code 5');
    await expect(deleteBrokerSecret('k')).rejects.toThrow('Platform secure storage failure: Windows error code 5');
  });
});
