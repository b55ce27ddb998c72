// The sign-in part of the loopback cloud service: e-mail and password accounts,
// six-digit e-mail codes (kept in an outbox the tests read), access tokens with
// rotating refresh tokens, and sign-out.
import { randomBytes, randomInt, randomUUID, scryptSync, timingSafeEqual } from 'node:crypto';
import type { Pool } from 'pg';
import { HttpError } from './db';
import { signToken, verifyToken } from './jwt';

export const ACCESS_TOKEN_SECONDS = 3600;
const CODE_SECONDS = 600;

export interface MailedCode {
  email: string;
  type: 'signup' | 'recovery' | 'magiclink';
  code: string;
}

interface UserRow {
  id: string;
  email: string;
  encrypted_password: string;
  email_confirmed_at: string | null;
  created_at: string;
}

/** The kinds of six-digit code this service mails, by the verification type the client names. */
const VERIFY_TYPES: Record<string, MailedCode['type']> = {
  signup: 'signup',
  recovery: 'recovery',
  magiclink: 'magiclink',
  email: 'magiclink',
};

const authError = (status: number, error_code: string, msg: string) =>
  new HttpError(status, { code: status, error_code, msg });

function hashPassword(password: string): string {
  const salt = randomBytes(16);
  return `scrypt$${salt.toString('base64')}$${scryptSync(password, salt, 32).toString('base64')}`;
}

function passwordMatches(password: string, stored: string): boolean {
  const [kind, salt, hash] = stored.split('$');
  if (kind !== 'scrypt' || !salt || !hash) return false;
  const want = Buffer.from(hash, 'base64');
  const got = scryptSync(password, Buffer.from(salt, 'base64'), want.length);
  return timingSafeEqual(got, want);
}

const normalEmail = (v: unknown) => (typeof v === 'string' ? v.trim().toLowerCase() : '');

/** A user as the hosted service shows one; a confirmed address asked to sign up again shows no identities. */
function userJson(u: UserRow, identities: 0 | 1 = 1) {
  return {
    id: u.id,
    aud: 'authenticated',
    role: 'authenticated',
    email: u.email,
    email_confirmed_at: u.email_confirmed_at,
    confirmed_at: u.email_confirmed_at,
    created_at: u.created_at,
    updated_at: u.created_at,
    app_metadata: { provider: 'email', providers: ['email'] },
    user_metadata: {},
    identities: identities ? [{ id: u.id, user_id: u.id, provider: 'email', identity_data: { email: u.email } }] : [],
  };
}

export class AuthService {
  readonly outbox: MailedCode[] = [];
  private readonly codes = new Map<string, MailedCode & { expires: number }>();
  private readonly refreshTokens = new Map<string, { userId: string; sessionId: string; used: boolean }>();
  private readonly revokedSessions = new Set<string>();

  constructor(
    private readonly pool: Pool,
    private readonly secret: string,
  ) {}

  /** The signed-in user's id for a bearer token, or null for the publishable key itself. */
  userFromBearer(authorization: string | undefined, apiKey: string): string | null {
    const token = (authorization ?? '').replace(/^Bearer\s+/i, '');
    if (!token || token === apiKey) return null;
    const claims = verifyToken(this.secret, token);
    if (!claims || typeof claims.sub !== 'string' || this.revokedSessions.has(String(claims.session_id)))
      throw new HttpError(401, { code: 'PGRST301', message: 'JWT expired', details: null, hint: null });
    return claims.sub;
  }

  private async findUser(email: string): Promise<UserRow | undefined> {
    const r = await this.pool.query<UserRow>('select * from auth.users where email = $1', [email]);
    return r.rows[0];
  }

  private async userById(id: string): Promise<UserRow | undefined> {
    const r = await this.pool.query<UserRow>('select * from auth.users where id = $1', [id]);
    return r.rows[0];
  }

  private mail(email: string, type: MailedCode['type']) {
    const code = String(randomInt(0, 1_000_000)).padStart(6, '0');
    const entry = { email, type, code };
    this.codes.set(`${type}:${email}`, { ...entry, expires: Date.now() + CODE_SECONDS * 1000 });
    this.outbox.push(entry);
  }

  private session(u: UserRow, sessionId: string = randomUUID()) {
    const now = Math.floor(Date.now() / 1000);
    const access_token = signToken(this.secret, {
      sub: u.id,
      email: u.email,
      role: 'authenticated',
      aud: 'authenticated',
      session_id: sessionId,
      iat: now,
      exp: now + ACCESS_TOKEN_SECONDS,
    });
    const refresh_token = randomBytes(24).toString('base64url');
    this.refreshTokens.set(refresh_token, { userId: u.id, sessionId, used: false });
    return {
      access_token,
      token_type: 'bearer',
      expires_in: ACCESS_TOKEN_SECONDS,
      expires_at: now + ACCESS_TOKEN_SECONDS,
      refresh_token,
      user: userJson(u),
    };
  }

  /** Creates a confirmed user at once (test set-up). */
  async createUser(email: string, password: string): Promise<string> {
    const r = await this.pool.query<{ id: string }>(
      'insert into auth.users(email, encrypted_password, email_confirmed_at) values ($1, $2, now()) returning id',
      [normalEmail(email), hashPassword(password)],
    );
    return r.rows[0].id;
  }

  async handle(
    method: string,
    path: string,
    params: URLSearchParams,
    raw: unknown,
    authorization: string | undefined,
    apiKey: string,
  ) {
    // A JSON object's fields, each checked where it is read.
    const body = raw as Record<string, unknown> | null;
    const route = `${method} ${path}`;
    switch (route) {
      case 'POST /signup': {
        const email = normalEmail(body?.email);
        const password = typeof body?.password === 'string' ? body.password : '';
        if (!email.includes('@'))
          throw authError(400, 'validation_failed', 'Unable to validate email address: invalid format');
        if (password.length < 6) throw authError(422, 'weak_password', 'Password should be at least 6 characters.');
        let u = await this.findUser(email);
        if (!u) {
          const r = await this.pool.query<UserRow>(
            'insert into auth.users(email, encrypted_password) values ($1, $2) returning *',
            [email, hashPassword(password)],
          );
          u = r.rows[0];
        }
        // As the hosted service does: a confirmed address gets no new mail and a user without
        // identities; a new or unconfirmed one gets a code.
        if (!u.email_confirmed_at) this.mail(email, 'signup');
        const answer = { ...userJson(u, u.email_confirmed_at ? 0 : 1), confirmation_sent_at: new Date().toISOString() };
        return { status: 200, body: answer };
      }
      case 'POST /resend': {
        const email = normalEmail(body?.email);
        if (body?.type !== 'signup')
          throw authError(400, 'validation_failed', `Unsupported resend type: ${String(body?.type)}`);
        const u = await this.findUser(email);
        if (u && !u.email_confirmed_at) this.mail(email, 'signup');
        return { status: 200, body: {} };
      }
      case 'POST /verify': {
        const email = normalEmail(body?.email);
        // Codes of other kinds (invitations, address changes, phones) are never mailed here.
        const type = VERIFY_TYPES[String(body?.type)];
        if (!type) throw authError(400, 'validation_failed', `Unsupported verification type: ${String(body?.type)}`);
        const key = `${type}:${email}`;
        const found = this.codes.get(key) ?? (type === 'magiclink' ? this.codes.get(`signup:${email}`) : undefined);
        if (!found || found.code !== String(body?.token ?? '') || found.expires < Date.now())
          throw authError(403, 'otp_expired', 'Token has expired or is invalid');
        this.codes.delete(`${found.type}:${email}`);
        await this.pool.query(
          'update auth.users set email_confirmed_at = coalesce(email_confirmed_at, now()) where email = $1',
          [email],
        );
        const u = (await this.findUser(email))!;
        return { status: 200, body: this.session(u) };
      }
      case 'POST /token': {
        const grant = params.get('grant_type');
        if (grant === 'password') {
          const u = await this.findUser(normalEmail(body?.email));
          if (!u || typeof body?.password !== 'string' || !passwordMatches(body.password, u.encrypted_password))
            throw authError(400, 'invalid_credentials', 'Invalid login credentials');
          if (!u.email_confirmed_at) throw authError(400, 'email_not_confirmed', 'Email not confirmed');
          return { status: 200, body: this.session(u) };
        }
        if (grant === 'refresh_token') {
          const entry = this.refreshTokens.get(String(body?.refresh_token ?? ''));
          if (!entry || entry.used || this.revokedSessions.has(entry.sessionId))
            throw authError(400, 'refresh_token_not_found', 'Invalid Refresh Token: Refresh Token Not Found');
          entry.used = true;
          const u = await this.userById(entry.userId);
          if (!u) throw authError(400, 'user_not_found', 'User not found');
          return { status: 200, body: this.session(u, entry.sessionId) };
        }
        throw authError(400, 'unsupported_grant_type', 'Unsupported grant type');
      }
      case 'POST /recover': {
        const email = normalEmail(body?.email);
        if (await this.findUser(email)) this.mail(email, 'recovery');
        return { status: 200, body: {} };
      }
      case 'POST /otp': {
        const email = normalEmail(body?.email);
        if (await this.findUser(email)) this.mail(email, 'magiclink');
        return { status: 200, body: {} };
      }
      case 'GET /user':
      case 'PUT /user': {
        const id = this.userFromBearer(authorization, apiKey);
        const u = id ? await this.userById(id) : undefined;
        if (!u) throw authError(401, 'no_authorization', 'This endpoint requires a valid Bearer token');
        if (method === 'PUT') {
          // Only a new password is understood; an address or profile change would be silently lost.
          const other = Object.entries(body ?? {}).find(
            ([k, v]) => k !== 'password' && v !== null && v !== undefined,
          )?.[0];
          if (other) throw authError(422, 'validation_failed', `Unsupported user change: ${other}`);
        }
        if (method === 'PUT' && typeof body?.password === 'string') {
          if (body.password.length < 6)
            throw authError(422, 'weak_password', 'Password should be at least 6 characters.');
          await this.pool.query('update auth.users set encrypted_password = $2 where id = $1', [
            u.id,
            hashPassword(body.password),
          ]);
        }
        return { status: 200, body: userJson(u) };
      }
      case 'POST /logout': {
        const token = (authorization ?? '').replace(/^Bearer\s+/i, '');
        const claims = verifyToken(this.secret, token);
        if (claims) this.revokedSessions.add(String(claims.session_id));
        return { status: 204 };
      }
      default:
        throw authError(404, 'not_found', `Unsupported auth request: ${route}`);
    }
  }
}
