// First start of the real program: no storage choice and an empty data folder lead to the
// login page, whose local card names that folder; choosing it opens the frame on a new journal.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startDesktop } from './harness.mjs';

const TABLES = [
  'accounts.csv',
  'instruments.csv',
  'trades.csv',
  'daily_notes.csv',
  'screenshots.csv',
  'library_categories.csv',
  'library_entries.csv',
  'library_links.csv',
  'trade_library_links.csv',
  'payouts.csv',
];

async function until(what, check, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await check().catch((e) => `error: ${e.message}`);
    if (last && last.ok) return last;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(last)}`);
    await sleep(200);
  }
}

test('first start reaches the login page naming the data folder; the local choice opens the frame', async (t) => {
  const app = await startDesktop();
  t.after(() => app.stop());
  await app.waitForBridge();
  // The program's own lock on the folder is all it holds before the user chooses.
  const journalFiles = () => (existsSync(app.dataDir) ? readdirSync(app.dataDir) : []).filter((n) => n !== '.quillary.lock');
  assert.deepEqual(journalFiles(), [], 'data folder starts empty');

  const login = await until('the login page', () =>
    app.execute(`const card = document.querySelector('[data-testid="local-card-text"]');
      return card ? { ok: /Save on this computer/i.test(document.body.innerText) && !/…/.test(card.textContent),
                      path: location.pathname, text: card.textContent,
                      link: /sign-in link/i.test(document.body.innerText),
                      folderBreaks: [...card.querySelectorAll('b wbr')].map((w) => w.previousSibling.textContent.slice(-1)),
                      note: document.querySelector('[role="note"]')?.textContent ?? null,
                      formsDisabled: [...document.querySelectorAll('form input, form button')].every((c) => c.matches(':disabled')) } : null;`),
  );
  assert.equal(login.path, '/login/');
  assert.equal(
    login.text,
    `No account, free, private. Saved as CSV files in ${app.dataDir} that open in Excel, with a daily backup.`,
  );
  assert.equal(login.link, false, 'no sign-in link inside the desktop program');
  // The folder may wrap after each separator only; this build has no cloud project, which the page says up front.
  assert.deepEqual(
    login.folderBreaks,
    app.dataDir.split('/').map((_, i, parts) => (i < parts.length - 1 ? '/' : parts.at(-1).slice(-1))),
  );
  assert.match(login.note, /Signing in is not available: this build has no cloud project configured\. Save your journal on this computer instead\.$/);
  assert.equal(login.formsDisabled, true);

  await app.click('[data-testid="local-card-text"]');
  const frame = await until('the frame', () =>
    app.execute(`return document.querySelector('[data-journal-status="ready"]')
      ? { ok: true, path: location.pathname, storage: localStorage.getItem('fh_storage'),
          nav: !!document.querySelector('nav[data-tour="nav"]'), add: /Add an account/i.test(document.body.innerText) }
      : null;`),
  );
  assert.deepEqual(frame, { ok: true, path: '/', storage: 'local', nav: true, add: true });
  // The text faces load from the embedded export (woff2 only) in the program's own engine.
  const faces = await app.executeAsync(
    `const done = arguments[arguments.length - 1];
    Promise.all(['Inter', 'JetBrains Mono'].map((family) => document.fonts.load('16px "' + family + '"', 'Ab')))
      .then((lists) => done(lists.map((list) => list.filter((face) => face.status === 'loaded').length)),
            (error) => done(String(error)));`,
  );
  assert.ok(Array.isArray(faces) && faces.every((n) => n > 0), `Inter and JetBrains Mono loaded: ${faces}`);
  for (const table of TABLES) assert.ok(existsSync(join(app.dataDir, table)), table);
  assert.ok(existsSync(join(app.dataDir, 'settings.json')));
});
