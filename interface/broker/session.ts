// One TradeLocker login: the access token in memory, renewed from the
// refresh token (or the remembered password) kept in the credential vault.
import {
  BrokerError,
  apiBase,
  brokerVaultKey,
  listTradeLockerAccounts,
  refreshTokens,
  tradeLockerLogin,
  tradeLockerRequest,
  type TokenPair,
  type TradeLockerAccount,
} from './client';
import { isRecord } from '../domain';
import { invokeHost } from '../storage/hostBridge';

export const NOT_LOGGED_IN = 'Not logged in to TradeLocker. Reconnect in Settings.';
export const LOGIN_EXPIRED = 'TradeLocker login expired. Reconnect in Settings.';
export const LOGIN_FAILED = 'TradeLocker login failed. Check the password and reconnect in Settings.';

/** Renew this long before the access token expires. */
const RENEW_AHEAD_MS = 60_000;

/** The stored form of a login in the vault; unknown keys are kept as they are. */
interface VaultEntry {
  refreshToken?: unknown;
  password?: unknown;
  [key: string]: unknown;
}

/** Expiry of a JSON Web Token in epoch ms; 0 (expired) when it cannot be read. */
export function tokenExpiryMs(token: string): number {
  try {
    const payload = token.split('.')[1] ?? '';
    let base64 = payload.replace(/-/g, '+').replace(/_/g, '/');
    while (base64.length % 4 !== 0) base64 += '=';
    const claims: unknown = JSON.parse(atob(base64));
    const exp = (claims as { exp?: unknown } | null)?.exp;
    return typeof exp === 'number' && Number.isFinite(exp) ? exp * 1000 : 0;
  } catch {
    return 0;
  }
}

function readEntry(raw: unknown): VaultEntry | null {
  if (typeof raw !== 'string' || raw === '') return null;
  try {
    const value: unknown = JSON.parse(raw);
    return isRecord(value) ? (value as VaultEntry) : null;
  } catch {
    return null;
  }
}

export class TradeLockerSession {
  readonly env: string;
  readonly server: string;
  readonly email: string;
  access: string | null = null;

  /** The renewal under way, shared by every caller so a rotated refresh token is used once. */
  private renewal: Promise<string> | null = null;
  /** Raised by `start`, so that a renewal begun before it does not overwrite the new login. */
  private generation = 0;

  constructor(env: string, server: string, email: string) {
    this.env = env;
    this.server = server;
    this.email = email;
  }

  get key(): string {
    return brokerVaultKey(this.env, this.server, this.email);
  }

  /** Keeps a fresh login: the access token in memory, the refresh token (and password) in the vault. */
  async start(pair: TokenPair, password: string | null): Promise<void> {
    this.generation += 1;
    this.access = pair.accessToken;
    const entry: VaultEntry = { refreshToken: pair.refreshToken };
    if (password) entry.password = password;
    await invokeHost('secret_set', { key: this.key, value: JSON.stringify(entry) });
  }

  async token(force = false): Promise<string> {
    if (!force && this.access && tokenExpiryMs(this.access) - Date.now() > RENEW_AHEAD_MS) {
      return this.access;
    }
    if (!this.renewal) {
      this.renewal = this.renew().finally(() => {
        this.renewal = null;
      });
    }
    return this.renewal;
  }

  private async renew(): Promise<string> {
    const generation = this.generation;
    const entry = readEntry(await invokeHost('secret_get', { key: this.key }));
    if (!entry) throw new BrokerError(NOT_LOGGED_IN, 401, true);

    let pair: TokenPair;
    try {
      if (typeof entry.refreshToken !== 'string' || entry.refreshToken === '') {
        throw new BrokerError('no refresh token stored', 401, true);
      }
      pair = await refreshTokens(this.env, entry.refreshToken);
    } catch (refreshFailure) {
      // Only a refused refresh falls back to the password: a broker that cannot be
      // reached or is busy is asked again later, and the password is not tried on it.
      if (!isRefusal(refreshFailure)) throw refreshFailure;
      const password = typeof entry.password === 'string' ? entry.password : '';
      if (password === '') throw new BrokerError(LOGIN_EXPIRED, 401, true);
      try {
        pair = await tradeLockerLogin(this.env, this.email, password, this.server);
      } catch (loginFailure) {
        if (!isRefusal(loginFailure)) throw loginFailure;
        // A refused password stops the connection until the user reconnects, so a
        // changed password is never tried again and again against the broker's lockout.
        throw new BrokerError(LOGIN_FAILED, 401, true);
      }
    }

    // A new login arrived while this renewal ran: its tokens win.
    if (generation !== this.generation && this.access) return this.access;
    this.access = pair.accessToken;
    await invokeHost('secret_set', {
      key: this.key,
      value: JSON.stringify({ ...entry, refreshToken: pair.refreshToken }),
    });
    return pair.accessToken;
  }

  async accounts(): Promise<TradeLockerAccount[]> {
    return listTradeLockerAccounts(this.env, await this.token());
  }

  /** An authorised GET about one broker account, repeated once with a forced renewal after a 401. */
  async get(path: string, accNum: string, params: Record<string, unknown> = {}): Promise<unknown> {
    const query = new URLSearchParams(Object.entries(params).map(([k, v]) => [k, String(v)])).toString();
    const url = `${apiBase(this.env)}${path}${query ? `?${query}` : ''}`;
    const attempt = async (force: boolean) => {
      const token = await this.token(force);
      return tradeLockerRequest('GET', url, { Authorization: `Bearer ${token}`, accNum });
    };
    try {
      return await attempt(false);
    } catch (error) {
      if (error instanceof BrokerError && error.status === 401) return attempt(true);
      throw error;
    }
  }
}

/** The broker answered and said no (as opposed to being out of reach, busy or failing). */
function isRefusal(error: unknown): boolean {
  return (
    error instanceof BrokerError &&
    (error.needsLogin || error.status === 400 || error.status === 401 || error.status === 403)
  );
}
