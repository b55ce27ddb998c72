// The main program's page keeps the browser's own dialogs: the screenshot gallery
// asks "Delete this screenshot?" through confirm().
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { startDesktop } from './harness.mjs';

test('confirm shows the web view\'s own question and answers what the user chose', async (t) => {
  const app = await startDesktop();
  t.after(() => app.stop());
  await app.waitForBridge();
  const alertText = () => app.driver.request('GET', app.driver.s('/alert/text'));
  for (const [reply, answer] of [
    ['dismiss', false],
    ['accept', true],
  ]) {
    await app.execute(`setTimeout(() => { window.__answer = confirm('Delete this screenshot?'); }, 0)`);
    let text = null;
    for (let i = 0; i < 100 && text === null; i++) {
      text = await alertText().catch(() => null);
      if (text === null) await sleep(100);
    }
    assert.equal(text, 'Delete this screenshot?');
    await app.driver.request('POST', app.driver.s(`/alert/${reply}`), {});
    assert.equal(await app.execute('return window.__answer'), answer);
  }
});
