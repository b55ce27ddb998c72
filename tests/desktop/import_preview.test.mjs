// The import preview in the real program on a 5,000-row export: the file chosen through the
// dialog's file field, the preview drawn a window of rows at a time, the keyboard taking it to
// the last line; then the library editor's source pane wrapping a long line.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';

import { largeExport } from '../../interface/e2e/support/largeExport.mjs';
import { loadKit, startOnJournal, until } from './journalKit.mjs';

const root = mkdtempSync(join(tmpdir(), 'quill-import-'));
after(() => rmSync(root, { recursive: true, force: true }));

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';
const ROWS = 5000;

test('a 5,000-row export previews a window of rows; the library source wraps', async (t) => {
  const kit = await loadKit(root);
  const { text, counts } = largeExport(ROWS);
  const file = join(root, 'history-5000.csv');
  writeFileSync(file, text);
  const app = await startOnJournal(kit, root);
  t.after(() => app.stop());

  await app.clickOn({ role: 'link', name: /^Trades\b/ });
  await app.clickOn({ role: 'button', name: 'Import CSV' });
  // The file field is the one behind the drop zone; the driver hands it the file as a chooser would.
  const input = await until('the file field', () => app.execute(`return document.querySelector('[data-testid="import-file"]')`));
  await app.driver.request('POST', app.driver.s(`/element/${input[ELEMENT_KEY]}/value`), { text: file });
  await app.find({ text: new RegExp(`· ${ROWS} rows · 13 columns`) });
  await app.clickOn({ role: 'button', name: 'Preview' });

  const chips = await until('every row checked', () =>
    app.execute(`const counts = document.querySelector('[data-testid="import-counts"]');
      return counts && [...counts.children].map((chip) => chip.textContent.trim());`),
  );
  assert.deepEqual(chips, [
    `to import: ${counts.ok}`,
    `duplicate: ${counts.duplicate}`,
    `skipped: ${counts.skipped}`,
    `error: ${counts.error}`,
  ]);
  await app.find({ role: 'button', name: `Import ${counts.ok} trades` });
  const drawn = () =>
    app.execute(`return [...document.querySelectorAll('[data-testid="import-preview"] tbody tr[data-index]')]
      .map((row) => Number(row.cells[0].textContent))`);
  const first = await drawn();
  assert.equal(first[0], 2);
  assert.ok(first.length < 60, `a window of rows is drawn, not ${first.length}`);

  // A click into the box gives it the keyboard, and End takes it to its end; the window follows.
  await app.clickOn({ role: 'region', name: 'Rows of the file' });
  assert.equal(await app.isFocused({ role: 'region', name: 'Rows of the file' }), true);
  await app.press('End');
  const last = await until('the last line drawn', async () => {
    const lines = await drawn();
    return lines.includes(ROWS + 1) ? lines : null;
  }).catch(async (error) => {
    const box = await app.execute(`const b = document.querySelector('[data-testid="import-preview"]');
      return { scrollTop: b.scrollTop, scrollHeight: b.scrollHeight, clientHeight: b.clientHeight, focused: document.activeElement === b }`);
    throw new Error(`${error.message}: ${JSON.stringify(box)}, drawn ${JSON.stringify(await drawn())}`);
  });
  assert.ok(last.length < 60 && !last.includes(2), `the window moved: ${last.length} rows from ${last[0]}`);
  const hint = await app.execute(`return document.querySelector('[role="dialog"] [role="note"] span:not([aria-hidden])').textContent`);
  assert.match(hint, /^Unknown symbol "BTCUSD" on 34 rows\. Add the instrument under Settings → Instruments/);
  await app.press('Escape');
  await until('the dialog closed', async () => !(await app.execute(`return !!document.querySelector('[role="dialog"]')`)));

  // The library editor: a long line wraps, nothing is scrolled out of view sideways.
  await app.clickOn({ role: 'link', name: /^Library\b/ });
  await app.clickOn({ role: 'button', name: 'Capture Note' });
  const long = 'Wait for the retest of the broken level before the entry, '.repeat(8).trim();
  await app.typeInto({ role: 'textbox', name: 'Markdown source' }, `# Plan\n${long}\nend`);
  const source = await app.execute(`const area = document.querySelector('textarea[aria-label="Markdown source"]');
    const pane = area.closest('.overflow-y-auto');
    return { sideways: area.scrollWidth > area.clientWidth || pane.scrollWidth > pane.clientWidth,
             hidden: area.scrollHeight > area.clientHeight + 1,
             second: area.parentElement.querySelectorAll('[data-testid="source-layout"] > div')[1].getBoundingClientRect().height };`);
  assert.deepEqual({ sideways: source.sideways, hidden: source.hidden }, { sideways: false, hidden: false });
  assert.ok(source.second >= 40, `the long line wraps onto several rows (${source.second}px)`);
});
