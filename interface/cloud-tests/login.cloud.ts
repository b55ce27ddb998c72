// The login page's account flows with the real cloud client against the loopback service:
// sign-up with a code, an unconfirmed sign-in, a repeated sign-up, a password reset, a sign-in link.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  confirmFlow,
  forgotFlow,
  friendlyAuthError,
  resendFlow,
  resetFlow,
  signInFlow,
  signInLinkFlow,
  signUpFlow,
  type LoginAuth,
} from '../views/login/loginFlows';
import { plainClient, startService } from './cloudFixture';
import type { CloudService } from './service/server';

let svc: CloudService;
beforeAll(async () => {
  svc = await startService();
});
afterAll(async () => {
  await svc?.close();
});

const authOf = () => plainClient(svc).auth as unknown as LoginAuth;
const lastCode = (email: string, type: string) =>
  [...svc.auth.outbox].reverse().find((m) => m.email === email && m.type === type)?.code;
let n = 0;
const address = (name: string) => `${name}-${++n}-${Date.now()}@example.test`;

describe('login flows against the cloud service', () => {
  it('sign up → code form; a wrong code is refused in plain words; the right one signs in', async () => {
    const email = address('new');
    const auth = authOf();
    expect(await signUpFlow(auth, ` ${email} `, 'secret-pass')).toEqual({
      kind: 'mode',
      mode: 'verify',
      message: { text: `We sent a 6-digit code to ${email}.`, kind: 'ok' },
    });
    const code = lastCode(email, 'signup')!;
    const wrong = code === '000000' ? '111111' : '000000';
    const refused = await confirmFlow(auth, email, wrong).catch((e: Error) => e.message);
    expect(friendlyAuthError(String(refused))).toBe('That code is wrong or has expired. Send a new one.');
    expect(await confirmFlow(auth, email, code)).toEqual({ kind: 'session' });
    expect((await auth.getSession()).data?.session).toBeTruthy();
  });

  it('an unconfirmed sign-in mails a new code and moves to the code form; "Send a new code" mails another', async () => {
    const email = address('late');
    await signUpFlow(authOf(), email, 'secret-pass');
    const mailed = svc.auth.outbox.length;
    expect(await signInFlow(authOf(), email, 'secret-pass')).toEqual({
      kind: 'mode',
      mode: 'verify',
      message: { text: `Confirm your email first. We sent a new code to ${email}.`, kind: 'ok' },
    });
    expect(svc.auth.outbox.length).toBe(mailed + 1);
    expect(await resendFlow(authOf(), email)).toEqual({
      kind: 'message',
      message: { text: `New code sent to ${email}.`, kind: 'ok' },
    });
    expect(await confirmFlow(authOf(), email, lastCode(email, 'signup')!)).toEqual({ kind: 'session' });
  });

  it('signing up again with a confirmed address returns to sign-in with the "already" message; wrong password reads plainly', async () => {
    const email = address('known');
    await svc.auth.createUser(email, 'secret-pass');
    expect(await signUpFlow(authOf(), email, 'another-pass')).toEqual({
      kind: 'mode',
      mode: 'signin',
      message: { text: 'There is already an account with this email. Sign in instead.', kind: 'err' },
    });
    const refused = await signInFlow(authOf(), email, 'not-it-at-all').catch((e: Error) => e.message);
    expect(friendlyAuthError(String(refused))).toBe('Wrong email or password.');
    expect(await signInFlow(authOf(), email, 'secret-pass')).toEqual({ kind: 'session' });
  });

  it('forgot password → reset code → new password signs in; the old one no longer does', async () => {
    const email = address('forgot');
    await svc.auth.createUser(email, 'old-password');
    const auth = authOf();
    expect((await forgotFlow(auth, email)).kind).toBe('mode');
    expect(await resetFlow(auth, email, lastCode(email, 'recovery')!, 'new-password')).toEqual({ kind: 'session' });
    expect(await signInFlow(authOf(), email, 'new-password')).toEqual({ kind: 'session' });
    await expect(signInFlow(authOf(), email, 'old-password')).rejects.toThrow('Invalid login credentials');
    // An address without an account gets the same answer and no mail.
    const nobody = address('nobody');
    expect(await forgotFlow(authOf(), nobody)).toEqual({
      kind: 'mode',
      mode: 'reset',
      message: { text: `If ${nobody} has an account, we sent it a 6-digit code.`, kind: 'ok' },
    });
    expect(lastCode(nobody, 'recovery')).toBeUndefined();
  });

  it('a sign-in link is mailed to an existing user only', async () => {
    const email = address('link');
    await svc.auth.createUser(email, 'secret-pass');
    expect(await signInLinkFlow(authOf(), email, 'http://127.0.0.1:1')).toEqual({
      kind: 'message',
      message: { text: 'Check your inbox for the sign-in link.', kind: 'ok' },
    });
    expect(lastCode(email, 'magiclink')).toMatch(/^\d{6}$/);
  });
});
