// The open-trade form in the real program: a trade opened with a pasted chart screenshot
// lands in the journal folder as a row of trades.csv and an image file beside it.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';

import { startDesktop } from './harness.mjs';

const interfaceDir = resolve(dirname(fileURLToPath(import.meta.url)), '../../interface');
const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';

/** The journal code's seeding helpers, bundled for Node with the interface's own esbuild. */
async function loadKit(dir) {
  const { build } = createRequire(join(interfaceDir, 'package.json'))('esbuild');
  const outfile = join(dir, 'seedKit.mjs');
  await build({
    entryPoints: [join(interfaceDir, 'e2e/support/seedKit.ts')],
    bundle: true,
    platform: 'node',
    format: 'esm',
    outfile,
    tsconfig: join(interfaceDir, 'tsconfig.json'),
    logLevel: 'error',
  });
  return import(pathToFileURL(outfile).href);
}

async function until(what, check, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check().catch(() => null);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(200);
  }
}

const root = mkdtempSync(join(tmpdir(), 'quill-trade-'));
after(() => rmSync(root, { recursive: true, force: true }));

test('opening a trade with a pasted screenshot writes the row and the image file', async (t) => {
  const kit = await loadKit(root);
  let n = 0;
  const base = kit.starterJournal(() => `id-${++n}`);
  const journal = {
    ...base,
    accounts: [kit.testAccount('acc-1', { name: 'Main', type: 'live' })],
    instruments: [kit.testInstrument('ins-1', 'XAUUSD')],
    settings: { ...base.settings, active_account_id: 'acc-1' },
  };
  const dataDir = join(root, 'data');
  for (const [file, text] of kit.serializeJournal(journal)) {
    mkdirSync(dirname(join(dataDir, file)), { recursive: true });
    writeFileSync(join(dataDir, file), text);
  }

  const app = await startDesktop({ root, dataDir });
  t.after(() => app.stop());
  await app.waitForBridge();
  // Guided tours would cover the header a second after the dashboard opens: tips off.
  await app.execute(`localStorage.setItem('fh_tours', '{"seen":[],"auto":false}')`);
  if ((await app.execute(`return localStorage.getItem('fh_storage')`)) !== 'local') {
    // Without a choice the program shows the login page; choose this computer there.
    await until('the login page', () => app.execute(`return location.pathname === '/login/' && !!document.querySelector('[data-testid="local-card-text"]')`));
    await app.click('[data-testid="local-card-text"]');
  }
  await until('the header', () => app.execute(`return !!document.querySelector('[data-tour="new-trade"]')`));
  await app.click('[data-tour="new-trade"]');
  await until('the form', () => app.execute(`return !!document.querySelector('#trade-thesis')`));

  await app.execute(
    `const fill = (el, value) => {
       const proto = el.tagName === 'TEXTAREA' ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
       Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, value);
       el.dispatchEvent(new Event('input', { bubbles: true }));
     };
     fill(document.querySelector('input[aria-label="Entry Price"]'), '2000');
     fill(document.querySelector('input[aria-label="Stop Loss (SL)"]'), '1990');
     fill(document.querySelector('input[aria-label="Lot Size"]'), '0.01');
     fill(document.querySelector('#trade-thesis'), 'Desktop run: sweep and BOS');
     return null;`,
  );
  // A pasted image, as the clipboard hands it to the page.
  const pasted = await app.execute(
    `const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
     const data = new DataTransfer();
     data.items.add(new File([bytes], 'desktop-chart.png', { type: 'image/png' }));
     window.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
     return true;`,
    [PNG],
  );
  assert.equal(pasted, true);
  await until('the thumbnail', () => app.execute(`return document.querySelectorAll('[title="Remove"]').length === 1`), 10000);
  await until('a valid form', () => app.execute(`return !document.querySelector('[data-testid="missing"]')`), 10000);
  await app.click('[role="dialog"] button.btn-go');

  const shotsCsv = join(dataDir, 'screenshots.csv');
  const rows = await until('the screenshot row', async () => {
    const lines = readFileSync(shotsCsv, 'utf8').split('\r\n').filter(Boolean);
    return lines.length === 2 ? lines : null;
  });
  const trades = readFileSync(join(dataDir, 'trades.csv'), 'utf8');
  assert.match(trades, /Desktop run: sweep and BOS/);
  const header = rows[0].split(',');
  const cells = rows[1].split(',');
  const path = cells[header.indexOf('path')];
  assert.equal(cells[header.indexOf('stage')], 'open');
  assert.match(path, /^screenshots\/.+\.png$/);
  assert.ok(existsSync(join(dataDir, path)), `image file ${path} on disk`);
  assert.deepEqual(readFileSync(join(dataDir, path)), Buffer.from(PNG, 'base64'));
  assert.ok(trades.includes(cells[header.indexOf('trade_id')]));
});
