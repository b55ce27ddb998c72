// The setup program end to end: the real wizard under Xvfb, driven through
// WebKitWebDriver, installing the real package into a temporary home.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, readlinkSync, statSync, writeFileSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { runWithoutWebKit, startDesktop, startXvfb } from '../../tests/desktop/harness.mjs';

const SETUP = process.env.QUILLARY_SETUP_BINARY;
const SHOTS = process.env.QUILL_SHOTS_DIR || join(dirname(fileURLToPath(import.meta.url)), '../../build/test-results');

async function startSetup(t, prepare) {
  const app = await startDesktop({ binary: SETUP, bridge: 'setupBridge' });
  // Programs the test starts from the setup write into the same temporary home: they are
  // stopped before the home is removed.
  const launched = new Set();
  app.stopsWith = (exe) => launched.add(exe);
  t.after(async () => {
    for (const exe of launched) await stopAll(exe);
    await app.stop();
  });
  if (prepare) prepare(app);
  await app.waitForBridge();
  await waitUntil('the welcome page', async () => (await pageShown(app)) === 'welcome');
  return app;
}

async function waitUntil(what, check, timeoutMs = 30000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    let v;
    try {
      v = await check();
    } catch {
      v = false;
    }
    if (v) return v;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await sleep(150);
  }
}

const pageShown = (app) => app.execute(`return document.querySelector('.page:not([hidden])')?.dataset.page ?? null`);
const text = (app, id) => app.execute(`return document.getElementById(arguments[0]).textContent`, [id]);

async function setFolder(app, value) {
  await app.execute(
    `const f = document.getElementById('dir'); f.value = arguments[0]; f.dispatchEvent(new Event('change'));`,
    [value],
  );
}

/** Clicks a button that closes the setup; the window is gone afterwards. */
async function clickToClose(app, selector) {
  await app.click(selector).catch(() => {});  // the click's reply may not outlive the window
  await waitUntil('the window to close', async () => {
    try {
      await app.title();
      return false;
    } catch {
      return true;
    }
  });
}

async function shot(app, name) {
  try {
    // A screenshot is a help, not a result: never wait long for one.
    const png = await Promise.race([
      app.driver.request('GET', app.driver.s('/screenshot')),
      sleep(10000).then(() => Promise.reject(new Error('no screenshot'))),
    ]);
    mkdirSync(SHOTS, { recursive: true });
    writeFileSync(join(SHOTS, `${name}.png`), Buffer.from(png, 'base64'));
  } catch {
    /* a screenshot is a help, not a result */
  }
}

/** Process ids whose program is `exe`. */
function running(exe) {
  const pids = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const target = readlinkSync(`/proc/${name}/exe`);
      if (target === exe || target === `${exe} (deleted)`) pids.push(Number(name));
    } catch {
      /* gone, or not ours */
    }
  }
  return pids;
}

async function stopAll(exe) {
  for (const pid of running(exe)) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      /* already gone */
    }
  }
  // A killed process lingers in /proc until it is reaped; its web process ends with it.
  const until = Date.now() + 5000;
  while (running(exe).length > 0 && Date.now() < until) await sleep(50);
}

test('a first install through the four pages, then launch', { skip: !SETUP && 'QUILLARY_SETUP_BINARY not set' }, async (t) => {
  // The desktop folder as user-dirs names it, not made yet: the install makes it.
  const app = await startSetup(t, (a) => writeFileSync(join(a.root, 'xdg-config', 'user-dirs.dirs'), 'XDG_DESKTOP_DIR="$HOME/Schreibtisch"\n'));
  const desktop = join(app.home, 'Schreibtisch');
  const folder = join(app.root, 'My Apps', 'Quillary');
  const exe = join(folder, 'Quillary');
  app.stopsWith(exe);

  // The reply's keys in their order, as the page receives them.
  const keys = await app.executeAsync(
    `const done = arguments[arguments.length - 1];
     window.setupBridge.invoke('info').then((v) => done(Object.keys(v)), (e) => done(String(e)));`,
  );
  assert.deepEqual(keys, ['version', 'dir', 'installed', 'legacy', 'size', 'desktop', 'startup']);
  const info = (await app.invoke('info')).value;
  assert.equal(info.version, '0.9.3');
  assert.equal(info.dir, join(app.xdgDataHome, 'Quillary'));
  assert.equal(info.installed, null);
  assert.equal(info.desktop, true);
  assert.equal(info.startup, false);
  assert.ok(info.size > 1e6, 'the installed size comes from the build');
  assert.equal(await text(app, 'ver'), '0.9.3');
  assert.equal(await text(app, 'welcome-note'), 'Free for personal use.');
  await shot(app, 'setup-welcome');

  await app.click('#to-location');
  await waitUntil('the location page', async () => (await pageShown(app)) === 'location');
  assert.equal(await app.execute(`return document.getElementById('dir').value`), info.dir);
  assert.match(await text(app, 'need'), /^\d+ MB$/);
  await waitUntil('the free space', async () => /\d/.test(await text(app, 'free')));
  assert.equal(await app.execute(`return document.getElementById('opt-desktop').checked`), true);
  assert.equal(await app.execute(`return document.getElementById('opt-startup').checked`), false);
  await setFolder(app, `  ${folder}/  `);
  await app.click('label[for="opt-startup"]');
  await shot(app, 'setup-location');

  await app.click('#do-install');
  await waitUntil('the done page', async () => (await pageShown(app)) === 'done', 120000);
  assert.equal(await text(app, 'done-title'), 'Installation complete');
  assert.equal(await text(app, 'done-sub'), "Quillary is ready. You'll find it on your desktop and in your applications menu.");
  const log = await app.execute(`return Array.from(document.querySelectorAll('#log > div')).map((r) => r.textContent)`);
  assert.deepEqual(log, [
    `> target …${`${folder}/`.slice(-29)} ok`,
    '> unpacking setup payload ok',
    '> installing Quillary ok',
    '> creating shortcuts ok',
    '> finishing up ok',
    '> Quillary 0.9.3 ready ok',
  ]);
  assert.equal(
    await app.execute(`return Array.from(document.querySelectorAll('#tasks li')).every((li) => li.classList.contains('done'))`),
    true,
  );
  await shot(app, 'setup-done');

  // The files, the launcher entries, the autostart entry and the record.
  assert.ok(statSync(exe).mode & 0o100, 'the program is executable');
  assert.ok(existsSync(join(folder, 'uninstall')));
  const launcher = readFileSync(join(app.xdgDataHome, 'applications', 'quillary.desktop'), 'utf8');
  assert.match(launcher, new RegExp(`^Exec="${exe.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}"$`, 'm'));
  assert.equal(readFileSync(join(desktop, 'quillary.desktop'), 'utf8'), launcher);
  assert.equal(existsSync(join(app.home, 'Desktop')), false);
  const autostart = readFileSync(join(app.root, 'xdg-config', 'autostart', 'quillary.desktop'), 'utf8');
  assert.ok(autostart.includes(`Exec="${exe}"`));
  // No temporary installer copy stays behind.
  const cache = join(app.root, 'xdg-cache');
  assert.deepEqual(readdirSync(cache).filter((n) => n.startsWith('quillary-setup-') && n !== 'quillary-setup-webview'), []);

  const after = (await app.invoke('info')).value;
  assert.equal(after.installed, '0.9.3');
  assert.equal(after.dir, folder);
  assert.equal(after.desktop, true);
  assert.equal(after.startup, true);

  // Launch starts the installed program and closes the setup.
  await clickToClose(app, '#launch');
  await waitUntil('the installed program', () => running(exe).length > 0);
});

test('refusals, then an update over a running copy', { skip: !SETUP && 'QUILLARY_SETUP_BINARY not set' }, async (t) => {
  const app = await startSetup(t);
  const folder = join(app.root, 'apps', 'Quillary');
  const exe = join(folder, 'Quillary');
  app.stopsWith(exe);

  // A blank folder keeps the wizard on the location page; a relative one is refused.
  await app.click('#to-location');
  await waitUntil('the location page', async () => (await pageShown(app)) === 'location');
  await setFolder(app, '   ');
  await app.click('#do-install');
  await sleep(200);
  assert.equal(await pageShown(app), 'location');
  assert.equal(await app.execute(`return document.activeElement && document.activeElement.id`), 'dir');
  await setFolder(app, 'apps/Quillary');
  await app.click('#do-install');
  await waitUntil('the failure', async () => !(await app.execute(`return document.getElementById('error').hidden`)));
  assert.equal(await text(app, 'error-text'), 'Pick a valid folder to install in.');
  assert.equal(await app.execute(`return document.getElementById('retry').offsetParent !== null`), true);
  await shot(app, 'setup-failed');

  // Try again into a good folder, the desktop entry ticked but the desktop turned
  // off in user-dirs: no entry is made, and the last page does not claim one.
  writeFileSync(join(app.root, 'xdg-config', 'user-dirs.dirs'), 'XDG_DESKTOP_DIR="$HOME/"\n');
  await setFolder(app, folder);
  assert.equal(await app.execute(`return document.getElementById('opt-desktop').checked`), true);
  await app.click('#retry');
  await waitUntil('the done page', async () => (await pageShown(app)) === 'done', 120000);
  assert.equal(await text(app, 'done-sub'), "Quillary is ready. You'll find it in your applications menu.");
  assert.deepEqual(readdirSync(app.home).filter((n) => n.endsWith('.desktop') || n === 'Desktop'), []);
  assert.equal((await app.invoke('info')).value.desktop, false);

  // Start it, then update through the wizard: the running copy is asked to stop.
  assert.deepEqual(await app.invoke('launch', { exe }), { ok: true, value: null });
  await waitUntil('the installed program', () => running(exe).length > 0);
  await app.navigate('quillary-setup://localhost/index.html');
  await app.waitForBridge();
  await waitUntil('the welcome page', async () => (await pageShown(app)) === 'welcome');
  assert.equal(await text(app, 'welcome-note'), 'Quillary 0.9.3 is installed. This updates it to 0.9.3; your journal and settings stay.');
  await app.click('#to-location');
  await waitUntil('the location page', async () => (await pageShown(app)) === 'location');
  assert.equal(await text(app, 'install-label'), 'Update');
  assert.equal(await app.execute(`return document.getElementById('dir').value`), folder);
  assert.equal(await app.execute(`return document.getElementById('opt-desktop').checked`), false);
  await app.click('#do-install');
  await waitUntil('the done page', async () => (await pageShown(app)) === 'done', 120000);
  assert.equal(await text(app, 'done-title'), 'Update complete');
  assert.equal(await text(app, 'done-sub'), 'Quillary is now on version 0.9.3. Your journal, accounts and settings are untouched.');
  assert.deepEqual(running(exe), [], 'the running copy was stopped before it was replaced');
  assert.ok(existsSync(exe));

  // Close ends the setup.
  await clickToClose(app, '#finish');
});

test('without the WebKitGTK runtime the setup names the package to install and ends with 101', { skip: !SETUP && 'QUILLARY_SETUP_BINARY not set' }, async (t) => {
  const x = await startXvfb();
  t.after(() => x.stop());
  const r = await runWithoutWebKit(SETUP, { display: x.display, windowTitle: 'Quillary Setup' });
  if (!r) return t.skip('no private mount namespace on this machine');
  // One box titled "Error", never the wizard; closing it ends the setup.
  assert.deepEqual(r.windowsSeen, ['Error']);
  assert.equal(r.status, 101, r.stderr);
  assert.match(r.stderr, /^Could not find the WebKitGTK runtime\. .*install the Debian package libwebkit2gtk-4\.1-0 .*start Quillary Setup again\./);
});

test('the page\'s alert, confirm and prompt are refused and show nothing', { skip: !SETUP && 'QUILLARY_SETUP_BINARY not set' }, async (t) => {
  const app = await startSetup(t);
  // A dialog on screen would hold the script; refused, each call returns at once.
  const answers = await app.execute(`return {
    alert: alert('Quillary is ready') === undefined,
    confirm: confirm('Install now?'),
    prompt: prompt('Folder?', '/opt/quillary'),
  }`);
  assert.deepEqual(answers, { alert: true, confirm: false, prompt: null });
  await assert.rejects(app.driver.request('GET', app.driver.s('/alert/text')), /no such alert/);
  assert.equal(await pageShown(app), 'welcome');
});
