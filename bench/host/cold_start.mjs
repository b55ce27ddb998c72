// Cold start of the desktop program to its first rendered page, and the size of the
// embedded interface table. Prints figures; asserts nothing.
//
//   node bench/host/cold_start.mjs [runs]      (after ./scripts/build.sh)
//
// Each run starts the real program (under Xvfb, through WebKitWebDriver) on a fresh
// browser profile and data folder. Times run from the program's process start (from
// /proc, 10 ms resolution) to the page's DOMContentLoaded and load events as the page
// itself records them, so the driver's own start-up is not counted.
import { readFileSync, readdirSync, statSync, existsSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

import { startDesktop } from '../../tests/desktop/harness.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const binary = process.env.QUILLARY_BINARY || join(root, 'build', 'host', 'Quillary');
const generated = join(root, 'build', 'host', 'generated', 'embedded_files.cpp');
const runs = Number(process.argv[2] || 5);

const clockTicks = 100; // USER_HZ on Linux
const bootEpochMs = () => Number(/^btime (\d+)$/m.exec(readFileSync('/proc/stat', 'utf8'))[1]) * 1000;

// The program is the driver's child; its start time comes from /proc/<pid>/stat.
function programStartMs(driverPid) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch {
      continue;
    }
    const close = stat.lastIndexOf(')');
    const comm = stat.slice(stat.indexOf('(') + 1, close);
    const fields = stat.slice(close + 2).split(' ');
    const ppid = Number(fields[1]);
    if (comm === 'Quillary' && ppid === driverPid) return bootEpochMs() + (Number(fields[19]) / clockTicks) * 1000;
  }
  throw new Error('program process not found');
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

function tableFigures() {
  if (!existsSync(generated)) return null;
  const text = readFileSync(generated, 'utf8');
  let files = 0, stored = 0, raw = 0;
  for (const m of text.matchAll(/^ {4}\{"(?:[^"\\]|\\.)*", file_\d+, (\d+), (\d+)\},$/gm)) {
    files++;
    stored += Number(m[1]);
    raw += Number(m[2]);
  }
  return { files, stored, raw };
}

const ready = [], loaded = [];
for (let i = 0; i < runs; i++) {
  const app = await startDesktop({ binary });
  try {
    await app.waitForBridge(60000);
    const start = programStartMs(app.driverPid);
    const [origin, dcl, load] = await app.execute(
      `const n = performance.getEntriesByType('navigation')[0];
       return [performance.timeOrigin, n.domContentLoadedEventEnd, n.loadEventEnd];`,
    );
    ready.push(origin + dcl - start);
    loaded.push(origin + load - start);
    console.log(`run ${i + 1}: navigation began ${(origin - start).toFixed(0)} ms, DOMContentLoaded ${(origin + dcl - start).toFixed(0)} ms, load ${(origin + load - start).toFixed(0)} ms`);
  } finally {
    await app.stop();
  }
}

const mb = (n) => (n / 1e6).toFixed(2) + ' MB';
console.log(`\ncold start, median of ${runs}: DOMContentLoaded ${median(ready).toFixed(0)} ms, first page loaded ${median(loaded).toFixed(0)} ms`);
const t = tableFigures();
if (t) console.log(`embedded table: ${t.files} files, ${mb(t.raw)} unpacked, ${mb(t.stored)} stored (${((100 * t.stored) / t.raw).toFixed(1)} %)`);
console.log(`program file: ${mb(statSync(binary).size)}`);
