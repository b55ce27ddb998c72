import type { SupabaseClient } from '@supabase/supabase-js';
import { describe, expect, it } from 'vitest';
import { UserError } from '../errors';
import { cloudAuth } from './auth';

describe('the cloud sign-in', () => {
  it('hands each call to the client with its arguments and returns its answer', async () => {
    const calls: unknown[][] = [];
    const answer = { data: { session: null }, error: null };
    const client = {
      auth: new Proxy(
        {},
        {
          get:
            (_target, name) =>
            async (...args: unknown[]) => {
              calls.push([name, ...args]);
              return answer;
            },
        },
      ),
    } as unknown as SupabaseClient;
    const auth = cloudAuth(() => client);
    expect(await auth.signInWithPassword({ email: 'a@b.c', password: 'secret12' })).toBe(answer);
    await auth.resetPasswordForEmail('a@b.c', { redirectTo: 'https://x/welcome/' });
    expect(calls).toEqual([
      ['signInWithPassword', { email: 'a@b.c', password: 'secret12' }],
      ['resetPasswordForEmail', 'a@b.c', { redirectTo: 'https://x/welcome/' }],
    ]);
  });

  it('reaches no client before a call, and a build without a cloud project fails that call with its text', async () => {
    const auth = cloudAuth(() => {
      throw new UserError('This build has no cloud project configured.');
    });
    await expect(auth.getSession()).rejects.toThrow('This build has no cloud project configured.');
  });
});
