// A save stopped at any moment (a kill, a power cut) leaves the journal, at the next
// start, as it was before the operation or as it is after it: never a mix, never a
// record that points at one that is gone, never a screenshot without its image.
import { afterEach, beforeEach, describe, expect, it, test, vi } from 'vitest';
import { FileTooLargeError, type FileAdapter, type ReadOptions } from './files';
import { memoryFiles, type MemoryFiles } from './testing/memoryFiles';
import type { Journal } from './journal';
import { testAccount, testJournal, testTrade, T0 } from './testing/journalFixture';
import { closeLog, imageFile, openFields } from './testing/storeFixture';
import { JOURNAL_FILES, MARKER_FILE, parseJournalTexts, renderMarker, serializeJournal } from './folderFormat';
import { makeLocalAdapter } from './localBackend';
import { PENDING_SAVE_FILE, RECORD_ALLOWANCE, recordSizeLimit } from './pendingSave';
import { makeStore } from './store';
import type { JournalBackend } from './backend';

/** Tests run without a page: the day's backup waits one turn, as for a page that shows the journal at once. */
const showNow = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

const NOW = '2024-03-05T08:00:00.000Z';
const TODAY = '2024-03-05';

class Stopped extends Error {}

/** The folder as seen by a program that is stopped after `limit` file changes. */
function stoppingAfter(files: MemoryFiles, limit: number) {
  let done = 0;
  let stopped = false;
  const step = () => {
    if (stopped || done >= limit) {
      stopped = true;
      throw new Stopped('stopped');
    }
    done += 1;
  };
  const adapter: FileAdapter = {
    ...files,
    async write(name, data) {
      step();
      await files.write(name, data);
    },
    async remove(name) {
      step();
      await files.remove(name);
    },
    async removeDir(dir) {
      step();
      await files.removeDir(dir);
    },
  };
  return { adapter, stopped: () => stopped };
}

/** A journal with a second account whose records reach into every table. */
function richJournal(): Journal {
  const j = testJournal();
  j.accounts.push(testAccount('acc-2', { name: 'Live', type: 'live' }), testAccount('acc-demo', { is_demo: true }));
  j.trades.push(
    testTrade('tr-3', { account_id: 'acc-2' }),
    testTrade('tr-demo', { account_id: 'acc-demo', created_at: T0 }),
  );
  j.notes.push({ ...j.notes[0], id: 'dn-2', account_id: 'acc-2' });
  j.shots.push({ ...j.shots[0], id: 'sh-3', trade_id: 'tr-3', path: 'screenshots/tr-3/sh-3.png' });
  j.tradeLinks.push({ trade_id: 'tr-3', entry_id: 'en-1' } as Journal['tradeLinks'][number]);
  j.payouts.push({ id: 'po-2', account_id: 'acc-2', date: '2024-03-04', amount: 50, notes: null, created_at: T0 });
  return j;
}

const IMAGE = new Uint8Array([137, 80, 78, 71]);

/** The journal's files, with an image for every screenshot it records. */
function folderOf(journal: Journal | null): Record<string, string | Uint8Array> {
  if (!journal) return {};
  const images = Object.fromEntries(journal.shots.map((shot) => [shot.path, IMAGE]));
  return { ...Object.fromEntries(serializeJournal(journal)), [MARKER_FILE]: renderMarker(T0), ...images };
}

/** Screenshot rows whose image is not in the folder. */
function rowsWithoutImage(d: Journal, files: MemoryFiles): string[] {
  return d.shots.filter((shot) => !files.entries.has(shot.path)).map((shot) => `screenshot ${shot.id} → ${shot.path}`);
}

/** Image files under screenshots/ that no screenshot row names. */
function imagesWithoutRow(d: Journal, files: MemoryFiles): string[] {
  const named = new Set(d.shots.map((shot) => shot.path));
  return [...files.entries.keys()].filter((name) => name.startsWith('screenshots/') && !named.has(name));
}

/** A store over the folder; what its start has to tell the user goes to `notices`. */
function storeOver(files: FileAdapter, starter: () => Journal, notices: string[] = []): JournalBackend {
  return makeStore(
    makeLocalAdapter({
      beforeBackup: showNow,
      files: () => files,
      starter,
      now: () => NOW,
      today: () => TODAY,
      onNotice: (message) => notices.push(message),
    }),
  );
}

/** References that must always find their record. */
function danglingReferences(d: Journal): string[] {
  const ids = (list: { id: string }[]) => new Set(list.map((r) => r.id));
  const accounts = ids(d.accounts);
  const trades = ids(d.trades);
  const entries = ids(d.entries);
  const categories = ids(d.categories);
  const out: string[] = [];
  for (const t of d.trades) if (!accounts.has(t.account_id)) out.push(`trade ${t.id} → account ${t.account_id}`);
  for (const n of d.notes) if (!accounts.has(n.account_id)) out.push(`note ${n.id} → account ${n.account_id}`);
  for (const p of d.payouts) if (!accounts.has(p.account_id)) out.push(`payout ${p.id} → account ${p.account_id}`);
  for (const l of d.tradeLinks) {
    if (!trades.has(l.trade_id)) out.push(`trade link → trade ${l.trade_id}`);
    if (!entries.has(l.entry_id)) out.push(`trade link → entry ${l.entry_id}`);
  }
  for (const sh of d.shots) if (!trades.has(sh.trade_id)) out.push(`screenshot ${sh.id} → trade ${sh.trade_id}`);
  for (const l of d.links)
    if (l.entry_id !== null && !entries.has(l.entry_id)) out.push(`link ${l.id} → entry ${l.entry_id}`);
  for (const e of d.entries)
    if (e.category_id !== null && !categories.has(e.category_id)) out.push(`entry ${e.id} → category ${e.category_id}`);
  return out;
}

/** The whole journal (every table) as the folder holds it after a fresh start, and the folder. */
async function startAfresh(
  entries: Map<string, string | Uint8Array>,
  starter: () => Journal,
): Promise<{ journal: Journal; files: MemoryFiles }> {
  const files = memoryFiles(Object.fromEntries(entries));
  await storeOver(files, starter).ensureSeed();
  expect(files.entries.has(PENDING_SAVE_FILE), 'a save record outlived the start').toBe(false);
  const texts = new Map<string, string>();
  for (const file of JOURNAL_FILES) {
    const text = files.entries.get(file);
    if (typeof text === 'string') texts.set(file, text);
  }
  return { journal: parseJournalTexts(texts), files };
}

const comparable = (j: Journal) => JSON.stringify(j);

type Operation = (store: JournalBackend) => Promise<unknown>;

const backupOfAnother = () => {
  const other = testJournal();
  other.accounts = [testAccount('acc-new', { name: 'Restored' })];
  other.trades = [testTrade('tr-new', { account_id: 'acc-new' })];
  other.notes = other.notes.map((n) => ({ ...n, id: 'dn-new', account_id: 'acc-new' }));
  other.payouts = [];
  other.shots = [];
  other.tradeLinks = [];
  other.entries = other.entries.map((e) => ({ ...e, id: 'en-new', category_id: 'cat-new' }));
  other.categories = [{ id: 'cat-new', name: 'Restored', sort_order: 9 }];
  other.links = [];
  return other;
};

/** The trade the open form saved, with every screenshot it was given. */
function openedWithShots(after: Journal): void {
  const opened = after.trades.find((t) => t.entry_reason === 'Opened with two charts');
  expect(opened).toBeDefined();
  expect(after.shots.filter((s) => s.trade_id === opened!.id).map((s) => s.stage)).toEqual(['open', 'open']);
}

/** The trade the close form closed, with every proof screenshot it was given. */
function closedWithShots(after: Journal): void {
  expect(after.trades.find((t) => t.id === 'tr-open')?.status).toBe('closed');
  expect(after.shots.filter((s) => s.trade_id === 'tr-open').map((s) => s.stage)).toEqual(['close', 'close']);
}

/** The rich journal with an open trade to close. */
function withOpenTrade(): Journal {
  const j = richJournal();
  j.trades.unshift(
    testTrade('tr-open', {
      status: 'open',
      close_time: null,
      exit: null,
      pnl_usd: null,
      result: null,
      r_multiple: null,
      reflection: null,
      followed_rules: null,
    }),
  );
  return j;
}

const OPERATIONS: [
  name: string,
  initial: () => Journal | null,
  op: Operation,
  /** What the journal holds once the operation has run to its end, beyond differing from before. */
  holds?: (after: Journal) => void,
][] = [
  ['delete an account with trades', richJournal, (s) => s.deleteAccount('acc-2')],
  ['delete a trade', richJournal, (s) => s.deleteTrade('tr-3')],
  [
    'delete one screenshot',
    richJournal,
    async (s) => {
      const [shot] = await s.listScreenshots(['tr-3']);
      return s.deleteScreenshot(shot);
    },
  ],
  ['delete a library entry', richJournal, (s) => s.deleteEntry('en-1')],
  ['delete a category', richJournal, (s) => s.deleteCategory('cat-1')],
  ['clear the demo data', richJournal, (s) => s.clearDemo()],
  [
    'restore a backup',
    richJournal,
    async (s) => {
      const source = storeOver(memoryFiles(folderOf(backupOfAnother())), backupOfAnother);
      return s.restore(await source.exportAll());
    },
  ],
  ['first start', () => null, (s) => s.ensureSeed()],
  [
    'open a trade with screenshots',
    richJournal,
    (s) =>
      s.openTrade(openFields('acc-1', { instrument_id: 'ins-1', entry_reason: 'Opened with two charts' }), [
        imageFile('entry.png'),
        imageFile('higher-frame.jpg', 'image/jpeg', [4, 5]),
      ]),
    openedWithShots,
  ],
  [
    'close a trade with screenshots',
    withOpenTrade,
    (s) =>
      s.closeTrade('tr-open', closeLog({ close_time: '2024-03-04T10:00:00.000Z', exit: 2058.25, pnl_usd: 76.8 }), [
        imageFile('exit.png'),
        imageFile('after.jpg', 'image/jpeg', [4, 5]),
      ]),
    closedWithShots,
  ],
  [
    'import trades',
    richJournal,
    (s) =>
      s.importTrades([
        {
          ...testTrade('ignored', {
            source: 'import',
            external_id: 'T-1',
            needs_reflection: true,
            reason_pending: true,
          }),
        },
      ] as never),
  ],
];

describe('a save stopped after any file change', () => {
  let counter = 0;
  beforeEach(() => {
    // Records made during the operation carry the clock's time: the same in every run.
    vi.useFakeTimers({ now: new Date(NOW), toFake: ['Date'] });
    vi.spyOn(globalThis.crypto, 'randomUUID').mockImplementation(() => {
      counter += 1;
      return `00000000-0000-4000-8000-${String(counter).padStart(12, '0')}` as `${string}-${string}-${string}-${string}-${string}`;
    });
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it.each(OPERATIONS)(
    '%s: the next start shows the journal before or after, whole',
    async (_name, initial, op, holds) => {
      // A first start writes a starter journal, which never holds screenshots.
      const starter = () => ({ ...richJournal(), shots: [] });
      const start = folderOf(initial());
      counter = 0;
      const before = (await startAfresh(new Map(Object.entries(start)), starter)).journal;

      counter = 0;
      const whole = memoryFiles({ ...start });
      const wholeStore = storeOver(whole, starter);
      await wholeStore.ensureSeed();
      await op(wholeStore);
      counter = 0;
      const { journal: after, files: afterFiles } = await startAfresh(whole.entries, starter);
      // Run to its end, an operation leaves no image behind whose row it removed.
      expect(imagesWithoutRow(after, afterFiles)).toEqual([]);
      // A first start ends as it began (the starter journal); every other operation changes something.
      if (initial()) expect(comparable(after)).not.toBe(comparable(before));
      holds?.(after);

      let sawBefore = false;
      let sawAfter = false;
      for (let limit = 0; ; limit += 1) {
        counter = 0;
        const files = memoryFiles({ ...start });
        const run = stoppingAfter(files, limit);
        const store = storeOver(run.adapter, starter);
        try {
          await store.ensureSeed();
          await op(store);
        } catch (error) {
          if (!run.stopped()) throw error;
        }
        counter = 0;
        const { journal: next, files: restarted } = await startAfresh(files.entries, starter);
        expect(danglingReferences(next), `stopped after ${limit} changes`).toEqual([]);
        expect(rowsWithoutImage(next, restarted), `stopped after ${limit} changes`).toEqual([]);
        const state = comparable(next);
        expect([comparable(before), comparable(after)], `stopped after ${limit} changes`).toContain(state);
        sawBefore ||= state === comparable(before);
        sawAfter ||= state === comparable(after);
        if (!run.stopped()) break;
        expect(limit).toBeLessThan(200);
      }
      expect(sawAfter).toBe(true);
      if (initial()) expect(sawBefore).toBe(true);
    },
    120_000,
  ); // every stop point is a whole start: many small ones
});

describe('files a start rewrites', () => {
  it("keeps a hand-added column in a copy beside the day's backup, which it never overwrites", async () => {
    const folder = folderOf(testJournal());
    const [header, ...rows] = (folder['accounts.csv'] as string).split('\r\n');
    const edited = [`${header},my_column`, ...rows.filter(Boolean).map((r) => `${r},my own words`), ''].join('\r\n');
    const files = memoryFiles({ ...folder, 'accounts.csv': edited });
    // Today's backup exists already: the copy must not go over it.
    files.entries.set(`backups/${TODAY}/accounts.csv`, 'older copy');
    await storeOver(files, testJournal).ensureSeed();
    expect(files.entries.get('accounts.csv')).not.toContain('my own words');
    expect(files.entries.get(`backups/${TODAY}/accounts.csv`)).toBe('older copy');
    const copies = [...files.entries.keys()].filter((k) => k.includes('before-rewrite'));
    expect(copies).toEqual([`backups/${TODAY}/accounts.before-rewrite-080000.csv`]);
    expect(files.entries.get(copies[0])).toBe(edited);
  });

  it("makes no copy of files already in the program's own form", async () => {
    const files = memoryFiles(folderOf(testJournal()));
    await storeOver(files, testJournal).ensureSeed();
    expect([...files.entries.keys()].filter((k) => k.includes('before-rewrite'))).toEqual([]);
  });
});

/** A save record holding `files`, as the save writer writes one. */
const record = (files: [string, string][]) => JSON.stringify({ files });
const journalTexts = (files: MemoryFiles) => JOURNAL_FILES.map((file) => files.entries.get(file));

describe('the save record', () => {
  const ASIDE = 'pending-save.damaged-20240305-080000.json';
  const setAside = (reason: string) =>
    `An interrupted save could not be finished: ${reason}. Your journal files were left as they are; the save's record was set aside as ${ASIDE} in the journal folder.`;
  const accounts = () => Object.fromEntries(serializeJournal(testJournal()))['accounts.csv'];
  const trades = () => Object.fromEntries(serializeJournal(testJournal()))['trades.csv'];
  const bytesOf = (value: string | Uint8Array | undefined) =>
    typeof value === 'string' ? new TextEncoder().encode(value) : (value ?? new Uint8Array());

  test.each<[string, () => string | Uint8Array, string]>([
    ['cut off', () => record([['trades.csv', 'id\r\n']]).slice(0, 20), 'it is not a save record'],
    ['not UTF-8 text', () => new Uint8Array([0x7b, 0xe2, 0x82, 0x7d]), 'it is not UTF-8 text'],
    [
      'naming a file outside the journal',
      () =>
        record([
          ['../outside.csv', 'x'],
          ['trades.csv', 'id\r\n'],
        ]),
      'it names ../outside.csv, which is not a journal file',
    ],
    [
      'holding an accounts.csv that does not read',
      () => record([['accounts.csv', accounts().replace(/\r\n$/, '\r\n"never closed\r\n')]]),
      'the accounts.csv in it does not read (accounts.csv: unterminated quote)',
    ],
    [
      'holding a trades.csv with a row that does not read',
      () => record([['trades.csv', trades().replace(',2050.5,', ',not a price,')]]),
      'the trades.csv in it does not read (trades.csv row 2, entry is not a number ("not a price"))',
    ],
    [
      'holding settings that are not an object',
      () => record([['settings.json', '[1, 2]']]),
      'the settings.json in it does not read (settings.json: not a JSON object)',
    ],
  ])('%s is set aside unfinished, the journal left as it is, and the user told', async (_name, content, reason) => {
    const raw = content();
    const files = memoryFiles({ ...folderOf(testJournal()), [PENDING_SAVE_FILE]: raw });
    const before = journalTexts(files);
    const notices: string[] = [];
    const data = await storeOver(files, testJournal, notices).loadAll();
    expect(journalTexts(files)).toEqual(before);
    expect(data.trades).toHaveLength(testJournal().trades.length);
    expect(files.entries.has(PENDING_SAVE_FILE)).toBe(false);
    // Set aside byte for byte.
    expect(Buffer.compare(bytesOf(files.entries.get(ASIDE)), bytesOf(raw))).toBe(0);
    expect(files.entries.has('../outside.csv')).toBe(false);
    expect(notices).toEqual([setAside(reason)]);
  });

  it('is left in place and the start refused when it cannot be set aside', async () => {
    const folder = memoryFiles({ ...folderOf(testJournal()), [PENDING_SAVE_FILE]: '{"files": [' });
    const before = new Map(folder.entries);
    const files: FileAdapter = {
      ...folder,
      async write(name, data) {
        if (name.startsWith('pending-save.damaged-')) throw new Error(`${name}: Permission denied (os error 13)`);
        await folder.write(name, data);
      },
    };
    await expect(storeOver(files, testJournal).loadAll()).rejects.toThrow(
      `An interrupted save could not be finished: it is not a save record; and its record, ${PENDING_SAVE_FILE}, could not be set aside: ${ASIDE}: Permission denied (os error 13). Nothing was changed.`,
    );
    expect(folder.entries).toEqual(before);
  });

  it('that empties a table, as deleting the last account does, is finished with a copy of what it replaced', async () => {
    const emptied: Journal = {
      ...testJournal(),
      accounts: [],
      trades: [],
      notes: [],
      payouts: [],
      shots: [],
      tradeLinks: [],
    };
    const after = Object.fromEntries(serializeJournal(emptied));
    const folder = folderOf(testJournal());
    const changed = JOURNAL_FILES.filter((file) => after[file] !== folder[file]);
    const files = memoryFiles({ ...folder, [PENDING_SAVE_FILE]: record(changed.map((file) => [file, after[file]])) });
    const notices: string[] = [];
    const data = await storeOver(files, testJournal, notices).loadAll();
    expect(data.accounts).toEqual([]);
    expect(data.trades).toEqual([]);
    for (const file of changed) {
      const dot = file.lastIndexOf('.');
      const copy = `backups/${TODAY}/${file.slice(0, dot)}.before-finishing-save-080000${file.slice(dot)}`;
      expect(files.entries.get(copy), copy).toBe(folder[file]);
    }
    expect(notices).toEqual([
      `A save that was interrupted has been finished. The files it replaced were first copied to backups/${TODAY}/: ${changed
        .map((file) => file.replace(/\.(csv|json)$/, '.before-finishing-save-080000.$1'))
        .join(', ')}.`,
    ]);
  });

  it('is finished before the tables count: one it rewrites may be unreadable before, and is kept as it was', async () => {
    const saved = testJournal();
    saved.trades[0] = { ...saved.trades[0], notes: 'after the save' };
    const after = Object.fromEntries(serializeJournal(saved));
    // Cut off halfway through a character: not UTF-8 text, so the first read fails.
    const unreadable = new Uint8Array([0x69, 0x64, 0xe2, 0x82]);
    const files = memoryFiles({
      ...folderOf(testJournal()),
      'trades.csv': unreadable,
      [PENDING_SAVE_FILE]: record([['trades.csv', after['trades.csv']]]),
    });
    const data = await storeOver(files, testJournal).loadAll();
    expect(data.trades.find((t) => t.id === saved.trades[0].id)?.notes).toBe('after the save');
    expect(files.entries.get('trades.csv')).toBe(after['trades.csv']);
    expect(files.entries.get(`backups/${TODAY}/trades.before-finishing-save-080000.csv`)).toEqual(unreadable);
    expect(files.entries.has(PENDING_SAVE_FILE)).toBe(false);
  });

  it('copies nothing the interrupted save had already written', async () => {
    const saved = testJournal();
    saved.trades[0] = { ...saved.trades[0], notes: 'after the save' };
    const after = Object.fromEntries(serializeJournal(saved));
    const files = memoryFiles({
      ...folderOf(testJournal()),
      'trades.csv': after['trades.csv'],
      [PENDING_SAVE_FILE]: record([['trades.csv', after['trades.csv']]]),
    });
    const notices: string[] = [];
    await storeOver(files, testJournal, notices).loadAll();
    expect([...files.entries.keys()].filter((name) => name.includes('before-finishing-save'))).toEqual([]);
    expect(notices).toEqual([]);
  });
});

describe('a save record too large to read', () => {
  const MB = 1024 * 1024;
  /** What the start reads of the record: the bound it gave, and what came back. */
  type RecordRead = { maxBytes: number | undefined; outcome: 'too large' | 'bytes' | 'missing' };

  /** The folder, with every read of the record noted. */
  function watchingRecordReads(files: MemoryFiles) {
    const reads: RecordRead[] = [];
    const watch =
      <T>(read: (name: string, options?: ReadOptions) => Promise<T | null>) =>
      async (name: string, options?: ReadOptions) => {
        if (name !== PENDING_SAVE_FILE) return read(name, options);
        try {
          const value = await read(name, options);
          reads.push({ maxBytes: options?.maxBytes, outcome: value === null ? 'missing' : 'bytes' });
          return value;
        } catch (error) {
          if (error instanceof FileTooLargeError) reads.push({ maxBytes: options?.maxBytes, outcome: 'too large' });
          throw error;
        }
      };
    const adapter: FileAdapter = {
      ...files,
      readBytes: watch(files.readBytes),
      readText: watch(files.readText),
      readExactText: watch(files.readExactText),
    };
    return { adapter, reads };
  }

  /** The size the start measures the journal by. */
  const journalSize = (files: MemoryFiles) =>
    [MARKER_FILE, ...JOURNAL_FILES].reduce((sum, file) => {
      const text = files.entries.get(file);
      return sum + (typeof text === 'string' ? text.length : 0);
    }, 0);

  const leftInPlace = (size: string) =>
    `An interrupted save could not be finished: its record, ${PENDING_SAVE_FILE}, is ${size}, larger than any save of this journal, and was not read. Your journal files were left as they are; the record was left in the journal folder, and the next save replaces it. Remove it, or move it out of the folder to keep it.`;

  test.each<[string, boolean, () => string | Uint8Array]>([
    ['on the desktop', true, () => new Uint8Array(70 * MB)],
    ['in browser storage', false, () => '{'.padEnd(70 * MB, ' ')],
  ])(
    '%s: is never read whole, never finished nor set aside, and the journal opens as it is',
    async (_name, desktop, content) => {
      const raw = content();
      const folder = memoryFiles({ ...folderOf(testJournal()), [PENDING_SAVE_FILE]: raw }, desktop);
      const before = journalTexts(folder);
      const { adapter, reads } = watchingRecordReads(folder);
      const notices: string[] = [];
      const data = await storeOver(adapter, testJournal, notices).loadAll();
      expect(data.trades).toHaveLength(testJournal().trades.length);
      // Asked first within the allowance, then within the limit the journal's size gives; refused both times.
      expect(reads).toEqual([
        { maxBytes: RECORD_ALLOWANCE, outcome: 'too large' },
        { maxBytes: recordSizeLimit(journalSize(folder)), outcome: 'too large' },
      ]);
      // The journal files unchanged, the record where it was (the same object: never
      // rewritten), nothing set aside. Compared without a deep walk of its 70 MB.
      expect(journalTexts(folder)).toEqual(before);
      expect(folder.entries.get(PENDING_SAVE_FILE) === raw, 'the record left as it was').toBe(true);
      expect([...folder.entries.keys()].filter((name) => name.startsWith('pending-save'))).toEqual([PENDING_SAVE_FILE]);
      expect(notices).toEqual([leftInPlace('70 MB')]);
    },
    30_000,
  );

  it('over the allowance but within what a large journal allows, is read and finished', async () => {
    const saved = testJournal();
    saved.trades[0] = { ...saved.trades[0], notes: 'after the save' };
    const trades = Object.fromEntries(serializeJournal(saved))['trades.csv'];
    // Padded past the allowance by less than twice the journal: only the second read can take it.
    const raw = record([['trades.csv', trades]]).padEnd(RECORD_ALLOWANCE + trades.length, ' ');
    const folder = memoryFiles({ ...folderOf(testJournal()), [PENDING_SAVE_FILE]: raw });
    const { adapter, reads } = watchingRecordReads(folder);
    const data = await storeOver(adapter, testJournal).loadAll();
    expect(reads.map((r) => r.outcome)).toEqual(['too large', 'bytes']);
    expect(data.trades.find((t) => t.id === saved.trades[0].id)?.notes).toBe('after the save');
    expect(folder.entries.has(PENDING_SAVE_FILE)).toBe(false);
  }, 30_000);

  it('is replaced by the next save, stopped anywhere, and never finished over newer files', async () => {
    // An older record that a grown journal would let through: just over the limit of the
    // journal as it is, well within the limit once the next save has made trades.csv longer.
    const older = testJournal();
    older.trades[0] = { ...older.trades[0], notes: 'from the older record' };
    const olderTrades = Object.fromEntries(serializeJournal(older))['trades.csv'];
    const start = folderOf(testJournal());
    const limit = recordSizeLimit(journalSize(memoryFiles(start)));
    const planted = record([['trades.csv', olderTrades]]).padEnd(limit + 1, ' ');
    const longNote = 'n'.repeat(10_000);
    const notesOf = (j: Journal) => j.trades.find((t) => t.id === 'tr-1')?.notes;

    for (let stopAfter = 0; ; stopAfter += 1) {
      const files = memoryFiles({ ...start, [PENDING_SAVE_FILE]: planted });
      const run = stoppingAfter(files, stopAfter);
      const store = storeOver(run.adapter, testJournal);
      try {
        await store.loadAll();
        await store.updateTrade('tr-1', { notes: longNote });
      } catch (error) {
        if (!run.stopped()) throw error;
      }
      const notices: string[] = [];
      const next = await storeOver(files, testJournal, notices).loadAll();
      const notes = next.trades.find((t) => t.id === 'tr-1')?.notes;
      expect([notesOf(testJournal()), longNote], `stopped after ${stopAfter} changes`).toContain(notes);
      // Until the save's record has replaced it, the older record is still there, unread.
      if (files.entries.get(PENDING_SAVE_FILE) === planted) expect(notices).toEqual([leftInPlace('65 MB')]);
      if (!run.stopped()) {
        expect(notes).toBe(longNote);
        expect(files.entries.has(PENDING_SAVE_FILE)).toBe(false);
        break;
      }
      expect(stopAfter).toBeLessThan(20);
    }
  }, 60_000);
});
