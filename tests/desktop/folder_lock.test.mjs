// The journal folder's lock file must be one the program can lock: a link in its place
// refuses the start, as a folder held by another program does.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import {
  lstatSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  readlinkSync,
  rmSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import { createConnection } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { startXvfb } from './harness.mjs';

const binary = process.env.QUILLARY_BINARY;

/** Every entry under the folder: files with their bytes, links with their targets. */
function snapshot(dir) {
  const out = {};
  const walk = (d) => {
    for (const name of readdirSync(d)) {
      const p = join(d, name);
      const st = lstatSync(p);
      if (st.isSymbolicLink()) out[p] = `link -> ${readlinkSync(p)}`;
      else if (st.isDirectory()) walk(p);
      else out[p] = `${st.size}:${st.mtimeMs}:${readFileSync(p).toString('base64')}`;
    }
  };
  walk(dir);
  return out;
}

/**
 * A minimal X11 client: asks every top-level window of the display to close, as a window
 * manager's close button does (a WM_DELETE_WINDOW client message). The refusal's dialog
 * is closed this way, with no tool beyond the X server the tests already run.
 */
async function closeTopLevelWindows(display) {
  const socket = createConnection(`/tmp/.X11-unix/X${display.slice(1)}`);
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('error', reject);
  });
  let buffered = Buffer.alloc(0);
  const waiters = [];
  const pump = () => {
    while (waiters.length) {
      const need = waiters[0].size(buffered);
      if (need === null || buffered.length < need) return;
      const message = buffered.subarray(0, need);
      buffered = buffered.subarray(need);
      waiters.shift().resolve(message);
    }
  };
  socket.on('data', (chunk) => {
    buffered = Buffer.concat([buffered, chunk]);
    pump();
  });
  /** The next message, once `size(bytes so far)` says how long it is. */
  const receive = (size) =>
    new Promise((resolve) => {
      waiters.push({ size, resolve });
      pump();
    });
  // A reply is 32 bytes plus 4 × its length field; an error is 32 bytes.
  const reply = async () => {
    const message = await receive((b) => (b.length < 8 ? null : b[0] === 1 ? 32 + 4 * b.readUInt32LE(4) : 32));
    if (message[0] !== 1) throw new Error(`X11 error ${message[1]}`);
    return message;
  };

  try {
    // Connection set-up, little-endian, no authorisation (the test's Xvfb asks for none).
    const setup = Buffer.alloc(12);
    setup.write('l', 0);
    setup.writeUInt16LE(11, 2);
    socket.write(setup);
    const accepted = await receive((b) => (b.length < 8 ? null : 8 + 4 * b.readUInt16LE(6)));
    if (accepted[0] !== 1) throw new Error('the X server refused the connection');
    const vendorLength = accepted.readUInt16LE(24);
    const formats = accepted[29];
    const root = accepted.readUInt32LE(40 + Math.ceil(vendorLength / 4) * 4 + 8 * formats);

    const intern = async (name) => {
      const padded = Math.ceil(name.length / 4) * 4;
      const request = Buffer.alloc(8 + padded);
      request[0] = 16; // InternAtom
      request.writeUInt16LE(2 + padded / 4, 2);
      request.writeUInt16LE(name.length, 4);
      request.write(name, 8, 'latin1');
      socket.write(request);
      return (await reply()).readUInt32LE(8);
    };
    const protocols = await intern('WM_PROTOCOLS');
    const deleteWindow = await intern('WM_DELETE_WINDOW');

    const query = Buffer.alloc(8);
    query[0] = 15; // QueryTree
    query.writeUInt16LE(2, 2);
    query.writeUInt32LE(root, 4);
    socket.write(query);
    const tree = await reply();
    const count = tree.readUInt16LE(16);
    for (let i = 0; i < count; i += 1) {
      const window = tree.readUInt32LE(32 + 4 * i);
      const send = Buffer.alloc(44);
      send[0] = 25; // SendEvent, to the client that made the window
      send.writeUInt16LE(11, 2);
      send.writeUInt32LE(window, 4);
      send[12] = 33; // ClientMessage, format 32
      send[13] = 32;
      send.writeUInt32LE(window, 16);
      send.writeUInt32LE(protocols, 20);
      send.writeUInt32LE(deleteWindow, 24);
      socket.write(send);
    }
    // A round trip makes sure the server has taken every message.
    await intern('WM_PROTOCOLS');
    return count;
  } finally {
    socket.destroy();
  }
}

test('a lock file that is a link refuses the start with exit code 3, naming it, and writes nothing', async (t) => {
  assert.ok(binary, 'QUILLARY_BINARY is not set');
  const root = mkdtempSync(join(tmpdir(), 'quill-lock-'));
  t.after(() => rmSync(root, { recursive: true, force: true }));
  const dataDir = join(root, 'data');
  const outside = join(root, 'outside');
  for (const d of ['home', 'xdg-data', 'xdg-cache', 'xdg-config', 'run', 'data', 'outside'])
    mkdirSync(join(root, d), { recursive: true, mode: 0o700 });
  writeFileSync(join(outside, 'notes.txt'), 'not the journal\n');
  writeFileSync(join(dataDir, 'trades.csv.tmp'), 'left by an earlier program');
  const lockPath = join(dataDir, '.quillary.lock');
  symlinkSync(join(outside, 'notes.txt'), lockPath);
  const before = { data: snapshot(dataDir), outside: snapshot(outside) };

  const x = await startXvfb();
  t.after(() => x.stop());
  const program = spawn(binary, [], {
    env: {
      PATH: process.env.PATH,
      LANG: 'C.UTF-8',
      DISPLAY: x.display,
      HOME: join(root, 'home'),
      XDG_DATA_HOME: join(root, 'xdg-data'),
      XDG_CACHE_HOME: join(root, 'xdg-cache'),
      XDG_CONFIG_HOME: join(root, 'xdg-config'),
      XDG_RUNTIME_DIR: join(root, 'run'),
      FH_DATA_DIR: dataDir,
      DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/bus', // only the folder's lock decides
      WEBKIT_DISABLE_COMPOSITING_MODE: '1',
      NO_AT_BRIDGE: '1',
    },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  t.after(() => program.exitCode === null && program.kill('SIGKILL'));
  let stderr = '';
  program.stderr.on('data', (chunk) => (stderr += chunk));
  let exitCode = null;
  const exited = new Promise((resolve) => program.once('exit', (code) => resolve((exitCode = code))));

  for (let i = 0; i < 200 && !stderr.includes(lockPath) && exitCode === null; i += 1) await sleep(100);
  assert.match(stderr, /cannot lock the journal folder/);
  assert.ok(stderr.includes(`${lockPath}: a symbolic link`), stderr);

  // The refusal waits in its dialog until the user closes it; then the program ends.
  for (let i = 0; i < 100 && exitCode === null; i += 1) {
    await closeTopLevelWindows(x.display);
    await Promise.race([exited, sleep(200)]);
  }
  assert.equal(await Promise.race([exited, sleep(5000).then(() => 'still running')]), 3, stderr);
  assert.deepEqual(snapshot(dataDir), before.data);
  assert.deepEqual(snapshot(outside), before.outside);
});
