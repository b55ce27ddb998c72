// The real program driven as a trader drives it: typing, clicking and moving between
// pages on a generated journal of 1k, 10k and 50k trades, timed from the input to the
// settled paint, and the CPU the program uses while nobody touches it, page by page.
// Prints figures; asserts nothing.
//
//   node bench/host/interactions.mjs [runs] [sizes]      (after ./scripts/build.sh)
//   e.g. node bench/host/interactions.mjs 3 1000,10000,50000
//
// Environment: IDLE=0 skips the at-rest figures; REST_MS (6000) and SAMPLE_MS (10000) set
// the rest before a sample and its length; PAGES=dashboard,trades,... limits the pages
// sampled at rest; COMPOSITING=off starts the program as the desktop tests do (WebKit's
// compositing switched off), which a user's machine does not.
//
// Each timed input starts from a page at rest: its document still and every entrance
// animation (a page's fade, a panel's rise, a dialog's pop) ended. WAIT_ENTRANCES=0 starts it
// as soon as the document is still, as a trader does who clicks on through an entrance.
//
// Times are read inside the page. Each timed input arms a listener first; the input's own
// event time (pointer press or key press, as the window system delivered it) is the start.
// The end is the settled paint: the page shows the expected state and its document has
// stopped changing, and the frame that drew its last change has been painted (the next
// animation frame after it). For typing, the echo is also printed: the first painted frame
// that shows the typed character. A clock's tick (HH:MM:SS, or any text in a clock's box) does
// not count as a change. Each dialog is opened REPEATS times (3), its first open included.
//
// "On screen": for keys and the month change, the time from the input to the moment the display
// itself shows the answer, read from Xvfb's framebuffer (bench/host/screen_watch.mjs): the
// field's or the month heading's box on the screen changing. The in-page figures end at the
// next animation frame, which is neither before nor after the window drawing the frame in
// general: the program's window draws its web view's update on its own clock, and the page may
// run work of its own before its next frame.
//
// At rest: the program and all its processes (web, network and any other WebKit helper)
// are sampled from /proc for SAMPLE_MS after REST_MS without input, as a share of one core.
// A bare WebKitGTK window (WebKit's own MiniBrowser, same size, same display server) is
// measured in the same run for reference: blank, with a one-second clock, and its
// keystroke in a plain text field (appending a letter, and the search step's keys: a letter
// into an empty field and the Backspace that empties it). The machine may be shared; compare
// with that reference.
import { cpSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';

import { startDesktop } from '../../tests/desktop/harness.mjs';
import { makeJournalFolder } from './journal_folder.mjs';
import { bareBinary, bareComposited, bareEnv, programEnv } from './bare_window.mjs';
import { programTree } from './process_tree.mjs';
import { openScreen } from './screen_watch.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const binary = process.env.QUILLARY_BINARY || join(root, 'build', 'host', 'Quillary');
const runs = Number(process.argv[2] || 3);
const sizes = (process.argv[3] || '1000,10000,50000').split(',').map(Number);
const REST_MS = Number(process.env.REST_MS || 6000);
const SAMPLE_MS = Number(process.env.SAMPLE_MS || 10000);
const IDLE = process.env.IDLE !== '0';
const ALL_PAGES = ['dashboard', 'trades', 'calendar', 'analytics', 'chart', 'library', 'settings'];
const PAGES = process.env.PAGES ? process.env.PAGES.split(',') : ALL_PAGES;
const REPEATS = Number(process.env.REPEATS || 3); // timed inputs of one kind per run
const WAIT_ENTRANCES = process.env.WAIT_ENTRANCES !== '0'; // timed inputs start once entrances have ended
const DEBUG = process.env.DEBUG === '1'; // prints each timed input and the last change it waited for

const work = mkdtempSync(join(tmpdir(), 'quill-interactions-'));
process.on('exit', () => rmSync(work, { recursive: true, force: true }));
// The programs, drivers and displays started so far: stopped when the bench is interrupted.
const running = new Set();
for (const signal of ['SIGINT', 'SIGTERM'])
  process.on(signal, async () => {
    await Promise.allSettled([...running].map((app) => app.stop()));
    process.exit(130);
  });

const median = (xs) => {
  if (!xs.length) return NaN;
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

// ---------- CPU of a process tree, from /proc ----------

/** CPU share of one core used by the program's processes over `ms`, in total and by process name. */
async function restingShare(driverPid, ms) {
  const before = programTree(driverPid);
  const start = performance.now();
  await sleep(ms);
  const after = programTree(driverPid);
  const elapsed = performance.now() - start;
  const byName = {};
  let total = 0;
  for (const [pid, p] of after) {
    const was = before.get(pid);
    if (!was) continue; // started during the window: not part of the resting program
    const share = ((p.cpuMs - was.cpuMs) / elapsed) * 100;
    total += share;
    const name = p.comm.startsWith('WebKitWebProces') ? 'web' : p.comm.startsWith('WebKitNetwork') ? 'network' : p.comm;
    byName[name] = (byName[name] || 0) + share;
  }
  return { total, byName };
}

// ---------- the page-side helper ----------

// Installed into the page (again after a full load). Finds controls by role, label and
// text, and times one input to its settled paint.
const HELPER = `
if (!window.__bench) {
  const CLOCK_TICK = /^\\d{2}:\\d{2}:\\d{2}$/;
  const visible = (el) => el.getClientRects().length > 0 && !el.closest('[aria-hidden="true"]');
  const textOf = (el) => {
    let text = '';
    for (const node of el.childNodes) {
      if (node.nodeType === 3) text += node.textContent;
      else if (node.nodeType === 1 && node.getAttribute('aria-hidden') !== 'true') text += ' ' + textOf(node);
    }
    return text.replace(/\\s+/g, ' ').trim();
  };
  const nameOf = (el) => (el.getAttribute('aria-label') || textOf(el)).trim();
  const ROLES = {
    button: 'button, [role="button"]',
    link: 'a[href]',
    dialog: '[role="dialog"]',
    row: 'tr, [role="row"]',
    heading: 'h1, h2, h3, h4, h5, h6, [role="heading"]',
    textbox: 'input:not([type]), input[type="text"], input[type="search"], input[inputmode], textarea',
    combobox: 'select',
    status: '[role="status"]',
  };
  const matches = (name, wanted) => (wanted instanceof RegExp ? wanted.test(name) : name === wanted);
  const all = (role, name, within = document) =>
    [...within.querySelectorAll(ROLES[role] || role)].filter((el) => visible(el) && (name === undefined || matches(nameOf(el), name)));
  /** A field by its accessible label: aria-label, a label element pointing at it, or its placeholder. */
  const field = (label, within = document) => {
    for (const el of within.querySelectorAll('input, select, textarea')) {
      if (!visible(el)) continue;
      const labels = [el.getAttribute('aria-label'), el.placeholder, ...[...(el.labels || [])].map(textOf)];
      if (labels.some((l) => l && matches(l.trim(), label))) return el;
    }
    return null;
  };
  const fill = (el, value) => {
    const proto = el.tagName === 'TEXTAREA' ? HTMLTextAreaElement.prototype : el.tagName === 'SELECT' ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, value);
    el.dispatchEvent(new Event(el.tagName === 'SELECT' ? 'change' : 'input', { bubbles: true }));
  };

  let run = null;
  const INPUTS = ['pointerdown', 'mousedown', 'keydown', 'input', 'change'];
  const onInput = (event) => {
    if (run && run.t0 === null) {
      run.t0 = event.timeStamp;
      run.startedBy = event.type + (event.isTrusted ? '' : ' (scripted)');
      requestAnimationFrame(onFrame);
    }
  };
  for (const type of INPUTS) window.addEventListener(type, onInput, true);
  /** A change as DEBUG prints it: its kind, its element, the nodes it added or removed, the attribute it set. */
  const describeChange = (r, target) => {
    const nodes = [...r.addedNodes, ...r.removedNodes].map((n) => (n.outerHTML || n.nodeName).slice(0, 120));
    let text = r.type + ' ' + (target ? target.tagName + '.' + String(target.className).slice(0, 60) : '?');
    if (nodes.length) text += ' [' + nodes.join(', ') + ']';
    if (r.attributeName && target) text += ' @' + r.attributeName + '=' + String(target.getAttribute(r.attributeName)).slice(0, 60);
    return text;
  };
  const observer = new MutationObserver((records) => {
    if (!run || run.t0 === null) return;
    for (const r of records) {
      // A clock's tick is not the page answering; ticking texts live in .clock-text boxes.
      if (r.type === 'characterData' && CLOCK_TICK.test(r.target.textContent.trim())) continue;
      if (r.type === 'characterData' && r.target.parentElement && r.target.parentElement.closest('.clock-text')) continue;
      // A chart's entry animation redraws inside its drawing; the drawing put in place counts.
      const target = r.target.nodeType === 1 ? r.target : r.target.parentElement;
      if (target && target.closest('svg')) continue;
      // Nothing in the head is drawn, nor anything hidden: the router's scripts and the page's
      // metadata (which it puts in a hidden box in the body, then in the head) are no answer.
      if (target && target.closest('head, [hidden]')) continue;
      if (r.type === 'childList' && [...r.addedNodes, ...r.removedNodes].every((n) => n.nodeType === 1 && n.hidden)) continue;
      run.dirty = true;
      if (window.__benchDebug) run.lastChange = describeChange(r, target);
      return;
    }
  });
  observer.observe(document, { subtree: true, childList: true, characterData: true, attributes: true });

  function onFrame() {
    if (!run) return;
    const now = performance.now();
    const index = run.frames.push(now) - 1;
    if (run.dirty) {
      run.dirty = false;
      run.lastDirty = index;
      run.quiet = 0;
    } else run.quiet++;
    let ok = false;
    try { ok = !!run.expect(); } catch { ok = false; }
    if (ok && run.firstTrue === null) run.firstTrue = index;
    if (run.echoFrame === null) {
      let shown = ok;
      try { shown = ok || !!run.echoed(); } catch { /* not yet */ }
      if (shown) run.echoFrame = index;
    }
    if (run.echoFrame !== null && run.echo === null && index === run.echoFrame + 1) run.echo = now;
    if (run.shownOnly && run.echo !== null) {
      const done = run;
      run = null;
      done.finish({ ok: true, startedBy: done.startedBy, echo: done.echo - done.t0, settled: done.echo - done.t0, lastChange: null,
        inputAt: performance.timeOrigin + done.t0 });
      return;
    }
    if (ok) {
      // The frame that drew the last change (or the expected state itself) is painted by the next one.
      const drawn = Math.max(run.firstTrue, run.lastDirty ?? -1) + 1;
      if (index >= drawn && run.quiet >= run.quietFrames && now - run.frames[drawn] >= run.quietMs) {
        const done = run;
        run = null;
        done.finish({ ok: true, startedBy: done.startedBy, echo: done.echo - done.t0, settled: done.frames[drawn] - done.t0, lastChange: done.lastChange,
          inputAt: performance.timeOrigin + done.t0,
          frames: window.__benchDebug ? done.frames.map((t, i) => (i === drawn ? "*" : "") + Math.round(t - done.t0)).join(" ") : undefined });
        return;
      }
    }
    if (now - run.armedAt > run.timeoutMs) {
      const done = run;
      run = null;
      done.finish({ ok: false, startedBy: done.startedBy, why: done.t0 === null ? 'no input arrived' : 'the expected state never showed' });
      return;
    }
    requestAnimationFrame(onFrame);
  }

  window.__bench = {
    all, field, fill, textOf, nameOf, visible,
    /** The route, whether the page was loaded as /index.html or reached by the router. */
    path: () => location.pathname.replace(/index\\.html$/, ''),
    one(role, name, within) {
      const found = all(role, name, within);
      if (!found.length) throw new Error('no ' + role + ' named ' + name);
      return found[0];
    },
    /**
     * Arms the timer: the next input starts it, expect() true on a quiet document ends it (or,
     * with shownOnly, the first painted frame that shows it: a toast that goes away by itself).
     */
    arm(expect, { quietFrames = 2, quietMs = 120, timeoutMs = 120000, shownOnly = false } = {}, echoed = expect) {
      let finish;
      const result = new Promise((resolve) => (finish = resolve));
      run = { expect, echoed, echoFrame: null, shownOnly, quietFrames, quietMs, timeoutMs, armedAt: performance.now(), t0: null, frames: [], dirty: false,
              lastDirty: null, quiet: 0, firstTrue: null, echo: null, finish, startedBy: null };
      window.__benchResult = result;
      // An input that never comes still ends the wait.
      setTimeout(() => { if (run && run.t0 === null) { run.t0 = performance.now(); requestAnimationFrame(onFrame); } }, timeoutMs);
    },
  };
}
return true;`;

async function installHelper(app) {
  await app.execute(HELPER);
}

/** The element a page script returns, as a WebDriver reference. */
async function element(app, script, args = []) {
  const found = await app.execute(`${script}`, args);
  if (!found) throw new Error(`not found: ${script}`);
  return Object.values(found)[0];
}

async function clickElement(app, id) {
  await app.driver.request('POST', app.driver.s(`/element/${id}/click`), {});
}

async function typeInto(app, id, text) {
  await app.driver.request('POST', app.driver.s(`/element/${id}/value`), { text });
}

/**
 * Times one input: `expect` (page script returning a boolean) must hold at the end; `act`
 * performs the input through the driver. Resolves to { echo, settled, onScreen } in ms, or
 * throws. With `screen` (a page script returning an element), onScreen is the time to the
 * first change of that element's box on the display.
 */
async function timed(app, expect, act, { echo = null, screen = null, ...options } = {}) {
  if (WAIT_ENTRANCES) await entrancesEnded(app);
  const echoed = echo ? `, () => { ${echo} }` : '';
  await app.execute(`window.__benchDebug = ${DEBUG}; window.__bench.arm(() => { ${expect} }, arguments[0]${echoed}); return true;`, [
    options,
  ]);
  let watch = null;
  if (screen && app.screen) {
    const box = await app.execute(`const b = (() => { ${screen} })().getBoundingClientRect(); return { x: b.x, y: b.y, w: b.width, h: b.height };`);
    watch = app.screen.watch({ x: box.x + app.screen.dx, y: box.y + app.screen.dy, w: box.w, h: box.h });
    await watch.ready;
  }
  await act();
  const result = await app.executeAsync(`const done = arguments[arguments.length - 1]; window.__benchResult.then(done);`);
  if (watch) {
    const at = await watch.changed;
    result.onScreen = at === null ? NaN : at - result.inputAt;
  }
  if (!result.ok) {
    const seen = await app
      .execute(`return document.body.innerText.replace(/\\s+/g, ' ').slice(0, 400);`)
      .catch(() => '?');
    throw new Error(`${result.why} (started by ${result.startedBy}): ${expect}\n  the page shows: ${seen}`);
  }
  if (DEBUG) console.log(`  ${result.settled.toFixed(0)} ms (echo ${result.echo.toFixed(0)}, on screen ${result.onScreen?.toFixed(0)}), last change: ${result.lastChange}\n    frames: ${result.frames}`);
  return result;
}

/**
 * Waits until no finite animation or transition runs in the page (a page's or a panel's
 * entrance, a dialog's pop): the endless decorations and the clocks go on. Without
 * compositing each entrance frame repaints the page, so an input made during one is
 * answered more slowly; that is timed separately (WAIT_ENTRANCES=0).
 */
async function entrancesEnded(app, timeoutMs = 10000) {
  const until = Date.now() + timeoutMs;
  const running = `return document.getAnimations().filter((a) => a.playState === 'running' && a.effect && a.effect.getComputedTiming().iterations !== Infinity).length;`;
  while ((await app.execute(running)) > 0) {
    if (Date.now() > until) return;
    await sleep(50);
  }
}

/**
 * Starts a program on a display whose screen the bench reads. Once its page is loaded,
 * `watchScreen` places the page on that screen for the "on screen" figures.
 */
async function startWatched(options) {
  const framebufferDir = mkdtempSync(join(work, 'screen-'));
  const app = await startDesktop({ ...options, framebufferDir });
  running.add(app);
  const stop = app.stop;
  app.stop = async () => {
    await app.screen?.close();
    await stop();
    rmSync(framebufferDir, { recursive: true, force: true });
  };
  app.framebufferDir = framebufferDir;
  return app;
}

/** Finds the page's top-left corner on the screen from a marker square drawn over everything. */
async function watchScreen(app) {
  const MARK = 0xff00ff;
  const screen = openScreen(app.framebufferDir);
  await app.execute(`const d = document.createElement('div'); d.id = '__benchMark';
    d.style.cssText = 'position:fixed;left:40px;top:30px;width:12px;height:12px;background:#ff00ff;z-index:2147483647;pointer-events:none';
    document.body.appendChild(d); return true;`);
  let found = null;
  for (let i = 0; i < 40 && !found; i++) {
    await sleep(50);
    found = screen.find(MARK);
  }
  await app.execute(`document.getElementById('__benchMark').remove(); return true;`);
  if (!found) {
    await screen.close();
    throw new Error('the page was not found on the screen');
  }
  app.screen = Object.assign(screen, { dx: found.x - 40, dy: found.y - 30 });
  await sleep(200);
}

/** Waits until the page settles with no timing: a state to start the next input from. */
async function settle(app, expect, timeoutMs = 60000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const ok = await app.execute(`try { return !!(() => { ${expect} })(); } catch { return false; }`).catch(() => false);
    if (ok) break;
    if (Date.now() > until) throw new Error(`timed out waiting for: ${expect}`);
    await sleep(50);
  }
  await sleep(400);
}

// ---------- what each page shows once it is there ----------

const PAGE_LINK = {
  dashboard: 'Dashboard',
  trades: 'Trades',
  calendar: 'Calendar',
  analytics: 'Analytics',
  chart: 'Chart',
  library: 'Library',
  settings: 'Settings',
};
const ON_PAGE = {
  dashboard: `return __bench.path() === '/' && __bench.all('heading', /^Equity & Performance$/i).length > 0;`,
  trades: `return __bench.path() === '/trades/' && /Showing \\d+-\\d+ of \\d+ trades/.test(document.body.innerText);`,
  calendar: `return __bench.path() === '/calendar/' && __bench.all('button', 'Previous month').length > 0;`,
  analytics: `return __bench.path() === '/analytics/' && __bench.all('heading', /^Rule discipline$/i).length > 0;`,
  chart: `return __bench.path() === '/chart/';`,
  library: `return __bench.path() === '/library/';`,
  settings: `return __bench.path() === '/settings/';`,
};
const navLink = (page) =>
  `return __bench.one('link', new RegExp('^' + arguments[0] + '\\\\b', 'i'), document.querySelector('nav') || document);`;

async function goTo(app, page) {
  const id = await element(app, navLink(page), [PAGE_LINK[page]]);
  return timed(app, ON_PAGE[page], () => clickElement(app, id));
}

const SHOWING = `(/Showing \\d+-\\d+ of \\d+ trades/.exec(document.body.innerText) || [''])[0]`;
const MONTH_HEADING = `__bench.all('heading', /^(January|February|March|April|May|June|July|August|September|October|November|December) \\d{4}$/i)[0]`;
const MONTH = `(${MONTH_HEADING} || {}).textContent`;

// A closed list reads the letters typed within a second as one name: keys further apart start anew.
const TYPE_AHEAD_MS = 1100;

// ---------- one run of the program ----------

function record(figures, name, result, key = 'settled') {
  (figures[name] ||= []).push(result[key]);
}

/** A key's three figures: to the settled page, to the page's frame after the echo, to the screen. */
function recordKey(figures, name, result) {
  record(figures, name, result);
  record(figures, `${name} (echo)`, result, 'echo');
  record(figures, `${name} (on screen)`, result, 'onScreen');
}

async function restOn(app, page, resting) {
  await sleep(REST_MS);
  const share = await restingShare(app.driverPid, SAMPLE_MS);
  (resting[page] ||= []).push(share);
}

async function runOnce(dataDir, profile, figures, resting) {
  const app = await startWatched({ binary, root: profile, dataDir, env: programEnv });
  try {
    // A slow frame must not end a timed wait early: the page's own timeout ends it.
    await app.driver.request('POST', app.driver.s('/timeouts'), { script: 180000 });
    await app.waitForBridge(120000);
    await settle(app, `return performance.getEntriesByName('journal-painted').length > 0;`, 180000);
    await installHelper(app);
    await settle(app, ON_PAGE.dashboard);
    await watchScreen(app);

    if (IDLE && PAGES.includes('dashboard')) await restOn(app, 'dashboard', resting);

    record(figures, 'page change: trades', await goTo(app, 'trades'));
    if (IDLE && PAGES.includes('trades')) await restOn(app, 'trades', resting);

    // Search: one letter found only in some trades' notes, then its removal; both redraw the list.
    // These two keys take the box from empty to filled and back, for which WebKit (without
    // compositing) repaints the whole window; the letters typed after the first are timed after.
    const everything = await app.execute(`return ${SHOWING};`);
    const search = await element(app, `return __bench.field('Search trades');`);
    /** One timed key in the search box, recorded under `name` to the settled list, the echo and the screen. */
    const searchKey = async (name, key, value, showing) => {
      const typed = await timed(
        app,
        `return __bench.field('Search trades').value === '${value}' && ${showing};`,
        () => typeInto(app, search, key),
        { echo: `return __bench.field('Search trades').value === '${value}';`, screen: `return __bench.field('Search trades');` },
      );
      recordKey(figures, name, typed);
    };
    await typeInto(app, search, 'q');
    await settle(app, `return ${SHOWING} !== ${JSON.stringify(everything)};`);
    const narrowed = await app.execute(`return ${SHOWING};`);
    await typeInto(app, search, '\uE003'); // Backspace
    await settle(app, `return ${SHOWING} === ${JSON.stringify(everything)};`);
    for (let i = 0; i < REPEATS; i++) {
      await searchKey('search keystroke', 'q', 'q', `${SHOWING} === ${JSON.stringify(narrowed)}`);
      await searchKey('search keystroke', '\uE003', '', `${SHOWING} === ${JSON.stringify(everything)}`);
    }

    // A letter added to a search already typed, and its removal: most of what a trader types.
    await typeInto(app, search, 'q');
    await settle(app, `return ${SHOWING} === ${JSON.stringify(narrowed)};`);
    for (let i = 0; i < REPEATS; i++) {
      await searchKey('search, letter added', 'u', 'qu', `${SHOWING} !== ${JSON.stringify(everything)}`);
      await searchKey('search, letter added', '\uE003', 'q', `${SHOWING} !== ${JSON.stringify(everything)}`);
    }
    await typeInto(app, search, '\uE003');
    await settle(app, `return ${SHOWING} === ${JSON.stringify(everything)};`);

    // Filter: the outcome select, by typing the option's first letter as a user does on a closed list.
    const outcome = await element(app, `return __bench.field('Outcome');`);
    for (let i = 0; i < REPEATS; i++) {
      record(
        figures,
        'filter change',
        await timed(app, `return __bench.field('Outcome').value === 'win' && ${SHOWING} !== ${JSON.stringify(everything)};`, () =>
          typeInto(app, outcome, 'w'),
        ),
      );
      await sleep(TYPE_AHEAD_MS);
      record(
        figures,
        'filter change',
        await timed(app, `return __bench.field('Outcome').value === 'all' && ${SHOWING} === ${JSON.stringify(everything)};`, () =>
          typeInto(app, outcome, 'a'),
        ),
      );
      await sleep(TYPE_AHEAD_MS);
    }

    // Pager: next page and back.
    for (let i = 0; i < REPEATS; i++) {
      const next = await element(app, `return __bench.one('button', 'Next page');`);
      const first = await app.execute(`return ${SHOWING};`);
      record(
        figures,
        'next page',
        await timed(app, `const s = ${SHOWING}; return s !== ${JSON.stringify(first)} && !/^Showing 1-/.test(s);`, () => clickElement(app, next)),
      );
      const previous = await element(app, `return __bench.one('button', 'Previous page');`);
      record(figures, 'next page', await timed(app, `return /^Showing 1-/.test(${SHOWING});`, () => clickElement(app, previous)));
    }

    // Selecting a row shows its detail beside the list.
    for (let i = 0; i < REPEATS; i++) {
      // A cell of the row: the driver clicks the middle of what it is given.
      const row = await element(app, `return document.querySelectorAll('tr[data-trade-id]')[arguments[0]].cells[1];`, [i + 1]);
      const id = await app.execute(`return document.querySelectorAll('tr[data-trade-id]')[arguments[0]].dataset.tradeId;`, [i + 1]);
      record(
        figures,
        'select a row',
        await timed(
          app,
          `return new URLSearchParams(location.search).get('id') === ${JSON.stringify(id)} && document.querySelector('[aria-label="Trade detail"]');`,
          () => clickElement(app, row),
        ),
      );
    }

    // The open-trade form from the header, then closed again with Escape.
    const openForm = `return __bench.all('dialog').some((d) => __bench.field('Entry Price', d));`;
    for (let i = 0; i < REPEATS; i++) {
      const button = await element(app, `return __bench.one('button', 'Trade', document.querySelector('header'));`);
      record(figures, 'open the trade form', await timed(app, openForm, () => clickElement(app, button)));
      await typeInto(app, await element(app, `return __bench.field('Entry Price');`), '\uE00C'); // Escape
      await settle(app, `return __bench.all('dialog').length === 0;`);
    }

    // Saving a new trade: the form filled, then the press on its button to the toast.
    await clickElement(app, await element(app, `return __bench.one('button', 'Trade', document.querySelector('header'));`));
    await settle(app, openForm);
    await app.execute(
      `const f = __bench.field;
       __bench.fill(f('Entry Price'), '2000'); __bench.fill(f('Stop Loss (SL)'), '1990'); __bench.fill(f('Lot Size'), '0.01');
       __bench.fill(document.querySelector('[role="dialog"] textarea'), 'Bench: sweep and break of structure');
       return true;`,
    );
    const openTrade = await element(app, `return __bench.one('button', /^OPEN TRADE/i, document.querySelector('[role="dialog"]'));`);
    await settle(app, `return !__bench.one('button', /^OPEN TRADE/i, document.querySelector('[role="dialog"]')).disabled;`);
    record(
      figures,
      'save a new trade',
      await timed(app, `return __bench.all('status').some((s) => /Trade opened/i.test(__bench.textOf(s)));`, () => clickElement(app, openTrade), {
        shownOnly: true,
      }),
    );
    await settle(app, `return __bench.all('dialog').length === 0 && document.querySelector('tr[data-trade-id] [aria-label="Open"]');`);

    // Closing it: its row, its close button, a keystroke in the P&L field, the log, the press to the toast.
    await clickElement(app, await element(app, `return document.querySelector('tr[data-trade-id] [aria-label="Open"]').closest('tr').cells[1];`));
    await settle(app, `return __bench.all('button', /^Close & Log this trade$/i).length > 0;`);
    const closeButton = await element(app, `return __bench.one('button', /^Close & Log this trade$/i);`);
    const closeForm = `return __bench.all('dialog').some((d) => __bench.field(/^Net P&L/, d));`;
    // Opened as often as the trade form (the first open runs code the page has not run yet), closed
    // with Escape between, left open for the keystrokes.
    for (let i = 0; i < REPEATS; i++) {
      const button = i === 0 ? closeButton : await element(app, `return __bench.one('button', /^Close & Log this trade$/i);`);
      record(figures, 'open the close form', await timed(app, closeForm, () => clickElement(app, button)));
      if (i === REPEATS - 1) break;
      await typeInto(app, await element(app, `return __bench.field(/^Net P&L/);`), '\uE00C'); // Escape
      await settle(app, `return __bench.all('dialog').length === 0;`);
    }
    const pnl = await element(app, `return __bench.field(/^Net P&L/);`);
    // Focused first, so that the timed keys change nothing but the field's text.
    await app.execute(`__bench.field(/^Net P&L/).focus(); return true;`);
    for (const [i, key] of ['5', '2', '.'].entries()) {
      const expected = '52.'.slice(0, i + 1);
      const typed = await timed(app, `return __bench.field(/^Net P&L/).value === ${JSON.stringify(expected)};`, () => typeInto(app, pnl, key), {
        screen: `return __bench.field(/^Net P&L/);`,
      });
      recordKey(figures, 'close form keystroke', typed);
    }
    await app.execute(
      `const d = document.querySelector('[role="dialog"]');
       __bench.fill(__bench.field('Exit Price', d), '2005');
       __bench.fill(d.querySelector('textarea#reflection') || [...d.querySelectorAll('textarea')].pop(), 'Bench: patient exit.');
       __bench.one('button', /^YES/i, d).click();
       return true;`,
    );
    const closeTrade = `return __bench.one('button', /^Close & Log Trade$/i, document.querySelector('[role="dialog"]'))`;
    await settle(app, `${closeTrade}.disabled === false;`);
    record(
      figures,
      'close a trade with its log',
      await timed(
        app,
        `return __bench.all('status').some((s) => /Trade closed/i.test(__bench.textOf(s)));`,
        async () => clickElement(app, await element(app, `${closeTrade};`)),
        { shownOnly: true },
      ),
    );
    await settle(app, `return __bench.all('dialog').length === 0;`);

    // Calendar: the page, then earlier months.
    record(figures, 'page change: calendar', await goTo(app, 'calendar'));
    if (IDLE && PAGES.includes('calendar')) await restOn(app, 'calendar', resting);
    for (let i = 0; i < REPEATS; i++) {
      const shown = await app.execute(`return ${MONTH};`);
      const previous = await element(app, `return __bench.one('button', 'Previous month');`);
      const changed = await timed(app, `const m = ${MONTH}; return m && m !== ${JSON.stringify(shown)};`, () => clickElement(app, previous), {
        screen: `return ${MONTH_HEADING};`,
      });
      record(figures, 'previous month', changed);
      record(figures, 'previous month (on screen)', changed, 'onScreen');
    }

    record(figures, 'page change: analytics', await goTo(app, 'analytics'));
    if (IDLE && PAGES.includes('analytics')) await restOn(app, 'analytics', resting);
    record(figures, 'page change: dashboard', await goTo(app, 'dashboard'));
    for (const page of ['chart', 'library', 'settings']) {
      if (!IDLE || !PAGES.includes(page)) continue;
      await goTo(app, page);
      await restOn(app, page, resting);
    }
    if (IDLE && PAGES.includes('dashboard')) {
      // The dashboard again, with its window minimised: nothing should move at all.
      await goTo(app, 'dashboard');
      await app.driver.request('POST', app.driver.s('/window/minimize'), {});
      await restOn(app, 'dashboard, minimised', resting);
    }
  } finally {
    await app.stop();
    running.delete(app);
  }
}

// ---------- the bare window, for reference ----------

const barePage = (clock) => `<!doctype html><meta charset="utf-8"><body style="background:#060608;color:#f1f0e8;font:13px sans-serif">
<input aria-label="Text" style="width:300px"><p id="clock"></p>
<script>const c = document.getElementById('clock'); if (${clock}) setInterval(() => { c.textContent = new Date().toTimeString().slice(0, 8); }, 1000);</script>`;
const bareUrl = (clock) => 'data:text/html;charset=utf-8,' + encodeURIComponent(barePage(clock));

async function bareWindow(size) {
  const app = await startWatched({ binary: bareBinary, env: bareEnv });
  try {
    await app.driver.request('POST', app.driver.s('/window/rect'), size);
    const out = {};
    await app.navigate(bareUrl(false));
    await sleep(REST_MS);
    out.blank = (await restingShare(app.driverPid, SAMPLE_MS)).total;
    await app.navigate(bareUrl(true));
    await sleep(REST_MS);
    out.clock = (await restingShare(app.driverPid, SAMPLE_MS)).total;
    await installHelper(app);
    await watchScreen(app);
    const input = await element(app, `return __bench.field('Text');`);
    const onScreen = { screen: `return __bench.field('Text');` };
    out.keystroke = [];
    out.keystrokeOnScreen = [];
    await app.execute(`__bench.field('Text').focus(); return true;`);
    for (let i = 0; i < 5; i++) {
      const text = 'x'.repeat(i + 1);
      const typed = await timed(app, `return __bench.field('Text').value === ${JSON.stringify(text)};`, () => typeInto(app, input, 'x'), onScreen);
      out.keystroke.push(typed.settled);
      out.keystrokeOnScreen.push(typed.onScreen);
    }
    // The search step's own keys: a letter into an empty box, then the Backspace that empties
    // it. WebKit without compositing repaints the whole window for these two.
    await app.execute(`__bench.field('Text').value = ''; return true;`);
    out.emptying = [];
    out.emptyingOnScreen = [];
    for (let i = 0; i < REPEATS; i++)
      for (const [key, value] of [['q', 'q'], ['\uE003', '']]) {
        const typed = await timed(app, `return __bench.field('Text').value === '${value}';`, () => typeInto(app, input, key), onScreen);
        out.emptying.push(typed.settled);
        out.emptyingOnScreen.push(typed.onScreen);
      }
    return out;
  } finally {
    await app.stop();
    running.delete(app);
  }
}

// ---------- main ----------

if (!existsSync(binary)) throw new Error(`program not found: ${binary} (build first)`);

// One browser profile for every run: local storage chosen, guided tours off.
const profile = join(work, 'profile');
let windowSize;
{
  const app = await startDesktop({ binary, root: profile, dataDir: join(work, 'first'), env: programEnv });
  try {
    await app.waitForBridge(60000);
    await app.execute(`localStorage.setItem('fh_storage', 'local'); localStorage.setItem('fh_tours', '{"seen":[],"auto":false}'); return true;`);
    const { width, height } = await app.driver.request('GET', app.driver.s('/window/rect'));
    windowSize = { width, height };
  } finally {
    await app.stop();
    running.delete(app);
  }
}

const bare = existsSync(bareBinary) ? await bareWindow(windowSize) : null;
const lines = [];
const say = (line) => {
  console.log(line);
  lines.push(line);
};
const pct = (x) => `${x.toFixed(1)} %`;
if (bare)
  say(
    `bare WebKitGTK window ${windowSize.width}x${windowSize.height}, ${bareComposited ? 'GL compositing' : 'no compositing'}: ` +
      `at rest ${pct(bare.blank)} of one core blank, ` +
      `${pct(bare.clock)} with a one-second clock; keystroke to paint ${median(bare.keystroke).toFixed(0)} ms ` +
      `(on screen ${median(bare.keystrokeOnScreen).toFixed(0)}), ` +
      `${median(bare.emptying).toFixed(0)} ms (on screen ${median(bare.emptyingOnScreen).toFixed(0)}) ` +
      `for a letter into an empty field or the Backspace that empties it (the search step's keys)`,
  );
else say(`no bare window for reference (${bareBinary} not found)`);

const results = new Map();
for (const trades of sizes) {
  const template = makeJournalFolder(join(work, `journal-${trades}`), trades, { quiet: true, dayOpen: true });
  const figures = {};
  const resting = {};
  for (let i = 0; i < runs; i++) {
    const dataDir = join(work, `data-${trades}-${i}`);
    cpSync(template, dataDir, { recursive: true });
    try {
      await runOnce(dataDir, profile, figures, resting);
      console.log(`${trades} trades, run ${i + 1} done`);
    } catch (error) {
      console.log(`${trades} trades, run ${i + 1} failed: ${error.message}`);
    } finally {
      rmSync(dataDir, { recursive: true, force: true });
    }
  }
  results.set(trades, { figures, resting });
}

say(`\nmedians of ${runs} runs (ms from the input to the settled paint; "echo": to the first frame showing the key)`);
say(WAIT_ENTRANCES ? 'each input made once the page\'s entrance animations had ended' : 'each input made as soon as the page was still, entrance animations running or not');
const names = [...new Set([...results.values()].flatMap((r) => Object.keys(r.figures)))];
say(`${''.padEnd(34)}${sizes.map((n) => `${n} trades`.padStart(14)).join('')}`);
for (const name of names)
  say(
    `${name.padEnd(34)}${sizes
      .map((n) => {
        const xs = results.get(n).figures[name] || [];
        return (xs.length ? `${median(xs).toFixed(0)} (${xs.length})` : '-').padStart(14);
      })
      .join('')}`,
  );
if (IDLE) {
  say(`\nat rest: ${REST_MS / 1000} s after the last input, ${SAMPLE_MS / 1000} s sampled, % of one core (program + its WebKit processes; web process in brackets)`);
  for (const page of [...PAGES, ...(PAGES.includes('dashboard') ? ['dashboard, minimised'] : [])])
    say(
      `${page.padEnd(34)}${sizes
        .map((n) => {
          const xs = results.get(n).resting[page] || [];
          if (!xs.length) return '-'.padStart(14);
          return `${median(xs.map((x) => x.total)).toFixed(1)} (${median(xs.map((x) => x.byName.web || 0)).toFixed(1)})`.padStart(14);
        })
        .join('')}`,
    );
  if (bare) say(`${'bare window, one-second clock'.padEnd(34)}${pct(bare.clock).padStart(14)}`);
}
