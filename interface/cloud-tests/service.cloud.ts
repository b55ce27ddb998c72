import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startCloudService, type CloudService } from './service/server';

let svc: CloudService;
const clientFor = () => createClient(svc.url, svc.apiKey, { auth: { persistSession: false, autoRefreshToken: false } });

async function signedIn(email: string): Promise<SupabaseClient> {
  await svc.auth.createUser(email, 'secret-pass');
  const c = clientFor();
  const { error } = await c.auth.signInWithPassword({ email, password: 'secret-pass' });
  expect(error).toBeNull();
  return c;
}

beforeAll(async () => {
  svc = await startCloudService();
});
afterAll(async () => {
  await svc?.close();
});

describe('loopback cloud service', () => {
  it('signs up with a six-digit code, then signs in and refreshes', async () => {
    const c = clientFor();
    const up = await c.auth.signUp({ email: 'new@example.test', password: 'secret-pass' });
    expect(up.error).toBeNull();
    expect(up.data.session).toBeNull();
    const early = await c.auth.signInWithPassword({ email: 'new@example.test', password: 'secret-pass' });
    expect(early.error?.message).toBe('Email not confirmed');
    const code = svc.auth.outbox.find((m) => m.email === 'new@example.test' && m.type === 'signup')!.code;
    expect(code).toMatch(/^\d{6}$/);
    const verified = await c.auth.verifyOtp({ email: 'new@example.test', token: code, type: 'signup' });
    expect(verified.error).toBeNull();
    expect(verified.data.session?.access_token).toBeTruthy();
    const refreshed = await c.auth.refreshSession();
    expect(refreshed.error).toBeNull();
    const wrong = await clientFor().auth.signInWithPassword({ email: 'new@example.test', password: 'nope-nope' });
    expect(wrong.error?.message).toBe('Invalid login credentials');
  });

  it('keeps every user to their own rows and objects', async () => {
    const a = await signedIn('a@example.test');
    const b = await signedIn('b@example.test');
    const acc = await a.from('accounts').insert({ name: 'Mine' }).select().single();
    expect(acc.error).toBeNull();
    expect((await b.from('accounts').select('*')).data).toEqual([]);
    const hijack = await b.from('accounts').update({ name: 'Theirs' }).eq('id', acc.data.id).select();
    expect(hijack.data).toEqual([]);
    const aId = (await a.auth.getUser()).data.user!.id;
    const up = await a.storage
      .from('screenshots')
      .upload(`${aId}/t/1.png`, new Blob([new Uint8Array([1, 2, 3])], { type: 'image/png' }));
    expect(up.error).toBeNull();
    const intrude = await b.storage.from('screenshots').upload(`${aId}/t/2.png`, new Blob([new Uint8Array([9])]));
    expect(intrude.error).not.toBeNull();
    expect((await b.storage.from('screenshots').createSignedUrl(`${aId}/t/1.png`, 3600)).error).not.toBeNull();
    const signed = await a.storage.from('screenshots').createSignedUrl(`${aId}/t/1.png`, 3600);
    const bytes = new Uint8Array(await (await fetch(signed.data!.signedUrl)).arrayBuffer());
    expect([...bytes]).toEqual([1, 2, 3]);
  });

  it('caps reads at 1,000 rows and pages with range', async () => {
    const c = await signedIn('many@example.test');
    const rows = Array.from({ length: 1100 }, (_, i) => ({ name: `c${String(i).padStart(4, '0')}`, sort_order: i }));
    expect((await c.from('library_categories').insert(rows)).error).toBeNull();
    expect((await c.from('library_categories').select('id')).data).toHaveLength(1000);
    const page = await c.from('library_categories').select('name').order('sort_order').range(1000, 1999);
    expect(page.data).toHaveLength(100);
    expect(page.data![0].name).toBe('c1000');
  });

  it('matches list filters on the exact values, whatever characters they hold', async () => {
    const c = await signedIn('lists@example.test');
    const names = ['plain', 'comma, inside', 'back\\slash', 'line\nbreak', 'tab\there', '{braces}'];
    expect((await c.from('library_categories').insert(names.map((name) => ({ name })))).error).toBeNull();
    for (const name of names) {
      const got = await c.from('library_categories').select('name').in('name', [name, 'absent']);
      expect(got.data).toEqual([{ name }]);
    }
  });

  it('refuses parameters it does not understand', async () => {
    const c = await signedIn('odd@example.test');
    const r = await c.from('accounts').select('*').or('name.eq.x,name.eq.y');
    expect(r.error).not.toBeNull();
    expect(r.data).toBeNull();
    const bad = await c.from('accounts').select('nope');
    expect(bad.error).not.toBeNull();
  });

  type Capped = { maxAffected(rows: number): PromiseLike<{ error: unknown }> };
  // Each of these would be answered wrongly if the service ignored what it was asked:
  // a change kept that should be undone, more rows touched than asked, a count or a
  // media type never delivered.
  it.each([
    ['a count', (c: SupabaseClient) => c.from('accounts').select('*', { count: 'exact' })],
    ['CSV instead of JSON', (c: SupabaseClient) => c.from('accounts').select('*').csv()],
    [
      'an insert that is to be rolled back',
      (c: SupabaseClient) => c.from('accounts').insert({ name: 'Rolled back' }).select().rollback(),
    ],
    [
      'an update limited in the rows it may touch',
      // The client's types offer this only for newer services; the request itself is what matters.
      (c: SupabaseClient) =>
        (c.from('accounts').update({ name: 'Capped' }).eq('is_demo', false) as unknown as Capped).maxAffected(1),
    ],
    ['a delete limited to one row', (c: SupabaseClient) => c.from('accounts').delete().eq('is_demo', false).limit(1)],
    ['an insert with a filter', (c: SupabaseClient) => c.from('accounts').insert({ name: 'Filtered' }).eq('name', 'x')],
  ])('refuses %s and changes nothing', async (_what, request) => {
    const c = await signedIn(`refuse-${Math.random().toString(36).slice(2)}@example.test`);
    expect((await c.from('accounts').insert([{ name: 'One' }, { name: 'Two' }])).error).toBeNull();
    const out = await request(c);
    expect(out.error).not.toBeNull();
    const names = (await c.from('accounts').select('name').order('name')).data!.map((a) => a.name);
    expect(names).toEqual(['One', 'Two']);
  });

  it.each([
    [
      'a sign-up code offered as an invitation',
      async () => {
        const other = `invited-${Math.random().toString(36).slice(2)}@example.test`;
        await clientFor().auth.signUp({ email: other, password: 'secret-pass' });
        const code = svc.auth.outbox.find((m) => m.email === other)!.code;
        return clientFor().auth.verifyOtp({ email: other, token: code, type: 'invite' });
      },
    ],
    ['a change of address', (c: SupabaseClient) => c.auth.updateUser({ email: 'elsewhere@example.test' })],
    ['a change of profile data', (c: SupabaseClient) => c.auth.updateUser({ data: { nickname: 'x' } })],
    [
      'a file search',
      (c: SupabaseClient, _e: string, id: string) => c.storage.from('library').list(id, { search: 'shot' }),
    ],
    [
      'files sorted by date',
      (c: SupabaseClient, _e: string, id: string) =>
        c.storage.from('library').list(id, { sortBy: { column: 'created_at', order: 'desc' } }),
    ],
    [
      'a resized image',
      (c: SupabaseClient, _e: string, id: string) =>
        c.storage.from('library').createSignedUrl(`${id}/a.png`, 3600, { transform: { width: 10 } }),
    ],
  ])('refuses %s', async (_what, request) => {
    const email = `auth-${Math.random().toString(36).slice(2)}@example.test`;
    const c = await signedIn(email);
    const id = (await c.auth.getUser()).data.user!.id;
    expect((await c.storage.from('library').upload(`${id}/a.png`, new Blob([new Uint8Array([1])]))).error).toBeNull();
    const out = await request(c, email, id);
    expect(out.error).not.toBeNull();
    // What is understood still works for the same user.
    expect((await c.auth.getUser()).data.user?.email).toBe(email);
    expect((await c.storage.from('library').list(id)).data?.map((f) => f.name)).toEqual(['a.png']);
  });

  it('undoes a change that was asked to return one row but touched several', async () => {
    const c = await signedIn('single@example.test');
    expect((await c.from('accounts').insert([{ name: 'One' }, { name: 'Two' }])).error).toBeNull();
    const out = await c.from('accounts').update({ name: 'Same' }).eq('is_demo', false).select().single();
    expect(out.error).not.toBeNull();
    const names = (await c.from('accounts').select('name').order('name')).data!.map((a) => a.name);
    expect(names).toEqual(['One', 'Two']);
  });

  it.each([
    ['with a count', (c: SupabaseClient) => c.rpc('seed_user_defaults', {}, { count: 'exact' })],
    ['with a filter on its result', (c: SupabaseClient) => c.rpc('seed_user_defaults').eq('user_id', 'x')],
  ])('refuses a procedure call %s, running nothing', async (_what, call) => {
    const c = await signedIn(`rpc-${Math.random().toString(36).slice(2)}@example.test`);
    expect((await call(c)).error).not.toBeNull();
    expect((await c.from('instruments').select('symbol')).data).toEqual([]);
  });

  it('runs the seed procedure once per user', async () => {
    const c = await signedIn('seed@example.test');
    expect((await c.rpc('seed_user_defaults')).error).toBeNull();
    expect((await c.rpc('seed_user_defaults')).error).toBeNull();
    const inst = await c.from('instruments').select('symbol').order('symbol', { ascending: false });
    expect(inst.data).toEqual([{ symbol: 'XAUUSD' }, { symbol: 'EURUSD' }]);
  });
});
