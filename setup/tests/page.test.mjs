// The wizard page in Chromium over a stub bridge: what it shows for each `info`,
// sizes and free space, the install flow with its steps, failures, keys and launch.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFileSync, existsSync } from 'node:fs';
import { join, dirname, extname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const here = dirname(fileURLToPath(import.meta.url));
// The page as the build gathers it (with its fonts), else its sources.
const BUILT = process.env.QUILL_SETUP_PAGE_DIR || join(here, '..', '..', 'build', 'setup', 'generated', 'page');
const UI = existsSync(join(BUILT, 'index.html')) ? BUILT : join(here, '..', 'ui');
const require = createRequire(join(here, '..', '..', 'interface', 'package.json'));
const { chromium } = require('playwright-core');

let server;
let origin;
let browser;

before(async () => {
  server = createServer((req, res) => {
    const path = new URL(req.url, 'http://x').pathname;
    const file = join(UI, path === '/' ? 'index.html' : path);
    if (!file.startsWith(UI) || !existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    const type = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2' }[extname(file)] || 'application/octet-stream';
    res.writeHead(200, { 'content-type': type }).end(readFileSync(file));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] });
});

after(async () => {
  await browser?.close();
  server?.close();
});

const BASE_INFO = { version: '0.9.3', dir: '/home/u/.local/share/Quillary', installed: null, legacy: false, size: 16925696, desktop: true, startup: false };

/**
 * Opens the page with a stub `setupBridge`. `info` and `free_space` answer from
 * `answers` (`info` with `infoAfterInstall` over it once an install succeeded);
 * `install` waits until the test settles it; every call is recorded.
 */
async function openPage(answers = {}) {
  const page = await browser.newPage({ viewport: { width: 980, height: 620 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.addInitScript((a) => {
    const listeners = {};
    const calls = [];
    let pendingInstall = null;
    let installed = false;
    window.__stub = {
      calls,
      emit: (event, payload) => (listeners[event] || []).forEach((fn) => fn({ event, payload })),
      settleInstall: (ok, value) => {
        installed ||= ok;
        return ok ? pendingInstall.resolve(value) : pendingInstall.reject(value);
      },
    };
    window.setupBridge = {
      listen(event, fn) {
        (listeners[event] ||= []).push(fn);
        return () => {};
      },
      invoke(command, args) {
        calls.push([command, args === undefined ? null : args]);
        if (command === 'info') return Promise.resolve(installed && a.infoAfterInstall ? { ...a.info, ...a.infoAfterInstall } : a.info);
        if (command === 'free_space') return 'free' in a ? (a.free === 'fail' ? Promise.reject('no') : Promise.resolve(a.free)) : Promise.resolve(null);
        if (command === 'install') return new Promise((resolve, reject) => (pendingInstall = { resolve, reject }));
        if (command === 'launch') return a.launchFails ? Promise.reject('No such file or directory (os error 2)') : Promise.resolve(null);
        if (command === 'pick_dir') return Promise.resolve(a.picked ?? null);
        return Promise.resolve(null);
      },
    };
  }, { ...answers, info: { ...BASE_INFO, ...(answers.info || {}) } });
  await page.goto(origin + '/index.html');
  await page.waitForFunction(() => document.querySelector('.steps li.active')?.dataset.step === 'welcome');
  page.errors = errors;
  return page;
}

const shown = (page) => page.evaluate(() => document.querySelector('.page:not([hidden])').dataset.page);
const calls = (page, name) => page.evaluate((n) => window.__stub.calls.filter(([c]) => c === n).map(([, a]) => a), name);
const textOf = (page, id) => page.locator('#' + id).textContent();

test('welcome texts follow the install record, and its values stay text', async () => {
  const cases = [
    { info: {}, note: 'Free for personal use.', label: 'Install' },
    { info: { installed: '', legacy: true }, note: 'Replaces Fernhollow, its old name. Your journal and settings stay.', label: 'Install' },
    { info: { installed: '0.9.1', legacy: true }, note: 'Quillary 0.9.1 is installed. This updates it to 0.9.3; your journal and settings stay.', label: 'Update' },
    { info: { installed: '<img src=x onerror="window.__hit=1">' }, note: 'Quillary <img src=x onerror="window.__hit=1"> is installed. This updates it to 0.9.3; your journal and settings stay.', label: 'Update' },
  ];
  for (const c of cases) {
    const page = await openPage({ info: c.info });
    assert.equal(await textOf(page, 'welcome-note'), c.note);
    assert.equal(await textOf(page, 'install-label'), c.label);
    assert.equal(await page.locator('#welcome-note img').count(), 0);
    assert.equal(await page.evaluate(() => window.__hit), undefined);
    assert.equal(await textOf(page, 'ver'), '0.9.3');
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});

test('required and available space', async () => {
  const cases = [
    { free: 246000000000, text: '246 GB', low: false },
    { free: 1000000000, text: '1.0 GB', low: false },
    { free: 33851392, text: '34 MB', low: false },
    { free: 33851391, text: '34 MB', low: true },
    { free: 400000, text: '1 MB', low: true },
    { free: 999999999, text: '1000 MB', low: false },
    { free: 0, text: '—', low: true },
    { free: null, text: '—', low: false },
    { free: 'fail', text: '—', low: false },
  ];
  for (const c of cases) {
    const page = await openPage({ free: c.free });
    await page.waitForFunction(() => window.__stub.calls.some(([n]) => n === 'free_space'));
    await page.waitForTimeout(20);
    assert.equal(await textOf(page, 'need'), '18 MB');
    assert.equal(await textOf(page, 'free'), c.text, String(c.free));
    assert.equal(await page.locator('#free').evaluate((el) => el.classList.contains('low')), c.low, String(c.free));
    await page.close();
  }
});

test('install: steps move the bar and the tasks; success leads to the done page', async () => {
  const page = await openPage({ info: { startup: true } });
  await page.keyboard.press('Enter');  // Next
  assert.equal(await shown(page), 'location');
  await page.waitForFunction(() => document.activeElement?.id === 'do-install');
  await page.locator('#dir').fill('  /home/u/Apps/Quillary  ');
  await page.locator('#dir').press('Enter');  // Install, from the folder field
  assert.equal(await shown(page), 'install');
  assert.deepEqual(await calls(page, 'install'), [{ dir: '/home/u/Apps/Quillary', desktop: true, startup: true }]);
  assert.equal(await page.locator('#close').isDisabled(), true);
  await page.keyboard.press('Enter');  // nothing while it runs
  assert.equal((await calls(page, 'install')).length, 1);
  await page.waitForTimeout(200);
  assert.equal(await textOf(page, 'pct'), '0%');  // no step yet

  await page.evaluate(() => { window.__stub.emit('install-step', { step: 1 }); window.__stub.emit('install-step', { step: 2 }); });
  await page.waitForTimeout(1500);
  const pct = parseInt(await textOf(page, 'pct'), 10);
  assert.ok(pct > 14 && pct < 86, `creeps below 86 while the installer runs (${pct})`);
  assert.deepEqual(await page.evaluate(() => Array.from(document.querySelectorAll('#tasks li')).map((li) => li.className)), ['done', 'active', '', '']);

  await page.evaluate(() => { window.__stub.emit('install-step', { step: 3 }); window.__stub.emit('install-step', { step: 4 }); window.__stub.settleInstall(true, '/home/u/Apps/Quillary/Quillary'); });
  await page.waitForFunction(() => !document.querySelector('[data-page="done"]').hidden);
  assert.equal(await textOf(page, 'done-title'), 'Installation complete');
  assert.equal(await textOf(page, 'done-sub'), "Quillary is ready. You'll find it on your desktop and in your applications menu.");
  assert.deepEqual(await page.locator('#log > div').allTextContents(), [
    '> target /home/u/Apps/Quillary ok', '> unpacking setup payload ok', '> installing Quillary ok',
    '> creating shortcuts ok', '> finishing up ok', '> Quillary 0.9.3 ready ok',
  ]);
  assert.equal(await page.locator('#close').isDisabled(), false);
  await page.waitForFunction(() => document.activeElement?.id === 'launch');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.__stub.calls.some(([n]) => n === 'plugin:window|close'));
  assert.deepEqual(await calls(page, 'launch'), [{ exe: '/home/u/Apps/Quillary/Quillary' }]);
  await page.close();
});

test('install: a failure shows its text; Try again starts afresh with the options of the moment', async () => {
  // The desktop entry ticked, yet not made (no desktop folder to put it in, say).
  const page = await openPage({ launchFails: true, infoAfterInstall: { installed: '0.9.3', desktop: false } });
  await page.click('#to-location');
  const long = '/home/someone/very/long/path/to/Quillary';  // 40 characters
  await page.locator('#dir').fill(long);
  await page.click('label[for="opt-desktop"]');  // untick
  await page.click('#do-install');
  await page.evaluate(() => { window.__stub.emit('install-step', { step: 1 }); window.__stub.emit('install-step', { step: 2 }); });
  await page.evaluate(() => window.__stub.settleInstall(false, 'Setup could not finish (code 2). Close Quillary if it is open, then try again.'));
  await page.waitForFunction(() => !document.getElementById('error').hidden);
  assert.equal(await textOf(page, 'error-text'), 'Setup could not finish (code 2). Close Quillary if it is open, then try again.');
  assert.deepEqual(await page.locator('#log > div').allTextContents(), [`> target …${long.slice(-29)} ok`, '> unpacking setup payload ok', '> installing Quillary…']);
  assert.deepEqual(await page.evaluate(() => Array.from(document.querySelectorAll('#tasks li')).map((li) => li.className)), ['done', '', '', '']);
  assert.equal(await page.locator('#retry').isVisible(), true);

  // Back, tick the desktop entry again, install: a fresh run with the new values.
  await page.click('#back-location');
  await page.click('label[for="opt-desktop"]');
  await page.click('#do-install');
  assert.equal(await page.locator('#error').isHidden(), true);
  assert.deepEqual(await page.locator('#log > div').allTextContents(), [`> target …${long.slice(-29)} ok`]);
  assert.deepEqual(await calls(page, 'install'), [{ dir: long, desktop: false, startup: false }, { dir: long, desktop: true, startup: false }]);
  await page.evaluate(() => window.__stub.settleInstall(true, '/x/Quillary'));
  await page.waitForFunction(() => !document.querySelector('[data-page="done"]').hidden);
  assert.equal(await textOf(page, 'done-sub'), "Quillary is ready. You'll find it in your applications menu.");
  // A launch that fails still closes the window.
  await page.click('#launch');
  await page.waitForFunction(() => window.__stub.calls.some(([n]) => n === 'plugin:window|close'));
  await page.close();
});

test('a blank folder sends nothing and puts the focus in the field; Browse fills the folder', async () => {
  const page = await openPage({ picked: '/mnt/data/Quillary' });
  await page.click('#to-location');
  await page.locator('#dir').fill('   ');
  await page.click('#do-install');
  await page.waitForTimeout(120);
  assert.equal(await shown(page), 'location');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'dir');
  assert.deepEqual(await calls(page, 'install'), []);
  await page.click('#browse');
  await page.waitForFunction(() => document.getElementById('dir').value === '/mnt/data/Quillary');
  assert.deepEqual(await calls(page, 'pick_dir'), [{ current: '   ' }]);
  assert.deepEqual((await calls(page, 'free_space')).at(-1), { dir: '/mnt/data/Quillary' });
  await page.close();
});
