// The journal kept in the cloud project: every operation is one or a few
// requests, and nothing is held in memory. Checks, derived figures, cascades
// and row ownership are the database's (its refusals are mapped to plain texts).
import type { SupabaseClient } from '@supabase/supabase-js';
import {
  defaultSessionWindows,
  type Account,
  type DailyNote,
  type Instrument,
  type LibraryCategory,
  type LibraryEntry,
  type LibraryLink,
  type Payout,
  type SessionWindow,
  type Settings,
  type Trade,
  type TradeLibraryLink,
} from '../../domain';
import type { ImageFile } from '../adapter';
import type { JournalBackend, ScreenshotWithUrl } from '../backend';
import { DEMO_ALREADY_LOADED, makeDemoData } from '../demo';
import { UserError } from '../errors';
import { uploadInTurn } from '../screenshotUploads';
import type { JournalData } from '../journal';
import { BATCH_SIZE, chunk } from './bulk';
import { getCloudClient } from './client';
import { exportCloudJournal, restoreCloudJournal } from './cloudBackup';
import { demoForUser } from './demoIds';
import { checkCloudResult, requireUserId, type CloudFailure } from './errors';
import {
  LIBRARY_BUCKET,
  LIBRARY_REF_PREFIX,
  SCREENSHOTS_BUCKET,
  libraryPath,
  parseImageRef,
  screenshotPath,
  signedUrl,
  signedUrls,
  uploadContentType,
} from './paths';
import { normalizeAccountRow, normalizeSettings, SETTINGS_COLUMNS } from './settings';
import { CLOUD_KIND } from './kind';
import { checkRead, CLOUD_TABLE, cloudColumns, JOURNAL_READS, readTable, type Row } from './tables';
import { TABLES } from '../schema';

export { CLOUD_KIND } from './kind';

/** Trade ids per screenshot read, so that the request address stays short. */
const IDS_PER_READ = 100;

type Outcome<T> = { data: T; error: CloudFailure | null };
// Requests are built inside the promise, so that a missing client rejects instead of throwing.
const single = async <T>(request: () => PromiseLike<Outcome<unknown>>): Promise<T> =>
  checkCloudResult(await request()) as T;
const done = async (request: () => PromiseLike<Outcome<unknown>>): Promise<void> => {
  checkCloudResult(await request());
};

async function uploadImage(client: SupabaseClient, bucket: string, path: string, file: ImageFile): Promise<void> {
  const bytes = await file.arrayBuffer();
  const { error } = await client.storage
    .from(bucket)
    .upload(path, bytes, { contentType: uploadContentType(file), upsert: false });
  checkCloudResult({ data: null, error });
}

async function removeObjects(client: SupabaseClient, bucket: string, paths: string[]): Promise<void> {
  // A failed removal leaves the object behind; the journal itself is unaffected.
  try {
    await client.storage.from(bucket).remove(paths);
  } catch {
    /* ignored */
  }
}

/** Inserts rows in batches of 200, in order; returns how many went in. The first failing batch fails. */
async function insertInBatches(client: SupabaseClient, table: string, rows: readonly Row[]): Promise<number> {
  let sent = 0;
  for (const batch of chunk(rows, BATCH_SIZE)) {
    // Keys a row leaves out take the column default, not null.
    checkCloudResult(await client.from(table).insert(batch, { defaultToNull: false }));
    sent += batch.length;
  }
  return sent;
}

/** A `JournalBackend` over the cloud project that `client` reaches. */
export function makeCloudStore(client: () => SupabaseClient = getCloudClient): JournalBackend {
  const db = () => client();
  const updateOne = <T>(table: string, id: string, patch: Row) =>
    single<T>(() => db().from(table).update(patch).eq('id', id).select().single());
  const insertOne = <T>(table: string, row: Row) => single<T>(() => db().from(table).insert(row).select().single());
  const deleteById = (table: string, id: string) => done(() => db().from(table).delete().eq('id', id));

  const store: JournalBackend = {
    kind: CLOUD_KIND,

    async userEmail() {
      const { data } = await db().auth.getUser();
      // Signed out: no address (null, as the data provider expects).
      return (data?.user?.email ?? null) as string;
    },

    async signOut() {
      const { error } = await db().auth.signOut();
      checkCloudResult({ data: null, error });
    },

    async ensureSeed() {
      await done(() => db().rpc('seed_user_defaults'));
    },

    async loadAll(): Promise<JournalData> {
      const c = db();
      const reads = {
        accounts: readTable<Account>(c, JOURNAL_READS.accounts),
        instruments: readTable<Instrument>(c, JOURNAL_READS.instruments),
        trades: readTable<Trade>(c, JOURNAL_READS.trades),
        settings: c.from('user_settings').select(SETTINGS_COLUMNS.join(',')).maybeSingle(),
        categories: readTable<LibraryCategory>(c, JOURNAL_READS.categories),
        entries: readTable<LibraryEntry>(c, JOURNAL_READS.entries),
        links: readTable<LibraryLink>(c, JOURNAL_READS.links),
        tradeLinks: readTable<TradeLibraryLink>(c, JOURNAL_READS.tradeLinks),
        payouts: readTable<Payout>(c, JOURNAL_READS.payouts),
      };
      // Started together, examined in this order: the first failure is the one reported.
      const accounts = checkRead(await reads.accounts);
      const instruments = checkRead(await reads.instruments);
      const trades = checkRead(await reads.trades);
      const settingsRow = checkCloudResult(await reads.settings) as Partial<Record<keyof Settings, unknown>> | null;
      const categories = checkRead(await reads.categories);
      const entries = checkRead(await reads.entries);
      const links = checkRead(await reads.links);
      const tradeLinks = checkRead(await reads.tradeLinks);
      const payouts = checkRead(await reads.payouts);
      return {
        accounts: accounts.map(normalizeAccountRow),
        instruments,
        settings: normalizeSettings(settingsRow),
        trades,
        categories,
        entries,
        links,
        tradeLinks,
        payouts,
      };
    },

    async createAccount(fields) {
      return normalizeAccountRow(await insertOne<Account>(CLOUD_TABLE.accounts, fields as Row));
    },
    async updateAccount(id, patch) {
      return normalizeAccountRow(await updateOne<Account>(CLOUD_TABLE.accounts, id, patch as Row));
    },
    deleteAccount: (id) => deleteById(CLOUD_TABLE.accounts, id),

    createInstrument: (fields) => insertOne<Instrument>(CLOUD_TABLE.instruments, fields as Row),
    updateInstrument: (id, patch) => updateOne<Instrument>(CLOUD_TABLE.instruments, id, patch as Row),
    deleteInstrument: (id) => deleteById(CLOUD_TABLE.instruments, id),

    async updateSettings(patch) {
      const c = db();
      const userId = await requireUserId(c);
      await done(() => c.from('user_settings').upsert({ ...patch, user_id: userId }, { onConflict: 'user_id' }));
    },

    async openTrade(fields, screenshots = []) {
      const trade = await insertOne<Trade>(CLOUD_TABLE.trades, { ...fields, status: 'open' });
      // Each upload is a request of its own, made once the trade is stored: a failure
      // leaves the trade (ScreenshotsNotSaved says which images were not saved).
      await uploadInTurn(store, trade.id, screenshots, 'open');
      return trade;
    },
    async closeTrade(id, close, screenshots = []) {
      const trade = await updateOne<Trade>(CLOUD_TABLE.trades, id, { ...close, status: 'closed' });
      await uploadInTurn(store, id, screenshots, 'close');
      return trade;
    },
    logClosedTrade: (open, close) => insertOne<Trade>(CLOUD_TABLE.trades, { ...open, ...close, status: 'closed' }),
    editTrade: (id, patch) => updateOne<Trade>(CLOUD_TABLE.trades, id, patch as Row),
    updateTrade: (id, patch) => updateOne<Trade>(CLOUD_TABLE.trades, id, patch as Row),

    async deleteTrade(id) {
      const c = db();
      const shots = checkCloudResult(await c.from(CLOUD_TABLE.screenshots).select('path').eq('trade_id', id)) as {
        path: string;
      }[];
      await deleteById(CLOUD_TABLE.trades, id);
      const paths = (shots ?? []).map((s) => s.path);
      if (paths.length) await removeObjects(c, SCREENSHOTS_BUCKET, paths);
    },

    async importTrades(list) {
      return insertInBatches(db(), CLOUD_TABLE.trades, list as unknown as Row[]);
    },
    completeImport: (id, fields) =>
      updateOne<Trade>(CLOUD_TABLE.trades, id, { ...fields, needs_reflection: false, reason_pending: false }),
    addReason: (id, fields) => updateOne<Trade>(CLOUD_TABLE.trades, id, { ...fields, reason_pending: false }),
    syncClose: (id, close) =>
      single<Trade>(() =>
        db()
          .from(CLOUD_TABLE.trades)
          .update({ ...close, status: 'closed', current_floating_pnl_usd: null })
          .eq('id', id)
          .eq('status', 'open')
          .select()
          .single(),
      ),

    async listScreenshots(tradeIds) {
      if (!tradeIds.length) return [];
      const c = db();
      const rows: ScreenshotWithUrl[] = [];
      for (const ids of chunk([...new Set(tradeIds)], IDS_PER_READ)) {
        const got = await readTable<ScreenshotWithUrl>(c, {
          table: CLOUD_TABLE.screenshots,
          order: [
            ['created_at', true],
            ['id', true],
          ],
          within: ['trade_id', ids],
        });
        rows.push(...checkRead(got));
      }
      if (!rows.length) return [];
      // Reads of several id groups are merged back into one creation order.
      rows.sort((a, b) => (a.created_at < b.created_at ? -1 : a.created_at > b.created_at ? 1 : 0));
      const urls = await signedUrls(c, SCREENSHOTS_BUCKET, [...new Set(rows.map((r) => r.path))]);
      return rows.map((r) => ({ ...r, url: urls.get(r.path) ?? null }));
    },

    async uploadScreenshot(tradeId, file, stage) {
      const c = db();
      const userId = await requireUserId(c);
      const path = screenshotPath(userId, tradeId, file);
      await uploadImage(c, SCREENSHOTS_BUCKET, path, file);
      let row: ScreenshotWithUrl;
      try {
        row = await insertOne<ScreenshotWithUrl>(CLOUD_TABLE.screenshots, { trade_id: tradeId, path, stage });
      } catch (failure) {
        // No record points at the object, so nothing would ever remove it.
        await removeObjects(c, SCREENSHOTS_BUCKET, [path]);
        throw failure;
      }
      return { ...row, url: await signedUrl(c, SCREENSHOTS_BUCKET, path) };
    },

    async deleteScreenshot(shot) {
      // The row first: a failure or a stop between the two leaves an unused object, never a row without its image.
      await deleteById(CLOUD_TABLE.screenshots, shot.id);
      await removeObjects(db(), SCREENSHOTS_BUCKET, [shot.path]);
    },

    async listDailyNotes(accountId) {
      return checkRead(
        await readTable<DailyNote>(db(), {
          table: CLOUD_TABLE.daily_notes,
          eq: { account_id: accountId },
          order: [
            ['trading_day', true],
            ['id', true],
          ],
        }),
      );
    },

    upsertDailyNote: (accountId, day, fields) =>
      single<DailyNote>(() =>
        db()
          .from(CLOUD_TABLE.daily_notes)
          .upsert({ ...fields, account_id: accountId, trading_day: day }, { onConflict: 'account_id,trading_day' })
          .select()
          .single(),
      ),

    createCategory: (name, sortOrder) =>
      single<LibraryCategory>(() =>
        db()
          .from(CLOUD_TABLE.library_categories)
          .insert({ name, sort_order: sortOrder })
          .select(cloudColumns(TABLES.library_categories))
          .single(),
      ),
    updateCategory: (id, patch) => done(() => db().from(CLOUD_TABLE.library_categories).update(patch).eq('id', id)),
    deleteCategory: (id) => deleteById(CLOUD_TABLE.library_categories, id),
    createEntry: (fields) => insertOne<LibraryEntry>(CLOUD_TABLE.library_entries, fields as Row),
    updateEntry: (id, patch) => updateOne<LibraryEntry>(CLOUD_TABLE.library_entries, id, patch as Row),
    deleteEntry: (id) => deleteById(CLOUD_TABLE.library_entries, id),
    createLink: (fields) => insertOne<LibraryLink>(CLOUD_TABLE.library_links, fields as Row),
    updateLink: (id, patch) => done(() => db().from(CLOUD_TABLE.library_links).update(patch).eq('id', id)),
    deleteLink: (id) => deleteById(CLOUD_TABLE.library_links, id),
    linkTrade: (tradeId, entryId) =>
      done(() =>
        db()
          .from(CLOUD_TABLE.trade_library_links)
          .upsert(
            { trade_id: tradeId, entry_id: entryId },
            { onConflict: TABLES.trade_library_links.cloud.key, ignoreDuplicates: true },
          ),
      ),
    unlinkTrade: (tradeId, entryId) =>
      done(() => db().from(CLOUD_TABLE.trade_library_links).delete().eq('trade_id', tradeId).eq('entry_id', entryId)),

    async uploadLibraryImage(file) {
      const c = db();
      const userId = await requireUserId(c);
      const path = libraryPath(userId, file);
      await uploadImage(c, LIBRARY_BUCKET, path, file);
      return LIBRARY_REF_PREFIX + path;
    },

    async resolveImage(ref) {
      const parsed = parseImageRef(ref);
      if (!ref.startsWith('sb://')) return ref;
      return parsed ? signedUrl(db(), parsed.bucket, parsed.path) : null;
    },

    createPayout: (fields) => insertOne<Payout>(CLOUD_TABLE.payouts, fields as Row),
    deletePayout: (id) => deleteById(CLOUD_TABLE.payouts, id),

    async loadDemo() {
      const c = db();
      const userId = await requireUserId(c);
      const loaded = checkCloudResult(
        await c.from(CLOUD_TABLE.accounts).select('id').eq('is_demo', true).limit(1),
      ) as unknown[];
      if (loaded?.length) throw new UserError(DEMO_ALREADY_LOADED);
      const instruments = await readTable<Instrument>(c, {
        table: CLOUD_TABLE.instruments,
        order: [
          ['symbol', true],
          ['id', true],
        ],
      });
      if (instruments.error) checkCloudResult(instruments);
      const windowsRow = await c.from('user_settings').select('session_windows').maybeSingle();
      const stored = (windowsRow.data as { session_windows?: unknown } | null)?.session_windows;
      const windows = Array.isArray(stored) && stored.length ? (stored as SessionWindow[]) : defaultSessionWindows;
      const demo = await demoForUser(makeDemoData(Date.now(), instruments.data ?? [], windows), userId);
      checkCloudResult(await c.from(CLOUD_TABLE.accounts).insert(demo.accounts));
      await insertInBatches(c, CLOUD_TABLE.trades, demo.trades as unknown as Row[]);
      if (demo.notes.length) checkCloudResult(await c.from(CLOUD_TABLE.daily_notes).insert(demo.notes));
    },

    clearDemo: () => done(() => db().from(CLOUD_TABLE.accounts).delete().eq('is_demo', true)),

    exportAll: async () => exportCloudJournal(db()),
    restore: async (backup) => restoreCloudJournal(db(), backup),
  };
  return store;
}

/** The cloud journal of the shared client. */
export const cloudStore: JournalBackend = makeCloudStore(getCloudClient);
