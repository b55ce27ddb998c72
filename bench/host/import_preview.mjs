// The import preview in the real program on a generated 5,000-row export: the time from the
// press on "Preview" to the painted first rows, then to every row checked; the rows the
// preview draws; and scrolling the preview from top to bottom a screenful a frame, then at a
// wheel's pace, as frames per second and the slowest frame. Prints figures; asserts nothing.
//
//   node bench/host/import_preview.mjs [runs] [rows]      (after ./scripts/build.sh)
//   e.g. node bench/host/import_preview.mjs 5 5000
//
// The program runs under Xvfb with WebKit's compositing as a user's machine has it;
// COMPOSITING=off starts it as the desktop tests do. The machine may be shared: for reference,
// a bare WebKitGTK window (WebKit's own MiniBrowser) scrolls a plain table of the same rows,
// in a box of the preview's size and every row in the page, the same way in the same run.
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { largeExport } from '../../interface/e2e/support/largeExport.mjs';
import { startDesktop } from '../../tests/desktop/harness.mjs';
import { loadKit, startOnJournal, until } from '../../tests/desktop/journalKit.mjs';
import { bareBinary, bareEnv, programEnv } from './bare_window.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
process.env.QUILLARY_BINARY ||= join(root, 'build', 'host', 'Quillary');
const runs = Number(process.argv[2] || 5);
const rows = Number(process.argv[3] || 5000);
const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

// Armed before the press: the press's own event time is the start; the first row's paint is
// the frame after the row appears; "checked" is the frame after the status chips appear.
const ARM = `
window.__preview = {};
const mark = window.__preview;
document.addEventListener('pointerdown', (e) => { if (e.target.closest('button')?.textContent.includes('Preview')) mark.start = e.timeStamp; }, { capture: true, once: true });
const seen = (selector, key) => new MutationObserver((_, observer) => {
  if (!document.querySelector(selector)) return;
  observer.disconnect();
  requestAnimationFrame(() => { mark[key] = performance.now(); });
}).observe(document.body, { childList: true, subtree: true });
seen('[data-testid="import-preview"] tbody tr[data-index="0"]', 'firstRows');
seen('[data-testid="import-counts"]', 'checked');`;

// Scrolls the preview from top to bottom in FRAMES steps, one a frame, so every frame shows
// rows it had not drawn before; gives the frame intervals.
const FRAMES = 180;
// Or a wheel's pace: WebKit's smooth scrolling moves a box about this far a frame, so most
// frames bring in no new row.
const WHEEL_STEP = 20;
const scrollScript = (stepPx) => `
const done = arguments[arguments.length - 1];
const box = document.querySelector('[data-testid="import-preview"]');
const step = ${stepPx} || (box.scrollHeight - box.clientHeight) / ${FRAMES};
const intervals = [];
let drawn = 0;
let last = 0;
const began = performance.now();
const next = () => {
  const now = performance.now();
  if (last) intervals.push(now - last);
  last = now;
  drawn = Math.max(drawn, box.querySelectorAll('tbody tr[data-index]').length);
  // Within the driver's 30-second script limit, however slow the machine.
  if (intervals.length >= ${FRAMES} || now - began > 25000) return done({ intervals, drawn });
  box.scrollTop += step;
  requestAnimationFrame(next);
};
box.scrollTop = 0;
requestAnimationFrame(next);`;
const SCROLL = scrollScript(0);
const WHEEL = scrollScript(WHEEL_STEP);

async function oneRun(kit, work, file) {
  const app = await startOnJournal(kit, mkdtempSync(join(work, 'run-')), undefined, { env: programEnv });
  try {
    await app.clickOn({ role: 'link', name: /^Trades\b/ });
    await app.clickOn({ role: 'button', name: 'Import CSV' });
    const input = await until('the file field', () =>
      app.execute(`return document.querySelector('[data-testid="import-file"]')`),
    );
    await app.driver.request('POST', app.driver.s(`/element/${input[ELEMENT_KEY]}/value`), { text: file });
    await app.find({ text: new RegExp(`· ${rows} rows`) }, 60000);
    await app.execute(ARM);
    await app.clickOn({ role: 'button', name: 'Preview' });
    const mark = await until(
      'every row checked',
      async () => {
        const m = await app.execute('return window.__preview');
        return m.checked && m.firstRows ? m : null;
      },
      120000,
    );
    const drawnAtRest = await app.execute(
      `return document.querySelectorAll('[data-testid="import-preview"] tbody tr[data-index]').length`,
    );
    const scroll = await app.executeAsync(SCROLL);
    const frames = scroll.intervals;
    const wheel = (await app.executeAsync(WHEEL)).intervals;
    // The preview's box and rows as shown, for the bare window's table.
    const shape = await app.execute(`const box = document.querySelector('[data-testid="import-preview"]');
      return { width: box.clientWidth, height: box.clientHeight,
        headers: [...box.querySelectorAll('th')].map((th) => th.textContent),
        rows: [...box.querySelectorAll('tbody tr[data-index]')].map((tr) => [...tr.cells].map((td) => td.textContent)) };`);
    return {
      shape,
      firstRows: mark.firstRows - mark.start,
      checked: mark.checked - mark.start,
      drawn: Math.max(drawnAtRest, scroll.drawn),
      fps: 1000 / median(frames),
      slowest: Math.max(...frames),
      wheelFps: 1000 / median(wheel),
      wheelSlowest: Math.max(...wheel),
    };
  } finally {
    await app.stop();
  }
}

// A plain table of the preview's rows, every one in the page, in a box of the preview's size.
const PLAIN_TABLE = `
const [shape, rows] = arguments;
document.body.style.cssText = 'margin:0;background:#060608;color:#f1f0e8;font:12px monospace';
const box = document.createElement('div');
box.dataset.testid = 'import-preview';
box.style.cssText = 'overflow:auto;width:' + shape.width + 'px;height:' + shape.height + 'px';
const head = '<thead style="position:sticky;top:0;background:#060608"><tr>' + shape.headers.map((h) => '<th>' + h + '</th>').join('') + '</tr></thead>';
const body = [];
for (let i = 0; i < rows; i++)
  body.push('<tr data-index="' + i + '">' + shape.rows[i % shape.rows.length].map((c) => '<td style="padding:4px 10px">' + c + '</td>').join('') + '</tr>');
box.innerHTML = '<table style="width:100%;min-width:840px;table-layout:fixed;border-collapse:collapse">' + head + '<tbody>' + body.join('') + '</tbody></table>';
document.body.appendChild(box);
return true;`;

/** Frames a second for the bare window scrolling the plain table, a screenful and at a wheel's pace, one figure a run. */
async function bareScroll(shape, count) {
  const app = await startDesktop({ binary: bareBinary, env: bareEnv });
  try {
    await app.navigate('data:text/html;charset=utf-8,<!doctype html><title>table</title>');
    await app.execute(PLAIN_TABLE, [shape, rows]);
    const fps = [];
    const wheelFps = [];
    for (let run = 0; run < count; run++) {
      fps.push(1000 / median((await app.executeAsync(SCROLL)).intervals));
      wheelFps.push(1000 / median((await app.executeAsync(WHEEL)).intervals));
    }
    return { fps, wheelFps };
  } finally {
    await app.stop();
  }
}

async function main() {
  const work = mkdtempSync(join(tmpdir(), 'quill-import-bench-'));
  try {
    const kit = await loadKit(work);
    const file = join(work, `history-${rows}.csv`);
    writeFileSync(file, largeExport(rows).text);
    const results = [];
    for (let run = 0; run < runs; run++) results.push(await oneRun(kit, work, file));
    const of = (key) => median(results.map((r) => r[key]));
    console.log(`import preview of ${rows} rows in the real program, medians of ${runs} runs:`);
    console.log(`  "Preview" pressed to the first rows painted: ${of('firstRows').toFixed(0)} ms (goal 300 ms)`);
    console.log(`  "Preview" pressed to every row checked: ${of('checked').toFixed(0)} ms`);
    console.log(`  rows drawn at most: ${Math.max(...results.map((r) => r.drawn))} of ${rows}`);
    console.log(
      `  scrolling a screenful a frame (${FRAMES} frames at most): ${of('fps').toFixed(0)} frames a second (goal 60), slowest frame ${of('slowest').toFixed(0)} ms`,
    );
    console.log(
      `  scrolling ${WHEEL_STEP} px a frame, a wheel's pace (${FRAMES} frames): ${of('wheelFps').toFixed(0)} frames a second (goal 60), slowest frame ${of('wheelSlowest').toFixed(0)} ms`,
    );
    if (existsSync(bareBinary)) {
      const shape = results[0].shape;
      const { fps, wheelFps } = await bareScroll(shape, runs);
      console.log(
        `  bare WebKitGTK window, a plain table of the same ${rows} rows in a ${shape.width}x${shape.height} box, scrolled the same ways: ${median(fps).toFixed(0)} and ${median(wheelFps).toFixed(0)} frames a second`,
      );
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

await main();
