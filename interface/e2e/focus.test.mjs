// Keyboard focus and resting decorations in the built export: every control reached with
// Tab shows a ring, the cut (clip-path) shapes included, which cut away anything drawn
// outside them; and the endless decorations stop once nobody touches the window.
// Run: node --test e2e/focus.test.mjs
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite } from './support/journal.mjs';

const YELLOW = 'rgb(252, 238, 10)';
const PAGE_BASE = 'rgb(6, 6, 8)';

let suite;
before(async () => {
  suite = await startSuite();
});
after(async () => {
  await suite?.close();
});

function journal() {
  const { kit } = suite;
  let n = 0;
  const base = kit.starterJournal(() => `00000000-0000-4000-8000-${String(++n).padStart(12, '0')}`);
  return {
    ...base,
    accounts: [kit.testAccount('acc-alpha', { name: 'Alpha 50k', starting_balance: 50000 })],
    settings: { ...base.settings, active_account_id: 'acc-alpha' },
  };
}

async function openDashboard() {
  // The real clock: the controls' colour transitions and the rest timer run as they do for a user.
  const { page } = await suite.openJournal({ journal: journal(), viewport: { width: 1400, height: 900 }, now: null });
  await page.goto(suite.url('/'));
  await page.locator('[data-journal-status="ready"]').waitFor({ timeout: 15000 });
  return page;
}

/** Presses Tab until `target` has the focus, as a keyboard user would reach it. */
async function tabTo(page, target, limit = 80) {
  const handle = await target.elementHandle();
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press('Tab');
    if (await handle.evaluate((el) => el === document.activeElement)) return;
  }
  throw new Error(`Tab never reached ${target}`);
}

/** Waits for the control's own transitions (its colours fade over a fifth of a second). */
async function settled(control) {
  await control.evaluate((el) => Promise.all(el.getAnimations().map((a) => a.finished)));
}

/** Pixels that differ clearly between two screenshots of one area, counted by the page itself. */
async function changedPixels(page, before, after) {
  return page.evaluate(
    async ([a, b]) => {
      const read = async (b64) => {
        const img = new Image();
        img.src = `data:image/png;base64,${b64}`;
        await img.decode();
        const canvas = document.createElement('canvas');
        canvas.width = img.width;
        canvas.height = img.height;
        const g = canvas.getContext('2d');
        g.drawImage(img, 0, 0);
        return g.getImageData(0, 0, img.width, img.height).data;
      };
      const [x, y] = [await read(a), await read(b)];
      let changed = 0;
      for (let i = 0; i < x.length; i += 4)
        if (Math.max(Math.abs(x[i] - y[i]), Math.abs(x[i + 1] - y[i + 1]), Math.abs(x[i + 2] - y[i + 2])) > 40)
          changed++;
      return changed;
    },
    [before.toString('base64'), after.toString('base64')],
  );
}

/**
 * Tabs to the control and checks its ring: the computed outline, and on screen a changed
 * band of pixels at least half as long as the control's edge (the unfocused look is taken
 * with the focus one control back, so nothing else moved).
 */
async function expectRing(page, control, colour) {
  await tabTo(page, control);
  await settled(control);
  const style = await control.evaluate((el) => {
    const s = getComputedStyle(el);
    return {
      visible: el.matches(':focus-visible'),
      style: s.outlineStyle,
      width: s.outlineWidth,
      colour: s.outlineColor,
    };
  });
  assert.deepEqual(style, { visible: true, style: 'solid', width: style.width, colour });
  assert.ok(parseFloat(style.width) >= 1, `outline width ${style.width}`);
  const box = await control.boundingBox();
  const clip = { x: box.x - 4, y: box.y - 4, width: box.width + 8, height: box.height + 8 };
  const focused = await page.screenshot({ clip });
  await page.keyboard.press('Shift+Tab');
  await settled(control);
  const unfocused = await page.screenshot({ clip });
  const ring = 2 * (box.width + box.height);
  const changed = await changedPixels(page, unfocused, focused);
  assert.ok(changed >= ring / 2, `${changed} pixels changed for a ring of about ${Math.round(ring)}`);
}

describe('keyboard focus', () => {
  it('rings a sidebar link, the current page’s yellow link in the page colour', async () => {
    const page = await openDashboard();
    await page.mouse.click(700, 880); // the page, not a control: Tab starts from the top
    const nav = page.getByRole('navigation', { name: 'Main' });
    await expectRing(page, nav.getByRole('link', { name: /Trades/ }), YELLOW);
    await page.mouse.click(700, 880);
    await expectRing(page, nav.getByRole('link', { name: /Dashboard/ }), PAGE_BASE);
    await page.context().close();
  });

  it('rings the header’s Trade button and a dialog’s Cancel (Esc)', async () => {
    const page = await openDashboard();
    await page.mouse.click(700, 880);
    const trade = page.locator('header').getByRole('button', { name: 'Trade', exact: true });
    await expectRing(page, trade, PAGE_BASE); // a bright green fill: the ring in the page colour
    await trade.click();
    const dialog = page.getByRole('dialog');
    await dialog.waitFor();
    await expectRing(page, dialog.getByRole('button', { name: 'Cancel (Esc)' }), YELLOW);
    await page.context().close();
  });
});

describe('resting decorations', () => {
  it('stop a few seconds after the last input and move again on the next one', async () => {
    const page = await openDashboard();
    const animation = (selector) =>
      page.evaluate((s) => {
        const el = document.querySelector(s);
        return el ? getComputedStyle(el).animationName : null;
      }, selector);
    await page.evaluate(() => {
      // A pulsing dot and a sheen bar, as the widgets draw them.
      const probe = document.createElement('div');
      probe.innerHTML = '<span id="dot" class="animate-pulse"></span><div id="bar" class="sheen"></div>';
      document.body.append(probe);
    });
    const sheen = () => page.evaluate(() => getComputedStyle(document.getElementById('bar'), '::after').animationName);
    await page.mouse.move(600, 600);
    // A page that took longer than the awake spell to open is at rest already: the move wakes it a frame later.
    await page.waitForFunction(() => !document.documentElement.classList.contains('at-rest'), null, { timeout: 5000 });
    assert.equal(await animation('#dot'), 'pulse');
    assert.equal(await sheen(), 'sheen');
    await page.waitForFunction(() => document.documentElement.classList.contains('at-rest'), null, { timeout: 10000 });
    assert.equal(await animation('#dot'), 'none');
    assert.equal(await sheen(), 'none');
    await page.mouse.move(620, 620);
    // They wake once the frame that answers the pointer is painted.
    await page.waitForFunction(() => !document.documentElement.classList.contains('at-rest'), null, { timeout: 5000 });
    assert.equal(await animation('#dot'), 'pulse');
    assert.equal(await sheen(), 'sheen');
    await page.context().close();
  });
});
