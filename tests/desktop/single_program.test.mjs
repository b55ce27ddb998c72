// One program per journal: a second start in the same desktop session shows the first
// window and ends; a program from another session on the same folder is refused.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { startDesktop } from './harness.mjs';

const binary = process.env.QUILLARY_BINARY;

/** A private session bus for this test only. */
async function startSessionBus() {
  const bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'ignore'] });
  const address = await new Promise((resolve, reject) => {
    let text = '';
    bus.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.trim());
    });
    bus.once('exit', () => reject(new Error('dbus-daemon ended')));
  });
  return { address, stop: () => bus.kill('SIGTERM') };
}

/** Every file under the folder with its size and modification time. */
function snapshot(dir) {
  const out = {};
  const walk = (d) => {
    for (const name of readdirSync(d)) {
      const p = join(d, name);
      const st = statSync(p);
      if (st.isDirectory()) walk(p);
      else out[p] = `${st.size}:${st.mtimeMs}:${readFileSync(p).toString('base64').slice(0, 64)}`;
    }
  };
  walk(dir);
  return out;
}

function runSecond(app, env) {
  const child = spawn(binary, [], { env: { ...app.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const exited = new Promise((resolve) => child.once('exit', (code) => resolve(code)));
  return { child, exited, stderr: () => stderr };
}

async function journalReady(app) {
  await app.waitForBridge();
  for (let i = 0; i < 100; i += 1) {
    const names = await app.invoke('local_list', { dir: '' });
    if (names.ok && Array.isArray(names.value) && names.value.includes('journal.json')) return;
    await sleep(100);
  }
}

test('a second start in the same session shows the first window and ends, writing nothing', async (t) => {
  const bus = await startSessionBus();
  t.after(() => bus.stop());
  const app = await startDesktop({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
  t.after(() => app.stop());
  await journalReady(app);
  const before = snapshot(app.dataDir);

  const second = runSecond(app, { DBUS_SESSION_BUS_ADDRESS: bus.address });
  const code = await Promise.race([second.exited, sleep(20000).then(() => 'still running')]);
  if (code === 'still running') second.child.kill('SIGKILL');
  assert.equal(code, 0, second.stderr());
  assert.deepEqual(snapshot(app.dataDir), before);
  // The first program still answers.
  const title = await app.executeAsync('arguments[0](document.title)');
  assert.equal(title, 'Quillary');
});

test('a program from another session is refused with the folder named, and writes nothing', async (t) => {
  const app = await startDesktop();
  t.after(() => app.stop());
  await journalReady(app);
  const before = snapshot(app.dataDir);

  // No shared bus: only the folder's lock stands between the two.
  const second = runSecond(app, { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/bus' });
  t.after(() => second.child.kill('SIGKILL'));
  for (let i = 0; i < 200 && !second.stderr().includes('already open'); i += 1) await sleep(100);
  assert.match(second.stderr(), new RegExp(`already open with the journal folder ${app.dataDir.replace(/[/.]/g, '\\$&')}`));
  assert.deepEqual(snapshot(app.dataDir), before);
  const title = await app.executeAsync('arguments[0](document.title)');
  assert.equal(title, 'Quillary');
});
