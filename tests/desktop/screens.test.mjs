// The screens at the sizes a trader runs them, in the real window: the trades page at 1440 px
// keeps one line per trade and its figures whole, the open-trade form at 1200 x 720 fits the
// window with its title and footer in view, and the dashboard's layout editor reorders widgets
// when a real pointer drags one (pointer actions of the driver: press, move, release). At
// 1200 x 720, 1440 x 900 and 1600 x 1000 every money figure of the dashboard's widgets and of
// the trade forms is whole on one line, and every dialog keeps its close control on its title
// row. Without compositing (how the program paints here) the header and its menus hide the
// page that scrolls under them.
// Screenshots of each land in interface/test-results/desktop-screens-<name>.png.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, test } from 'node:test';

import { closeControlsOffTitleRow, moneyFigureFaults } from '../../interface/e2e/support/screenChecks.mjs';
import { screensJournal } from '../../interface/e2e/support/screensJournal.mjs';
import { loadKit, startOnJournal, until } from './journalKit.mjs';
import { decodePng, differingPixels } from './png.mjs';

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

const SIZES = [
  [1200, 720],
  [1440, 900],
  [1600, 1000],
];

/** Runs one of the screen checks' page functions in the program's page. */
const inPage = (app, check, ...args) => app.execute(`return (${check})(...arguments)`, args);

/** Fonts in and `ms` more: for a dialog's pop or a panel's rise to end, or a changed layout to paint. */
const settle = (app, ms = 150) =>
  app.executeAsync('const done = arguments[1]; document.fonts.ready.then(() => setTimeout(done, arguments[0]))', [ms]);

async function openDialog(app, title, open) {
  await open();
  await until(`the ${title} dialog`, () =>
    app.execute(`return document.querySelector('[role="dialog"] h2')?.textContent === arguments[0]`, [title]),
  );
  await settle(app, 400);
}

/** A click on one of the header's buttons (the dashboard has buttons of the same names). */
async function inHeader(app, name) {
  await app.clickOn({ role: 'button', name, within: await app.execute(`return document.querySelector('header')`) });
}

async function closeDialog(app) {
  await app.press('Escape');
  await until('the dialog closed', () => app.execute(`return !document.querySelector('[role="dialog"]')`));
}

/** Fills fields of the open dialog by their accessible names, as typing would. */
async function fill(app, values) {
  for (const [name, value] of Object.entries(values))
    await app.setValue({ role: 'textbox', name, within: { role: 'dialog' } }, value);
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
    const order = () =>
      app.execute(`return [...document.querySelectorAll('[data-widget]')].map((el) => el.dataset.widget)`);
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
        {
          type: 'pointerMove',
          x: Math.round((from.x + to.x) / 2),
          y: Math.round((from.y + to.y) / 2),
          origin: 'viewport',
          duration: 200,
        },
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

  await t.test(
    'at every size the money figures of the dashboard and the trade forms are whole, and the forms keep their close control on the title row',
    async () => {
      await app.clickOn({ role: 'link', name: /Dashboard/ });
      await until('the widgets', () => app.execute(`return document.querySelectorAll('[data-widget]').length > 0`));
      const faults = [];
      const check = async (where, root) => {
        for (const fault of await inPage(app, moneyFigureFaults, root)) faults.push(`${where}: ${fault}`);
        if (root === '[role="dialog"]')
          for (const fault of await inPage(app, closeControlsOffTitleRow)) faults.push(`${where}: ${fault}`);
      };
      for (const [width, height] of SIZES) {
        await resize(app, width, height);
        await settle(app, width === SIZES[0][0] ? 800 : 150);
        await check(`dashboard at ${width}`, '[data-widget]');
      }
      // XAUUSD at 100 $ a point a lot: the tiles' chips read -$5.50 and +$14.50, the feet -$55.00 and +$145.00.
      await openDialog(app, 'Open Trade', () => inHeader(app, 'Trade'));
      await app.clickOn({ role: 'button', name: /XAUUSD/, within: { role: 'dialog' } });
      await fill(app, {
        'Entry Price': '4320.50',
        'Stop Loss (SL)': '4315',
        'Take Profit (TP)': '4335',
        'Lot Size': '0.10',
      });
      await app.waitForText('+$14.50', { within: { role: 'dialog' } });
      for (const [width, height] of SIZES) {
        await resize(app, width, height);
        await settle(app);
        await app.execute(`document.querySelector('[data-tour="tf-order"]').scrollIntoView({ block: 'nearest' })`);
        await shot(app, `open-tiles-${width}`);
        await check(`open form at ${width}`, '[role="dialog"]');
      }
      await closeDialog(app);
      await openDialog(app, 'Log Past Trade', () => inHeader(app, 'Past trade'));
      await app.choose({ role: 'combobox', name: 'Instrument / direction' }, 'XAUUSD · GOLD');
      await fill(app, {
        Entry: '4320.50',
        Stop: '4315',
        'TP (opt.)': '4335',
        Exit: '4335',
        Lots: '0.10',
        'Fees $': '3',
      });
      await app.waitForText(/Use \+\$142\.00 from prices/, { within: { role: 'dialog' } });
      for (const [width, height] of SIZES) {
        await resize(app, width, height);
        await settle(app);
        await check(`past form at ${width}`, '[role="dialog"]');
      }
      await shot(app, 'past-form-1600');
      await closeDialog(app);
      assert.deepEqual(faults, []);
    },
  );

  await t.test('the other dialogs keep their close control on the title row at every size', async () => {
    const inDetail = async (name) =>
      app.clickOn({
        role: 'button',
        name,
        within: await app.execute(`return document.querySelector('[aria-label="Trade detail"]')`),
      });
    await app.clickOn({ role: 'link', name: /Dashboard/ });
    const dialogs = [
      ['Lot Size & Risk Calculator', () => inHeader(app, 'Lot Calculator')],
      ['Close & Log Trade', () => app.clickOn({ role: 'button', name: 'Close & Log' })],
      // A closed trade's correction: its sub-line names the account's long name and runs over two lines.
      [
        'Edit Trade',
        async () => {
          await app.clickOn({ role: 'link', name: /Trades/ });
          await app.waitForText(/Showing 1-25 of \d+ trades/);
          await app.execute(`document.querySelectorAll('tbody tr')[1].click()`);
          await inDetail('Edit');
        },
      ],
      ['Delete Trade', () => inDetail('Delete trade')],
      ['Import trades (CSV)', () => app.clickOn({ role: 'button', name: 'Import CSV' })],
    ];
    const faults = [];
    for (const [title, open] of dialogs) {
      await openDialog(app, title, open);
      for (const [width, height] of SIZES) {
        await resize(app, width, height);
        await settle(app);
        if (title === 'Edit Trade' && width === 1440) await shot(app, 'edit-trade-1440');
        for (const fault of await inPage(app, closeControlsOffTitleRow)) faults.push(`at ${width}: ${fault}`);
      }
      await closeDialog(app);
    }
    assert.deepEqual(faults, []);
  });

  await t.test('without compositing the header and its menus hide the page scrolling under them', async () => {
    await resize(app, 1440, 900);
    await app.clickOn({ role: 'link', name: /Settings/ });
    await until('the settings page', () =>
      app.execute(`return document.documentElement.scrollHeight > innerHeight + 800`),
    );
    const screenshot = async () =>
      decodePng(Buffer.from(await app.driver.request('GET', app.driver.s('/screenshot')), 'base64'));
    const rectOf = (selector) =>
      app.execute(
        `const r = document.querySelector(arguments[0]).getBoundingClientRect();
         return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };`,
        [selector],
      );
    const menus = [
      ['the bare header', null],
      [
        'the account list',
        () => app.clickOn({ role: 'button', name: /Switch account/ }),
        '[data-testid="account-list"]',
      ],
      ['the user menu', () => app.clickOn({ role: 'button', name: 'User menu' }), '[role="menu"]'],
    ];
    const seen = [];
    for (const [what, open, selector] of menus) {
      await app.execute('window.scrollTo(0, 0)');
      if (open) await open();
      await settle(app, 400);
      const header = await rectOf('header');
      // The clock ticks between two screenshots; everything else in the header stands still.
      const clock = await rectOf('[data-testid="clock-chip"]');
      const menu = selector ? await rectOf(selector) : null;
      await app.execute('window.scrollTo(0, 300)');
      await settle(app);
      const before = await screenshot();
      await app.execute('window.scrollTo(0, 700)');
      await settle(app);
      const after = await screenshot();
      if (what === 'the account list') await shot(app, 'account-list-over-settings');
      // The page did move beneath: the band under the header changed.
      const below = { ...header, top: header.bottom + 4, bottom: header.bottom + 60 };
      assert.ok(differingPixels(before, after, below, menu ? [menu] : []) > 1000, `${what}: the page did not scroll`);
      seen.push([what, 'header', differingPixels(before, after, header, [clock])]);
      if (menu) seen.push([what, 'menu', differingPixels(before, after, menu)]);
      if (open) await app.press('Escape');
    }
    assert.deepEqual(
      seen.filter(([, , changed]) => changed > 0),
      [],
      'pixels of the header or a menu changed as the page scrolled under them',
    );
    // How the page knows: the host marks it when WebKit paints without compositing.
    assert.equal(await app.execute(`return document.documentElement.dataset.compositing`), 'off');
  });
});
