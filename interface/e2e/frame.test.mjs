// The application frame and the login page in the built export: first start, the frame over a
// seeded journal, a load failure mended by "Retry", and the login page's redirects.
// Run: node --test e2e/frame.test.mjs
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite } from './support/journal.mjs';

let suite;
before(async () => {
  suite = await startSuite();
});
after(async () => {
  await suite?.close();
});

const NOW = '2024-03-05T12:00:00.000Z'; // 14:00 in Bucharest, a Tuesday
const PAUSED = '2024-03-05T12:00:10.000Z'; // where the clock stands still for exact readings

/** A journal with a healthy and a blown prop account, a live account and an archived prop account. */
function seededJournal(settings = {}) {
  const { kit } = suite;
  let n = 0;
  const base = kit.starterJournal(() => `00000000-0000-4000-8000-${String(++n).padStart(12, '0')}`);
  const instrument = kit.testInstrument();
  const loss = (id, account) =>
    kit.testTrade(id, {
      account_id: account,
      instrument_id: instrument.id,
      open_time: '2024-03-04T09:00:00.000Z',
      close_time: '2024-03-04T10:00:00.000Z',
      pnl_usd: -50000,
    });
  return {
    ...base,
    accounts: [
      kit.testAccount('acc-alpha', { name: 'Alpha 50k', starting_balance: 50000 }),
      kit.testAccount('acc-blown', { name: 'Blown 10k' }),
      kit.testAccount('acc-live', { name: 'Live wallet', type: 'live', starting_balance: 2500 }),
      kit.testAccount('acc-old', { name: 'Old archived', archived: true }),
    ],
    instruments: [...base.instruments, instrument],
    trades: [loss('t-blown', 'acc-blown'), loss('t-old', 'acc-old')],
    settings: { ...base.settings, display_tz: 'Europe/Bucharest', active_account_id: 'acc-alpha', ...settings },
  };
}

async function waitForFrame(page) {
  await page.locator('[data-journal-status="ready"]').waitFor({ timeout: 15000 });
}

describe('first start', () => {
  it('empty storage reaches the login page; "Save on this browser" opens the frame on a new local journal', async () => {
    const { context, page, errors, blocked } = await suite.openJournal({ now: NOW });
    await page.goto(suite.url('/'));
    await page.waitForURL(/\/login\/$/, { timeout: 15000 });
    const card = page.getByRole('button', { name: /Save on this browser/ });
    await card.waitFor();
    assert.match(await card.innerText(), /No account, free, private\. Stored in this browser only\./);
    assert.ok(await page.getByRole('button', { name: /Email me a sign-in link/ }).isVisible());
    await suite.shot(page, 'frame-login');

    await card.click();
    await page.waitForURL(suite.url('/'));
    await waitForFrame(page);
    assert.equal(await page.evaluate(() => localStorage.getItem('fh_storage')), 'local');
    // The new journal was written: tables with headers and no accounts yet.
    assert.deepEqual(await suite.storedTable(page, 'accounts.csv'), []);
    assert.ok((await suite.storedTable(page, 'instruments.csv')).length > 0);
    assert.ok(await page.getByRole('link', { name: /Add an account/ }).isVisible());
    assert.equal(
      await page
        .locator('nav a[aria-current="page"]')
        .innerText()
        .then((t) => t.includes('DASHBOARD') || t.includes('Dashboard')),
      true,
    );
    await suite.shot(page, 'frame-first-start');

    // The login page now sends a returning user straight back.
    await page.goto(suite.url('/login/'));
    await page.waitForURL(suite.url('/'));
    await waitForFrame(page);
    assert.deepEqual(errors, []);
    assert.deepEqual(blocked, []);
    await context.close();
  });
});

describe('the frame over a seeded journal', () => {
  it('sidebar navigation, header clocks, and the switcher with BLOWN for the blown prop account only', async () => {
    const { context, page, errors } = await suite.openJournal({ journal: seededJournal(), now: NOW });
    await page.clock.pauseAt(new Date(PAUSED));
    await page.goto(suite.url('/'));
    await waitForFrame(page);

    const chip = page.getByTestId('clock-chip');
    assert.equal((await chip.innerText()).replace(/\s+/g, ' '), 'BUCHAREST 14:00:10 | UTC 12:00:10');
    // A tick reaches the clocks over the few frames that follow it.
    await page.clock.runFor(2100);
    assert.equal((await chip.innerText()).replace(/\s+/g, ' '), 'BUCHAREST 14:00:12 | UTC 12:00:12');
    const session = (await page.getByTestId('session-state').innerText()).replace(/\s+/g, ' ');
    assert.match(session, /OFF-SESSION/i);
    assert.match(session, /Next: New York 15:00 - 19:00/);
    assert.match(session, /opens in 1h 0m/);

    const opener = page.getByRole('button', { name: /Switch account/ });
    assert.match(await opener.innerText(), /\[Prop\] Alpha 50k · Equity \$50,000\.00/i);
    assert.doesNotMatch(await opener.innerText(), /BLOWN/);
    await opener.click();
    const list = page.getByTestId('account-list');
    const groups = await list
      .locator('[role="group"]')
      .evaluateAll((els) =>
        els.map((g) => [
          g.getAttribute('aria-label'),
          [...g.querySelectorAll('button')].map((b) => b.innerText.replace(/\s+/g, ' ').trim()),
        ]),
      );
    assert.deepEqual(groups, [
      ['Prop', ['Alpha 50k $50,000.00', 'Blown 10k BLOWN -$40,000.00']],
      ['Live', ['Live wallet $2,500.00']],
    ]);
    await suite.shot(page, 'frame-switcher');
    await list.getByRole('button', { name: /Blown 10k/ }).click();
    assert.match(await opener.innerText(), /Blown 10k.*BLOWN/s);
    assert.equal(await page.evaluate(() => localStorage.getItem('fh_active_account')), 'acc-blown');

    // Client-side navigation keeps the frame; only the page changes.
    await page
      .locator('nav')
      .getByRole('link', { name: /Trades/ })
      .click();
    await page.waitForURL(suite.url('/trades/'));
    await page.locator('[data-tour="trades-filters"]').waitFor();
    assert.match(await page.locator('nav a[aria-current="page"]').innerText(), /Trades/i);
    assert.ok(await page.getByTestId('clock-chip').isVisible());
    await page
      .locator('nav')
      .getByRole('link', { name: /Dashboard/ })
      .click();
    await page.waitForURL(suite.url('/'));
    assert.match(await page.locator('nav a[aria-current="page"]').innerText(), /Dashboard/i);

    // The user menu of a local journal offers to switch storage, which leads to the login page.
    await page.getByRole('button', { name: 'User menu' }).click();
    assert.match(await page.getByRole('menu').innerText(), /This computer/);
    await page.getByRole('menuitem', { name: /Switch storage/ }).click();
    await page.waitForURL(/\/login\/$/);
    assert.equal(await page.evaluate(() => localStorage.getItem('fh_storage')), null);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('the header and its menus blur the page under them; marked as painted without compositing, they are opaque', async () => {
    const { context, page } = await suite.openJournal({ journal: seededJournal(), now: NOW });
    await page.goto(suite.url('/'));
    await waitForFrame(page);
    // The account list and the user menu are one surface; the menu stands for both.
    await page.getByRole('button', { name: 'User menu' }).click();
    const looks = () =>
      page.evaluate(() =>
        ['header', '[role="menu"]'].map((selector) => {
          const style = getComputedStyle(document.querySelector(selector));
          return [style.backgroundColor, style.backdropFilter];
        }),
      );
    assert.deepEqual(await looks(), [
      ['rgba(8, 8, 11, 0.85)', 'blur(8px)'],
      ['rgba(13, 13, 18, 0.95)', 'blur(8px)'],
    ]);
    // What the desktop host does where WebKit paints without compositing, and so without blur.
    await page.evaluate(() => document.documentElement.setAttribute('data-compositing', 'off'));
    assert.deepEqual(
      (await looks()).map(([background]) => background),
      ['rgb(8, 8, 11)', 'rgb(13, 13, 18)'],
    );
    await context.close();
  });

  it('display zone New York: the clock chip names it and shows its time; UTC stays', async () => {
    const journal = seededJournal({ display_tz: 'America/New_York' });
    const { context, page } = await suite.openJournal({ journal, now: NOW });
    await page.clock.pauseAt(new Date(PAUSED));
    await page.goto(suite.url('/'));
    await waitForFrame(page);
    assert.equal(
      (await page.getByTestId('clock-chip').innerText()).replace(/\s+/g, ' '),
      'NEW YORK 07:00:10 | UTC 12:00:10',
    );
    await suite.shot(page, 'frame-ready');
    await context.close();
  });
});

describe('load failure', () => {
  it('a malformed trades table shows the error panel; after the file is mended "Retry" opens the journal', async () => {
    const journal = seededJournal();
    const good = new Map(suite.kit.serializeJournal(journal)).get('trades.csv');
    // A quote that never closes: the reader cannot tell where the row ends.
    const broken = `${good}"broken,row\r\n`;
    const { context, page } = await suite.openJournal({ journal, files: { 'trades.csv': broken }, now: NOW });
    await page.goto(suite.url('/'));
    const panel = page.getByRole('alert').filter({ hasText: 'Could not load the journal' });
    await panel.getByText('Could not load the journal').waitFor({ timeout: 15000 });
    assert.match(await panel.innerText(), /trades\.csv/);
    assert.equal(await page.locator('aside').count(), 0);
    await suite.shot(page, 'frame-load-error');

    // "Retry" while the file is still broken keeps the panel.
    await page.getByRole('button', { name: 'Retry' }).click();
    await page.waitForTimeout(300);
    assert.ok(await panel.isVisible());
    assert.equal(await suite.storedText(page, 'trades.csv'), broken);

    await page.evaluate((text) => localStorage.setItem('fh_local:trades.csv', text), good);
    await page.getByRole('button', { name: 'Retry' }).click();
    await waitForFrame(page);
    assert.match(await page.getByRole('button', { name: /Switch account/ }).innerText(), /Alpha 50k/);
    await context.close();
  });
});

describe('login page forms', () => {
  it('a build without a cloud project says so before anything is typed, with the account forms disabled', async () => {
    const { context, page, blocked } = await suite.openJournal({ now: NOW });
    await page.goto(suite.url('/login/'));
    const note = page.getByRole('note');
    await note.waitFor();
    assert.equal(
      (await note.innerText()).replace(/^info\s*/, ''),
      'Signing in is not available: this build has no cloud project configured. Save your journal on this browser instead.',
    );
    for (const control of [
      page.getByRole('button', { name: 'Sign in', exact: true }).first(),
      page.getByRole('button', { name: 'Create account' }),
      page.getByLabel('Email'),
      page.getByLabel('Password', { exact: true }),
      page.getByRole('button', { name: 'Forgot password?' }),
      page.getByRole('button', { name: /Email me a sign-in link/ }),
    ])
      assert.equal(await control.isDisabled(), true, await control.evaluate((el) => el.outerHTML.slice(0, 80)));
    assert.equal(
      await page.locator('fieldset[aria-describedby]').getAttribute('aria-describedby'),
      await note.getAttribute('id'),
    );
    assert.match(page.url(), /\/login\/$/);
    await suite.shot(page, 'frame-login-no-cloud');
    // The local choice is the way on.
    await page.getByRole('button', { name: /Save on this browser/ }).click();
    await page.waitForURL((url) => !url.pathname.startsWith('/login'));
    assert.deepEqual(blocked, []);
    await context.close();
  });
});
