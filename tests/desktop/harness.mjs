/**
 * Desktop end-to-end harness: runs the real Quillary program under a private Xvfb
 * display and drives it through WebKitWebDriver (plain fetch() to the WebDriver
 * HTTP API; no npm packages).
 *
 * Use it from a `*.test.mjs` file in this folder (CTest runs `node --test` here,
 * with QUILLARY_BINARY set to the built program):
 *
 *   import { test } from 'node:test';
 *   import assert from 'node:assert/strict';
 *   import { startDesktop } from './harness.mjs';
 *
 *   test('my case', async (t) => {
 *     const app = await startDesktop();          // fresh HOME, XDG dirs and FH_DATA_DIR
 *     t.after(() => app.stop());
 *     await app.waitForBridge();                 // the page has window.hostBridge
 *     const r = await app.invoke('local_read', { name: 'trades.csv' });
 *     // r = { ok: true, value } | { ok: true, bytes: Buffer } (raw reply) | { ok: false, error: 'ENOENT' }
 *     await app.invoke('local_write', Buffer.from('a,b\r\n'), { headers: { 'x-name': 'x.csv' } });
 *     const title = await app.executeAsync('arguments[0](document.title)');  // any page script
 *     await app.clickOn({ role: 'button', name: 'Trade' });  // a real click, found as a user finds it
 *     await app.typeInto({ role: 'textbox', name: 'Exit Price' }, '2010');  // real key presses
 *     // app.dataDir, app.home, app.xdgDataHome: the folders the program uses in this run
 *   });
 *
 * Find controls by role, label and visible text (controls.mjs: find, clickOn, typeInto,
 * choose, setValue, press, textOf, waitForText, until), so a change of markup or styling does not
 * break a test; app.click(cssSelector) remains for what has no role or name. journalKit.mjs
 * starts the program on a seeded journal; loopbackBroker.mjs serves a stand-in broker.
 *
 * startDesktop(options): { binary, env, dataDir, root, bridge } override the program path
 * (default $QUILLARY_BINARY), extra environment, the data folder, or the folder that
 * holds HOME and the XDG folders (pass the `root` of an earlier run to start again on
 * the same browser profile; a root you pass is not deleted by stop()). The program is
 * started with "--automation" so WebKit lets the driver control its window.
 */
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, mkdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { controlsFor } from './controls.mjs';

export const ORIGIN = 'quillary://localhost';

async function freePort() {
  return new Promise((resolve, reject) => {
    const srv = createServer();
    srv.once('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

async function waitFor(what, check, timeoutMs = 20000, stepMs = 100) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    try {
      const v = await check();
      if (v) return v;
    } catch {
      /* not ready yet */
    }
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await sleep(stepMs);
  }
}

function collect(child) {
  const out = { text: '' };
  child.stdout?.on('data', (d) => (out.text += d));
  child.stderr?.on('data', (d) => (out.text += d));
  return out;
}

/**
 * Starts Xvfb on a free display number; resolves to { display, stop }. With `framebufferDir`,
 * Xvfb keeps its screen in that folder as an XWD file (Xvfb_screen0) that others can read
 * while it runs: what the display shows, pixel for pixel.
 */
export async function startXvfb({ framebufferDir } = {}) {
  for (let attempt = 0; attempt < 20; attempt++) {
    const n = 100 + Math.floor(Math.random() * 800);
    if (existsSync(`/tmp/.X11-unix/X${n}`) || existsSync(`/tmp/.X${n}-lock`)) continue;
    const fb = framebufferDir ? ['-fbdir', framebufferDir] : [];
    const xvfb = spawn('Xvfb', [`:${n}`, '-screen', '0', '1920x1080x24', '-nolisten', 'tcp', ...fb], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const log = collect(xvfb);
    let exited = false;
    xvfb.once('exit', () => (exited = true));
    try {
      await waitFor('Xvfb', () => exited || existsSync(`/tmp/.X11-unix/X${n}`), 10000, 50);
    } catch {
      xvfb.kill('SIGKILL');
      continue;
    }
    if (exited) {
      if (/already active|lock/i.test(log.text)) continue;
      throw new Error(`Xvfb failed: ${log.text}`);
    }
    return {
      display: `:${n}`,
      stop: async () => {
        if (xvfb.exitCode === null) {
          xvfb.kill('SIGTERM');
          await new Promise((r) => xvfb.once('exit', r));
        }
      },
    };
  }
  throw new Error('no free X display found');
}

class WebDriver {
  constructor(base) {
    this.base = base;
    this.session = null;
  }

  async request(method, path, body) {
    const res = await fetch(this.base + path, {
      method,
      headers: body ? { 'content-type': 'application/json' } : {},
      body: body ? JSON.stringify(body) : undefined,
    });
    const json = await res.json().catch(() => ({}));
    if (!res.ok) {
      const v = json.value || {};
      throw new Error(`WebDriver ${method} ${path}: ${v.error || res.status} ${v.message || ''}`.trim());
    }
    return json.value;
  }

  s(path) {
    return `/session/${this.session}${path}`;
  }
}

/** Starts Xvfb, WebKitWebDriver and a session on the real program. */
export async function startDesktop(options = {}) {
  const binary = options.binary || process.env.QUILLARY_BINARY;
  if (!binary || !existsSync(binary)) throw new Error(`program not found: ${binary} (set QUILLARY_BINARY)`);

  const ownRoot = !options.root;
  const bridgeName = options.bridge || 'hostBridge';
  const root = options.root || mkdtempSync(join(tmpdir(), 'quill-desktop-'));
  const home = join(root, 'home');
  const xdgDataHome = join(root, 'xdg-data');
  const dataDir = options.dataDir || join(root, 'data');
  for (const d of [home, xdgDataHome, join(root, 'xdg-cache'), join(root, 'xdg-config'), join(root, 'run')])
    mkdirSync(d, { recursive: true, mode: 0o700 });

  const x = await startXvfb({ framebufferDir: options.framebufferDir });
  const port = await freePort();
  const env = {
    PATH: process.env.PATH,
    LANG: 'C.UTF-8',
    DISPLAY: x.display,
    HOME: home,
    XDG_DATA_HOME: xdgDataHome,
    XDG_CACHE_HOME: join(root, 'xdg-cache'),
    XDG_CONFIG_HOME: join(root, 'xdg-config'),
    XDG_RUNTIME_DIR: join(root, 'run'),
    FH_DATA_DIR: dataDir,
    // No GPU under Xvfb: software rendering keeps WebKit from probing for one.
    WEBKIT_DISABLE_COMPOSITING_MODE: '1',
    LIBGL_ALWAYS_SOFTWARE: '1',
    NO_AT_BRIDGE: '1',
    ...(options.env || {}),
  };
  const driverProc = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    env,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const driverLog = collect(driverProc);
  const driver = new WebDriver(`http://127.0.0.1:${port}`);

  const stop = async () => {
    if (driver.session) await driver.request('DELETE', driver.s('')).catch(() => {});
    driver.session = null;
    if (driverProc.exitCode === null) {
      driverProc.kill('SIGTERM');
      await Promise.race([new Promise((r) => driverProc.once('exit', r)), sleep(5000)]);
      if (driverProc.exitCode === null) driverProc.kill('SIGKILL');
    }
    await x.stop();
    // A web process of the closed window may still be writing its cache as it ends.
    if (ownRoot) rmSync(root, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
  };

  try {
    await waitFor('WebKitWebDriver', async () => (await driver.request('GET', '/status')).ready !== undefined);
    const created = await driver.request('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary, args: ['--automation'] },
          timeouts: { script: 30000 },
        },
      },
    });
    driver.session = created.sessionId;
  } catch (e) {
    await stop();
    throw new Error(`${e.message}\n--- driver output ---\n${driverLog.text}`);
  }

  const app = {
    driver,
    driverPid: driverProc.pid,
    root,
    home,
    xdgDataHome,
    dataDir,
    display: x.display,
    env, // the program's environment, for starting a second program beside it
    log: () => driverLog.text,
    stop,

    /** Runs an async script in the page; the last argument is the completion callback. */
    async executeAsync(script, args = []) {
      return driver.request('POST', driver.s('/execute/async'), { script, args });
    },
    async execute(script, args = []) {
      return driver.request('POST', driver.s('/execute/sync'), { script, args });
    },
    async navigate(url) {
      return driver.request('POST', driver.s('/url'), { url });
    },
    async url() {
      return driver.request('GET', driver.s('/url'));
    },
    async title() {
      return driver.request('GET', driver.s('/title'));
    },
    /** A real click (with a user gesture, unlike element.click() from a script). */
    async click(cssSelector) {
      const found = await driver.request('POST', driver.s('/element'), { using: 'css selector', value: cssSelector });
      const id = Object.values(found)[0];
      return driver.request('POST', driver.s(`/element/${id}/click`), {});
    },

    /** Waits until the program's page is loaded and its bridge is present. */
    async waitForBridge(timeoutMs = 20000) {
      return waitFor(
        'hostBridge',
        async () =>
          (await app.execute('return document.readyState === "complete" && !!window[arguments[0]]', [bridgeName])) ===
          true,
        timeoutMs,
      );
    },

    /**
     * Calls hostBridge.invoke in the page. A Buffer/Uint8Array payload travels as raw
     * bytes; a raw reply comes back as { ok: true, bytes: Buffer }.
     */
    async invoke(command, payload, invokeOptions) {
      const raw = payload instanceof Uint8Array ? Buffer.from(payload).toString('base64') : null;
      const result = await app.executeAsync(
        `const done = arguments[arguments.length - 1];
         const [command, json, raw, options, bridgeName] = arguments;
         const fromB64 = (s) => Uint8Array.from(atob(s), (c) => c.charCodeAt(0));
         const toB64 = (buf) => { let s = ''; for (const b of new Uint8Array(buf)) s += String.fromCharCode(b); return btoa(s); };
         window[bridgeName].invoke(command, raw !== null ? fromB64(raw) : json, options || undefined).then(
           (v) => done(v instanceof ArrayBuffer ? { ok: true, bytes: toB64(v) } : { ok: true, value: v === undefined ? null : v }),
           (e) => done({ ok: false, error: typeof e === 'string' ? e : 'non-text rejection: ' + String(e) }));`,
        [command, raw === null ? (payload ?? null) : null, raw, invokeOptions ?? null, bridgeName],
      );
      if (result && typeof result.bytes === 'string') return { ok: true, bytes: Buffer.from(result.bytes, 'base64') };
      return result;
    },
  };
  // find, clickOn, typeInto, choose, waitForText, ...: controls by role, label and text.
  Object.assign(app, controlsFor(app));
  return app;
}

/**
 * Runs `binary` as a system without the WebKitGTK runtime would: in a private mount
 * namespace where the library file is covered by an empty one, so it cannot load.
 * Resolves to { status, signal, stderr, windowsSeen } once the program ended. With a
 * `display`, the error box it shows is looked for (its title), the program's own
 * window (`windowTitle`) must never appear, and Return closes the box.
 * Returns null when this machine cannot make such a namespace (not root, no unshare).
 */
export async function runWithoutWebKit(binary, { display, windowTitle, env = {} } = {}) {
  const lib = '/usr/lib/x86_64-linux-gnu/libwebkit2gtk-4.1.so.0';
  const probe = spawnSync('unshare', ['--mount', '--map-root-user', 'true']);
  if (probe.status !== 0 || !existsSync(lib)) return null;
  const root = mkdtempSync(join(tmpdir(), 'quill-nowebkit-'));
  const empty = join(root, 'empty');
  writeFileSync(empty, '');
  const script = `mount --bind "$1" "$(readlink -f "$2")" && shift 2 && exec "$@"`;
  const child = spawn('unshare', ['--mount', '--map-root-user', 'sh', '-c', script, 'sh', empty, lib, binary], {
    env: { PATH: process.env.PATH, LANG: 'C.UTF-8', HOME: root, ...(display ? { DISPLAY: display } : {}), ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const ended = new Promise((resolve) => child.once('exit', (status, signal) => resolve({ status, signal })));
  const windowsSeen = [];
  if (display) {
    const x = (...args) => spawnSync('xdotool', args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' });
    // A loaded machine can take long to map the box: the wait ends early once it shows.
    const until = Date.now() + 45000;
    let box = '';
    while (!box && Date.now() < until && child.exitCode === null) {
      box = x('search', '--onlyvisible', '--name', '^Error$').stdout.trim().split('\n')[0];
      if (windowTitle && x('search', '--onlyvisible', '--name', `^${windowTitle}$`).stdout.trim()) windowsSeen.push(windowTitle);
      if (!box) await sleep(100);
    }
    if (box) {
      windowsSeen.push('Error');
      x('windowfocus', '--sync', box);
      x('key', 'Return');
    }
    const stopped = await Promise.race([ended, sleep(15000).then(() => null)]);
    if (!stopped) child.kill('SIGKILL');
  }
  const { status, signal } = await ended;
  rmSync(root, { recursive: true, force: true });
  return { status, signal, stderr, windowsSeen };
}
