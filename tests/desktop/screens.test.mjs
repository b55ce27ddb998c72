// The screens at the sizes a trader runs them, in the real window: the trades page at 1440 px
// keeps one line per trade and its figures whole, the open-trade form at 1200 x 720 fits the
// window with its title and footer in view, and the dashboard's layout editor reorders widgets
// when a real pointer drags one (pointer actions of the driver: press, move, release).
// Screenshots of each land in interface/test-results/desktop-screens-<name>.png.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, test } from 'node:test';

import { screensJournal } from '../../interface/e2e/support/screensJournal.mjs';
import { loadKit, startOnJournal, until } from './journalKit.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const artifacts = join(here, '../../interface/test-results');
const root = mkdtempSync(join(tmpdir(), 'quill-screens-'));
after(() => rmSync(root, { recursive: true, force: true }));

/** Sets the window's outer size and waits until the page sees the given inner width. */
async function resize(app, width, height) {
  await app.driver.request('POST', app.driver.s('/window/rect'), { width, height });
  const inner = await until(`a window of ${width} x ${height}`, async () => {
    const size = await app.execute('return [innerWidth, innerHeight]');
    return Math.abs(size[0] - width) <= 40 ? size : null;
  });
  return inner;
}

async function shot(app, name) {
  try {
    const png = await app.driver.request('GET', app.driver.s('/screenshot'));
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, `desktop-screens-${name}.png`), Buffer.from(png, 'base64'));
  } catch (error) {
    console.warn(`screenshot ${name} not saved: ${error.message}`);
  }
}

/** Texts of the table cells that break over more than one line (page script). */
const WRAPPED_CELLS = `
  return [...document.querySelectorAll('td')].filter((cell) => {
    const range = document.createRange();
    range.selectNodeContents(cell);
    const lines = new Set([...range.getClientRects()].filter((r) => r.width > 0 && r.height > 8).map((r) => Math.round(r.top)));
    return /\\d/.test(cell.textContent) && lines.size > 1 && !cell.querySelector('.chip');
  }).map((cell) => cell.textContent.trim());
`;

test('screens at the sizes of the real window', async (t) => {
  const kit = await loadKit(root);
  const app = await startOnJournal(kit, root, () => screensJournal(kit, new Date().toISOString()));
  t.after(() => app.stop());

  await t.test('the trades page at 1440 px: one line per trade, the P&L headline whole', async () => {
    await resize(app, 1440, 900);
    await app.clickOn({ role: 'link', name: /Trades/ });
    await app.waitForText(/Showing 1-25 of \d+ trades/);
    await until('the rows', () => app.execute(`return document.querySelectorAll('tbody tr').length >= 20`));
    await shot(app, 'trades-1440');
    const table = await app.execute(`
      const table = document.querySelector('table');
      return { width: table.scrollWidth, box: table.parentElement.clientWidth };`);
    assert.ok(table.width <= table.box, `the table is ${table.width} px wide in a box of ${table.box}`);
    assert.deepEqual(await app.execute(WRAPPED_CELLS), []);
    const headline = await app.execute(`
      const cell = document.querySelector('[role="group"][aria-label="Net realized P&L"]');
      const value = cell.children[1];
      return { text: value.textContent, fits: value.scrollWidth <= value.clientWidth + 1 && cell.getBoundingClientRect().right <= cell.parentElement.getBoundingClientRect().right };`);
    assert.match(headline.text, /^[+-]\$\d{1,3}(,\d{3})*\.\d{2}$/);
    assert.ok(headline.fits, `"${headline.text}" is cut`);
  });

  await t.test('the open-trade form at 1200 x 720 fits the window; its body scrolls', async () => {
    await resize(app, 1200, 720);
    await app.clickOn({ role: 'button', name: 'Trade' });
    await until('the form', () => app.execute(`return !!document.querySelector('[role="dialog"] h2')`));
    await shot(app, 'open-trade-1200');
    const fit = await app.execute(`
      const dialog = document.querySelector('[role="dialog"]');
      const box = dialog.getBoundingClientRect();
      const title = dialog.querySelector('h2').getBoundingClientRect();
      const header = document.querySelector('header').getBoundingClientRect();
      const body = dialog.querySelector('.dialog-body');
      const buttons = [...dialog.querySelectorAll('button')];
      const last = buttons[buttons.length - 1].getBoundingClientRect();
      body.scrollTop = body.scrollHeight;
      return {
        top: box.top, bottom: box.bottom, inner: innerHeight, headerBottom: header.bottom,
        titleTop: title.top, lastBottom: last.bottom, scrolls: body.scrollHeight > body.clientHeight,
        titleAfterScroll: dialog.querySelector('h2').getBoundingClientRect().top,
      };`);
    assert.ok(fit.top >= fit.headerBottom && fit.bottom <= fit.inner, JSON.stringify(fit));
    assert.ok(fit.titleTop >= fit.headerBottom && fit.lastBottom <= fit.inner, JSON.stringify(fit));
    assert.equal(fit.scrolls, true);
    // Scrolling the body leaves the title where it was, below the window's header.
    assert.equal(fit.titleAfterScroll, fit.titleTop);
    await app.press('Escape');
    await until('the form closed', () => app.execute(`return !document.querySelector('[role="dialog"]')`));
  });

  await t.test('the layout editor reorders widgets under a real pointer', async () => {
    await resize(app, 1440, 900);
    await app.clickOn({ role: 'link', name: /Dashboard/ });
    await app.clickOn({ role: 'button', name: 'Customize' });
    await until('the editor', () => app.execute(`return !!document.querySelector('[role="toolbar"]')`));
    const order = () => app.execute(`return [...document.querySelectorAll('[data-widget]')].map((el) => el.dataset.widget)`);
    const before = await order();
    // Within the row of quarter cells: from the third cell's toolbar title onto the fifth cell.
    const [from, to] = await app.execute(`
      const centre = (el) => { const r = el.getBoundingClientRect(); return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) }; };
      const cells = document.querySelectorAll('[data-widget]');
      window.scrollBy(0, cells[2].getBoundingClientRect().top - 160);
      return [centre(cells[2].querySelector('[role="toolbar"] span.font-bold')), centre(cells[4].querySelector('[role="toolbar"]'))];`);
    await shot(app, 'layout-editor-1440');
    const pointer = {
      type: 'pointer',
      id: 'mouse',
      parameters: { pointerType: 'mouse' },
      actions: [
        { type: 'pointerMove', x: from.x, y: from.y, origin: 'viewport' },
        { type: 'pointerDown', button: 0 },
        { type: 'pause', duration: 100 },
        { type: 'pointerMove', x: Math.round((from.x + to.x) / 2), y: Math.round((from.y + to.y) / 2), origin: 'viewport', duration: 200 },
        { type: 'pointerMove', x: to.x, y: to.y, origin: 'viewport', duration: 200 },
        { type: 'pointerUp', button: 0 },
      ],
    };
    await app.driver.request('POST', app.driver.s('/actions'), { actions: [pointer] });
    await app.driver.request('DELETE', app.driver.s('/actions'));
    const expected = [...before];
    expected.splice(4, 0, ...expected.splice(2, 1));
    await until('the dragged widget in its new place', async () =>
      JSON.stringify(await order()) === JSON.stringify(expected) ? true : null,
    ).catch(async (error) => {
      throw new Error(`${error.message}: ${JSON.stringify(await order())} from ${JSON.stringify(before)}`);
    });
    await app.clickOn({ role: 'button', name: 'Cancel' });
  });
});
