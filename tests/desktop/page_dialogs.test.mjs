// The program asks its questions in a dialog of its own: the web view's own confirmation box
// would open as a window titled with the page's internal address. Removing a screenshot from
// a trade's gallery shows the program's dialog, starting on Cancel, and no box of the web view.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';

import { loadKit, startOnJournal } from './journalKit.mjs';

const root = mkdtempSync(join(tmpdir(), 'quill-page-dialogs-'));
after(() => rmSync(root, { recursive: true, force: true }));

const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
  'base64',
);

test("removing a screenshot asks in the program's own dialog; no box of the web view opens", async (t) => {
  const kit = await loadKit(root);
  const image = join(root, 'data', 'screenshots', 't-1', 'chart.png');
  mkdirSync(join(root, 'data', 'screenshots', 't-1'), { recursive: true });
  writeFileSync(image, PNG);
  const app = await startOnJournal(kit, root, (j) => ({
    ...j,
    trades: [kit.testTrade('t-1')],
    shots: [
      {
        id: 's-1',
        trade_id: 't-1',
        path: 'screenshots/t-1/chart.png',
        stage: 'open',
        caption: null,
        created_at: '2024-03-04T10:00:00.000Z',
      },
    ],
  }));
  t.after(() => app.stop());
  const shotsTable = kit.LOCAL_TABLES.find((table) => table.file === 'screenshots.csv');
  const storedShots = () => kit.parseTableText(shotsTable, readFileSync(join(root, 'data', 'screenshots.csv'), 'utf8'));
  /** The message of the web view's own box when one is open, else null. */
  const engineBox = () =>
    app.driver.request('GET', app.driver.s('/alert/text')).then(
      (text) => text,
      (error) => {
        if (/no such alert/i.test(error.message)) return null;
        throw error;
      },
    );

  await app.clickOn({ role: 'link', name: /^Trades\b/ });
  await app.waitForText(/Showing 1-1 of 1 trades/);
  const detail = { name: 'Trade detail' };
  // A click that lands while the page is still sliding in selects nothing: click again.
  await app.until(
    'the trade selected',
    async () => {
      if (!(await app.has(detail))) await app.clickOn({ role: 'row', name: /XAUUSD/ });
      return app.has(detail);
    },
    60000,
  );
  await app.waitForText(/Chart Screenshots \(1\)/i, { within: detail });

  const question = { role: 'dialog', name: 'Confirm' };
  for (const answer of ['Escape', 'OK']) {
    await app.clickOn({ role: 'button', name: 'Remove', within: detail });
    await app.find(question);
    assert.equal(await engineBox(), null);
    assert.match(await app.textOf(question), /Delete this screenshot\?/);
    assert.equal(await app.isFocused({ role: 'button', name: 'Cancel', within: question }), true);
    if (answer === 'Escape') await app.press('Escape');
    else await app.clickOn({ role: 'button', name: 'OK', within: question });
    await app.until('the question gone', async () => !(await app.has(question)));
    if (answer === 'Escape') {
      assert.equal(storedShots().length, 1);
      assert.match(await app.textOf(detail), /Chart Screenshots \(1\)/i);
    }
  }
  await app.waitForText(/No screenshots attached\./i, { within: detail });
  assert.deepEqual(storedShots(), []);
  await app.until('the image removed', async () => !existsSync(image));
  assert.equal(await engineBox(), null);
});
