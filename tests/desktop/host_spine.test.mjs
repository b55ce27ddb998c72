// The real program under Xvfb: its page, its bridge and its file commands.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { ORIGIN, startDesktop } from './harness.mjs';

describe('host spine', () => {
  let app;
  before(async () => {
    app = await startDesktop();
    await app.waitForBridge();
  });
  after(async () => app && app.stop());

  test('the main window shows the program page on its own origin', async () => {
    assert.equal(await app.title(), 'Quillary');
    assert.ok((await app.url()).startsWith(ORIGIN + '/'));
    assert.equal(await app.execute('return window.isSecureContext'), true);
  });

  test('local_write puts the exact bytes on disk and local_read gives them back', async () => {
    const bytes = Buffer.concat([Buffer.from('id,note\r\n1,caf\u00e9\r\n', 'utf8'), Buffer.from([0, 255, 13, 10])]);
    const written = await app.invoke('local_write', bytes, { headers: { 'x-name': 'sub/trades.csv' } });
    assert.deepEqual(written, { ok: true, value: null });
    assert.deepEqual(readFileSync(join(app.dataDir, 'sub', 'trades.csv')), bytes);
    assert.ok(!existsSync(join(app.dataDir, 'sub', 'trades.csv.tmp')));

    const read = await app.invoke('local_read', { name: 'sub/trades.csv' });
    assert.equal(read.ok, true);
    assert.deepEqual(read.bytes, bytes);
  });

  test('a text given to local_write is put on disk as its UTF-8 bytes', async () => {
    // A lone surrogate has no UTF-8 form: it becomes U+FFFD, as Buffer writes it too.
    for (const [name, text] of [
      ['text.csv', 'id,note\r\n1,caf\u00e9 \u20ac \u{1f600} \ud800\r\n'],
      ['empty.csv', ''],
    ]) {
      assert.deepEqual(await app.invoke('local_write', text, { headers: { 'x-name': name } }), { ok: true, value: null });
      assert.deepEqual(readFileSync(join(app.dataDir, name)), Buffer.from(text, 'utf8'), name);
    }
  });

  test('local_patch replaces the bytes between what it keeps, only in the file it was told of', async () => {
    const headers = (patch) => ({ 'x-name': 'patched.csv', 'x-patch': JSON.stringify(patch) });
    const whole = await app.invoke('local_patch', 'id,note\r\n1,a\r\n2,b\r\n', { headers: headers({}) });
    assert.equal(whole.ok, true);
    // Keeps "id,note\r\n1,a\r\n" and the last line end: row 2 is replaced.
    const patch = { head: 14, tail: 2, ...whole.value };
    const patched = await app.invoke('local_patch', '2,caf\u00e9', { headers: headers(patch) });
    const expected = 'id,note\r\n1,a\r\n2,caf\u00e9\r\n';
    assert.equal(readFileSync(join(app.dataDir, 'patched.csv'), 'utf8'), expected);
    assert.equal(patched.value.size, Buffer.byteLength(expected));
    // The same patch again: the file is no longer the one it was made for.
    assert.deepEqual(await app.invoke('local_patch', '2,x', { headers: headers(patch) }), { ok: false, error: 'ESTALE' });
    assert.equal(readFileSync(join(app.dataDir, 'patched.csv'), 'utf8'), expected);
  });

  test('failures reach the page as their plain texts', async () => {
    const cases = [
      ['local_read', { name: 'missing.csv' }, 'ENOENT'],
      ['local_read', { name: '../x' }, 'invalid path: ../x'],
      ['nope', {}, 'Command nope not found'],
      ['LOCAL_DIR', {}, 'Command LOCAL_DIR not found'],
      ['local_remove_di', {}, 'Command local_remove_di not found'],
      ['local_list', { dir: 7 }, 'invalid args `dir` for command `local_list`: invalid type: number, expected a string'],
    ];
    for (const [command, payload, error] of cases)
      assert.deepEqual(await app.invoke(command, payload), { ok: false, error }, command);
    const writes = [
      [{ bytes: 'x' }, { 'x-name': 'a.csv' }, 'expected raw bytes'],
      [Buffer.from('x'), {}, 'missing x-name header'],
      [Buffer.from('x'), { 'x-name': 'caf\u00e9.csv' }, 'missing x-name header'],
      [Buffer.from('x'), { 'x-name': 'caf\u20ac.csv' }, 'missing x-name header'],
      [Buffer.from('x'), { 'x-name': '../x' }, 'invalid path: ../x'],
    ];
    for (const [payload, headers, error] of writes)
      assert.deepEqual(await app.invoke('local_write', payload, { headers }), { ok: false, error }, headers['x-name']);
    assert.deepEqual(readdirSync(app.dataDir).filter((n) => n.startsWith('caf')), []);
  });

  test('large bodies arrive whole: raw bytes to local_write, a long JSON payload to local_read', async () => {
    const size = 3 * 1024 * 1024 + 17; // several read chunks and a ragged end
    const result = await app.executeAsync(
      `const [size, done] = arguments;
       const bytes = new Uint8Array(size);
       for (let i = 0; i < size; i++) bytes[i] = (i * 31 + (i >> 12)) & 255;
       const same = (buf) => { const b = new Uint8Array(buf); return b.length === size && b.every((v, i) => v === bytes[i]); };
       hostBridge.invoke('local_write', bytes, { headers: { 'x-name': 'large.bin' } })
         .then(() => hostBridge.invoke('local_read', { pad: 'x'.repeat(size), name: 'large.bin' }))
         .then((buf) => done(same(buf)), (e) => done(String(e)));`,
      [size],
    );
    assert.equal(result, true);
    const onDisk = readFileSync(join(app.dataDir, 'large.bin'));
    assert.equal(onDisk.length, size);
    assert.ok(onDisk.every((v, i) => v === ((i * 31 + (i >> 12)) & 255)));
  });

  test('a text read may travel compressed and still arrives byte for byte', async () => {
    // Journal-like text (CRLF, quotes, non-ASCII, a byte-order mark) well over the
    // compression threshold, text just under it, and bytes that do not compress.
    const rows = ['\ufeffid,account_id,reflection\r\n'];
    for (let i = 0; i < 50_000; i++)
      rows.push(`trade-${i * 7919},acc-${i % 3},"Held the plan \u2013 ${i % 97} \u20ac, ""quoted"""\r\n`);
    const text = Buffer.from(rows.join(''), 'utf8');
    const noise = Buffer.alloc(300_000);
    for (let i = 0, x = 7; i < noise.length; i++) noise[i] = (x = (Math.imul(x, 1103515245) + 12345) >>> 0) >>> 24;
    const files = [
      ['big.csv', text, 1],
      ['under.csv', text.subarray(0, 64 * 1024 - 1), 0],
      ['noise.bin', noise, 0],
    ];
    for (const [name, bytes] of files) writeFileSync(join(app.dataDir, name), bytes);
    // Counts the page's decoders, so the test knows which replies came compressed.
    await app.execute(
      `if (!window.__inflations) {
         window.__inflations = 0;
         const Native = window.DecompressionStream;
         window.DecompressionStream = class extends Native {
           constructor(format) { super(format); window.__inflations += 1; }
         };
       }`,
    );
    for (const [name, bytes, inflations] of files) {
      for (const options of [{ compress: true }, undefined]) {
        const before = await app.execute('return window.__inflations');
        const read = await app.invoke('local_read', { name }, options);
        assert.equal(read.ok, true, name);
        assert.ok(read.bytes.equals(bytes), `${name} ${JSON.stringify(options)}`);
        const used = (await app.execute('return window.__inflations')) - before;
        assert.equal(used, options ? inflations : 0, `${name} ${JSON.stringify(options)}`);
      }
    }
    const missing = await app.invoke('local_read', { name: 'gone.csv' }, { compress: true });
    assert.deepEqual(missing, { ok: false, error: 'ENOENT' });
  });

  test('calls run side by side and each gets its own reply', async () => {
    const replies = await app.executeAsync(
      `const done = arguments[0];
       const enc = (s) => new TextEncoder().encode(s);
       Promise.all([
         hostBridge.invoke('local_write', enc('A'), { headers: { 'x-name': 'p/a.csv' } }),
         hostBridge.invoke('local_write', enc('B'), { headers: { 'x-name': 'p/b.csv' } }),
         hostBridge.invoke('local_list', { dir: 'p' }).catch((e) => e),
       ]).then((r) => done(r.slice(0, 2)), (e) => done(String(e)));`,
    );
    assert.deepEqual(replies, [null, null]);
    assert.deepEqual(readdirSync(join(app.dataDir, 'p')).sort(), ['a.csv', 'b.csv']);
  });

  test('shell commands answer only under the grants', async () => {
    assert.deepEqual(await app.invoke('plugin:app|version'), { ok: true, value: '0.9.3' });
    assert.deepEqual(await app.invoke('plugin:app|name'), { ok: true, value: 'Quillary' });
    assert.deepEqual(await app.invoke('plugin:window|set_size', { size: [10, 10] }), {
      ok: false,
      error: 'Command plugin:window|set_size not allowed by ACL',
    });
    // Xvfb runs no window manager, so the toggle cannot be seen to take effect here;
    // what matters is that the granted query and toggle answer.
    assert.equal(typeof (await app.invoke('plugin:window|is_maximized')).value, 'boolean');
    assert.deepEqual(await app.invoke('plugin:window|internal_toggle_maximize'), { ok: true, value: null });

    // Every other row of the shell's table that the page is granted answers with its value.
    const answers = {
      'plugin:app|identifier': (v) => v === 'com.pellux.fernhollow',
      'plugin:app|shell_version': (v) => /^\d+\.\d+\.\d+$/.test(v),
      'plugin:window|title': (v) => v === 'Quillary',
      'plugin:window|is_minimized': (v) => v === false,
      'plugin:window|is_fullscreen': (v) => v === false,
      'plugin:window|is_focused': (v) => typeof v === 'boolean',
      'plugin:window|is_visible': (v) => v === true,
      'plugin:window|is_resizable': (v) => v === true,
      'plugin:window|is_decorated': (v) => v === true,
      'plugin:window|scale_factor': (v) => Number.isInteger(v) && v >= 1,
      'plugin:window|inner_size': (v) => v.width > 0 && v.height > 0,
    };
    for (const [name, fits] of Object.entries(answers)) {
      const reply = await app.invoke(name);
      assert.ok(reply.ok && fits(reply.value), `${name}: ${JSON.stringify(reply)}`);
    }
    // Granted, but not one this shell carries.
    assert.deepEqual(await app.invoke('plugin:menu|new'), {
      ok: false,
      error: 'plugin:menu|new is not available in this shell',
    });
  });

  test('the embedded files resolve by path with their content types', async () => {
    const got = await app.executeAsync(
      `const done = arguments[0];
       const probe = async (p) => { const r = await fetch(p); return [r.status, r.headers.get('content-type'), (await r.text()).length > 0]; };
       Promise.all(['/index.txt?_rsc=abc', '/analytics', '/no/such/page/', '/404.html'].map(probe)).then(done, (e) => done(String(e)));`,
    );
    assert.deepEqual(got[0], [200, 'text/plain', true]);
    assert.deepEqual(got[1], [200, 'text/html', true]);
    assert.deepEqual(got[2], [200, 'text/html', true]);
    assert.deepEqual(got[3], [200, 'text/html', true]);
  });

  test('a request without the run key is dropped with one line on standard error', async () => {
    const outcome = await app.executeAsync(
      `const done = arguments[0];
       const post = (headers) => fetch('/.hostbridge/local_dir', { method: 'POST', headers, body: '{}' })
         .then((r) => 'answered ' + r.status, () => 'dropped');
       Promise.all([post({}), post({ 'x-hostbridge-key': 'guess' })]).then(done);`,
    );
    assert.deepEqual(outcome, ['dropped', 'dropped']);
    assert.match(app.log(), /hostBridge: request without the bridge key dropped/);
  });

  test('a page on another origin gets no bridge', async () => {
    await app.navigate('about:blank');
    assert.equal(await app.execute('return typeof window.hostBridge'), 'undefined');
    await app.navigate(ORIGIN + '/');
    await app.waitForBridge();
  });
});

describe('links for a new window', () => {
  test('web addresses go to the user\'s browser, other schemes go nowhere', async () => {
    const bin = mkdtempSync(join(tmpdir(), 'quill-bin-'));
    const opened = join(bin, 'opened');
    writeFileSync(join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
    chmodSync(join(bin, 'xdg-open'), 0o755);
    const app = await startDesktop({ env: { PATH: `${bin}:${process.env.PATH}` } });
    try {
      await app.waitForBridge();
      const click = async (href) => {
        await app.execute(
          `const a = document.createElement('a'); a.id = 'probe-link'; a.href = arguments[0]; a.target = '_blank';
           a.rel = 'noreferrer'; a.textContent = 'link'; a.style = 'position:fixed;top:0;left:0;z-index:9999';
           document.getElementById('probe-link')?.remove(); document.body.appendChild(a);`,
          [href],
        );
        await app.click('#probe-link');
      };
      await click('file:///etc/passwd');
      await click('https://example.com/legal/terms/');
      for (let i = 0; i < 50 && !existsSync(opened); i++) await new Promise((r) => setTimeout(r, 100));
      await new Promise((r) => setTimeout(r, 300));
      assert.equal(readFileSync(opened, 'utf8'), 'https://example.com/legal/terms/\n');
      assert.ok((await app.url()).startsWith(ORIGIN + '/'), 'the main window stays on the program page');
    } finally {
      await app.stop();
      rmSync(bin, { recursive: true, force: true });
    }
  });
});

describe('browser profile', () => {
  test('localStorage survives a restart of the program', async () => {
    const root = mkdtempSync(join(tmpdir(), 'quill-profile-'));
    try {
      const first = await startDesktop({ root });
      try {
        await first.waitForBridge();
        await first.execute('localStorage.setItem("fh_storage", "local")');
      } finally {
        await first.stop();
      }
      assert.ok(existsSync(join(first.xdgDataHome, 'com.pellux.fernhollow')));
      const second = await startDesktop({ root });
      try {
        await second.waitForBridge();
        assert.equal(await second.execute('return localStorage.getItem("fh_storage")'), 'local');
      } finally {
        await second.stop();
      }
    } finally {
      rmSync(root, { recursive: true, force: true });
    }
  });
});
