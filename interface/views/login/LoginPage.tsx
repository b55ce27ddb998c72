'use client';
import { useRouter } from 'next/navigation';
import { Fragment, useEffect, useState, type FormEvent, type ReactNode } from 'react';
import { BrandMark } from '../../frame/Sidebar';
import { classNames } from '../../kit/format';
import { Icon } from '../../kit/Icon';
import { Spinner } from '../../kit/Spinner';
import { TextField } from '../../kit/TextField';
import { cloudAuth } from '../../storage/cloud/auth';
import { isCloudConfigured } from '../../storage/cloud/client';
import { errorMessage } from '../../storage/errors';
import { desktopFiles, getStorageMode, isDesktop, setStorageMode } from '../../storage/files';
import {
  CODE_LENGTH,
  codeInput,
  confirmFlow,
  forgotFlow,
  friendlyAuthError,
  passwordProblem,
  PRIVACY_URL,
  resendFlow,
  resetFlow,
  signInFlow,
  signInLinkFlow,
  signUpFlow,
  TERMS_URL,
  type AuthAction,
  type FlowOutcome,
  type LoginAuth,
  type LoginMessage,
  type LoginMode,
} from './loginFlows';
import type { IconName } from '../../kit/iconNames';
import { pathBreakParts } from './folderPath';

// The usual data folder, named only when the host cannot tell the real one.
const DEFAULT_FOLDER_TEXT = 'Documents/Quillary';

const auth = (): LoginAuth => cloudAuth();

function Message({ message }: { message: LoginMessage | null }) {
  if (!message) return null;
  const error = message.kind === 'err';
  return (
    <div
      role={error ? 'alert' : 'status'}
      className={classNames(
        'rounded p-[5px] font-body-dense text-body-dense flex items-start gap-2',
        error ? 'bg-error-container/30 text-error' : 'bg-secondary-container/15 text-secondary',
      )}
    >
      <Icon name={error ? 'error' : 'mark_email_read'} size={16} className="shrink-0" />
      <span>{message.text}</span>
    </div>
  );
}

function LinkButton({ children, onClick, disabled }: { children: ReactNode; onClick: () => void; disabled?: boolean }) {
  return (
    <button
      type="button"
      onClick={onClick}
      disabled={disabled}
      className="font-label-micro text-label-micro text-outline hover:text-primary uppercase tracking-wider disabled:opacity-50"
    >
      {children}
    </button>
  );
}

function Submit({
  label,
  icon,
  running,
  disabled,
}: {
  label: string;
  icon: IconName;
  running: boolean;
  disabled: boolean;
}) {
  return (
    <button type="submit" className="btn-primary h-9" disabled={disabled}>
      {running ? <Spinner className="!w-3 !h-3" /> : <Icon name={icon} size={16} />} {label}
    </button>
  );
}

/** A folder path that wraps only after its separators. */
function FolderPath({ path }: { path: string }) {
  return (
    <b className="break-words">
      {pathBreakParts(path).map((part, i) => (
        <Fragment key={i}>
          {part}
          <wbr />
        </Fragment>
      ))}
    </b>
  );
}

function Heading({ children }: { children: ReactNode }) {
  return <h2 className="font-display text-[15px] font-bold uppercase">{children}</h2>;
}

/** Where the journal lives: this computer (or browser), or a cloud account. */
export function LoginPage() {
  const router = useRouter();
  const [mode, setMode] = useState<LoginMode>('signin');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [repeat, setRepeat] = useState('');
  const [code, setCode] = useState('');
  const [running, setRunning] = useState<AuthAction | null>(null);
  const [message, setMessage] = useState<LoginMessage | null>(null);
  const [desktop, setDesktop] = useState(false);
  const [folder, setFolder] = useState<string | null>(null);
  // Without a cloud project the account forms cannot work: say so before anything is typed.
  const cloudReady = isCloudConfigured();

  useEffect(() => {
    let alive = true;
    const inDesktop = isDesktop();
    setDesktop(inDesktop);
    if (getStorageMode() === 'local') {
      router.replace('/');
      return;
    }
    if (inDesktop) {
      desktopFiles.where().then(
        (dir) => alive && setFolder(dir || DEFAULT_FOLDER_TEXT),
        () => alive && setFolder(DEFAULT_FOLDER_TEXT),
      );
    }
    (async () => {
      try {
        const { data } = await auth().getSession();
        if (alive && data?.session) router.replace('/');
      } catch {
        // No cloud project in this build, or no answer: the page stays.
      }
    })();
    return () => {
      alive = false;
    };
  }, [router]);

  const switchMode = (next: LoginMode, nextMessage: LoginMessage | null = null) => {
    setMode(next);
    setMessage(nextMessage);
    setCode('');
  };

  const finishSignIn = () => {
    setStorageMode('cloud');
    router.replace('/');
  };

  const chooseLocal = () => {
    setStorageMode('local');
    router.replace('/');
  };

  const runAuthAction = async (action: AuthAction, work: () => Promise<FlowOutcome>) => {
    setRunning(action);
    setMessage(null);
    try {
      const outcome = await work();
      if (outcome.kind === 'session') finishSignIn();
      else if (outcome.kind === 'mode') switchMode(outcome.mode, outcome.message);
      else setMessage(outcome.message);
    } catch (failure) {
      setMessage({ text: friendlyAuthError(errorMessage(failure)), kind: 'err' });
    } finally {
      setRunning(null);
    }
  };

  const busy = running !== null;
  const withPasswordCheck = (action: AuthAction, work: () => Promise<FlowOutcome>) => {
    const problem = passwordProblem(password, repeat);
    if (problem) {
      setMessage({ text: problem, kind: 'err' });
      return;
    }
    void runAuthAction(action, work);
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    if (busy || !cloudReady) return;
    switch (mode) {
      case 'signin':
        void runAuthAction('signin', () => signInFlow(auth(), email, password));
        break;
      case 'signup':
        withPasswordCheck('signup', () => signUpFlow(auth(), email, password));
        break;
      case 'verify':
        void runAuthAction('verify', () => confirmFlow(auth(), email, code));
        break;
      case 'forgot':
        void runAuthAction('forgot', () => forgotFlow(auth(), email));
        break;
      case 'reset':
        withPasswordCheck('reset', () => resetFlow(auth(), email, code, password));
        break;
    }
  };

  const sendLink = () => {
    if (!cloudReady) return;
    if (!email.trim()) {
      setMessage({ text: 'Enter your email first.', kind: 'err' });
      return;
    }
    void runAuthAction('link', () => signInLinkFlow(auth(), email, window.location.origin));
  };

  const emailField = (
    <TextField
      column
      label="Email"
      type="email"
      autoComplete="email"
      required
      inputClass="h-9"
      value={email}
      onChange={setEmail}
    />
  );

  const newPassword = {
    column: true,
    type: 'password',
    autoComplete: 'new-password',
    required: true,
    inputClass: 'h-9',
  } as const;
  const passwordPair = (
    <>
      <TextField
        {...newPassword}
        label={
          <>
            {mode === 'reset' ? 'New password' : 'Password'}{' '}
            <span className="normal-case tracking-normal">(at least 8 characters)</span>
          </>
        }
        value={password}
        onChange={setPassword}
      />
      <TextField {...newPassword} label="Repeat password" value={repeat} onChange={setRepeat} />
    </>
  );

  const codeField = (
    <TextField
      column
      label="6-digit code from the email"
      inputMode="numeric"
      autoComplete="one-time-code"
      required
      maxLength={10}
      autoFocus
      inputClass="h-12 text-center font-metric-display text-[24px] tracking-[0.5em]"
      value={code}
      onChange={(typed) => setCode(codeInput(typed))}
    />
  );

  const codeReady = code.length >= CODE_LENGTH;

  return (
    <div className="min-h-screen flex items-center justify-center p-space-lg">
      <main className="w-full max-w-md panel p-0 shadow-modal [--notch:20px]">
        <BrandMark />
        <div className="p-space-lg flex flex-col gap-space-md">
          <div className="flex flex-col gap-1">
            <span className="eyebrow text-primary">Know your rules. Keep your account.</span>
            <h1 className="font-display text-[26px] font-bold uppercase tracking-[0.1em]">
              Jack <span className="text-primary glow-y">in</span>
            </h1>
            <p className="font-body-dense text-body-dense text-outline">
              Choose where your journal lives. You can switch later.
            </p>
          </div>

          <button
            type="button"
            onClick={chooseLocal}
            className="group cut-sm bg-primary/10 hover:bg-primary/15 ring-1 ring-primary/40 hover:ring-primary p-[10px] flex items-center gap-[10px] text-left transition-colors focus-visible:outline focus-visible:outline-2 focus-visible:outline-primary"
          >
            <span className="w-10 h-10 shrink-0 cut-sm bg-primary flex items-center justify-center">
              <Icon name="save" size={22} className="text-[#060608]" />
            </span>
            <span className="flex-1 min-w-0 flex flex-col">
              <span className="font-display text-[15px] font-bold uppercase tracking-wider text-primary">
                Save on this {desktop ? 'computer' : 'browser'}
              </span>
              <span className="font-body-dense text-body-dense text-on-surface-variant" data-testid="local-card-text">
                No account, free, private.{' '}
                {desktop ? (
                  <>
                    Saved as CSV files in <FolderPath path={folder ?? '…'} /> that open in Excel, with a daily backup.
                  </>
                ) : (
                  'Stored in this browser only.'
                )}
              </span>
            </span>
            <Icon name="arrow_forward" size={18} className="text-primary/60 group-hover:text-primary" />
          </button>

          <div
            className="flex items-center gap-2 font-label-micro text-label-micro text-outline uppercase"
            aria-hidden="true"
          >
            <span className="flex-1 h-px bg-white/10" />
            or use an account (synced)
            <span className="flex-1 h-px bg-white/10" />
          </div>

          {!cloudReady && (
            <p
              id="cloud-unavailable"
              className="flex items-start gap-2 font-body-dense text-body-dense text-on-surface-variant"
              role="note"
            >
              <Icon name="info" size={16} className="shrink-0 text-primary" />
              <span>
                Signing in is not available: this build has no cloud project configured. Save your journal on this{' '}
                {desktop ? 'computer' : 'browser'} instead.
              </span>
            </p>
          )}
          <fieldset
            className="contents disabled:[&_*]:cursor-not-allowed"
            disabled={!cloudReady}
            aria-describedby={cloudReady ? undefined : 'cloud-unavailable'}
          >
            {(mode === 'signin' || mode === 'signup') && (
              <div className="seg w-full" role="group" aria-label="Account">
                {(
                  [
                    ['signin', 'Sign in'],
                    ['signup', 'Create account'],
                  ] as const
                ).map(([choice, text]) => (
                  <button
                    key={choice}
                    type="button"
                    className={classNames('seg-btn flex-1', mode === choice && 'seg-btn-on')}
                    aria-pressed={mode === choice}
                    onClick={() => mode !== choice && switchMode(choice)}
                  >
                    {text}
                  </button>
                ))}
              </div>
            )}

            <form className="flex flex-col gap-space-md" onSubmit={onSubmit} data-mode={mode}>
              {mode === 'signin' && (
                <>
                  {emailField}
                  <TextField
                    column
                    id="login-password"
                    label="Password"
                    labelEnd={<LinkButton onClick={() => switchMode('forgot')}>Forgot password?</LinkButton>}
                    type="password"
                    autoComplete="current-password"
                    inputClass="h-9"
                    value={password}
                    onChange={setPassword}
                  />
                  <Message message={message} />
                  <Submit
                    label="Sign in"
                    icon="login"
                    running={running === 'signin'}
                    disabled={busy || password === ''}
                  />
                  {!desktop && (
                    <button type="button" className="btn-ghost h-9" disabled={busy} onClick={sendLink}>
                      {running === 'link' ? <Spinner className="!w-3 !h-3" /> : <Icon name="mail" size={16} />} Email me
                      a sign-in link
                    </button>
                  )}
                </>
              )}
              {mode === 'signup' && (
                <>
                  {emailField}
                  {passwordPair}
                  <Message message={message} />
                  <Submit label="Create account" icon="person_add" running={running === 'signup'} disabled={busy} />
                  <p className="font-body-dense text-body-dense text-outline">
                    By creating an account you agree to the{' '}
                    <a href={TERMS_URL} target="_blank" rel="noreferrer" className="text-primary underline">
                      Terms
                    </a>{' '}
                    and{' '}
                    <a href={PRIVACY_URL} target="_blank" rel="noreferrer" className="text-primary underline">
                      Privacy policy
                    </a>
                    .
                  </p>
                </>
              )}
              {mode === 'verify' && (
                <>
                  <Heading>Check your email</Heading>
                  {codeField}
                  <Message message={message} />
                  <Submit
                    label="Confirm"
                    icon="verified"
                    running={running === 'verify'}
                    disabled={busy || !codeReady}
                  />
                  <div className="flex items-center justify-between">
                    <LinkButton
                      disabled={busy}
                      onClick={() => void runAuthAction('resend', () => resendFlow(auth(), email))}
                    >
                      {running === 'resend' ? 'Sending…' : 'Send a new code'}
                    </LinkButton>
                    <LinkButton onClick={() => switchMode('signup')}>Back</LinkButton>
                  </div>
                  <p className="font-body-dense text-body-dense text-outline">
                    Clicked the link in the email instead? Then just sign in.
                  </p>
                </>
              )}
              {mode === 'forgot' && (
                <>
                  <Heading>Reset your password</Heading>
                  <p className="font-body-dense text-body-dense text-on-surface-variant">
                    We&apos;ll email you a 6-digit code.
                  </p>
                  {emailField}
                  <Message message={message} />
                  <Submit label="Send code" icon="mail" running={running === 'forgot'} disabled={busy} />
                  <LinkButton onClick={() => switchMode('signin')}>Back to sign in</LinkButton>
                </>
              )}
              {mode === 'reset' && (
                <>
                  <Heading>Choose a new password</Heading>
                  {codeField}
                  {passwordPair}
                  <Message message={message} />
                  <Submit
                    label="Save and sign in"
                    icon="lock_reset"
                    running={running === 'reset'}
                    disabled={busy || !codeReady}
                  />
                  <LinkButton onClick={() => switchMode('signin')}>Back to sign in</LinkButton>
                </>
              )}
            </form>
          </fieldset>
        </div>
      </main>
    </div>
  );
}
