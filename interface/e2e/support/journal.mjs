// Shared set-up for browser tests of the journal's screens: the built export served on loopback,
// Debian's Chromium with every other request refused, journals seeded into browser storage
// before the first script runs, a fixed clock and time zone, and read-back of the stored tables.
//
//   import { startSuite } from './support/journal.mjs';
//   const suite = await startSuite();                     // in before(); suite.close() in after()
//   const { page } = await suite.openJournal({ journal, now: '2024-03-05T12:00:00Z', timezoneId: 'Europe/Bucharest' });
//   await page.goto(suite.url('/trades/'));
//   const trades = await suite.storedTable(page, 'trades.csv');   // rows as the program reads them
//   await suite.shot(page, 'trades-list');                // test-results/<name>.png
//
// `suite.kit` holds the journal code's helpers (serializeJournal, starterJournal, makeDemoData,
// testAccount, testInstrument, testTrade, defaultSettings, …) to build journals with.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { build } from 'esbuild';
import { chromium } from 'playwright-core';
import { startStaticServer } from '../staticServer.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const interfaceDir = path.resolve(here, '../..');
export const exportDir = path.resolve(process.env.QUILLARY_EXPORT_DIR ?? path.join(interfaceDir, 'out'));
export const artifactsDir = path.join(interfaceDir, 'test-results');
export const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/** Bundles seedKit.ts for Node and imports it. */
async function loadKit(tempDir) {
  const outfile = path.join(tempDir, 'seedKit.mjs');
  await build({
    entryPoints: [path.join(here, 'seedKit.ts')],
    bundle: true,
    platform: 'node',
    format: 'esm',
    outfile,
    tsconfig: path.join(interfaceDir, 'tsconfig.json'),
    logLevel: 'error',
  });
  return import(pathToFileURL(outfile).href);
}

/**
 * Browser-storage entries for a journal: `fh_storage` = "local" and one `fh_local:<file>` per
 * journal file. `files` adds or replaces raw files (e.g. a malformed table) by name.
 */
export function journalStorage(kit, journal, files = {}) {
  const entries = { fh_storage: 'local' };
  if (journal) for (const [file, text] of kit.serializeJournal(journal)) entries[`fh_local:${file}`] = text;
  for (const [file, text] of Object.entries(files)) {
    if (text === null) delete entries[`fh_local:${file}`];
    else entries[`fh_local:${file}`] = text;
  }
  return entries;
}

export async function startSuite() {
  if (!existsSync(path.join(exportDir, 'index.html'))) {
    execFileSync('npm', ['run', '--silent', 'build'], {
      cwd: interfaceDir,
      stdio: 'inherit',
      env: { ...process.env, NEXT_TELEMETRY_DISABLED: '1' },
    });
  }
  const tempDir = await mkdtemp(path.join(os.tmpdir(), 'quillary-e2e-'));
  const kit = await loadKit(tempDir);
  const server = await startStaticServer([['/', exportDir]]);
  await mkdir(artifactsDir, { recursive: true });
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });

  /**
   * A fresh context and page. `journal` (a Journal object) and/or `storage` (raw key → text)
   * are put into browser storage before any page script runs, once per context (a reload keeps
   * what the program wrote). `now` fixes the clock (it still runs forward unless `pauseClock`);
   * `timezoneId` fixes the zone. Requests off the loopback server are refused and listed in `blocked`.
   * Guided tours are off (`fh_tours`) unless `storage` or the test's own seed says otherwise.
   */
  async function openJournal({
    journal = null,
    files = {},
    storage = null,
    now = '2024-03-05T12:00:00.000Z',
    timezoneId = 'Europe/Bucharest',
    viewport = { width: 1400, height: 900 },
    pauseClock = false,
    contextOptions = {},
  } = {}) {
    const context = await browser.newContext({ viewport, timezoneId, locale: 'en-GB', ...contextOptions });
    const blocked = [];
    await context.route(
      (url) => url.origin !== server.origin,
      (route) => {
        blocked.push(route.request().url());
        return route.abort();
      },
    );
    const entries = {
      // Guided tours would cover the page a second after it opens: off unless a test asks for them.
      fh_tours: JSON.stringify({ seen: [], auto: false }),
      ...(storage ?? (journal || Object.keys(files).length ? journalStorage(kit, journal, files) : {})),
    };
    // A key given as null is left out, e.g. `fh_tours: null` for a test of the tours themselves.
    for (const [key, value] of Object.entries(entries)) if (value === null) delete entries[key];
    await context.addInitScript((seed) => {
      // Seed once per context: later navigations and reloads see what the program stored.
      if (sessionStorage.getItem('__seeded') === '1' || localStorage.getItem('__e2e_seeded') === '1') return;
      for (const [key, value] of Object.entries(seed)) localStorage.setItem(key, value);
      localStorage.setItem('__e2e_seeded', '1');
    }, entries);
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    if (now) {
      // A paused clock stands still at `now`; otherwise it starts there and runs on.
      if (pauseClock) await page.clock.setFixedTime(new Date(now));
      else await page.clock.install({ time: new Date(now) });
    }
    return { context, page, blocked, errors };
  }

  /** A stored file's text as the program left it in browser storage (null when absent). */
  async function storedText(page, file) {
    return page.evaluate((key) => localStorage.getItem(key), `fh_local:${file}`);
  }

  /** A stored table's rows, read with the program's own reader. */
  async function storedTable(page, file) {
    const text = await storedText(page, file);
    if (text === null) return null;
    const table = kit.LOCAL_TABLES.find((t) => t.file === file);
    if (!table) throw new Error(`no table ${file}`);
    return kit.parseTableText(table, text);
  }

  async function storedJson(page, file) {
    const text = await storedText(page, file);
    return text === null ? null : JSON.parse(text);
  }

  /**
   * Saves a full-page screenshot to test-results/<name>.png. Screenshots are records of the
   * screens, not checks: a capture too slow for a busy machine is reported, not failed.
   */
  async function shot(page, name) {
    try {
      await page.screenshot({ path: path.join(artifactsDir, `${name}.png`), fullPage: true });
    } catch (error) {
      console.warn(`screenshot ${name} not saved: ${error.message.split('\n')[0]}`);
    }
  }

  return {
    kit,
    origin: server.origin,
    url: (p) => `${server.origin}${p}`,
    browser,
    openJournal,
    storedText,
    storedTable,
    storedJson,
    shot,
    async close() {
      await browser.close();
      await server.close();
      await rm(tempDir, { recursive: true, force: true });
    },
  };
}

/** Sequential ids, so seeded journals come out the same every run. */
export function sequentialIds() {
  let n = 0;
  return () => `id-${++n}`;
}
