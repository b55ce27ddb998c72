// The login page's account flows over the cloud client's authentication, kept apart from
// the page so each flow's outcome can be checked against a stand-in client.
import { siteBaseUrl } from '../../frame/site';
import type { AuthReply, CloudAuth } from '../../storage/cloud/auth';

export type LoginMode = 'signin' | 'signup' | 'verify' | 'forgot' | 'reset';
export type AuthAction = 'signin' | 'link' | 'signup' | 'verify' | 'resend' | 'forgot' | 'reset';

export interface LoginMessage {
  text: string;
  kind: 'ok' | 'err';
}

/** The part of the cloud back-end's sign-in the page uses; every call answers, none throws. */
export type LoginAuth = CloudAuth;

export const WELCOME_URL = `${siteBaseUrl}/welcome/`;
export const TERMS_URL = `${siteBaseUrl}/legal/terms/`;
export const PRIVACY_URL = `${siteBaseUrl}/legal/privacy/`;
export const MIN_PASSWORD = 8;
export const CODE_LENGTH = 6;

const FRIENDLY: readonly (readonly [fragments: readonly string[], text: string])[] = [
  [
    ['signups not allowed', 'signup is disabled'],
    'New accounts are paused right now. Try again soon, or use "Save on this computer".',
  ],
  [['already registered'], 'There is already an account with this email. Sign in instead.'],
  [['invalid login credentials'], 'Wrong email or password.'],
  [['token has expired', 'otp', 'invalid token'], 'That code is wrong or has expired. Send a new one.'],
  [['rate limit', 'too many', 'security purposes'], 'Too many attempts for now. Wait a minute and try again.'],
  [['error sending', 'sending email'], "We couldn't send the email right now. Try again later."],
  [['password should be'], 'Use a password of at least 8 characters.'],
];

/** A refusal of the cloud service in words a user can act on; unknown texts pass unchanged. */
export function friendlyAuthError(text: string): string {
  const lower = text.toLowerCase();
  for (const [fragments, friendly] of FRIENDLY) if (fragments.some((f) => lower.includes(f))) return friendly;
  return text;
}

/** The code field keeps digits only, at most 10 of them. */
export function codeInput(text: string): string {
  return text.replace(/\D/g, '').slice(0, 10);
}

/** The password rules checked before any request; null when both hold. */
export function passwordProblem(password: string, repeat: string): string | null {
  if (password.length < MIN_PASSWORD) return 'Use a password of at least 8 characters.';
  if (password !== repeat) return "The passwords don't match.";
  return null;
}

/** What a flow ended with: a session (leave the page), a new mode, or a message in place. */
export type FlowOutcome =
  | { kind: 'session' }
  | { kind: 'mode'; mode: LoginMode; message: LoginMessage | null }
  | { kind: 'message'; message: LoginMessage };

/** A refused request, as a failure carrying the service's text. */
export class AuthRefusal extends Error {}

function check<T>(reply: AuthReply<T>): T | null | undefined {
  if (reply.error) throw new AuthRefusal(reply.error.message ?? String(reply.error));
  return reply.data;
}

const ok = (text: string): LoginMessage => ({ text, kind: 'ok' });
const err = (text: string): LoginMessage => ({ text, kind: 'err' });

export async function signInFlow(auth: LoginAuth, emailText: string, password: string): Promise<FlowOutcome> {
  const email = emailText.trim();
  const reply = await auth.signInWithPassword({ email, password });
  if (reply.error && (reply.error.message ?? '').toLowerCase().includes('email not confirmed')) {
    check(await auth.resend({ type: 'signup', email, options: { emailRedirectTo: WELCOME_URL } }));
    return { kind: 'mode', mode: 'verify', message: ok(`Confirm your email first. We sent a new code to ${email}.`) };
  }
  check(reply);
  return { kind: 'session' };
}

export async function signInLinkFlow(auth: LoginAuth, emailText: string, origin: string): Promise<FlowOutcome> {
  check(
    await auth.signInWithOtp({
      email: emailText.trim(),
      options: { shouldCreateUser: false, emailRedirectTo: origin },
    }),
  );
  return { kind: 'message', message: ok('Check your inbox for the sign-in link.') };
}

export async function signUpFlow(auth: LoginAuth, emailText: string, password: string): Promise<FlowOutcome> {
  const email = emailText.trim();
  const data = check(await auth.signUp({ email, password, options: { emailRedirectTo: WELCOME_URL } }));
  if (data?.session) return { kind: 'session' };
  if (data?.user && Array.isArray(data.user.identities) && data.user.identities.length === 0) {
    return {
      kind: 'mode',
      mode: 'signin',
      message: err('There is already an account with this email. Sign in instead.'),
    };
  }
  return { kind: 'mode', mode: 'verify', message: ok(`We sent a 6-digit code to ${email}.`) };
}

export async function confirmFlow(auth: LoginAuth, emailText: string, code: string): Promise<FlowOutcome> {
  const data = check(await auth.verifyOtp({ email: emailText.trim(), token: code.trim(), type: 'signup' }));
  if (data?.session) return { kind: 'session' };
  return { kind: 'mode', mode: 'signin', message: ok('Email confirmed. Sign in to continue.') };
}

export async function resendFlow(auth: LoginAuth, emailText: string): Promise<FlowOutcome> {
  const email = emailText.trim();
  check(await auth.resend({ type: 'signup', email, options: { emailRedirectTo: WELCOME_URL } }));
  return { kind: 'message', message: ok(`New code sent to ${email}.`) };
}

export async function forgotFlow(auth: LoginAuth, emailText: string): Promise<FlowOutcome> {
  const email = emailText.trim();
  check(await auth.resetPasswordForEmail(email, { redirectTo: WELCOME_URL }));
  return { kind: 'mode', mode: 'reset', message: ok(`If ${email} has an account, we sent it a 6-digit code.`) };
}

export async function resetFlow(
  auth: LoginAuth,
  emailText: string,
  code: string,
  password: string,
): Promise<FlowOutcome> {
  check(await auth.verifyOtp({ email: emailText.trim(), token: code.trim(), type: 'recovery' }));
  check(await auth.updateUser({ password }));
  return { kind: 'session' };
}
