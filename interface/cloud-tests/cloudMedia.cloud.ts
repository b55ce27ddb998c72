// Images, demo data, library timestamps and the shared client, against real Postgres.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { defaultSessionWindows } from '../domain';
import { UserError } from '../storage/errors';
import { DEMO_ALREADY_LOADED, makeDemoData } from '../storage/demo';
import { CLOUD_NOT_CONFIGURED, configureCloud, getCloudClient } from '../storage/cloud/client';
import { cloudStore } from '../storage/cloud/cloudStore';
import { ScreenshotsNotSaved } from '../storage/screenshotUploads';
import type { CloudService } from './service/server';
import {
  closeLog,
  imageFile,
  instrument,
  newAccount,
  newUser,
  openFields,
  startService,
  tableRequests,
} from './cloudFixture';

let svc: CloudService;
beforeAll(async () => {
  svc = await startService();
});
afterAll(async () => {
  configureCloud({ url: '', key: '' });
  await svc?.close();
});

const bytesAt = async (url: string | null) => [...new Uint8Array(await (await fetch(url!)).arrayBuffer())];

describe('screenshots', () => {
  it('uploads under the user and trade, lists with signed addresses in one request, and deletes row and object', async () => {
    const user = await newUser(svc, 'shots');
    const account = await newAccount(user.store);
    const xau = await instrument(user.store);
    const t1 = await user.store.openTrade(openFields(account.id, xau.id));
    const t2 = await user.store.openTrade(openFields(account.id, xau.id));

    const first = await user.store.uploadScreenshot(t1.id, imageFile([1, 2, 3], 'entry'), 'open');
    expect(first.path).toMatch(new RegExp(`^${user.userId}/${t1.id}/\\d{13}-[0-9a-z]{1,6}\\.png$`));
    expect(first).toMatchObject({ trade_id: t1.id, stage: 'open' });
    expect(await bytesAt(first.url)).toEqual([1, 2, 3]);
    const second = await user.store.uploadScreenshot(t2.id, imageFile([4], 'exit.JPG', 'image/jpeg'), 'close');
    expect(second.path.endsWith('.jpg')).toBe(true);

    let before = svc.requests.length;
    expect(await user.store.listScreenshots([])).toEqual([]);
    expect(svc.requests.length).toBe(before);

    before = svc.requests.length;
    const listed = await user.store.listScreenshots([t2.id, t1.id]);
    expect(listed.map((s) => s.id)).toEqual([first.id, second.id]);
    expect(await bytesAt(listed[1].url)).toEqual([4]);
    expect(
      svc.requests.slice(before).filter((r) => r.method === 'POST' && r.path.startsWith('/storage/v1/object/sign/')),
    ).toHaveLength(1);

    // Every displayable address asked for, one or many at a time, stays valid for an hour.
    const signs = svc.requests.filter((r) => r.method === 'POST' && r.path.startsWith('/storage/v1/object/sign/'));
    expect(signs.length).toBeGreaterThanOrEqual(3);
    expect(signs.map((r) => (r.body as { expiresIn: number }).expiresIn)).toEqual(signs.map(() => 3600));

    before = svc.requests.length;
    await user.store.deleteScreenshot(first);
    // The row goes before its image: a stop between the two never leaves a row without its image.
    const deletes = svc.requests.slice(before).filter((r) => r.method === 'DELETE');
    expect(deletes.map((r) => r.path.split('?')[0])).toEqual([
      '/rest/v1/trade_screenshots',
      '/storage/v1/object/screenshots',
    ]);
    expect(await user.store.listScreenshots([t1.id])).toEqual([]);
    expect((await user.client.storage.from('screenshots').list(`${user.userId}/${t1.id}`)).data ?? []).toEqual([]);
  });

  it("opens a trade with the form's screenshots, and names those not saved when an upload fails after the trade", async () => {
    const user = await newUser(svc, 'open-shots');
    const account = await newAccount(user.store);
    const xau = await instrument(user.store);
    const t = await user.store.openTrade(openFields(account.id, xau.id), [
      imageFile([1], 'entry.png'),
      imageFile([2], 'zoom.png'),
    ]);
    const shots = await user.store.listScreenshots([t.id]);
    expect(shots.map((s) => s.stage)).toEqual(['open', 'open']);
    expect(await Promise.all(shots.map((s) => bytesAt(s.url)))).toEqual([[1], [2]]);

    const unreadable = {
      name: 'gone.png',
      type: 'image/png',
      arrayBuffer: () => Promise.reject(new Error('file gone')),
    };
    const failure = await user.store
      .openTrade(openFields(account.id, xau.id), [imageFile([3], 'first.png'), unreadable, imageFile([4], 'last.png')])
      .catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ScreenshotsNotSaved);
    expect((failure as ScreenshotsNotSaved).notSaved.map((f) => f.name)).toEqual(['gone.png', 'last.png']);
    expect((failure as ScreenshotsNotSaved).message).toBe('file gone');
    // The trade is stored, with the screenshot uploaded before the failure.
    const trades = (await user.store.loadAll()).trades;
    expect(trades).toHaveLength(2);
    const second = trades.find((x) => x.id !== t.id)!;
    expect((await user.store.listScreenshots([second.id])).map((s) => s.stage)).toEqual(['open']);
  });

  it("closes a trade with the form's proof screenshots", async () => {
    const user = await newUser(svc, 'close-shots');
    const account = await newAccount(user.store);
    const xau = await instrument(user.store);
    const t = await user.store.openTrade(openFields(account.id, xau.id));
    const closed = await user.store.closeTrade(t.id, closeLog(), [imageFile([7], 'exit.png')]);
    expect(closed.status).toBe('closed');
    const shots = await user.store.listScreenshots([t.id]);
    expect(shots.map((s) => s.stage)).toEqual(['close']);
    expect(await Promise.all(shots.map((s) => bytesAt(s.url)))).toEqual([[7]]);
  });

  it('sends the file type, or image/png when the file has none', async () => {
    const user = await newUser(svc, 'types');
    const account = await newAccount(user.store);
    const t = await user.store.openTrade(openFields(account.id, (await instrument(user.store)).id));
    const shot = await user.store.uploadScreenshot(t.id, imageFile([7], 'blob', ''), 'other');
    expect((await fetch(shot.url!)).headers.get('content-type')).toBe('image/png');
  });
});

describe('library images', () => {
  it('references an uploaded image and resolves it to a signed address for its owner only', async () => {
    const user = await newUser(svc, 'lib');
    const ref = await user.store.uploadLibraryImage(imageFile([9, 8], 'chart.webp', 'image/webp'));
    expect(ref).toMatch(new RegExp(`^sb://library/${user.userId}/\\d{13}-[0-9a-z]{1,6}\\.webp$`));
    expect(await bytesAt(await user.store.resolveImage(ref))).toEqual([9, 8]);

    const stranger = await newUser(svc, 'stranger', false);
    expect(await stranger.store.resolveImage(ref)).toBeNull();
    expect(await user.store.resolveImage('https://example.com/a.png')).toBe('https://example.com/a.png');
    expect(await user.store.resolveImage('sb://library/missing.png')).toBeNull();
  });
});

describe('library timestamps', () => {
  it('an edited entry moves to the top of the library', async () => {
    const user = await newUser(svc, 'entries');
    const older = await user.store.createEntry({ title: 'Older' });
    await user.store.createEntry({ title: 'Newer' });
    const edited = await user.store.updateEntry(older.id, { body_md: 'Changed' });
    expect(edited.updated_at > older.updated_at).toBe(true);
    expect((await user.store.loadAll()).entries[0].id).toBe(older.id);
  });

  it('a rewritten daily note carries the time of the rewrite', async () => {
    const user = await newUser(svc, 'note-time');
    const account = await newAccount(user.store);
    const first = await user.store.upsertDailyNote(account.id, '2026-12-01', { pre_session_plan: 'A' });
    const second = await user.store.upsertDailyNote(account.id, '2026-12-01', { pre_session_plan: 'B' });
    expect(second.updated_at > first.updated_at).toBe(true);
  });
});

describe('demo data', () => {
  it('adds three demo accounts with their trades and notes, in batches, under ids of this user', async () => {
    const user = await newUser(svc, 'demo');
    const before = svc.requests.length;
    await user.store.loadDemo();
    const data = await user.store.loadAll();
    expect(data.accounts.map((a) => a.name).sort()).toEqual(['Demo · Backtest', 'Demo · Live $500', 'Demo · Prop $2K']);
    expect(data.accounts.every((a) => a.is_demo)).toBe(true);
    const raw = makeDemoData(Date.now(), data.instruments, defaultSessionWindows);
    expect(data.trades.length).toBeGreaterThan(20);
    expect(data.accounts.map((a) => a.id).filter((id) => raw.accounts.some((r) => r.id === id))).toEqual([]);
    const posts = tableRequests(svc, 'trades', 'POST', before).map((r) => (r.body as unknown[]).length);
    expect(posts.every((n) => n <= 200)).toBe(true);
    expect(posts.reduce((a, b) => a + b, 0)).toBe(data.trades.length);
    const prop = data.accounts.find((a) => a.type === 'prop')!;
    expect((await user.store.listDailyNotes(prop.id)).length).toBeGreaterThan(0);

    // One demo set at most: a second load is refused before anything is written.
    const beforeSecond = svc.requests.length;
    await expect(user.store.loadDemo()).rejects.toThrow(DEMO_ALREADY_LOADED);
    expect(svc.requests.slice(beforeSecond).filter((r) => r.method === 'POST')).toEqual([]);
    // Another user's demo does not collide with this one.
    const other = await newUser(svc, 'demo-other');
    await other.store.loadDemo();
    expect((await other.store.loadAll()).accounts).toHaveLength(3);

    await user.store.clearDemo();
    const cleared = await user.store.loadAll();
    expect(cleared.accounts).toEqual([]);
    expect(cleared.trades).toEqual([]);
    expect((await other.store.loadAll()).accounts).toHaveLength(3);
  });

  it('without the two starter instruments adds only the accounts', async () => {
    const user = await newUser(svc, 'demo-bare', false);
    await user.store.loadDemo();
    const data = await user.store.loadAll();
    expect(data.accounts).toHaveLength(3);
    expect(data.trades).toEqual([]);
  });
});

describe('shared client', () => {
  it('fails at once with a plain text while no project is configured', async () => {
    configureCloud({ url: '', key: '' });
    expect(() => getCloudClient()).toThrow(UserError);
    expect(() => getCloudClient()).toThrow(CLOUD_NOT_CONFIGURED);
    // Every operation reports it as a failed promise, never as a throw on the call.
    for (const call of [
      () => cloudStore.loadAll(),
      () => cloudStore.deleteAccount('a'),
      () => cloudStore.ensureSeed(),
      () => cloudStore.exportAll(),
    ]) {
      const pending = call();
      await expect(pending).rejects.toThrow(CLOUD_NOT_CONFIGURED);
    }
  });

  it('serves every caller with one client once configured', async () => {
    configureCloud({ url: svc.url, key: svc.apiKey }, { persistSession: false });
    const client = getCloudClient();
    expect(getCloudClient()).toBe(client);
    await svc.auth.createUser('shared@example.test', 'secret-pass');
    expect(
      (await client.auth.signInWithPassword({ email: 'shared@example.test', password: 'secret-pass' })).error,
    ).toBeNull();
    await cloudStore.ensureSeed();
    expect(cloudStore.kind).toBe('supabase');
    expect(await cloudStore.userEmail()).toBe('shared@example.test');
    expect((await cloudStore.loadAll()).instruments).toHaveLength(2);
    await cloudStore.signOut();
    expect(await cloudStore.userEmail()).toBeNull();
    await expect(cloudStore.updateSettings({ display_tz: 'UTC' })).rejects.toThrow('Not signed in');
  });
});
