// Every page and dialog at the smallest window (1200 x 720) and a common one (1440 x 900) over a
// seeded journal: no visible text cut, no figure broken over two lines in a table, every money
// figure whole on one line, dialogs inside the window with their close control on the title row,
// and no serious or critical accessibility finding. Each page is loaded once per
// size and all checks run on it; screenshots land in test-results/screens-<size>-<page>.png.
// Run: node --test e2e/screens.test.mjs   (after `npm run build`)
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite } from './support/journal.mjs';
import { screensJournal } from './support/screensJournal.mjs';
import {
  accessibilityFindings,
  closeControlsOffTitleRow,
  cutTexts,
  describeFindings,
  dialogOverruns,
  headerOverruns,
  moneyFigureFaults,
  wrappedNumbers,
} from './support/screenChecks.mjs';

const NOW = '2024-03-05T12:00:00.000Z';
const SIZES = [
  { width: 1200, height: 720 },
  { width: 1440, height: 900 },
];
// The account switcher cuts a long account name at 300 px on purpose.
const MAY_TRUNCATE = '[data-tour="account-switcher"]';

let suite;
before(async () => {
  suite = await startSuite();
});
after(async () => {
  await suite?.close();
});

const seededJournal = () => screensJournal(suite.kit, NOW);

const PAGES = [
  { name: 'dashboard', path: '/', ready: '[data-testid="dashboard"]' },
  {
    name: 'layout-editor',
    path: '/',
    ready: '[data-testid="dashboard"]',
    prepare: (page) => page.getByRole('button', { name: 'Customize' }).click(),
  },
  {
    name: 'trades',
    path: '/trades/',
    ready: 'text=/Showing \\d+-\\d+ of \\d+ trades/',
    // With a closed trade selected, so that its detail fills the right column.
    prepare: async (page) => {
      await page.locator('tbody tr').nth(1).click();
      await page.getByLabel('Trade detail').getByText('Net realized P&L').first().waitFor();
    },
  },
  { name: 'analytics', path: '/analytics/', ready: 'main h1, main h2, main h3' },
  { name: 'calendar', path: '/calendar/', ready: 'main h1, main h2, main h3' },
  { name: 'chart', path: '/chart/', ready: 'main h1, main h2, main h3' },
  { name: 'library', path: '/library/', ready: '[aria-label="Search entries"]' },
  { name: 'settings', path: '/settings/', ready: 'main h1, main h2, main h3' },
];

const header = (page) => page.locator('header');
const DIALOGS = [
  {
    name: 'open-trade',
    path: '/',
    open: (page) => header(page).getByRole('button', { name: 'Trade', exact: true }).click(),
  },
  { name: 'past-trade', path: '/', open: (page) => header(page).getByRole('button', { name: 'Past trade' }).click() },
  {
    name: 'calculator',
    path: '/',
    open: (page) => header(page).getByRole('button', { name: 'Lot Calculator' }).click(),
  },
  {
    name: 'close-trade',
    path: '/',
    open: (page) =>
      page
        .getByRole('button', { name: /close & log/i })
        .first()
        .click(),
  },
  {
    name: 'edit-trade',
    path: '/trades/',
    open: async (page) => {
      await page.locator('tbody tr').nth(1).click();
      await page.getByLabel('Trade detail').getByRole('button', { name: 'Edit' }).click();
    },
  },
  {
    name: 'delete-trade',
    path: '/trades/',
    open: (page) => page.locator('tbody tr').nth(1).getByRole('button', { name: 'Delete trade' }).click(),
  },
  { name: 'import', path: '/trades/', open: (page) => page.getByRole('button', { name: 'Import CSV' }).click() },
];

/** Waits until the screen has settled: fonts in, entrance animations over. */
async function settle(page) {
  await page.evaluate(() => document.fonts.ready);
  await page.waitForTimeout(900);
}

/** Every finding of the layout and accessibility checks on the screen as it is now. */
async function screenProblems(page, within = null) {
  const problems = [];
  const cut = await cutTexts(page, MAY_TRUNCATE, within);
  if (cut.length) problems.push(`text cut:\n    ${cut.join('\n    ')}`);
  const wrapped = await wrappedNumbers(page);
  if (wrapped.length) problems.push(`figures wrapped in table cells: ${wrapped.join(' | ')}`);
  const money = await page.evaluate(moneyFigureFaults, within ?? 'main');
  if (money.length) problems.push(`money figures not whole: ${money.join(' | ')}`);
  const closes = await page.evaluate(closeControlsOffTitleRow);
  if (closes.length) problems.push(`close controls off the title row: ${closes.join('; ')}`);
  const overruns = await dialogOverruns(page);
  if (overruns.length) problems.push(`dialogs past the window: ${overruns.join('; ')}`);
  const header = within ? [] : await headerOverruns(page);
  if (header.length) problems.push(`header controls not whole: ${header.join('; ')}`);
  const findings = await accessibilityFindings(page, within);
  if (findings.length) problems.push(`accessibility:\n${describeFindings(findings)}`);
  return problems;
}

// At 1280 px the header shows every label: on a page without a scroll bar the window's whole width
// is the breakpoint's, with the least room for them.
describe('the header at 1280 x 800', () => {
  it('keeps every control whole on each page', async () => {
    const { page } = await suite.openJournal({
      journal: seededJournal(),
      now: NOW,
      viewport: { width: 1280, height: 800 },
    });
    page.setDefaultTimeout(90_000);
    const problems = [];
    for (const screen of PAGES) {
      await page.goto(suite.url(screen.path));
      await page.locator(screen.ready).first().waitFor();
      await settle(page);
      if (screen.name === 'chart') await suite.shot(page, 'screens-1280x800-chart');
      const found = await headerOverruns(page);
      if (found.length) problems.push(`${screen.name}: ${found.join('; ')}`);
    }
    assert.deepEqual(problems, []);
  });
});

for (const size of SIZES) {
  const tag = `${size.width}x${size.height}`;
  describe(`screens at ${tag}`, () => {
    let page;
    before(async () => {
      ({ page } = await suite.openJournal({ journal: seededJournal(), now: NOW, viewport: size }));
      page.setDefaultTimeout(90_000);
    });

    for (const screen of PAGES) {
      it(`${screen.name} reads right`, async () => {
        await page.goto(suite.url(screen.path));
        await page.locator(screen.ready).first().waitFor();
        await screen.prepare?.(page);
        await settle(page);
        await suite.shot(page, `screens-${tag}-${screen.name}`);
        const problems = await screenProblems(page);
        assert.ok(problems.length === 0, `${screen.name} at ${tag}:\n${problems.join('\n')}`);
      });
    }

    for (const dialog of DIALOGS) {
      it(`the ${dialog.name} dialog fits the window and reads right`, async () => {
        if (new URL(page.url()).pathname !== dialog.path) {
          await page.goto(suite.url(dialog.path));
          await page.locator('main button').first().waitFor();
          await settle(page);
        }
        await dialog.open(page);
        const box = page.getByRole('dialog');
        await box.waitFor();
        await settle(page);
        await suite.shot(page, `screens-${tag}-dialog-${dialog.name}`);
        const problems = await screenProblems(page, '[role="dialog"]');
        // The title and the footer's buttons stay in view however tall the form is.
        const edges = await box.evaluate((el) => {
          const inView = (node) => {
            const r = node?.getBoundingClientRect();
            return Boolean(r) && r.top >= 0 && r.bottom <= innerHeight;
          };
          const buttons = [...el.querySelectorAll('button')];
          return { title: inView(el.querySelector('h2')), lastButton: inView(buttons[buttons.length - 1]) };
        });
        if (!edges.title || !edges.lastButton) problems.push(`title or footer out of view: ${JSON.stringify(edges)}`);
        await page.keyboard.press('Escape');
        await box.waitFor({ state: 'detached' });
        assert.ok(problems.length === 0, `${dialog.name} at ${tag}:\n${problems.join('\n')}`);
      });
    }
  });
}
