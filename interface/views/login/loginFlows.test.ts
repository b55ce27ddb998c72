import { describe, expect, it } from 'vitest';
import {
  codeInput,
  confirmFlow,
  forgotFlow,
  friendlyAuthError,
  passwordProblem,
  resendFlow,
  resetFlow,
  signInFlow,
  signInLinkFlow,
  signUpFlow,
  WELCOME_URL,
  type LoginAuth,
} from './loginFlows';

type Reply = { data?: unknown; error: { message: string } | null };

/** A stand-in authentication that records each call and answers from a script. */
function stubAuth(answers: Partial<Record<keyof LoginAuth, Reply | Reply[]>> = {}) {
  const calls: [string, ...unknown[]][] = [];
  const answer = (name: keyof LoginAuth) => {
    const script = answers[name];
    const reply = Array.isArray(script) ? script.shift() : script;
    return Promise.resolve(reply ?? { data: null, error: null });
  };
  const auth = new Proxy({} as LoginAuth, {
    get:
      (_target, name: string) =>
      (...args: unknown[]) => {
        calls.push([name, ...args]);
        return answer(name as keyof LoginAuth);
      },
  });
  return { auth, calls };
}

const SESSION = { data: { session: { access_token: 'x' } }, error: null };
const refusal = (message: string) => ({ data: null, error: { message } });

describe('friendlyAuthError', () => {
  it.each([
    [
      'Signups not allowed for this instance',
      'New accounts are paused right now. Try again soon, or use "Save on this computer".',
    ],
    ['Signup is disabled', 'New accounts are paused right now. Try again soon, or use "Save on this computer".'],
    ['User already registered', 'There is already an account with this email. Sign in instead.'],
    ['Invalid login credentials', 'Wrong email or password.'],
    ['Token has expired or is invalid', 'That code is wrong or has expired. Send a new one.'],
    ['otp_expired', 'That code is wrong or has expired. Send a new one.'],
    ['Email rate limit exceeded', 'Too many attempts for now. Wait a minute and try again.'],
    [
      'For security purposes, you can only request this after 42 seconds.',
      'Too many attempts for now. Wait a minute and try again.',
    ],
    ['Error sending confirmation email', "We couldn't send the email right now. Try again later."],
    ['Password should be at least 8 characters.', 'Use a password of at least 8 characters.'],
    ['Database is on fire', 'Database is on fire'],
  ])('%j → %j', (text, shown) => {
    expect(friendlyAuthError(text)).toBe(shown);
  });
});

describe('page checks', () => {
  it('the code field keeps digits only, at most ten', () => {
    expect(codeInput('12 34 56')).toBe('123456');
    expect(codeInput('a1-2b3')).toBe('123');
    expect(codeInput('123456789012')).toBe('1234567890');
  });

  it('password rules: length in UTF-16 units first, then the repeat', () => {
    expect(passwordProblem('1234567', '1234567')).toBe('Use a password of at least 8 characters.');
    expect(passwordProblem('12345678', '12345679')).toBe("The passwords don't match.");
    expect(passwordProblem('12345678', '12345678')).toBeNull();
    expect(passwordProblem('😀😀😀😀', '😀😀😀😀')).toBeNull(); // four emoji are eight units
  });
});

describe('flows', () => {
  it('sign in sends the trimmed e-mail and the password as typed', async () => {
    const { auth, calls } = stubAuth({ signInWithPassword: SESSION });
    expect(await signInFlow(auth, '  a@b.co ', ' pw ')).toEqual({ kind: 'session' });
    expect(calls).toEqual([['signInWithPassword', { email: 'a@b.co', password: ' pw ' }]]);
  });

  it('sign in to an unconfirmed account mails a new code and moves to the code form', async () => {
    const { auth, calls } = stubAuth({ signInWithPassword: refusal('Email not confirmed') });
    expect(await signInFlow(auth, 'a@b.co', 'pw')).toEqual({
      kind: 'mode',
      mode: 'verify',
      message: { text: 'Confirm your email first. We sent a new code to a@b.co.', kind: 'ok' },
    });
    expect(calls[1]).toEqual([
      'resend',
      { type: 'signup', email: 'a@b.co', options: { emailRedirectTo: WELCOME_URL } },
    ]);
  });

  it('a refused resend fails the sign-in; other refusals fail as they are', async () => {
    const unconfirmed = stubAuth({ signInWithPassword: refusal('Email not confirmed'), resend: refusal('rate limit') });
    await expect(signInFlow(unconfirmed.auth, 'a@b.co', 'pw')).rejects.toThrow('rate limit');
    const wrong = stubAuth({ signInWithPassword: refusal('Invalid login credentials') });
    await expect(signInFlow(wrong.auth, 'a@b.co', 'pw')).rejects.toThrow('Invalid login credentials');
  });

  it('sign-in link asks for an existing user and comes back to this origin', async () => {
    const { auth, calls } = stubAuth();
    const outcome = await signInLinkFlow(auth, ' a@b.co', 'http://127.0.0.1:9');
    expect(outcome).toEqual({
      kind: 'message',
      message: { text: 'Check your inbox for the sign-in link.', kind: 'ok' },
    });
    expect(calls).toEqual([
      [
        'signInWithOtp',
        { email: 'a@b.co', options: { shouldCreateUser: false, emailRedirectTo: 'http://127.0.0.1:9' } },
      ],
    ]);
  });

  it('sign up: a session leaves, an empty identity list means already registered, else the code form', async () => {
    expect(await signUpFlow(stubAuth({ signUp: SESSION }).auth, 'a@b.co', 'password1')).toEqual({ kind: 'session' });
    expect(
      await signUpFlow(
        stubAuth({ signUp: { data: { session: null, user: { identities: [] } }, error: null } }).auth,
        'a@b.co',
        'p',
      ),
    ).toEqual({
      kind: 'mode',
      mode: 'signin',
      message: { text: 'There is already an account with this email. Sign in instead.', kind: 'err' },
    });
    const fresh = stubAuth({ signUp: { data: { session: null, user: { identities: [{}] } }, error: null } });
    expect(await signUpFlow(fresh.auth, ' a@b.co ', 'password1')).toEqual({
      kind: 'mode',
      mode: 'verify',
      message: { text: 'We sent a 6-digit code to a@b.co.', kind: 'ok' },
    });
    expect(fresh.calls[0]).toEqual([
      'signUp',
      { email: 'a@b.co', password: 'password1', options: { emailRedirectTo: WELCOME_URL } },
    ]);
  });

  it('confirm: with a session it leaves, without one it asks to sign in', async () => {
    const withSession = stubAuth({ verifyOtp: SESSION });
    expect(await confirmFlow(withSession.auth, 'a@b.co', ' 123456 ')).toEqual({ kind: 'session' });
    expect(withSession.calls[0]).toEqual(['verifyOtp', { email: 'a@b.co', token: '123456', type: 'signup' }]);
    expect(
      await confirmFlow(stubAuth({ verifyOtp: { data: { session: null }, error: null } }).auth, 'a@b.co', '1'),
    ).toEqual({
      kind: 'mode',
      mode: 'signin',
      message: { text: 'Email confirmed. Sign in to continue.', kind: 'ok' },
    });
  });

  it('new code and forgotten password answer with their messages', async () => {
    expect(await resendFlow(stubAuth().auth, 'a@b.co')).toEqual({
      kind: 'message',
      message: { text: 'New code sent to a@b.co.', kind: 'ok' },
    });
    const forgot = stubAuth();
    expect(await forgotFlow(forgot.auth, 'nobody@b.co ')).toEqual({
      kind: 'mode',
      mode: 'reset',
      message: { text: 'If nobody@b.co has an account, we sent it a 6-digit code.', kind: 'ok' },
    });
    expect(forgot.calls[0]).toEqual(['resetPasswordForEmail', 'nobody@b.co', { redirectTo: WELCOME_URL }]);
  });

  it('reset verifies the recovery code, then sets the password; a refused code sets nothing', async () => {
    const good = stubAuth({ verifyOtp: SESSION });
    expect(await resetFlow(good.auth, 'a@b.co', '123456', 'newpass12')).toEqual({ kind: 'session' });
    expect(good.calls.map((c) => c[0])).toEqual(['verifyOtp', 'updateUser']);
    expect(good.calls[1]).toEqual(['updateUser', { password: 'newpass12' }]);
    const bad = stubAuth({ verifyOtp: refusal('Token has expired or is invalid') });
    await expect(resetFlow(bad.auth, 'a@b.co', '123456', 'newpass12')).rejects.toThrow('Token has expired');
    expect(bad.calls.map((c) => c[0])).toEqual(['verifyOtp']);
    const refusedUpdate = stubAuth({ verifyOtp: SESSION, updateUser: refusal('Password should be at least 8') });
    await expect(resetFlow(refusedUpdate.auth, 'a@b.co', '123456', 'x')).rejects.toThrow('Password should be');
  });
});
