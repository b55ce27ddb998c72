// Loading a big journal in the real program: time from the page's request for the
// journal to the journal shown, and the web process's own memory once it is shown,
// for an empty journal and 1k, 10k and 50k trades. Prints figures; asserts nothing.
//
//   node bench/host/load_journal.mjs [runs] [sizes]     (after ./scripts/build.sh)
//   e.g. node bench/host/load_journal.mjs 3 0,1000,10000,50000
//
// Each run starts the program (under Xvfb, through WebKitWebDriver) on a fresh copy
// of a generated journal folder, so every run is the day's first load and takes the
// daily backup. The page marks "journal-requested" when it asks for the journal,
// "journal-shown" once the loaded journal has rendered and "journal-painted" after the
// next paint; all are read from the page's own timeline, so the driver's start-up is
// not counted. Memory is the web process's
// private (unshared) memory from /proc/<pid>/smaps_rollup, sampled every 250 ms for
// SAMPLE_MS after a short settle. Private memory counts the program's library pages
// while no other WebKit process on the machine shares them, so it drops by tens of
// MiB when one runs beside it; the written part of it (Private_Dirty, the page's own
// data) does not, and is printed beside it. Even an idle page swings by tens of MiB while it
// paints (its clock ticks), so the lowest sample is what the page holds and the
// median shows the swing; both are printed.
import { cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';

import { startDesktop } from '../../tests/desktop/harness.mjs';
import { makeJournalFolder } from './journal_folder.mjs';
import { processes } from './process_tree.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const binary = process.env.QUILLARY_BINARY || join(root, 'build', 'host', 'Quillary');
const runs = Number(process.argv[2] || 3);
const sizes = (process.argv[3] || '0,1000,10000,50000').split(',').map(Number);
const SETTLE_MS = Number(process.env.SETTLE_MS || 2000);
const SAMPLE_MS = Number(process.env.SAMPLE_MS || 8000);
// What the program should reach: ready within these times, and memory at 10k trades
// at most this multiple of the empty journal's.
const READY_TARGET_MS = { 10000: 1000, 50000: 2500 };
const MEMORY_TARGET_RATIO = 1.3;

const work = mkdtempSync(join(tmpdir(), 'quill-load-bench-'));
process.on('exit', () => rmSync(work, { recursive: true, force: true }));

function makeFolder(trades) {
  return makeJournalFolder(join(work, `journal-${trades}`), trades);
}

function folderBytes(folder) {
  return readdirSync(folder).reduce((sum, name) => sum + statSync(join(folder, name)).size, 0);
}

/** The processes whose parent is `pid`. */
const children = (pid) => processes().filter((p) => p.ppid === pid);

function webProcess(driverPid) {
  const program = children(driverPid).find((p) => p.comm === 'Quillary');
  if (!program) throw new Error('program process not found');
  const web = children(program.pid).filter((p) => p.comm.startsWith('WebKitWebProces'));
  if (web.length !== 1) throw new Error(`expected one web process, found ${web.length}`);
  return web[0].pid;
}

/** Private (USS) and proportional (PSS) memory of a process, in KiB. */
function memoryOf(pid) {
  const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const kib = (field) => Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(text)?.[1] ?? 0);
  return { uss: kib('Private_Clean') + kib('Private_Dirty'), dirty: kib('Private_Dirty'), pss: kib('Pss') };
}

/** The web process's memory sampled over SAMPLE_MS: the lowest and the median sample, in KiB. */
async function sampledMemoryOf(pid) {
  const samples = [];
  for (let waited = 0; waited <= SAMPLE_MS; waited += 250) {
    samples.push(memoryOf(pid));
    await sleep(250);
  }
  const uss = samples.map((m) => m.uss);
  return {
    uss: Math.min(...uss),
    ussMedian: median(uss),
    dirty: Math.min(...samples.map((m) => m.dirty)),
    pss: median(samples.map((m) => m.pss)),
  };
}

/** CPU time a process has used so far, in ms (user and system). */
function cpuMsOf(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return ((Number(fields[11]) + Number(fields[12])) / 100) * 1000;
}

async function waitForMark(app, timeoutMs = 120000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const marks = await app
      .execute(
        `const at = (name) => performance.getEntriesByName(name)[0]?.startTime ?? null;
         return { requested: at('journal-requested'), read: at('journal-read'), shown: at('journal-shown'),
                  painted: at('journal-painted'),
                  elements: document.getElementsByTagName('*').length,
                  steps: performance.getEntriesByType('mark').filter((m) => m.name.startsWith('journal-'))
                    .map((m) => m.name + ' ' + Math.round(m.startTime - at('journal-requested'))).join(', '),
                  text: document.body ? document.body.innerText.slice(0, 300) : '' };`,
      )
      .catch(() => null);
    if (marks && marks.shown !== null && marks.painted !== null && marks.requested !== null) return marks;
    if (Date.now() > until) throw new Error(`the journal was not shown: ${JSON.stringify(marks)}`);
    await sleep(50);
  }
}

// One browser profile for every run, with local storage chosen once.
const profile = join(work, 'profile');
{
  const app = await startDesktop({
    binary,
    root: profile,
    dataDir: join(work, 'first'),
  });
  try {
    await app.waitForBridge(60000);
    await app.execute(`localStorage.setItem('fh_storage', 'local')`);
  } finally {
    await app.stop();
  }
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const mib = (kib) => (kib / 1024).toFixed(1);

const results = new Map();
for (const trades of sizes) {
  const template = makeFolder(trades);
  const figures = {
    ready: [],
    painted: [],
    read: [],
    cpu: [],
    uss: [],
    ussMedian: [],
    dirty: [],
    pss: [],
    bytes: folderBytes(template),
  };
  for (let i = 0; i < runs; i++) {
    const dataDir = join(work, `data-${trades}-${i}`);
    cpSync(template, dataDir, { recursive: true });
    const app = await startDesktop({ binary, root: profile, dataDir });
    try {
      const marks = await waitForMark(app);
      const web = webProcess(app.driverPid);
      const cpu = cpuMsOf(web);
      await sleep(SETTLE_MS);
      const memory = await sampledMemoryOf(web);
      const backedUp = existsSync(join(dataDir, 'backups')) && readdirSync(join(dataDir, 'backups')).length > 0;
      figures.ready.push(marks.shown - marks.requested);
      figures.painted.push(marks.painted - marks.requested);
      if (marks.read !== null) figures.read.push(marks.read - marks.requested);
      figures.cpu.push(cpu);
      figures.uss.push(memory.uss);
      figures.ussMedian.push(memory.ussMedian);
      figures.dirty.push(memory.dirty);
      figures.pss.push(memory.pss);
      console.log(
        `${trades} trades, run ${i + 1}: shown ${(marks.shown - marks.requested).toFixed(0)} ms after the request` +
          (marks.read !== null ? ` (files read and parsed at ${(marks.read - marks.requested).toFixed(0)} ms)` : '') +
          `; web process: ${cpu.toFixed(0)} ms CPU since its start when shown, ${marks.elements} elements,` +
          ` ${mib(memory.uss)} MiB private at the lowest (median ${mib(memory.ussMedian)}),` +
          ` ${mib(memory.dirty)} MiB written, ${mib(memory.pss)} MiB PSS` +
          (backedUp ? '' : ', no backup folder yet') +
          `\n  marks (ms after the request): ${marks.steps}`,
      );
    } finally {
      await app.stop();
      rmSync(dataDir, { recursive: true, force: true });
    }
  }
  results.set(trades, figures);
}

console.log(`\nmedians of ${runs} runs:`);
const empty = results.get(0);
for (const [trades, f] of results) {
  const ready = median(f.ready);
  const uss = median(f.uss);
  let line =
    `${String(trades).padStart(6)} trades (${(f.bytes / 1e6).toFixed(2)} MB of files): ready ${ready.toFixed(0)} ms (painted ${median(f.painted).toFixed(0)} ms)` +
    (f.read.length ? `, read ${median(f.read).toFixed(0)} ms` : '') +
    `, web process CPU ${median(f.cpu).toFixed(0)} ms, ${mib(uss)} MiB private at the lowest` +
    ` (median sample ${mib(median(f.ussMedian))} MiB; ${mib(median(f.pss))} MiB PSS)`;
  const dirty = median(f.dirty);
  if (empty && trades !== 0) {
    const growth = uss - median(empty.uss);
    line += `, +${mib(growth)} MiB over empty, ${(uss / median(empty.uss)).toFixed(2)}x`;
    if (trades === 10000) line += ` (target ${MEMORY_TARGET_RATIO}x)`;
    line += `; written ${mib(dirty)} MiB, ${(dirty / median(empty.dirty)).toFixed(2)}x the empty journal's`;
  } else line += `; written ${mib(dirty)} MiB`;
  if (READY_TARGET_MS[trades])
    line += `; ready at ${(ready / READY_TARGET_MS[trades]).toFixed(2)} of the ${READY_TARGET_MS[trades]} ms target`;
  console.log(line);
}
