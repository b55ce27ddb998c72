// The open-trade form in the real program: a chart screenshot on the X clipboard, pasted
// with Ctrl+V, lands in the journal folder as an image file beside the trade's row.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';

import { loadKit, startOnJournal, until } from './journalKit.mjs';

const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';

const root = mkdtempSync(join(tmpdir(), 'quill-trade-'));
after(() => rmSync(root, { recursive: true, force: true }));

/** Puts the file on the display's clipboard as `type`; resolves to the stop of its owner. */
async function onClipboard(display, file, type) {
  const env = { ...process.env, DISPLAY: display };
  const owner = spawn('xclip', ['-quiet', '-selection', 'clipboard', '-t', type, '-i', file], { env, stdio: 'ignore' });
  await until('the clipboard', async () =>
    spawnSync('xclip', ['-o', '-selection', 'clipboard', '-t', 'TARGETS'], { env, encoding: 'utf8' }).stdout.includes(type),
  );
  return () => owner.kill();
}

test('a screenshot pasted from the clipboard with Ctrl+V is saved with the trade', async (t) => {
  const kit = await loadKit(root);
  const dataDir = join(root, 'data');
  const app = await startOnJournal(kit, root);
  t.after(() => app.stop());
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
  // A chart screenshot on the X clipboard, and the user's own Ctrl+V in the thesis field.
  const image = join(root, 'chart.png');
  writeFileSync(image, Buffer.from(PNG, 'base64'));
  t.after(await onClipboard(app.display, image, 'image/png'));
  await app.click('#trade-thesis');
  await app.driver.request('POST', app.driver.s('/actions'), {
    actions: [
      {
        type: 'key',
        id: 'keyboard',
        actions: [
          { type: 'keyDown', value: '\uE009' },
          { type: 'keyDown', value: 'v' },
          { type: 'keyUp', value: 'v' },
          { type: 'keyUp', value: '\uE009' },
        ],
      },
    ],
  });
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
  const tradeId = cells[header.indexOf('trade_id')];
  assert.equal(path.split('/').slice(0, 2).join('/'), `screenshots/${tradeId}`);
  assert.match(path, /\.png$/);
  assert.ok(existsSync(join(dataDir, path)), `image file ${path} on disk`);
  assert.deepEqual(readFileSync(join(dataDir, path)), Buffer.from(PNG, 'base64'));
  assert.ok(trades.includes(tradeId));
});
