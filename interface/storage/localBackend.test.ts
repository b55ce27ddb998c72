import { beforeEach, describe, expect, it, test, vi } from 'vitest';
import { browserFiles, type FileAdapter } from './files';
import { memoryFiles, patchingFiles, type MemoryFiles } from './testing/memoryFiles';
import { BACKUPS_KEPT } from './dailyBackup';
import {
  JOURNAL_FILES,
  LOCAL_TABLES,
  MARKER_FILE,
  parseTableText,
  readTableText,
  renderTable,
  renderTableFrom,
  serializeJournal,
  type LocalTable,
} from './folderFormat';
import { watchLoadNotices } from './loadNotices';
import { makeLocalAdapter } from './localBackend';
import { PENDING_SAVE_FILE } from './pendingSave';
import { T0, testJournal, testTrade } from './testing/journalFixture';
import type { Journal } from './journal';
import type { Trade } from '../domain';
import { makeStore } from './store';

/** Tests run without a page: the day's backup waits one turn, as for a page that shows the journal at once. */
const showNow = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

const TODAY = '2024-03-05';
const NOW = '2024-03-05T08:00:00.000Z';

/**
 * Records every write of a journal file and can make writes of chosen names fail.
 * The save record of a several-file save is left out of `writes`: its own tests check it.
 */
function watched(files: MemoryFiles) {
  const writes: string[] = [];
  const failing = new Map<string, string>();
  const adapter: FileAdapter = {
    ...files,
    async write(name, data) {
      const failure = failing.get(name);
      if (failure !== undefined) throw new Error(failure);
      if (name !== PENDING_SAVE_FILE) writes.push(name);
      await files.write(name, data);
    },
  };
  return { adapter, writes, failing };
}

function adapterOver(files: FileAdapter, starter: () => Journal = testJournal) {
  return makeLocalAdapter({
    beforeBackup: showNow,
    files: () => files,
    starter,
    now: () => NOW,
    today: () => TODAY,
  });
}

/** Loads, then waits for the daily backup that the load leaves running. */
async function loadAndBackUp(local: ReturnType<typeof makeLocalAdapter>): Promise<Journal> {
  const journal = await local.load();
  await local.whenBackedUp();
  return journal;
}

/** A folder holding the fixture journal in canonical form. */
function canonicalFolder(journal = testJournal()): MemoryFiles {
  const files = memoryFiles({ 'journal.json': '{}\n' });
  for (const [file, text] of serializeJournal(journal)) files.entries.set(file, text);
  return files;
}

const table = (file: string): LocalTable => LOCAL_TABLES.find((t) => t.file === file)!;
const unreadable = (message: string) =>
  `Your journal files could not be read: ${message}. Nothing was changed. Fix that file, or copy it back from the "backups" folder.`;

describe('folder format', () => {
  it('writes every table with CR LF after each line, the header first, quoting only where needed', () => {
    const text = renderTable(table('trades.csv'), testJournal().trades);
    const lines = text.split('\r\n');
    expect(text.endsWith('\r\n')).toBe(true);
    expect(lines[0].split(',')).toHaveLength(37);
    expect(lines[1]).toContain(',2050.5,2045,2060,2058.25,0.1,0.7,76.8,1.41,win,London,bull,true,General,');
    expect(lines[1]).toContain(
      ',"{""h1_bias"":""bull"",""inside_session"":true,""sweep"":true,""bos"":true,""fvg"":false}",',
    );
    expect(text).toContain('," leading blank, ""quoted""\nand a second line ",');
    expect(renderTable(table('payouts.csv'), [])).toBe('id,account_id,date,amount,notes,created_at\r\n');
  });

  it('writes settings.json and journal.json two-space indented with a final line feed', async () => {
    const files = memoryFiles();
    await adapterOver(files).load();
    const settings = files.entries.get('settings.json') as string;
    expect(settings.startsWith('{\n  "session_windows": [\n    {\n      "name": "Asia",')).toBe(true);
    expect(settings).toContain('\n  "setups": [],\n');
    expect(settings.endsWith('\n  "dashboard_layouts": {}\n}\n')).toBe(true);
    expect(files.entries.get('journal.json')).toBe(
      `{\n  "app": "fernhollow",\n  "format": 1,\n  "created_at": "${NOW}"\n}\n`,
    );
  });

  it('reads back exactly what it writes', async () => {
    const journal = testJournal();
    const loaded = await adapterOver(canonicalFolder(journal)).load();
    expect(loaded).toEqual(journal);
  });

  it('keeps settings keys in default order, then extra keys, and completes missing ones', async () => {
    const files = canonicalFolder();
    files.entries.set('settings.json', '{"zeta":1,"display_tz":"UTC","setups":["A"]}');
    const adapter = adapterOver(files);
    const journal = await adapter.load();
    expect(journal.settings.display_tz).toBe('UTC');
    expect(journal.settings.mistake_tags).toContain('revenge');
    await adapter.persist(journal);
    const keys = Object.keys(JSON.parse(files.entries.get('settings.json') as string));
    expect(keys).toEqual([
      'session_windows',
      'active_account_id',
      'display_tz',
      'checklist_items',
      'setups',
      'mistake_tags',
      'dashboard_layouts',
      'zeta',
    ]);
  });
});

describe('strict reader', () => {
  const header = (file: string) =>
    table(file)
      .columns.map(([name]) => name)
      .join(',');

  test.each([
    [
      'an unterminated quote',
      'trades.csv',
      `${header('trades.csv')}\r\n"tr-1,acc-1\r\n`,
      'trades.csv: unterminated quote',
    ],
    [
      'missing required columns with a data row',
      'payouts.csv',
      'id,date,notes\r\npo-1,2024-01-01,\r\n',
      'payouts.csv: missing column(s) account_id, amount, created_at',
    ],
    [
      'an empty number',
      'library_categories.csv',
      'id,name,sort_order\r\nc1,A,\r\n',
      'library_categories.csv row 2, sort_order is empty',
    ],
    [
      'a word in a number column',
      'library_categories.csv',
      'id,name,sort_order\r\nc1,A,1\r\nc2,B,first\r\n',
      'library_categories.csv row 3, sort_order is not a number ("first")',
    ],
    [
      // Blank lines and line breaks inside quotes do not count as rows.
      'yes in a flag column, after a multi-line cell and a blank line',
      'library_entries.csv',
      `${header('library_entries.csv')}\r\ne1,T,,[],"line 1\r\nline 2",false,quillary,${T0},${T0}\r\n\r\ne2,T,,[],,yes,quillary,${T0},${T0}\r\n`,
      'library_entries.csv row 3, pinned is not true/false ("yes")',
    ],
    [
      'broken JSON',
      'library_entries.csv',
      `${header('library_entries.csv')}\r\ne1,T,,[oops,,false,quillary,${T0},${T0}\r\n`,
      'library_entries.csv row 2, tags is not valid JSON',
    ],
    [
      // Records are converted while the file is still being split: a quote left open
      // further down is still the failure reported.
      'a quote left open after an empty number',
      'library_categories.csv',
      'id,name,sort_order\r\nc1,A,\r\n"c2,B,1\r\n',
      'library_categories.csv: unterminated quote',
    ],
    [
      'a quote left open after missing columns',
      'payouts.csv',
      'id,date\r\npo-1,2024-01-01\r\n"po-2\r\n',
      'payouts.csv: unterminated quote',
    ],
    ['broken settings', 'settings.json', '{"setups": [', 'settings.json: '],
    ['settings that are not an object', 'settings.json', '[1, 2]', 'settings.json: not a JSON object'],
  ])('%s stops the load and writes nothing', async (_name, file, text, message) => {
    const files = canonicalFolder();
    files.entries.set(file, text);
    const before = new Map(files.entries);
    const error = await adapterOver(files)
      .load()
      .then(
        () => null,
        (e: Error) => e,
      );
    expect(error?.name).toBe('UserError');
    expect(error?.message.startsWith(`Your journal files could not be read: ${message}`)).toBe(true);
    expect(
      error?.message.endsWith('. Nothing was changed. Fix that file, or copy it back from the "backups" folder.'),
    ).toBe(true);
    expect(files.entries).toEqual(before);
  });

  it('refuses a table that is not UTF-8 instead of reading it with replacement characters', async () => {
    const files = canonicalFolder();
    const bytes = new TextEncoder().encode(files.entries.get('trades.csv') as string);
    bytes[bytes.length - 5] = 0xff;
    files.entries.set('trades.csv', bytes);
    const before = new Map(files.entries);
    await expect(adapterOver(files).load()).rejects.toThrow(unreadable('trades.csv is not valid UTF-8 text'));
    expect(files.entries).toEqual(before);
  });

  it('reads every cell of a column with few or many distinct texts', () => {
    const names = Array.from({ length: 900 }, (_, i) => (i % 3 === 0 ? `Name ${i % 400}` : i % 3 === 1 ? 'Same' : ''));
    const text = ['id,name,sort_order', ...names.map((name, i) => `c${i},${name},${i}`), ''].join('\r\n');
    const read = parseTableText(table('library_categories.csv'), text);
    expect(read.map((r) => r.name)).toEqual(names);
    expect(read.map((r) => r.id)).toEqual(names.map((_, i) => `c${i}`));
  });

  it('reads a header-only table with missing columns as empty', () => {
    expect(parseTableText(table('trades.csv'), 'id,entry\r\n')).toEqual([]);
    expect(parseTableText(table('trades.csv'), '')).toEqual([]);
  });

  it('reads added columns as their default only when the column is absent', () => {
    const columns = table('accounts.csv').columns.map(([name]) => name);
    const withoutPhase = columns.filter((name) => name !== 'phase');
    const row = (names: string[]) =>
      names.map((name) => (name === 'id' ? 'a1' : name === 'phase' ? '' : cellFor(name))).join(',');
    const absent = parseTableText(table('accounts.csv'), `${withoutPhase.join(',')}\r\n${row(withoutPhase)}\r\n`);
    const empty = parseTableText(table('accounts.csv'), `${columns.join(',')}\r\n${row(columns)}\r\n`);
    expect(absent[0].phase).toBe('funded');
    expect(empty[0].phase).toBe('');
  });

  it('uses the later of two columns of one name, ignores unknown columns and reads short rows as empty', () => {
    const rows = parseTableText(
      table('payouts.csv'),
      ' id ,account_id,date,amount,extra,amount,notes,created_at\r\np1,a1,2024-01-01,1,x,25.5\r\n',
    );
    expect(rows).toEqual([
      { id: 'p1', account_id: 'a1', date: '2024-01-01', amount: 25.5, notes: null, created_at: '' },
    ]);
  });
});

/** A plausible cell for an account column, so only the column under test varies. */
function cellFor(name: string): string {
  const sample = testJournal().accounts[0] as unknown as Record<string, unknown>;
  const value = sample[name];
  return value === null || value === undefined ? '' : String(value);
}

describe('knowing a table is already in the written form', () => {
  const payouts = table('payouts.csv');
  const trades = table('trades.csv');
  const written = (t: LocalTable, records: readonly object[]) => renderTable(t, records);
  const payoutText = written(payouts, [
    { id: 'po-1', account_id: 'acc-1', date: '2024-03-10', amount: 800, notes: null, created_at: T0 },
    { id: 'po-2', account_id: 'acc-1', date: '2024-03-11', amount: -12.5, notes: 'a, "b"', created_at: T0 },
    { id: 'po-3', account_id: 'acc-2', date: '2024-03-12', amount: 0.1, notes: ' x', created_at: T0 },
  ]);
  const tradeText = written(trades, [
    testTrade('tr-1'),
    testTrade('tr-2', { notes: 'line one\nline two', mistake_tags: ['late', 'size'] }),
    testTrade('tr-3', { result: null }),
    // A line without quotes.
    testTrade('tr-4', { entry_reason: 'plain', checklist: {}, reflection: 'fine', mistake_tags: [] }),
  ]);

  /** The text with one cell of its first line without quotes set to `cell`. */
  const withCell = (t: LocalTable, text: string, column: string, cell: string) => {
    const lines = text.split('\r\n');
    const at = lines.findIndex((line, i) => i > 0 && line !== '' && !line.includes('"'));
    const cells = lines[at].split(',');
    cells[t.columns.findIndex(([name]) => name === column)] = cell;
    lines[at] = cells.join(',');
    return lines.join('\r\n');
  };

  // Each text is read; the reader must say "already written" exactly when writing the
  // records back gives the same text (less a byte-order mark).
  const cases: [string, LocalTable, string][] = [
    ['as written', payouts, payoutText],
    ['as written, with quoted cells and JSON', trades, tradeText],
    ['header only', payouts, written(payouts, [])],
    ['an empty file', payouts, ''],
    ['a byte-order mark', payouts, '\uFEFF' + payoutText],
    ['LF line ends', payouts, payoutText.replace(/\r\n/g, '\n')],
    ['one LF line end', payouts, payoutText.replace('\r\npo-2', '\npo-2')],
    ['no line end after the last row', payouts, payoutText.slice(0, -2)],
    ['a blank line between rows', payouts, payoutText.replace('\r\npo-2', '\r\n\r\npo-2')],
    ['a blank line at the end', payouts, payoutText + '\r\n'],
    ['a number with a trailing zero', payouts, payoutText.replace(',800,', ',800.0,')],
    ['a number with a plus sign', payouts, payoutText.replace(',800,', ',+800,')],
    ['a number with blanks', payouts, payoutText.replace(',800,', ', 800,')],
    ['quotes a plain cell needs not', payouts, payoutText.replace(',acc-2,', ',"acc-2",')],
    ['an unquoted blank at a cell end', payouts, payoutText.replace(',acc-2,', ',acc-2 ,')],
    ['a quoted cell in another row of a quoted line', payouts, payoutText.replace('po-2,acc-1', 'po-2,"acc-1"')],
    ['a number in quotes', payouts, payoutText.replace(',800,', ',"800",')],
    ['an empty cell in quotes', payouts, payoutText.replace(',800,,', ',800,"",')],
    ['a cell quoted in part', payouts, payoutText.replace('"a, ""b"""', '"a, ""b"""x')],
    ['TRUE for true', trades, tradeText.replace(',true,', ',TRUE,')],
    ['an empty always-false cell', trades, withCell(trades, tradeText, 'reason_pending', '')],
    ['an empty optional number', trades, withCell(trades, tradeText, 'exit', '')],
    ['JSON without quotes, spaced out', trades, withCell(trades, tradeText, 'mistake_tags', '[ ]')],
    ['JSON spaced out', trades, tradeText.replace('"[""late"",""size""]"', '"[""late"", ""size""]"')],
    ['columns in another order', payouts, payoutText.replace('id,account_id', 'account_id,id')],
    ['an extra cell on a row', payouts, payoutText.replace(/(po-1[^\r]*)\r\n/, '$1,extra\r\n')],
    ['an unknown column', payouts, payoutText.replace('\r\n', ',extra\r\n')],
    ['CR line ends', payouts, payoutText.replace(/\r\n/g, '\r')],
  ];

  test.each(cases)('%s', (_name, t, text) => {
    const read = readTableText(t, text);
    const body = text.replace(/^\uFEFF/, '');
    expect(read.canonical !== null).toBe(written(t, read.records) === body);
    if (read.canonical) {
      expect(read.canonical.text).toBe(body);
      // The text serves as the last render: what is built on it is what a full render gives.
      const changed = read.records.length ? [...read.records.slice(1), { ...read.records[0] }] : [];
      expect(renderTableFrom(t, read.canonical, changed).text).toBe(written(t, changed));
    }
  });

  it('renders only the records that changed after a start on a written table', () => {
    const read = readTableText(trades, tradeText);
    const seed = read.canonical!;
    const cases: [string, object[]][] = [
      ['one replaced', read.records.map((r, i) => (i === 1 ? { ...r, notes: 'new' } : r))],
      ['one added', [read.records[0], testTrade('tr-new'), ...read.records.slice(1)]],
      ['one removed', [read.records[0], ...read.records.slice(2)]],
    ];
    for (const [name, records] of cases) {
      const next = renderTableFrom(trades, seed, records);
      expect(next.text, name).toBe(renderTable(trades, records));
      // Every record kept in place still points into the text as read.
      const fresh = next.sources.filter((source) => source !== seed.text);
      expect(fresh.length, name).toBe(name === 'one removed' ? 0 : 1);
    }
  });

  it('finds both answers among the cases', () => {
    const answers = new Set(cases.map(([, t, text]) => readTableText(t, text).canonical !== null));
    expect(answers).toEqual(new Set([true, false]));
  });

  it('starts on a written folder without rendering a table, and the first save writes only the change', async () => {
    const files = canonicalFolder();
    const { adapter, writes } = watched(files);
    const local = adapterOver(adapter);
    const journal = await loadAndBackUp(local);
    expect(writes.filter((name) => name.includes('before-rewrite'))).toEqual([]);
    writes.length = 0;
    journal.trades = [...journal.trades.slice(1), { ...journal.trades[0], notes: 'changed' }];
    await local.persist(journal);
    expect(writes).toEqual(['trades.csv']);
    expect(files.entries.get('trades.csv')).toBe(renderTable(trades, journal.trades));
  });
});

describe('loading', () => {
  it('creates the starter journal in an empty folder: the eleven files, then the marker, and no backup', async () => {
    const files = memoryFiles();
    const { adapter, writes } = watched(files);
    const local = adapterOver(adapter);
    const journal = await local.load();
    expect(journal).toEqual(testJournal());
    expect(writes).toEqual([...JOURNAL_FILES, 'journal.json']);
    writes.length = 0;
    await local.persist(journal);
    expect(writes).toEqual([]);
  });

  it("through the store: a second start writes nothing but the day's backup", async () => {
    const files = memoryFiles();
    const first = watched(files);
    await makeStore(adapterOver(first.adapter)).ensureSeed();
    expect(first.writes).toEqual([...JOURNAL_FILES, 'journal.json']);
    const second = watched(files);
    const local = adapterOver(second.adapter);
    await makeStore(local).ensureSeed();
    await local.whenBackedUp();
    expect(second.writes).toEqual(JOURNAL_FILES.map((f) => `backups/${TODAY}/${f}`));
  });

  it('fails the first start with the adapter text when a file cannot be written', async () => {
    const { adapter, failing } = watched(memoryFiles());
    failing.set('accounts.csv', 'accounts.csv: Permission denied (os error 13)');
    await expect(adapterOver(adapter).load()).rejects.toThrow('accounts.csv: Permission denied (os error 13)');
  });

  it('gives an empty journal for a folder with only journal.json; the first save writes every file', async () => {
    const { adapter, writes } = watched(memoryFiles({ 'journal.json': '{}\n' }));
    const local = adapterOver(adapter);
    const journal = await local.load();
    expect(journal.accounts).toEqual([]);
    expect(journal.trades).toEqual([]);
    writes.length = 0;
    await local.persist(journal);
    expect(writes).toEqual(JOURNAL_FILES);
  });

  it('writes the marker when it is missing or empty', async () => {
    const files = canonicalFolder();
    files.entries.set('journal.json', '');
    await adapterOver(files).load();
    expect(JSON.parse(files.entries.get('journal.json') as string)).toEqual({
      app: 'fernhollow',
      format: 1,
      created_at: NOW,
    });
  });

  it('rewrites a folder from elsewhere in canonical form once, then leaves it alone', async () => {
    const canonical = canonicalFolder();
    const files = canonicalFolder();
    const trades = files.entries.get('trades.csv') as string;
    // Byte-order mark, LF line ends, TRUE, 1.50 and needless quotes, plus a column we do not know.
    const foreign =
      '\uFEFF' + trades.replace(/\r\n(?=[^\n]*$)|\r\n/g, '\n').replace(',true,General,', ',TRUE,"General",');
    files.entries.set(
      'trades.csv',
      foreign.replace('id,account_id', 'id,unknown_col,account_id').replace(/\ntr-(\d),/g, '\ntr-$1,junk,'),
    );
    files.entries.set('payouts.csv', (files.entries.get('payouts.csv') as string).replace(',800,', ',800.00,'));
    const { adapter, writes } = watched(files);
    const local = adapterOver(adapter);
    const journal = await local.load();
    expect(journal).toEqual(testJournal());
    writes.length = 0;
    await local.persist(journal);
    expect(writes).toEqual(['trades.csv', 'payouts.csv']);
    expect(files.entries.get('trades.csv')).toBe(canonical.entries.get('trades.csv'));
    expect(files.entries.get('payouts.csv')).toBe(canonical.entries.get('payouts.csv'));
    writes.length = 0;
    await local.persist(journal);
    expect(writes).toEqual([]);
  });
});

describe('saving', () => {
  it('writes only the files whose text changed', async () => {
    const { adapter, writes } = watched(canonicalFolder());
    const local = adapterOver(adapter);
    const journal = await local.load();
    writes.length = 0;
    journal.trades = [testTrade('tr-1', { notes: 'changed' }), ...journal.trades.slice(1)];
    await local.persist(journal);
    expect(writes).toEqual(['trades.csv']);
  });

  it("sends a large table's changed bytes only, and the whole text over a file changed on disk", async () => {
    const big = testJournal();
    big.trades = Array.from({ length: 800 }, (_, i) => testTrade(`tr-${i}`, { notes: `note ${i}` }));
    const files = patchingFiles(canonicalFolder(big));
    const local = adapterOver(files);
    // The stamps are taken once the journal shows, as the day's backup is.
    const journal = await loadAndBackUp(local);
    journal.trades = journal.trades.map((t, i) => (i === 400 ? { ...t, notes: 'closed with a log' } : t));
    await local.persist(journal);
    expect(files.patches).toHaveLength(1);
    // Found from the lines the render reused, not by comparing the two texts.
    expect(files.planned).toEqual(files.patches);
    expect(files.patches[0].middle).toContain('closed with a log');
    // The changed trade's line alone travels.
    expect(files.patches[0].middle.split('\r\n')).toHaveLength(2);
    expect(files.entries.get('trades.csv')).toBe(renderTable(table('trades.csv'), journal.trades));

    // Another program changes the file: the next save does not patch what it never saw.
    files.entries.set('trades.csv', `${files.entries.get('trades.csv') as string}x`);
    journal.trades = [...journal.trades, testTrade('tr-new')];
    await local.persist(journal);
    expect(files.patches).toHaveLength(1);
    expect(files.entries.get('trades.csv')).toBe(renderTable(table('trades.csv'), journal.trades));
    // What that save wrote is known again: the one after patches.
    journal.trades = journal.trades.slice(1);
    await local.persist(journal);
    expect(files.patches).toHaveLength(2);
    expect(files.planned).toEqual(files.patches);
    expect(files.entries.get('trades.csv')).toBe(renderTable(table('trades.csv'), journal.trades));
  });

  it('hands out records frozen, and still writes a record of its caller that was changed in place', async () => {
    const files = canonicalFolder();
    const { adapter, writes } = watched(files);
    const local = adapterOver(adapter);
    const journal = await local.load();
    expect(() => {
      journal.trades[1].notes = 'edited in place';
    }).toThrow(TypeError);
    expect(Object.isFrozen(journal.trades[1].checklist)).toBe(true);
    expect(Object.isFrozen(journal.trades[1].mistake_tags)).toBe(true);
    journal.trades = journal.trades.map((t, i) => (i === 1 ? { ...t } : t));
    journal.accounts = [{ ...journal.accounts[0] }, ...journal.accounts.slice(1)];
    await local.persist(journal);
    writes.length = 0;
    journal.trades[1].notes = 'edited in place';
    journal.accounts[0].archived = true;
    await local.persist({ ...journal, trades: journal.trades.slice() });
    expect(writes).toEqual(['accounts.csv', 'trades.csv']);
    expect(files.entries.get('trades.csv')).toContain(',edited in place,');
  });

  it('renders a table from its last render exactly as from scratch, whatever changed', () => {
    const trades = table('trades.csv');
    const base = Array.from({ length: 40 }, (_, i) =>
      testTrade(`t${i}`, { notes: i % 4 === 0 ? `note ${i}, "quoted"` : null }),
    );
    const frozen = base.map((t) => Object.freeze({ ...t }));
    const changes: [string, (list: Trade[]) => Trade[]][] = [
      ['nothing', (l) => l],
      ['one replaced', (l) => l.map((t, i) => (i === 7 ? { ...t, notes: 'new' } : t))],
      ['added at the front', (l) => [testTrade('new-1'), testTrade('new-2'), ...l]],
      ['added at the end', (l) => [...l, testTrade('new-3')]],
      ['every third removed', (l) => l.filter((_, i) => i % 3 !== 1)],
      ['a long run removed', (l) => [...l.slice(0, 5), ...l.slice(30)]],
      ['reversed', (l) => l.slice().reverse()],
      ['emptied', () => []],
    ];
    for (const records of [base, frozen]) {
      let last = renderTableFrom(trades, undefined, records);
      let current: Trade[] = records;
      for (const [name, change] of changes) {
        current = change(current);
        last = renderTableFrom(trades, last, current);
        expect(last.text, name).toBe(renderTable(trades, current));
      }
    }
    // A record changed in place (not frozen) is rendered again, not taken from the last text.
    const mutable = base.map((t) => ({ ...t }));
    const first = renderTableFrom(trades, undefined, mutable);
    mutable[3].notes = 'edited in place';
    expect(renderTableFrom(trades, first, mutable).text).toBe(renderTable(trades, mutable));
  });

  it('tells the failing file, keeps the save record, and writes that file again at the next save', async () => {
    const files = memoryFiles({ 'journal.json': '{}\n' });
    const { adapter, writes, failing } = watched(files);
    const local = adapterOver(adapter);
    const journal = await local.load();
    journal.accounts = testJournal().accounts;
    journal.trades = testJournal().trades;
    journal.payouts = testJournal().payouts;
    failing.set('trades.csv', 'trades.csv: Permission denied (os error 13)');
    await expect(local.persist(journal)).rejects.toThrow(
      'Could not save trades.csv: trades.csv: Permission denied (os error 13). If the file is open in Excel, close it and try again.',
    );
    // The other files of the save are written: the record finishes the save at a start.
    expect(writes.sort()).toEqual(JOURNAL_FILES.filter((f) => f !== 'trades.csv').sort());
    expect(files.entries.has(PENDING_SAVE_FILE)).toBe(true);
    failing.clear();
    writes.length = 0;
    await local.persist(journal);
    expect(writes).toEqual(['trades.csv']);
    expect(files.entries.has(PENDING_SAVE_FILE)).toBe(false);
  });

  it('writes the files of a save side by side once its record is written, and removes the record after all', async () => {
    const files = memoryFiles();
    const events: string[] = [];
    let open!: () => void;
    const gate = new Promise<void>((resolve) => (open = resolve));
    const adapter: FileAdapter = {
      ...files,
      async write(name, data) {
        events.push(`start ${name}`);
        // The record goes through at once; each journal file waits until every one has started.
        if (name !== PENDING_SAVE_FILE) await gate;
        await files.write(name, data);
        events.push(`end ${name}`);
      },
      async remove(name) {
        events.push(`remove ${name}`);
        await files.remove(name);
      },
    };
    const local = adapterOver(adapter, () => testJournal());
    const loading = local.load();
    await vi.waitFor(() => expect(events.filter((e) => e.startsWith('start ')).length).toBe(13));
    expect(events.slice(0, 2)).toEqual([`start ${PENDING_SAVE_FILE}`, `end ${PENDING_SAVE_FILE}`]);
    expect(events.slice(2).sort()).toEqual([MARKER_FILE, ...JOURNAL_FILES].map((f) => `start ${f}`).sort());
    open();
    await loading;
    expect(events.at(-1)).toBe(`remove ${PENDING_SAVE_FILE}`);
    expect(events.filter((e) => e.startsWith('end '))).toHaveLength(13);
  });

  it('refuses to write a value the reader would refuse, and writes nothing of that file', async () => {
    const { adapter, writes } = watched(canonicalFolder());
    const local = adapterOver(adapter);
    const journal = await local.load();
    writes.length = 0;
    journal.trades = [testTrade('tr-1', { pnl_usd: Number.NaN }), ...journal.trades.slice(1)];
    journal.payouts = [];
    await expect(local.persist(journal)).rejects.toThrow(
      'Could not save trades.csv: row 2 (id tr-1), pnl_usd is not a number ("NaN")',
    );
    expect(writes).toEqual([]);
  });
});

describe('daily backups', () => {
  const days = (n: number, from = 1) =>
    Array.from({ length: n }, (_, i) => `2024-02-${String(from + i).padStart(2, '0')}`);

  function withBackups(names: string[]): MemoryFiles {
    const files = canonicalFolder();
    for (const name of names) files.entries.set(`backups/${name}/trades.csv`, 'old');
    return files;
  }

  const backupDays = (files: MemoryFiles) =>
    [...new Set([...files.entries.keys()].filter((k) => k.startsWith('backups/')).map((k) => k.split('/')[1]))].sort();

  it('copies the files as read, without journal.json, at the first load of a day', async () => {
    const files = canonicalFolder();
    files.entries.set('trades.csv', '\uFEFF' + (files.entries.get('trades.csv') as string));
    files.entries.delete('screenshots.csv');
    const read = new Map(files.entries);
    await loadAndBackUp(adapterOver(files));
    const copied = [...files.entries.keys()].filter((k) => k.startsWith(`backups/${TODAY}/`));
    expect(copied).toEqual(JOURNAL_FILES.filter((f) => f !== 'screenshots.csv').map((f) => `backups/${TODAY}/${f}`));
    expect(files.entries.get(`backups/${TODAY}/trades.csv`)).toBe(read.get('trades.csv'));
  });

  it('takes no second copy on the same day', async () => {
    const files = withBackups([TODAY]);
    const { adapter, writes } = watched(files);
    await loadAndBackUp(adapterOver(adapter));
    expect(writes).toEqual([]);
  });

  test.each([
    ['15 older days: today is added and the two oldest go', days(15), [...days(13, 3), TODAY]],
    ['15 days including today: the oldest goes', [...days(14), TODAY], [...days(13, 2), TODAY]],
    ['few days: nothing goes', days(3), [...days(3), TODAY]],
  ])('%s', async (_name, existing, kept) => {
    const files = withBackups([...existing, 'old', '2024-2-1', 'notes.txt']);
    await loadAndBackUp(adapterOver(files));
    expect(backupDays(files)).toEqual([...kept, '2024-2-1', 'notes.txt', 'old'].sort());
    expect(kept).toHaveLength(Math.min(BACKUPS_KEPT, kept.length));
  });

  it('shows the journal before the copy is written: the load resolves while its writes wait', async () => {
    const files = canonicalFolder();
    const held: (() => void)[] = [];
    const slow: FileAdapter = {
      ...files,
      async write(name, data) {
        // The copies of files a save will rewrite are made before the load ends; the day's copy after.
        if (name.startsWith('backups/') && !name.includes('before-rewrite')) {
          await new Promise<void>((resolve) => held.push(resolve));
        }
        await files.write(name, data);
      },
    };
    const local = adapterOver(slow);
    // A day's copy is of the texts as read, even when a save rewrites a file before it is written.
    files.entries.set('trades.csv', (files.entries.get('trades.csv') as string).replace(/\r\n/g, '\n'));
    const read = files.entries.get('trades.csv');
    const journal = await local.load();
    expect(journal).toEqual(testJournal());
    await local.persist(journal);
    expect(files.entries.get('trades.csv')).not.toBe(read);

    let backedUp = false;
    void local.whenBackedUp().then(() => (backedUp = true));
    for (let copied = 0; copied < JOURNAL_FILES.length; copied += 1) {
      await vi.waitFor(() => expect(held).toHaveLength(1));
      expect(backedUp).toBe(false);
      held.shift()!();
    }
    await local.whenBackedUp();
    expect(files.entries.get(`backups/${TODAY}/trades.csv`)).toBe(read);
  });

  test.each([
    ['the listing', 'list', 'backups: Permission denied (os error 13)'],
    ['a copy', 'write', 'backups/2024-03-05/trades.csv: No space left on device (os error 28)'],
    ['removing an old day', 'removeDir', 'backups/2024-02-01: Permission denied (os error 13)'],
  ] as const)('reports a failure of %s and still opens the journal', async (_name, member, text) => {
    const files = withBackups(days(15));
    const broken: FileAdapter = {
      ...files,
      async list(dir) {
        if (member === 'list') throw new Error(text);
        return files.list(dir);
      },
      async write(name, data) {
        if (member === 'write' && name === 'backups/2024-03-05/trades.csv') throw new Error(text);
        await files.write(name, data);
      },
      async removeDir(dir) {
        if (member === 'removeDir' && dir === 'backups/2024-02-01') throw new Error(text);
        await files.removeDir(dir);
      },
    };
    const reported: string[] = [];
    const local = makeLocalAdapter({
      beforeBackup: showNow,
      files: () => broken,
      now: () => NOW,
      today: () => TODAY,
      onNotice: (message) => reported.push(message),
    });
    await expect(loadAndBackUp(local)).resolves.toEqual(testJournal());
    expect(reported).toEqual([`Today's backup of the journal could not be made: ${text}`]);
    // Retention still runs past a failed copy or removal; without a listing nothing is touched.
    const kept =
      member === 'list'
        ? days(15)
        : member === 'write'
          ? [...days(13, 3), TODAY]
          : ['2024-02-01', ...days(13, 3), TODAY];
    expect(backupDays(files)).toEqual(kept);
  });

  it('tells a backup failure that came before anyone listened to the first listener', async () => {
    const files = canonicalFolder();
    const broken: FileAdapter = {
      ...files,
      async list() {
        throw new Error('backups: Permission denied (os error 13)');
      },
    };
    const local = makeLocalAdapter({
      beforeBackup: showNow,
      files: () => broken,
      now: () => NOW,
      today: () => TODAY,
    });
    await loadAndBackUp(local);
    const heard: string[] = [];
    const stop = watchLoadNotices((message) => heard.push(message));
    stop();
    watchLoadNotices((message) => heard.push(message))();
    expect(heard).toEqual([
      "Today's backup of the journal could not be made: backups: Permission denied (os error 13)",
    ]);
  });
});

describe('browser storage', () => {
  let store: Map<string, string>;
  let quota: number;

  beforeEach(() => {
    store = new Map();
    quota = Infinity;
    const used = () => [...store].reduce((n, [k, v]) => n + k.length + v.length, 0);
    const storage = {
      get length() {
        return store.size;
      },
      key: (i: number) => [...store.keys()][i] ?? null,
      getItem: (k: string) => store.get(k) ?? null,
      setItem: (k: string, v: string) => {
        if (used() - (store.get(k)?.length ?? 0) + v.length > quota)
          throw new Error('QuotaExceededError: the quota has been exceeded');
        store.set(k, v);
      },
      removeItem: (k: string) => void store.delete(k),
      clear: () => store.clear(),
    };
    Object.defineProperty(globalThis, 'localStorage', { value: storage, configurable: true });
  });

  it('keeps texts and bytes of one name apart and lists folders once', async () => {
    await browserFiles.write('screenshots/t1/s1.png', new Uint8Array([0, 255, 7]));
    await browserFiles.write('screenshots/t1/s2.png', 'text');
    await browserFiles.write('screenshots/t2/s3.png', new Uint8Array([1]));
    expect(store.get('fh_local:screenshots/t1/s1.png:b64')).toBe('AP8H');
    expect(await browserFiles.readBytes('screenshots/t1/s1.png')).toEqual(new Uint8Array([0, 255, 7]));
    expect(await browserFiles.readText('screenshots/t1/s1.png')).toBeNull();
    expect(await browserFiles.list('screenshots')).toEqual(['t1', 't2']);
    expect(await browserFiles.list('screenshots/t1/')).toEqual(['s1.png', 's2.png']);
    await browserFiles.removeDir('screenshots/t1');
    expect([...store.keys()]).toEqual(['fh_local:screenshots/t2/s3.png:b64']);
  });

  it('fails a save on full storage with the storage text and keeps the change for the next save', async () => {
    const local = adapterOver(browserFiles);
    const journal = await local.load();
    quota = [...store].reduce((n, [k, v]) => n + k.length + v.length, 0) + 100;
    journal.trades = [testTrade('tr-1', { notes: 'x'.repeat(500) }), ...journal.trades.slice(1)];
    await expect(local.persist(journal)).rejects.toThrow(
      'Could not save trades.csv: trades.csv: browser storage is full (QuotaExceededError: the quota has been exceeded). If the file is open in Excel, close it and try again.',
    );
    quota = Infinity;
    await local.persist(journal);
    expect(store.get('fh_local:trades.csv')).toContain('x'.repeat(500));
  });

  it('keeps one small daily copy and never fills storage with backups', async () => {
    await loadAndBackUp(adapterOver(browserFiles));
    for (const day of ['2024-03-01', '2024-03-02']) {
      await loadAndBackUp(
        makeLocalAdapter({
          beforeBackup: showNow,
          files: () => browserFiles,
          now: () => NOW,
          today: () => day,
        }),
      );
    }
    expect(await browserFiles.list('backups')).toEqual(['2024-03-02']);

    // A journal over the budget takes no copy, and a copy that does not fit is cleaned up.
    const big = testJournal();
    big.trades = Array.from({ length: 3000 }, (_, i) => testTrade(`t${i}`));
    store.clear();
    for (const [file, text] of serializeJournal(big)) store.set(`fh_local:${file}`, text);
    await loadAndBackUp(
      makeLocalAdapter({
        beforeBackup: showNow,
        files: () => browserFiles,
        today: () => '2024-03-03',
      }),
    );
    expect(await browserFiles.list('backups')).toEqual([]);

    store.clear();
    for (const [file, text] of serializeJournal(testJournal())) store.set(`fh_local:${file}`, text);
    quota = [...store].reduce((n, [k, v]) => n + k.length + v.length, 0) + 3000;
    const reported: string[] = [];
    await loadAndBackUp(
      makeLocalAdapter({
        beforeBackup: showNow,
        files: () => browserFiles,
        today: () => '2024-03-04',
        onNotice: (message) => reported.push(message),
      }),
    );
    expect(reported).toEqual([expect.stringContaining('browser storage is full')]);
    expect(await browserFiles.list('backups')).toEqual([]);
  });
});

describe('images', () => {
  it('stores bytes, makes one URL per path with the type of its extension, and releases it on removal', async () => {
    const files = canonicalFolder();
    const local = adapterOver(files);
    await local.images.put('screenshots/t1/s1.JPG', {
      name: 's1.JPG',
      type: 'image/jpeg',
      arrayBuffer: async () => new Uint8Array([1, 2, 3]).buffer,
    });
    expect(files.entries.get('screenshots/t1/s1.JPG')).toEqual(new Uint8Array([1, 2, 3]));
    const url = await local.images.url('screenshots/t1/s1.JPG');
    expect(url).toMatch(/^blob:/);
    expect(await local.images.url('screenshots/t1/s1.JPG')).toBe(url);
    expect(await local.images.url('screenshots/t1/missing.png')).toBeNull();
    await local.images.remove('screenshots/t1/s1.JPG');
    expect(files.entries.has('screenshots/t1/s1.JPG')).toBe(false);
    expect(await local.images.url('screenshots/t1/s1.JPG')).toBeNull();
  });
});
