// Keyboard focus and resting decorations in the real program's engine (WebKitGTK draws
// outlines and clip-paths its own way): a ring on the cut controls reached with Tab, and no
// endless animation running once nobody touches the window or while it is minimised.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { startDesktop } from './harness.mjs';
import { makeJournalFolder } from '../../bench/host/journal_folder.mjs';

const YELLOW = 'rgb(252, 238, 10)';
const PAGE_BASE = 'rgb(6, 6, 8)';

const work = mkdtempSync(join(tmpdir(), 'quill-focus-'));
after(() => rmSync(work, { recursive: true, force: true }));

async function until(what, check, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check().catch(() => null);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(200);
  }
}

/** The program on a small journal, tips off, local storage chosen on the login page, the dashboard shown. */
async function openDashboard(t, name) {
  const dataDir = makeJournalFolder(join(work, name), 5, { quiet: true });
  const app = await startDesktop({ dataDir });
  t.after(() => app.stop());
  await app.waitForBridge(60000);
  await app.execute(`localStorage.setItem('fh_tours', '{"seen":[],"auto":false}'); return true;`);
  // Without a storage choice the program shows the login page: choose this computer there.
  await until('the login page', () =>
    app.execute(`return location.pathname === '/login/' && !!document.querySelector('[data-testid="local-card-text"]');`),
  );
  await app.click('[data-testid="local-card-text"]');
  await until('the dashboard', () =>
    app.execute(`return !!document.querySelector('[data-journal-status="ready"]') && !!document.querySelector('header');`),
  );
  return app;
}

async function pressKeys(app, ...keys) {
  await app.driver.request('POST', app.driver.s('/actions'), {
    actions: [
      {
        type: 'key',
        id: 'keyboard',
        actions: keys.flatMap((value) => [
          { type: 'keyDown', value },
          { type: 'keyUp', value },
        ]),
      },
    ],
  });
}
const TAB = '\uE004';

/** Moves the pointer across the window, as a trader's hand on the mouse does. */
async function movePointer(app) {
  await app.driver.request('POST', app.driver.s('/actions'), {
    actions: [
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', x: 400, y: 300, origin: 'viewport' },
          { type: 'pointerMove', x: 420, y: 320, origin: 'viewport' },
        ],
      },
    ],
  });
}

/** Tabs until the element `find` (a page expression) has the focus; returns its ring once its transitions end. */
async function tabToRing(app, find) {
  for (let i = 0; i < 80; i++) {
    await pressKeys(app, TAB);
    const ring = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       const el = ${find};
       if (!el || el !== document.activeElement) return done(null);
       Promise.all(el.getAnimations().map((a) => a.finished)).then(() => {
         const s = getComputedStyle(el);
         done({ visible: el.matches(':focus-visible'), style: s.outlineStyle, drawn: parseFloat(s.outlineWidth) >= 1,
                colour: s.outlineColor, offset: s.outlineOffset });
       });`,
    );
    if (ring) return ring;
  }
  throw new Error(`Tab never reached ${find}`);
}

const byText = (scope, text) =>
  `[...${scope}.querySelectorAll('a, button')].find((el) => el.textContent.replace(/\\s+/g, ' ').trim().endsWith(${JSON.stringify(text)}))`;

test('Tab shows a ring inside the cut controls: a sidebar link, the header’s Trade button, a dialog’s Cancel (Esc)', async (t) => {
  const app = await openDashboard(t, 'focus');
  // Inside a clip-path the ring is drawn 3 px within the edge, where it is not cut away.
  const inside = { visible: true, style: 'solid', drawn: true, offset: '-3px' };
  assert.deepEqual(await tabToRing(app, `document.querySelector('nav a[href="/trades/"]')`), { ...inside, colour: YELLOW });
  // The header's Trade button is bright green: the ring takes the page colour.
  assert.deepEqual(await tabToRing(app, byText(`document.querySelector('header')`, 'Trade')), {
    ...inside,
    colour: PAGE_BASE,
  });
  await app.click('[data-tour="new-trade"]');
  await until('the open-trade form', () => app.execute(`return !!document.querySelector('[role="dialog"]');`));
  assert.deepEqual(await tabToRing(app, byText(`document.querySelector('[role="dialog"]')`, 'Cancel (Esc)')), {
    ...inside,
    colour: YELLOW,
  });
});

test('the endless decorations stop a few seconds after the last pointer input, stay still while typing or scrolling, and stop at once when the window is minimised', async (t) => {
  const app = await openDashboard(t, 'rest');
  const running = `return [...new Set(document.getAnimations()
    .filter((a) => a.playState === 'running' && a.effect.getTiming().iterations === Infinity)
    .map((a) => a.animationName))].sort();`;
  // The probe's two, beside whatever the dashboard itself shows (a glitching title, pulsing dots).
  const moving = (names) => ['pulse', 'sheen'].every((name) => names.includes(name));
  await app.execute(
    `const probe = document.createElement('div');
     probe.innerHTML = '<span class="animate-pulse">·</span><div class="sheen" style="width:80px;height:4px"></div>';
     document.body.append(probe); return true;`,
  );
  // The pointer wakes them once the frame that answers it is painted.
  const wakeThem = async () => {
    await movePointer(app);
    await until('the decorations moving', async () => moving(await app.execute(running)), 5000);
  };
  await wakeThem();
  await until('the rest', () => app.execute(`return document.documentElement.classList.contains('at-rest');`), 15000);
  assert.deepEqual(await app.execute(running), []);
  await pressKeys(app, '\uE008'); // Shift: typing leaves them still
  assert.deepEqual(await app.execute(running), []);

  // A box scrolling keeps them still: each scrolled frame would paint them again.
  await wakeThem();
  await app.execute(
    `const box = document.createElement('div');
     box.id = 'scroll-probe';
     box.style.cssText = 'height:60px;overflow:auto';
     box.innerHTML = '<div style="height:600px"></div>';
     document.body.append(box); box.scrollTop = 120; return true;`,
  );
  // Well within the awake time after the pointer: it is the scroll that stills them.
  await until('the rest while scrolling', async () => (await app.execute(running)).length === 0, 2000);
  await app.execute(`document.getElementById('scroll-probe').remove(); return true;`);

  await sleep(1100); // the still time after a scroll
  await wakeThem();
  await app.driver.request('POST', app.driver.s('/window/minimize'), {});
  await until('the hidden document', () => app.execute(`return document.visibilityState === 'hidden';`), 10000);
  assert.deepEqual(await app.execute(running), []);
});
