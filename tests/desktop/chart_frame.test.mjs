// The chart service's script runs in a sandboxed frame (scripts, no same origin): in the
// real program such a frame has no bridge, cannot reach the page's, and its calls to the
// host's commands are not answered.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { readdirSync } from 'node:fs';
import { startDesktop } from './harness.mjs';

test('a script in a sandboxed frame cannot reach hostBridge or the host commands', async (t) => {
  const app = await startDesktop();
  t.after(() => app.stop());
  await app.waitForBridge();
  const before = readdirSync(app.dataDir).sort();

  const report = await app.executeAsync(`
    const done = arguments[0];
    const frameScript = \`
      const out = { ownBridge: typeof window.hostBridge };
      try { out.parentBridge = typeof window.parent.hostBridge; } catch (e) { out.parentBridge = 'blocked: ' + e.name; }
      fetch('quillary://localhost/.hostbridge/local_write', {
        method: 'POST',
        headers: { 'x-name': 'from-frame.txt', 'content-type': 'application/octet-stream' },
        body: 'written by a frame',
      }).then((r) => r.status, (e) => 'refused: ' + e.name).then((status) => {
        out.call = String(status);
        parent.postMessage(out, '*');
      });
    \`;
    const frame = document.createElement('iframe');
    frame.setAttribute('sandbox', 'allow-scripts');
    frame.srcdoc = '<script>' + frameScript + '<' + '/script>';
    window.addEventListener('message', (event) => {
      if (event.source === frame.contentWindow) done(event.data);
    });
    document.body.appendChild(frame);
  `);

  assert.equal(report.ownBridge, 'undefined');
  assert.match(report.parentBridge, /^blocked/);
  assert.match(report.call, /^refused/);
  assert.deepEqual(readdirSync(app.dataDir).sort(), before);
  // The program's own page still has its bridge.
  assert.equal((await app.invoke('local_dir', {})).ok, true);
});
