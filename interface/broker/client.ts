// The TradeLocker web API client. Every request goes through the host's
// HTTPS relay; the only requests other than GET are the two token requests.
import { isRecord } from '../domain';
import { errorMessage } from '../storage/errors';
import { invokeHost } from '../storage/hostBridge';
import { relayFailureSentence } from './relayFailure';

export type BrokerEnv = 'live' | 'demo';

/**
 * The broker API domain. It must equal the host relay's allowed suffix
 * (without its leading dot), so both environments' hosts pass the relay.
 */
export function brokerApiDomain(): string {
  let configured: string | undefined;
  try {
    configured = process.env.NEXT_PUBLIC_QUILLARY_BROKER_API_DOMAIN;
  } catch {
    configured = undefined; // no build-time environment in this page
  }
  return configured && configured.trim() !== '' ? configured.trim() : 'tradelocker.com';
}

export function apiBase(env: string, domain: string = brokerApiDomain()): string {
  return `https://${env}.${domain}/backend-api`;
}

/** A broker failure: its text is shown to the user as is; `detail` keeps what the transport said, for the log. */
export class BrokerError extends Error {
  readonly status: number;
  readonly needsLogin: boolean;
  readonly detail?: string;

  constructor(message: string, status = 0, needsLogin = false, detail?: string) {
    super(message);
    this.name = 'BrokerError';
    this.status = status;
    this.needsLogin = needsLogin;
    if (detail !== undefined) this.detail = detail;
  }
}

export interface TokenPair {
  accessToken: string;
  refreshToken: string;
}

export interface TradeLockerAccount {
  id: string;
  accNum: string;
  name: string;
  currency: string;
  status: string;
  balance: number | null;
}

interface FetchResponse {
  status: number;
  body: string;
}

const DETAIL_LIMIT = 160;

function asText(value: unknown, fallback: string): string {
  if (value === null || value === undefined) return fallback;
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  return JSON.stringify(value);
}

function parseBody(body: string): unknown {
  if (body === '') return null;
  try {
    return JSON.parse(body);
  } catch {
    return null;
  }
}

function errorDetail(parsed: unknown, body: string): string {
  let detail: string;
  if (isRecord(parsed) && parsed.message != null) detail = asText(parsed.message, '');
  else if (isRecord(parsed) && parsed.errmsg != null) detail = asText(parsed.errmsg, '');
  else detail = Array.from(body).slice(0, DETAIL_LIMIT).join('');
  return detail === '' ? 'request failed' : detail;
}

/** One API request through the relay; the reply body parsed as JSON, or null. */
export async function tradeLockerRequest(
  method: string,
  url: string,
  headers: Record<string, string>,
  body?: unknown,
): Promise<unknown> {
  let reply: unknown;
  try {
    reply = await invokeHost('http_fetch', {
      method,
      url,
      headers,
      body: body === undefined ? null : JSON.stringify(body),
    });
  } catch (failure) {
    const detail = errorMessage(failure);
    const shown = relayFailureSentence(detail);
    if (shown !== detail) console.warn(`TradeLocker ${method} request failed: ${detail}`);
    throw new BrokerError(`Could not reach TradeLocker: ${shown}`, 0, false, detail);
  }
  const response = reply as Partial<FetchResponse> | null;
  const status = typeof response?.status === 'number' ? response.status : 0;
  const text = typeof response?.body === 'string' ? response.body : '';
  const parsed = parseBody(text);
  if (status >= 400) {
    throw new BrokerError(`TradeLocker ${status}: ${errorDetail(parsed, text)}`, status, status === 401);
  }
  return parsed;
}

function tokenPairOf(reply: unknown): TokenPair | null {
  if (!isRecord(reply)) return null;
  const { accessToken, refreshToken } = reply;
  if (typeof accessToken !== 'string' || accessToken === '') return null;
  if (typeof refreshToken !== 'string' || refreshToken === '') return null;
  return { accessToken, refreshToken };
}

export async function tradeLockerLogin(
  env: string,
  email: string,
  password: string,
  server: string,
): Promise<TokenPair> {
  const reply = await tradeLockerRequest('POST', `${apiBase(env)}/auth/jwt/token`, {}, { email, password, server });
  const pair = tokenPairOf(reply);
  if (!pair) throw new BrokerError('TradeLocker did not return a login token', 0, false);
  return pair;
}

export async function refreshTokens(env: string, refreshToken: string): Promise<TokenPair> {
  const reply = await tradeLockerRequest('POST', `${apiBase(env)}/auth/jwt/refresh`, {}, { refreshToken });
  const pair = tokenPairOf(reply);
  if (!pair) throw new BrokerError('TradeLocker did not return a token', 401, true);
  return pair;
}

const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

function balanceOf(item: Record<string, unknown>): number | null {
  const hasMain = 'accountBalance' in item;
  const hasAlt = 'aaccountBalance' in item;
  if (!hasMain && !hasAlt) return null;
  const value = item.accountBalance != null || !hasAlt ? item.accountBalance : item.aaccountBalance;
  if (value == null || value === '') return 0;
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value === 'string' && DECIMAL.test(value.trim())) {
    const n = Number(value.trim());
    return Number.isFinite(n) ? n : null;
  }
  return null;
}

function accountOf(item: unknown): TradeLockerAccount {
  const r = isRecord(item) ? item : {};
  return {
    id: asText(r.id, ''),
    accNum: asText(r.accNum, ''),
    name: asText(r.name, ''),
    currency: asText(r.currency, 'USD'),
    status: asText(r.status, ''),
    balance: balanceOf(r),
  };
}

/** Every account of the login, in reply order, whatever its status. */
export async function listTradeLockerAccounts(env: string, accessToken: string): Promise<TradeLockerAccount[]> {
  const reply = await tradeLockerRequest('GET', `${apiBase(env)}/auth/jwt/all-accounts`, {
    Authorization: `Bearer ${accessToken}`,
  });
  const accounts = isRecord(reply) ? reply.accounts : undefined;
  return Array.isArray(accounts) ? accounts.map(accountOf) : [];
}

/** The credential-vault key of one login; e-mails differing only in case share it. */
export function brokerVaultKey(env: string, server: string, email: string): string {
  return `tradelocker/${env}/${server}/${email.toLowerCase()}`;
}

export function deleteBrokerSecret(key: string): Promise<unknown> {
  return invokeHost('secret_delete', { key });
}
