// The calendar's month change in the real program, taken apart: where the time between the
// click and the painted frame goes, next to changes of the same grid that skip the page's code.
// Prints figures; asserts nothing.
//
//   node bench/host/month_change.mjs [changes] [trades]     (after ./scripts/build.sh)
//   e.g. node bench/host/month_change.mjs 12 10000
//
// Each change is a click on "Previous month" made inside the page (no pointer input, so the
// decorations stay at rest) from today's month, over the same months every round. Per change:
//   code     the click's handler, the page's rendering included (React draws at once);
//   style+layout  the styles and layout it left to work out;
//   frame    from the click to the next animation frame, where the change is painted;
//   painted  from the click to the frame after that one, once the painted frame is shown;
//   cpu      milliseconds of CPU the program's processes used per change (pauses included).
// The references change every day cell's background, or every text of the grid, by script:
// what a change of that size costs to paint, with none of the page's own work.
// The program starts as a user's machine starts it; COMPOSITING=off as the desktop tests do.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';

import { startDesktop } from '../../tests/desktop/harness.mjs';
import { makeJournalFolder } from './journal_folder.mjs';
import { programEnv } from './bare_window.mjs';
import { programTree } from './process_tree.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const binary = process.env.QUILLARY_BINARY || join(root, 'build', 'host', 'Quillary');
const changes = Number(process.argv[2] || 12);
const trades = Number(process.argv[3] || 10000);
const ROUNDS = Number(process.env.ROUNDS || 3);

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

/** CPU milliseconds used so far by the driver's children (the program and its WebKit processes). */
function programCpuMs(driverPid) {
  let total = 0;
  for (const p of programTree(driverPid).values()) total += p.cpuMs;
  return total;
}

// One timed change inside the page; `kind` picks what changes.
const CHANGE = `const done = arguments[arguments.length - 1];
const kind = arguments[0];
const grid = document.querySelector('[role="grid"]');
const t0 = performance.now();
if (kind === 'month') {
  [...document.querySelectorAll('button')].find((b) => b.getAttribute('aria-label') === 'Previous month').click();
} else if (kind === 'backgrounds') {
  for (const b of grid.querySelectorAll('button')) b.style.background = b.style.background.includes('0.2') ? 'rgba(0,255,159,0.3)' : 'rgba(0,255,159,0.2)';
} else {
  const texts = document.createTreeWalker(grid, NodeFilter.SHOW_TEXT);
  for (let n = texts.nextNode(); n; n = texts.nextNode()) n.data = n.data.endsWith(' ') ? n.data.slice(0, -1) : n.data + ' ';
}
const t1 = performance.now();
void document.body.offsetHeight;
const t2 = performance.now();
requestAnimationFrame(() => {
  const t3 = performance.now();
  requestAnimationFrame(() => done([t1 - t0, t2 - t1, t3 - t0, performance.now() - t0]));
});`;

const work = mkdtempSync(join(tmpdir(), 'quill-month-'));
try {
  const profile = join(work, 'profile');
  {
    const app = await startDesktop({ binary, root: profile, dataDir: join(work, 'first'), env: programEnv });
    try {
      await app.waitForBridge(60000);
      await app.execute(`localStorage.setItem('fh_storage', 'local'); localStorage.setItem('fh_tours', '{"seen":[],"auto":false}'); return true;`);
    } finally {
      await app.stop();
    }
  }
  const data = makeJournalFolder(join(work, 'journal'), trades, { quiet: true, dayOpen: true });
  const app = await startDesktop({ binary, root: profile, dataDir: data, env: programEnv });
  try {
    await app.driver.request('POST', app.driver.s('/timeouts'), { script: 180000 });
    await app.waitForBridge(120000);
    for (let i = 0; !(await app.execute(`return performance.getEntriesByName('journal-painted').length > 0;`)); i++) {
      if (i > 900) throw new Error('the journal never showed');
      await sleep(200);
    }
    await app.execute(`document.querySelector('nav a[href="/calendar/"]').click(); return true;`);
    for (let i = 0; !(await app.execute(`return !!document.querySelector('[role="grid"] button');`)); i++) {
      if (i > 300) throw new Error('the calendar never showed');
      await sleep(100);
    }
    await sleep(1500);
    const figures = {};
    for (let round = 0; round < ROUNDS; round++) {
      for (const kind of ['month', 'backgrounds', 'texts']) {
        await app.execute(`[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'TODAY').click(); return true;`);
        await sleep(700);
        const before = programCpuMs(app.driverPid);
        for (let i = 0; i < changes; i++) {
          (figures[kind] ||= []).push(await app.executeAsync(CHANGE, [kind]));
          await sleep(250);
        }
        (figures[`${kind} cpu`] ||= []).push((programCpuMs(app.driverPid) - before) / changes);
      }
    }
    console.log(`${trades} trades, ${changes} changes x ${ROUNDS} rounds; medians in ms`);
    console.log(`${''.padEnd(26)}${['code', 'style+layout', 'frame', 'painted', 'cpu'].map((c) => c.padStart(c.length > 9 ? 14 : 9)).join('')}`);
    const names = { month: 'previous month', backgrounds: 'reference: backgrounds', texts: 'reference: texts' };
    for (const kind of ['month', 'backgrounds', 'texts']) {
      const rows = figures[kind];
      const cols = [0, 1, 2, 3].map((j) => median(rows.map((r) => r[j])).toFixed(1).padStart(j === 1 ? 14 : 9));
      console.log(`${names[kind].padEnd(26)}${cols.join('')}${median(figures[`${kind} cpu`]).toFixed(0).padStart(9)}`);
    }
  } finally {
    await app.stop();
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
