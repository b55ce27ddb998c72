// Start-up of the desktop program against a bare WebKitGTK window started in the same run,
// and the size of the embedded interface table. Prints figures; asserts nothing.
//
//   node bench/host/cold_start.mjs [runs]      (after ./scripts/build.sh)
//
// Each run starts, one after the other on their own X displays:
// - a bare WebKitGTK window (WebKit's own MiniBrowser) showing one line of text, which
//   reports its first painted frame to this bench over a local HTTP request;
// - the program on a fresh browser profile: its first page is the choice of where the
//   journal lives;
// - the program on a profile that chose this computer, with an empty data folder: its
//   first frame, and the empty journal's dashboard painted (the page's "journal-painted"
//   mark).
// Times run from each process's start (from /proc, 10 ms resolution) to the first
// contentful paint and the marks the page itself records, so WebKitWebDriver's own start-up
// (through which the program is driven) is not counted.
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';

import { startDesktop, startXvfb } from '../../tests/desktop/harness.mjs';
import { bareBinary } from './bare_window.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const binary = process.env.QUILLARY_BINARY || join(root, 'build', 'host', 'Quillary');
const generated = join(root, 'build', 'host', 'generated', 'embedded_files.cpp');
const runs = Number(process.argv[2] || 5);

const work = mkdtempSync(join(tmpdir(), 'quill-cold-start-'));
process.on('exit', () => rmSync(work, { recursive: true, force: true }));

// /proc/stat's btime is whole seconds; the uptime clock gives the boot instant to 10 ms.
const bootEpochMs = () => Date.now() - Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]) * 1000;
const clockTicks = 100; // USER_HZ on Linux

function startedAtMs(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return bootEpochMs() + (Number(fields[19]) / clockTicks) * 1000;
}

/** The program is the driver's child. */
function programPid(driverPid) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      const ppid = Number(stat.slice(close + 2).split(' ')[1]);
      if (stat.slice(stat.indexOf('(') + 1, close) === 'Quillary' && ppid === driverPid) return Number(entry);
    } catch {
      // gone already
    }
  }
  throw new Error('program process not found');
}

const median = (xs) => {
  if (!xs.length) return NaN;
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

// ---------- the bare window ----------

let reported = null;
const server = createServer((request, response) => {
  response.setHeader('access-control-allow-origin', '*');
  response.end();
  reported?.(Number(new URL(request.url, 'http://bench').searchParams.get('at')));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const barePage = `<!doctype html><meta charset="utf-8"><body style="background:#060608;color:#f1f0e8;font:13px sans-serif">Quillary
<script>
new PerformanceObserver((list) => {
  for (const entry of list.getEntries())
    if (entry.name === 'first-contentful-paint')
      fetch('http://127.0.0.1:${server.address().port}/?at=' + (performance.timeOrigin + entry.startTime));
}).observe({ type: 'paint', buffered: true });
</script>`;

/** Milliseconds from the bare window's process start to its first contentful paint. */
async function bareFirstPaint(run) {
  const x = await startXvfb();
  const home = join(work, `bare-${run}`);
  const dirs = ['home', 'cache', 'config', 'data', 'run'].map((d) => join(home, d));
  for (const d of dirs) mkdirSync(d, { recursive: true, mode: 0o700 });
  const painted = new Promise((resolve) => (reported = resolve));
  const child = spawn(bareBinary, ['data:text/html;charset=utf-8,' + encodeURIComponent(barePage)], {
    env: {
      PATH: process.env.PATH,
      LANG: 'C.UTF-8',
      DISPLAY: x.display,
      HOME: dirs[0],
      XDG_CACHE_HOME: dirs[1],
      XDG_CONFIG_HOME: dirs[2],
      XDG_DATA_HOME: dirs[3],
      XDG_RUNTIME_DIR: dirs[4],
      // As the program draws under Xvfb (the desktop harness's settings).
      WEBKIT_DISABLE_COMPOSITING_MODE: '1',
      LIBGL_ALWAYS_SOFTWARE: '1',
      NO_AT_BRIDGE: '1',
    },
    stdio: 'ignore',
  });
  try {
    const start = startedAtMs(child.pid);
    const at = await Promise.race([painted, sleep(30000).then(() => null)]);
    if (at === null) throw new Error('the bare window reported no paint');
    return at - start;
  } finally {
    child.kill('SIGKILL');
    await x.stop();
  }
}

// ---------- the program ----------

/** The page's own timeline, once `until` (a mark's name, or null for the first paint) is there. */
async function pageTimes(app, until) {
  const deadline = Date.now() + 60000;
  for (;;) {
    const times = await app
      .execute(
        `const at = (name) => performance.getEntriesByName(name)[0]?.startTime ?? null;
         return { origin: performance.timeOrigin, paint: at('first-contentful-paint'),
                  ready: performance.getEntriesByType('navigation')[0]?.domContentLoadedEventEnd || null,
                  requested: at('journal-requested'), loaded: at('journal-loaded'), shown: at('journal-shown'),
                  painted: at('journal-painted') };`,
      )
      .catch(() => null);
    if (times && times.paint !== null && times.ready && (until === null || times[until] !== null)) return times;
    if (Date.now() > deadline) throw new Error(`the page did not get there: ${JSON.stringify(times)}`);
    await sleep(50);
  }
}

async function programRun({ profile, dataDir, until }) {
  const app = await startDesktop({ binary, ...(profile ? { root: profile } : {}), ...(dataDir ? { dataDir } : {}) });
  try {
    const times = await pageTimes(app, until);
    const since = times.origin - startedAtMs(programPid(app.driverPid));
    const after = (t) => (t === null ? null : since + t);
    return {
      navigation: since,
      ready: after(times.ready),
      paint: after(times.paint),
      requested: after(times.requested),
      loaded: after(times.loaded),
      shown: after(times.shown),
      painted: after(times.painted),
    };
  } finally {
    await app.stop();
  }
}

// One browser profile that has chosen this computer for the journal.
const profile = join(work, 'profile');
{
  const app = await startDesktop({ binary, root: profile, dataDir: join(work, 'first') });
  try {
    await app.waitForBridge(60000);
    await app.execute(`localStorage.setItem('fh_storage', 'local')`);
  } finally {
    await app.stop();
  }
}

const figures = { bare: [], firstPaint: [], emptyPaint: [], emptyDashboard: [], requested: [], loaded: [], shown: [] };
const ms = (t) => `${t.toFixed(0)} ms`;
for (let i = 0; i < runs; i++) {
  const bare = existsSync(bareBinary) ? await bareFirstPaint(i) : null;
  const fresh = await programRun({ until: null });
  const empty = await programRun({ profile, dataDir: join(work, `empty-${i}`), until: 'painted' });
  if (bare !== null) figures.bare.push(bare);
  figures.firstPaint.push(fresh.paint);
  figures.emptyPaint.push(empty.paint);
  figures.emptyDashboard.push(empty.painted);
  for (const step of ['requested', 'loaded', 'shown']) figures[step].push(empty[step]);
  console.log(
    `run ${i + 1}: bare window painted ${bare === null ? '-' : ms(bare)}; ` +
      `program, first start: navigation ${ms(fresh.navigation)}, DOMContentLoaded ${ms(fresh.ready)}, painted ${ms(fresh.paint)}; ` +
      `empty journal: painted ${ms(empty.paint)}, dashboard painted ${ms(empty.painted)}`,
  );
}
server.close();

const ratio = (t) => (figures.bare.length ? ` (${(t / median(figures.bare)).toFixed(2)}× the bare window)` : '');
console.log(`\nstart-up to the first paint, median of ${runs}, from each process's start:`);
if (figures.bare.length) console.log(`  bare WebKitGTK window (${bareBinary}): ${ms(median(figures.bare))}`);
else console.log(`  no bare window for reference (${bareBinary} not found)`);
console.log(`  program, first start (where the journal lives): ${ms(median(figures.firstPaint))}${ratio(median(figures.firstPaint))}`);
console.log(`  program, empty journal: ${ms(median(figures.emptyPaint))}${ratio(median(figures.emptyPaint))}`);
console.log(
  `  empty journal's dashboard painted: ${ms(median(figures.emptyDashboard))}${ratio(median(figures.emptyDashboard))}`,
);
// The page's own steps between its first paint and the dashboard's, to tell where the time goes.
console.log(
  `    on the way (medians): journal asked for ${ms(median(figures.requested))}, loaded ${ms(median(figures.loaded))}, ` +
    `rendered ${ms(median(figures.shown))}`,
);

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

const mb = (n) => (n / 1e6).toFixed(2) + ' MB';
const t = tableFigures();
if (t) console.log(`embedded table: ${t.files} files, ${mb(t.raw)} unpacked, ${mb(t.stored)} stored (${((100 * t.stored) / t.raw).toFixed(1)} %)`);
console.log(`program file: ${mb(statSync(binary).size)}`);
