// A stand-in for the TradeLocker web API, answering only the requests the
// broker link sends, with the reply fields it reads. Pure request → reply,
// so it can sit behind the fake host bridge or behind a real HTTPS server.

export interface FakeRequest {
  method: string;
  url: string;
  headers: Record<string, string>;
  body: string | null;
}

export interface FakeReply {
  status: number;
  body: string;
}

export interface FakeLogin {
  email: string;
  password: string;
  server: string;
}

export interface FakeAccount {
  id: string;
  accNum: string;
  name?: string | null;
  currency?: string | null;
  status?: string | null;
  accountBalance?: unknown;
  aaccountBalance?: unknown;
}

export type Row = unknown[];

export interface FakeAccountData {
  instruments: { tradableInstrumentId: unknown; name?: unknown }[];
  positions: Row[];
  orders: Row[];
  ordersHistory: Row[];
}

function base64url(text: string): string {
  return Buffer.from(text, 'utf8').toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

/** A JSON Web Token whose payload carries `exp` (seconds); the signature is not checked by the client. */
export function makeJwt(expSeconds: unknown, extra: Record<string, unknown> = {}): string {
  return `${base64url('{"alg":"none","typ":"JWT"}')}.${base64url(JSON.stringify({ exp: expSeconds, ...extra }))}.sig`;
}

function json(status: number, value: unknown): FakeReply {
  return { status, body: JSON.stringify(value) };
}

export class FakeBroker {
  /** The one login this broker knows. */
  login: FakeLogin = { email: 'trader@example.com', password: 'secret', server: 'FIRM-Live' };
  accounts: FakeAccount[] = [
    { id: '1001', accNum: '7', name: 'Main', currency: 'USD', status: 'ACTIVE', accountBalance: 10000 },
  ];
  config: unknown = null;
  data = new Map<string, FakeAccountData>();

  /** Lifetime of issued access tokens. */
  accessTtlMs = 20 * 60_000;
  /** Every request, in order. */
  readonly requests: FakeRequest[] = [];

  // Switches for failure cases.
  /** Answer the next n authorised GETs with 401 whatever the token. */
  reject401 = 0;
  /** Refuse every refresh request. */
  failRefresh = false;
  /** Answer refreshes with 200 but without tokens. */
  refreshWithoutTokens = false;
  /** Reply to every request with this non-JSON text (status 200 unless `rawStatus`). */
  rawReply: string | null = null;
  rawStatus = 200;
  /** Per path suffix, a fixed reply (e.g. '/positions' → a 500). */
  readonly overrides = new Map<string, FakeReply>();

  private serial = 0;
  private readonly validAccess = new Set<string>();
  private readonly validRefresh = new Set<string>();

  /** Issues a token pair as a login would, for tests that start a session directly. */
  issueTokens(): { accessToken: string; refreshToken: string } {
    this.serial += 1;
    const accessToken = makeJwt(Math.floor((Date.now() + this.accessTtlMs) / 1000), { n: this.serial });
    const refreshToken = `refresh-${this.serial}`;
    this.validAccess.add(accessToken);
    this.validRefresh.add(refreshToken);
    return { accessToken, refreshToken };
  }

  /** Makes every access token issued so far unusable (as a server-side revocation would). */
  revokeAccessTokens(): void {
    this.validAccess.clear();
  }

  accountData(accountId: string): FakeAccountData {
    let d = this.data.get(accountId);
    if (!d) {
      d = { instruments: [], positions: [], orders: [], ordersHistory: [] };
      this.data.set(accountId, d);
    }
    return d;
  }

  count(pathSuffix: string, method = 'GET'): number {
    return this.requests.filter((r) => r.method === method && new URL(r.url).pathname.endsWith(pathSuffix)).length;
  }

  handle(req: FakeRequest): FakeReply {
    this.requests.push(req);
    if (this.rawReply != null) return { status: this.rawStatus, body: this.rawReply };
    const url = new URL(req.url);
    const path = url.pathname.replace(/^\/backend-api/, '');
    for (const [suffix, reply] of this.overrides) if (path.endsWith(suffix)) return reply;

    let body: Record<string, unknown> = {};
    try {
      body = req.body ? JSON.parse(req.body) : {};
    } catch {
      return json(400, { message: 'Malformed JSON' });
    }

    if (req.method === 'POST' && path === '/auth/jwt/token') {
      const ok =
        body.email === this.login.email && body.password === this.login.password && body.server === this.login.server;
      return ok ? json(201, this.issueTokens()) : json(401, { message: 'Invalid credentials' });
    }
    if (req.method === 'POST' && path === '/auth/jwt/refresh') {
      const token = String(body.refreshToken ?? '');
      if (this.failRefresh || !this.validRefresh.has(token)) return json(401, { message: 'Invalid refresh token' });
      this.validRefresh.delete(token); // refresh tokens rotate: each works once
      if (this.refreshWithoutTokens) return json(200, {});
      return json(200, this.issueTokens());
    }
    if (req.method !== 'GET') return json(405, { errmsg: 'Method not allowed' });

    const auth = headerOf(req, 'authorization');
    const access = auth.startsWith('Bearer ') ? auth.slice(7) : '';
    const expired = makeExpiryMs(access) <= Date.now();
    if (this.reject401 > 0 || !this.validAccess.has(access) || expired) {
      if (this.reject401 > 0) this.reject401 -= 1;
      return json(401, { message: 'Unauthorized' });
    }

    if (path === '/auth/jwt/all-accounts') return json(200, { accounts: this.accounts });
    if (path === '/trade/config') return json(200, this.config);

    const match = /^\/trade\/accounts\/([^/]+)\/(instruments|positions|orders|ordersHistory)$/.exec(path);
    if (!match) return json(404, { message: `No route ${path}` });
    const accountId = decodeURIComponent(match[1]);
    const account = this.accounts.find((a) => a.id === accountId);
    if (!account) return json(404, { message: 'Account not found' });
    if (headerOf(req, 'accnum') !== account.accNum) return json(400, { message: 'accNum does not match the account' });
    const d = this.accountData(accountId);
    switch (match[2]) {
      case 'instruments':
        return json(200, { s: 'ok', d: { instruments: d.instruments } });
      case 'positions':
        return json(200, { s: 'ok', d: { positions: d.positions } });
      case 'orders':
        return json(200, { s: 'ok', d: { orders: d.orders } });
      default: {
        const from = Number(url.searchParams.get('from') ?? 0);
        // Rows are kept in the default layout: createdDate at 13, lastModified at 14.
        const rows = d.ordersHistory.filter((r) => Number(r[14] ?? r[13] ?? 0) >= from);
        return json(200, { s: 'ok', d: { ordersHistory: rows } });
      }
    }
  }
}

/** Header names are case-insensitive on the wire. */
function headerOf(req: FakeRequest, lowerName: string): string {
  const entry = Object.entries(req.headers).find(([name]) => name.toLowerCase() === lowerName);
  return entry ? entry[1] : '';
}

function makeExpiryMs(token: string): number {
  try {
    const payload = JSON.parse(Buffer.from(token.split('.')[1] ?? '', 'base64url').toString('utf8'));
    return typeof payload.exp === 'number' ? payload.exp * 1000 : 0;
  } catch {
    return 0;
  }
}
