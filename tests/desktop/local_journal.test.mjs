// The journal folder on the real program: first start, the daily backup, and a
// table that does not parse.
import assert from 'node:assert/strict';
import { appendFileSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { after, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { makeJournalFolder } from '../../bench/host/journal_folder.mjs';
import { startDesktop } from './harness.mjs';

const TABLES = [
  'accounts.csv',
  'instruments.csv',
  'trades.csv',
  'daily_notes.csv',
  'payouts.csv',
  'library_categories.csv',
  'library_entries.csv',
  'library_links.csv',
  'trade_library_links.csv',
  'screenshots.csv',
];
const JOURNAL_FILES = [...TABLES, 'settings.json'];

/** Every file under dir, by relative path, with its bytes. */
function snapshot(dir) {
  const files = new Map();
  const walk = (at) => {
    for (const name of readdirSync(at)) {
      const path = join(at, name);
      if (statSync(path).isDirectory()) walk(path);
      else files.set(relative(dir, path), readFileSync(path));
    }
  };
  walk(dir);
  return files;
}

/**
 * Waits until the journal pages show the journal or the load error; returns which,
 * with the error text. Reads the page's text, so it holds whatever frame draws it.
 */
async function journalState(app, timeoutMs = 30000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const state = await app
      .execute(
        `if (document.readyState !== 'complete' || !document.body) return null;
         const text = document.body.innerText;
         const error = text.match(/Your journal files could not be read:[^\\n]*/);
         if (error || /Could not load the journal/.test(text)) return { status: 'error', error: error ? error[0].trim() : null };
         if (/Loading journal\\.\\.\\./.test(text) || location.pathname.startsWith('/login')) return { status: 'loading' };
         if (!window.hostBridge || /^\\s*not found\\s*$/i.test(text)) return { status: 'elsewhere', text: text.slice(0, 200) };
         return { status: 'ready', error: null };`,
      )
      .catch(() => null);
    if (state && (state.status === 'ready' || state.status === 'error')) return state;
    if (Date.now() > until) throw new Error(`journal did not load: ${JSON.stringify(state)}`);
    await sleep(200);
  }
}

/** Starts the program on the given profile and data folder with local storage chosen. */
async function startLocal(root) {
  const app = await startDesktop({ root });
  await app.waitForBridge();
  const chosen = await app.execute(`return localStorage.getItem('fh_storage')`);
  if (chosen !== 'local') {
    // Without a choice the program shows the login page; choose this computer there.
    const until = Date.now() + 30000;
    while (!(await app.execute(`return location.pathname === '/login/' && !!document.querySelector('[data-testid="local-card-text"]')`))) {
      if (Date.now() > until) throw new Error('the login page did not appear');
      await sleep(200);
    }
    await app.click('[data-testid="local-card-text"]');
  }
  return app;
}

describe('local journal folder', () => {
  // One profile and data folder for all three starts, kept between them.
  const root = mkdtempSync(join(tmpdir(), 'quill-journal-'));
  let app;
  after(async () => {
    if (app) await app.stop();
    rmSync(root, { recursive: true, force: true });
  });

  test('first start creates journal.json, the ten tables and settings.json', async () => {
    app = await startLocal(root);
    const state = await journalState(app);
    assert.deepEqual(state, { status: 'ready', error: null });
    const dataDir = app.dataDir;
    assert.ok(existsSync(join(dataDir, 'journal.json')));
    assert.equal(JSON.parse(readFileSync(join(dataDir, 'journal.json'), 'utf8')).app, 'fernhollow');
    for (const file of JOURNAL_FILES) assert.ok(existsSync(join(dataDir, file)), file);
    const accounts = readFileSync(join(dataDir, 'accounts.csv'), 'utf8');
    assert.ok(accounts.startsWith('id,name,type,'));
    assert.ok(accounts.endsWith('\r\n'));
    assert.ok(readFileSync(join(dataDir, 'settings.json'), 'utf8').endsWith('}\n'));
    assert.ok(!existsSync(join(dataDir, 'backups')), 'no backup at first use');
    await app.stop();
    app = null;
  });

  test('a second start the same day copies the files into today\'s backup folder and changes none', async () => {
    const dataDir = join(root, 'data');
    const before = snapshot(dataDir);
    app = await startLocal(root);
    assert.deepEqual(await journalState(app), { status: 'ready', error: null });
    const today = new Date().toISOString().slice(0, 10);
    const backup = join(dataDir, 'backups', today);
    // The copy is written after the journal shows: wait for it.
    const copied = () => (existsSync(backup) ? readdirSync(backup).sort() : []);
    const all = JSON.stringify([...JOURNAL_FILES].sort());
    for (const until = Date.now() + 15000; JSON.stringify(copied()) !== all && Date.now() < until; ) await sleep(100);
    assert.deepEqual(copied(), [...JOURNAL_FILES].sort());
    for (const file of JOURNAL_FILES) assert.deepEqual(readFileSync(join(backup, file)), before.get(file), file);
    for (const [file, bytes] of before) assert.deepEqual(readFileSync(join(dataDir, file)), bytes, file);
    await app.stop();
    app = null;
  });

  test('a trades.csv that does not parse shows the load error and leaves every file untouched', async () => {
    const dataDir = join(root, 'data');
    appendFileSync(join(dataDir, 'trades.csv'), '"broken,row\r\n');
    const before = snapshot(dataDir);
    app = await startLocal(root);
    const state = await journalState(app);
    assert.equal(state.status, 'error');
    assert.equal(
      state.error,
      'Your journal files could not be read: trades.csv: unterminated quote. Nothing was changed. Fix that file, or copy it back from the "backups" folder.',
    );
    assert.deepEqual(snapshot(dataDir), before);
  });
});

describe('a large journal', () => {
  const root = mkdtempSync(join(tmpdir(), 'quill-journal-large-'));
  let app;
  after(async () => {
    if (app) await app.stop();
    rmSync(root, { recursive: true, force: true });
  });

  test('a trades table of hundreds of kilobytes loads, and the day\'s backup holds its exact bytes', async () => {
    const dataDir = join(root, 'data');
    // Large enough that the read travels compressed over the bridge.
    makeJournalFolder(dataDir, 1000, { quiet: true });
    const before = snapshot(dataDir);
    assert.ok(before.get('trades.csv').length > 256 * 1024);
    app = await startLocal(root);
    assert.deepEqual(await journalState(app), { status: 'ready', error: null });
    // The backup is written from the texts as read: byte for byte what is on disk.
    const backup = join(dataDir, 'backups', new Date().toISOString().slice(0, 10));
    const copied = () => (existsSync(backup) ? readdirSync(backup).length : 0);
    for (const until = Date.now() + 15000; copied() < JOURNAL_FILES.length && Date.now() < until; ) await sleep(100);
    for (const file of JOURNAL_FILES) assert.deepEqual(readFileSync(join(backup, file)), before.get(file), `backup of ${file}`);
    for (const [file, bytes] of before) assert.deepEqual(readFileSync(join(dataDir, file)), bytes, file);
  });
});
