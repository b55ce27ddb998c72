// @vitest-environment jsdom
import { describe, expect, it, test, vi } from 'vitest';
import { TRADE_EXPORT_COLUMNS, downloadFile, tradesToCsv, validateBackup } from './backup';
import { parseCsv } from './csv';
import { memoryFiles } from './testing/memoryFiles';
import { serializeJournal } from './folderFormat';
import { makeLocalAdapter } from './localBackend';
import { makeStore } from './store';
import { testInstrument, testJournal, testTrade } from './testing/journalFixture';
import { accountFields, closeLog, openFields } from './testing/storeFixture';
import type { Backup } from './backend';
import { BACKUP_KEYS, exportJournal } from './journalBackup';
import { TRADES, type TableShape } from './schema';

/** Tests run without a page: the day's backup waits one turn, as for a page that shows the journal at once. */
const showNow = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

function validDoc(): Record<string, unknown> {
  return { ...exportJournal(testJournal(), '2024-03-05T08:00:00.000Z') };
}

describe('validateBackup', () => {
  it('knows the document keys in their order', () => {
    expect(BACKUP_KEYS).toEqual([
      'app',
      'version',
      'exported_at',
      'accounts',
      'instruments',
      'trades',
      'daily_notes',
      'payouts',
      'categories',
      'entries',
      'links',
      'trade_links',
      'settings',
    ]);
  });

  test.each<[string, unknown, string]>([
    ['null', null, 'Not a JSON object'],
    ['a list', [], 'Not a JSON object'],
    ['a text', 'backup', 'Not a JSON object'],
    ['another app', { ...validDoc(), app: 'other' }, 'Not a Quillary backup'],
    ['a newer version', { ...validDoc(), version: 2 }, 'Unsupported backup version 2'],
    ['no version', { ...validDoc(), version: undefined }, 'Unsupported backup version undefined'],
    ['a null version', { ...validDoc(), version: null }, 'Unsupported backup version null'],
    ['a text version', { ...validDoc(), version: '1' }, 'Unsupported backup version 1'],
    ['no trade links', { ...validDoc(), trade_links: undefined }, 'Missing "trade_links"'],
    ['payouts not a list', { ...validDoc(), payouts: {} }, 'Missing "payouts"'],
    // The account exists only in the journal, not in the document.
    [
      'a trade of an account outside the backup',
      { ...validDoc(), accounts: [] },
      'Trade tr-1 points to a missing account',
    ],
  ])('refuses %s', (_name, value, error) => {
    expect(validateBackup(value)).toEqual({ ok: false, error });
  });

  test.each([
    ['version 1', validDoc()],
    ['version 0', { ...validDoc(), version: 0 }],
    ['no settings', { ...validDoc(), settings: undefined }],
  ])('accepts %s', (_name, value) => {
    expect(validateBackup(value)).toEqual({ ok: true, backup: value });
  });
});

describe('tradesToCsv', () => {
  it('writes the declared columns, oldest first, with tags joined and awkward cells quoted', () => {
    const trades = [
      testTrade('late', {
        open_time: '2024-03-05T10:00:00.000Z',
        mistake_tags: ['revenge', 'oversized'],
        entry_reason: 'Break, then retest',
      }),
      testTrade('early', { open_time: '2024-03-01T10:00:00.000Z', checklist: null, stop: null, followed_rules: false }),
      testTrade('same', { open_time: '2024-03-01T10:00:00.000Z', checklist: { h1_bias: null, inside_session: false } }),
    ];
    const text = tradesToCsv(
      trades,
      (id) => (id === 'acc-1' ? 'Main, 10k' : id),
      (id) => (id === 'ins-1' ? 'XAUUSD' : id),
    );
    expect(text.endsWith('\r\n')).toBe(false);
    const { headers, rows } = parseCsv(text);
    // The header line as exports have always written it: a column moved or renamed shows here.
    expect(text.slice(0, text.indexOf('\r\n'))).toBe(
      'id,account,symbol,direction,status,open_time_utc,close_time_utc,entry,stop,take_profit,exit,lots,fees,' +
        'pnl_usd,result,r_multiple,session,h1_bias,had_sweep,setup,entry_reason,checklist_inside_session,' +
        'checklist_sweep,checklist_bos,checklist_fvg,reflection,followed_rules,mistake_tags,rule_break_notes,notes,' +
        'peak_floating_profit_usd,max_adverse_price,max_favorable_price,source',
    );
    expect(headers).toEqual([...TRADE_EXPORT_COLUMNS]);
    expect(rows.map((r) => r[0])).toEqual(['early', 'same', 'late']);
    const cell = (row: string[], column: string) => row[headers.indexOf(column)];
    const [early, same, late] = rows;
    // Each field the declaration exports as it is stands under its header, written as the export writes values.
    const declared: TableShape = TRADES;
    for (const { field, export: header } of declared.columns) {
      if (typeof header !== 'string') continue;
      const value = (trades[0] as unknown as Record<string, unknown>)[field];
      expect(cell(late, header), header).toBe(value === null ? '' : String(value));
    }
    expect(cell(late, 'account')).toBe('Main, 10k');
    expect(cell(late, 'symbol')).toBe('XAUUSD');
    expect(cell(late, 'mistake_tags')).toBe('revenge|oversized');
    expect(cell(late, 'entry_reason')).toBe('Break, then retest');
    expect(cell(late, 'checklist_sweep')).toBe('true');
    expect(cell(late, 'checklist_fvg')).toBe('false');
    expect(cell(late, 'pnl_usd')).toBe('76.8');
    expect(cell(early, 'stop')).toBe('');
    expect(cell(early, 'checklist_inside_session')).toBe('');
    expect(cell(early, 'followed_rules')).toBe('false');
    expect(cell(same, 'checklist_inside_session')).toBe('false');
    expect(cell(same, 'checklist_bos')).toBe('');
    expect(text).toContain(',"Break, then retest",');
  });
});

describe('export and restore through the journal folder', () => {
  async function folderStore() {
    const files = memoryFiles({ 'journal.json': '{}\n' });
    for (const [file, text] of serializeJournal(testJournal())) files.entries.set(file, text);
    const store = makeStore(
      makeLocalAdapter({
        beforeBackup: showNow,
        files: () => files,
        today: () => '2024-03-05',
      }),
    );
    await store.ensureSeed();
    return { files, store };
  }

  it('adds nothing when a journal is restored into itself, and writes no file', async () => {
    const { files, store } = await folderStore();
    const backup = await store.exportAll();
    expect(validateBackup(JSON.parse(JSON.stringify(backup)))).toMatchObject({ ok: true });
    const before = new Map(files.entries);
    expect(await store.restore(backup)).toEqual({
      instruments: 0,
      accounts: 0,
      trades: 0,
      daily_notes: 0,
      payouts: 0,
      categories: 0,
      entries: 0,
      links: 0,
    });
    expect(files.entries).toEqual(before);
  });

  it('maps an instrument whose symbol differs only in case to the journal one, and a clashing id to a new one', async () => {
    const { files, store } = await folderStore();
    const backup = (await store.exportAll()) as Backup;
    backup.instruments = [{ ...testInstrument('ins-9', 'xauusd') }, { ...testInstrument('ins-1', 'EURUSD') }];
    backup.trades = [
      testTrade('tr-9', { instrument_id: 'ins-9' }),
      testTrade('tr-10', { instrument_id: 'ins-1', open_time: '2024-03-06T09:00:00.000Z' }),
    ];
    // A cloud backup carries the owner's id, which the tables never write.
    (backup.trades[0] as unknown as Record<string, unknown>).user_id = 'u-1';
    const counts = await store.restore(backup);
    expect(counts).toMatchObject({ instruments: 1, trades: 2 });
    const data = await store.loadAll();
    const eurusd = data.instruments.find((i) => i.symbol === 'EURUSD')!;
    expect(eurusd.id).not.toBe('ins-1');
    expect(data.instruments.filter((i) => i.symbol.toUpperCase() === 'XAUUSD')).toHaveLength(1);
    expect(data.trades.find((t) => t.id === 'tr-9')!.instrument_id).toBe('ins-1');
    expect(data.trades.find((t) => t.id === 'tr-10')!.instrument_id).toBe(eurusd.id);
    expect(files.entries.get('trades.csv')).not.toContain('u-1');

    // What was restored loads again from the files.
    const reread = makeStore(
      makeLocalAdapter({
        beforeBackup: showNow,
        files: () => files,
        today: () => '2024-03-05',
      }),
    );
    expect((await reread.loadAll()).trades).toHaveLength(4);
  });

  it('restores into a fresh starter journal without a second set of starter categories or template entry', async () => {
    // Two first starts: each folder gets the starter journal under ids of its own.
    const freshStore = async () => {
      const files = memoryFiles();
      const store = makeStore(
        makeLocalAdapter({ beforeBackup: showNow, files: () => files, today: () => '2024-03-05' }),
      );
      await store.ensureSeed();
      return { files, store };
    };
    const old = await freshStore();
    const { categories, entries, instruments } = await old.store.loadAll();
    const risk = categories.find((c) => c.name === 'Risk')!;
    const template = entries.find((e) => e.title === 'My Quillary')!;
    const account = await old.store.createAccount(accountFields());
    const trade = await old.store.logClosedTrade(
      openFields(account.id, { instrument_id: instruments[0].id }),
      closeLog(),
    );
    const own = await old.store.createEntry({ title: 'Sizing', category_id: risk.id });
    await old.store.linkTrade(trade.id, template.id);
    await old.store.createLink({
      url: 'https://example.com',
      title: null,
      type: 'article',
      status: 'to read',
      note: null,
      entry_id: template.id,
    });
    const backup = await old.store.exportAll();

    const fresh = await freshStore();
    const before = await fresh.store.loadAll();
    const counts = await fresh.store.restore(backup);
    expect(counts).toMatchObject({ instruments: 0, accounts: 1, trades: 1, categories: 0, entries: 1, links: 1 });
    const after = await fresh.store.loadAll();
    expect(after.categories).toEqual(before.categories);
    const templates = after.entries.filter((e) => e.title === 'My Quillary');
    expect(templates.map((e) => e.id)).toEqual([before.entries[0].id]);
    // What pointed at the backup's starter records now points at the journal's own.
    expect(after.entries.find((e) => e.id === own.id)!.category_id).toBe(
      before.categories.find((c) => c.name === 'Risk')!.id,
    );
    expect(after.tradeLinks).toEqual([{ trade_id: trade.id, entry_id: templates[0].id }]);
    expect(after.links.map((l) => l.entry_id)).toEqual([templates[0].id]);
  });

  it('keeps a template entry the user wrote in, beside the fresh one', async () => {
    const files = memoryFiles();
    const store = makeStore(makeLocalAdapter({ beforeBackup: showNow, files: () => files, today: () => '2024-03-05' }));
    const backup = await store.exportAll();
    const template = backup.entries.find((e) => e.title === 'My Quillary')!;
    backup.entries = [{ ...template, id: 'mine', body_md: '# My Quillary\n\nOnly A+ setups.\n' }];
    expect(await store.restore(backup)).toMatchObject({ categories: 0, entries: 1 });
    const bodies = (await store.loadAll()).entries.map((e) => e.body_md);
    expect(bodies).toHaveLength(2);
    expect(bodies).toContain('# My Quillary\n\nOnly A+ setups.\n');
  });
});

describe('downloadFile', () => {
  it('clicks a link to a UTF-8 blob of the text and releases the URL two seconds later', async () => {
    vi.useFakeTimers();
    const blobs: Blob[] = [];
    const create = vi.fn((blob: Blob) => {
      blobs.push(blob);
      return 'blob:quillary/1';
    });
    const revoke = vi.fn();
    Object.assign(URL, { createObjectURL: create, revokeObjectURL: revoke });
    const clicked: { href: string; download: string; attached: boolean }[] = [];
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push({ href: this.href, download: this.download, attached: this.isConnected });
    });
    try {
      downloadFile('quillary-trades.csv', 'id\r\né', 'text/csv');
      expect(clicked).toEqual([{ href: 'blob:quillary/1', download: 'quillary-trades.csv', attached: true }]);
      expect(document.querySelector('a')).toBeNull();
      expect(blobs[0].type).toBe('text/csv;charset=utf-8');
      expect(blobs[0].size).toBe(6); // UTF-8 bytes of the text
      vi.advanceTimersByTime(1999);
      expect(revoke).not.toHaveBeenCalled();
      vi.advanceTimersByTime(1);
      expect(revoke).toHaveBeenCalledWith('blob:quillary/1');
    } finally {
      click.mockRestore();
      vi.useRealTimers();
    }
  });
});
