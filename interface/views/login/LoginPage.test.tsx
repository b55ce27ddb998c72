// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const replace = vi.fn();
vi.mock('next/navigation', () => ({ useRouter: () => ({ replace, push: vi.fn() }) }));

const auth = {
  getSession: vi.fn(),
  signInWithPassword: vi.fn(),
  resend: vi.fn(),
  signInWithOtp: vi.fn(),
  signUp: vi.fn(),
  verifyOtp: vi.fn(),
  resetPasswordForEmail: vi.fn(),
  updateUser: vi.fn(),
};
const cloud = vi.hoisted(() => ({ configured: true }));
vi.mock('../../storage/cloud/client', () => ({
  getCloudClient: () => ({ auth }),
  isCloudConfigured: () => cloud.configured,
}));

import { LoginPage } from './LoginPage';

// Rendering whole screens in jsdom is slow on a busy machine; the default 5 s is too tight.
vi.setConfig({ testTimeout: 20_000 });

const NO_SESSION = { data: { session: null }, error: null };

beforeEach(() => {
  cloud.configured = true;
  localStorage.clear();
  replace.mockReset();
  for (const call of Object.values(auth)) call.mockReset().mockResolvedValue({ data: null, error: null });
  auth.getSession.mockResolvedValue(NO_SESSION);
});
afterEach(() => {
  cleanup();
  delete (globalThis as { hostBridge?: unknown }).hostBridge;
});

const field = (name: RegExp) => screen.getByLabelText(name) as HTMLInputElement;
const type = (element: HTMLElement, value: string) => fireEvent.change(element, { target: { value } });
const settle = () => act(async () => {});

describe('on mount', () => {
  it('a stored local choice goes straight to the journal without asking the cloud', async () => {
    localStorage.setItem('fh_storage', 'local');
    render(<LoginPage />);
    await settle();
    expect(replace).toHaveBeenCalledWith('/');
    expect(auth.getSession).not.toHaveBeenCalled();
  });

  it('a live cloud session goes to the journal and leaves the storage choice alone', async () => {
    auth.getSession.mockResolvedValue({ data: { session: { access_token: 't' } }, error: null });
    render(<LoginPage />);
    await waitFor(() => expect(replace).toHaveBeenCalledWith('/'));
    expect(localStorage.getItem('fh_storage')).toBeNull();
  });

  it('without a session, or without a cloud project, the page stays', async () => {
    auth.getSession.mockRejectedValue(new Error('This build has no cloud project configured.'));
    render(<LoginPage />);
    await settle();
    expect(replace).not.toHaveBeenCalled();
    expect(screen.getByRole('button', { name: /Save on this browser/ })).toBeTruthy();
  });
});

describe('the local card', () => {
  it('in a browser: browser wording, the sign-in link button, and the choice recorded', async () => {
    render(<LoginPage />);
    await settle();
    expect(screen.getByTestId('local-card-text').textContent).toBe(
      'No account, free, private. Stored in this browser only.',
    );
    expect(screen.getByRole('button', { name: /Email me a sign-in link/ })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /Save on this browser/ }));
    expect(localStorage.getItem('fh_storage')).toBe('local');
    expect(replace).toHaveBeenCalledWith('/');
  });

  it('in the desktop program: computer wording with the real data folder, no sign-in link', async () => {
    const invoke = vi.fn(async (command: string) =>
      command === 'local_dir' ? '/home/ana/.local/share/Quillary' : null,
    );
    (globalThis as { hostBridge?: unknown }).hostBridge = { invoke };
    render(<LoginPage />);
    await waitFor(() =>
      expect(screen.getByTestId('local-card-text').textContent).toBe(
        'No account, free, private. Saved as CSV files in /home/ana/.local/share/Quillary that open in Excel, with a daily backup.',
      ),
    );
    expect(screen.getByRole('button', { name: /Save on this computer/ })).toBeTruthy();
    expect(screen.queryByRole('button', { name: /sign-in link/ })).toBeNull();
    // The folder may wrap after a separator, never inside a name.
    const folder = screen.getByTestId('local-card-text').querySelector('b')!;
    expect(folder.innerHTML).toBe('/<wbr>home/<wbr>ana/<wbr>.local/<wbr>share/<wbr>Quillary<wbr>');
    expect(folder.className).not.toMatch(/break-all/);
  });

  it('when the host cannot name the folder, the card names the usual one', async () => {
    const invoke = vi.fn(async () => {
      throw 'unknown path';
    });
    (globalThis as { hostBridge?: unknown }).hostBridge = { invoke };
    render(<LoginPage />);
    await waitFor(() =>
      expect(screen.getByTestId('local-card-text').textContent).toContain(
        'Saved as CSV files in Documents/Quillary that',
      ),
    );
  });
});

describe('account forms', () => {
  it('without a cloud project: the reason shows before anything is typed, every account control is disabled', async () => {
    cloud.configured = false;
    render(<LoginPage />);
    await settle();
    const note = screen.getByRole('note');
    expect(note.lastElementChild!.textContent).toBe(
      'Signing in is not available: this build has no cloud project configured. Save your journal on this browser instead.',
    );
    const form = document.querySelector('form')!;
    const controls = [
      ...form.querySelectorAll('input, button'),
      ...screen.getAllByRole('button', { name: /Sign in|Create account/ }),
    ];
    expect(controls.length).toBeGreaterThan(4);
    for (const control of controls) expect((control as HTMLInputElement).matches(':disabled')).toBe(true);
    expect(form.closest('fieldset')!.getAttribute('aria-describedby')).toBe(note.id);
    fireEvent.submit(form);
    expect(auth.signInWithPassword).not.toHaveBeenCalled();
    // The local choice stays open.
    fireEvent.click(screen.getByRole('button', { name: /Save on this browser/ }));
    expect(localStorage.getItem('fh_storage')).toBe('local');
  });

  it('with a cloud project there is no such note and the forms are live', async () => {
    render(<LoginPage />);
    await settle();
    expect(screen.queryByRole('note')).toBeNull();
    expect(field(/^Email$/).matches(':disabled')).toBe(false);
  });

  it('the sign-in link needs an e-mail first', async () => {
    render(<LoginPage />);
    fireEvent.click(screen.getByRole('button', { name: /Email me a sign-in link/ }));
    expect(screen.getByRole('alert').textContent).toContain('Enter your email first.');
    expect(auth.signInWithOtp).not.toHaveBeenCalled();
  });

  it('sign in: disabled without a password; a refusal shows its friendly text and keeps what was typed; success chooses the cloud', async () => {
    render(<LoginPage />);
    // The segment and the submit button share the label; the submit is the one of type submit.
    const submitButton = screen
      .getAllByRole('button', { name: /Sign in/ })
      .find((b) => b.getAttribute('type') === 'submit')!;
    expect((submitButton as HTMLButtonElement).disabled).toBe(true);
    type(field(/^Email$/), 'a@b.co');
    type(field(/^Password$/), 'secret');
    expect((submitButton as HTMLButtonElement).disabled).toBe(false);
    auth.signInWithPassword.mockResolvedValueOnce({ data: null, error: { message: 'Email rate limit exceeded' } });
    fireEvent.submit(submitButton.closest('form')!);
    await waitFor(() =>
      expect(screen.getByRole('alert').textContent).toContain(
        'Too many attempts for now. Wait a minute and try again.',
      ),
    );
    expect(field(/^Email$/).value).toBe('a@b.co');
    auth.signInWithPassword.mockResolvedValueOnce({ data: { session: {} }, error: null });
    fireEvent.submit(submitButton.closest('form')!);
    await waitFor(() => expect(replace).toHaveBeenCalledWith('/'));
    expect(localStorage.getItem('fh_storage')).toBe('cloud');
  });

  it('sign up checks the passwords before any request, then moves to the code form', async () => {
    render(<LoginPage />);
    fireEvent.click(screen.getByRole('button', { name: 'Create account' }));
    const form = document.querySelector('form')!;
    type(field(/^Email$/), 'a@b.co');
    type(field(/^Password/), 'short');
    type(field(/^Repeat password$/), 'short');
    fireEvent.submit(form);
    expect(screen.getByRole('alert').textContent).toContain('Use a password of at least 8 characters.');
    type(field(/^Password/), 'longenough');
    type(field(/^Repeat password$/), 'longenougH');
    fireEvent.submit(form);
    expect(screen.getByRole('alert').textContent).toContain("The passwords don't match.");
    expect(auth.signUp).not.toHaveBeenCalled();

    type(field(/^Repeat password$/), 'longenough');
    auth.signUp.mockResolvedValueOnce({ data: { session: null, user: { identities: [{}] } }, error: null });
    fireEvent.submit(form);
    await screen.findByText('Check your email');
    expect(screen.getByRole('status').textContent).toContain('We sent a 6-digit code to a@b.co.');
    const code = field(/6-digit code from the email/);
    expect(document.activeElement).toBe(code);
    const confirm = screen.getByRole('button', { name: /Confirm/ }) as HTMLButtonElement;
    type(code, '12 34 5');
    expect(code.value).toBe('12345');
    expect(confirm.disabled).toBe(true);
    type(code, '12 34 56');
    expect(code.value).toBe('123456');
    expect(confirm.disabled).toBe(false);
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(screen.getByRole('button', { name: /Create account/, pressed: true })).toBeTruthy();
  });

  it('forgot password moves to the reset form whatever the address; the code field starts empty', async () => {
    render(<LoginPage />);
    fireEvent.click(screen.getByRole('button', { name: 'Forgot password?' }));
    type(field(/^Email$/), 'nobody@b.co');
    fireEvent.submit(document.querySelector('form')!);
    await screen.findByText('Choose a new password');
    expect(screen.getByRole('status').textContent).toContain(
      'If nobody@b.co has an account, we sent it a 6-digit code.',
    );
    expect(field(/6-digit code/).value).toBe('');
    expect(screen.getByText('New password')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Back to sign in' }));
    expect(screen.queryByRole('status')).toBeNull();
  });
});
