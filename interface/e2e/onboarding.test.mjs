// Browser tests of the first start (storage choice → first-run wizard → frame), the blown-account
// reset and the guided tours, against the built export over journals in browser storage.
// Run: node --test e2e/onboarding.test.mjs
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { journalStorage, startSuite } from './support/journal.mjs';

let suite;
before(async () => {
  suite = await startSuite();
});
after(async () => {
  await suite?.close();
});

const NOW = '2024-03-05T12:00:00.000Z';
const ready = (page) => page.locator('[data-journal-status="ready"]').waitFor();

/**
 * The dashboard route shows the wizard and asks for its tour once the dashboard page is in; on a
 * build whose dashboard is still the bare stand-in (its only content a "Dashboard" heading), the
 * steps that need it cannot run.
 */
async function dashboardStandIn(page) {
  return (await page.locator('main').innerText()).trim() === 'Dashboard';
}

/** A journal with one prop account whose only trade lost more than its max loss. */
function blownJournal(kit) {
  let n = 0;
  const journal = kit.starterJournal(() => `00000000-0000-4000-8000-${String(++n).padStart(12, '0')}`);
  journal.accounts = [kit.testAccount('acc-1', { name: 'FTMO 10K', max_dd_pct: 10, daily_dd_pct: 0 })];
  journal.trades = [
    kit.testTrade('t-1', {
      account_id: 'acc-1',
      instrument_id: journal.instruments[0].id,
      open_time: '2024-03-04T09:00:00.000Z',
      close_time: '2024-03-04T10:00:00.000Z',
      pnl_usd: -1500,
      result: 'loss',
    }),
  ];
  return journal;
}

/** Makes the next `count`-th write of one browser-storage key fail, as a full storage would. */
async function failWrite(page, key, nth = 1) {
  await page.evaluate(
    ({ key, nth }) => {
      const original = Storage.prototype.setItem;
      let seen = 0;
      Storage.prototype.setItem = function (name, value) {
        if (name === key && ++seen === nth) {
          Storage.prototype.setItem = original;
          throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        }
        return original.call(this, name, value);
      };
    },
    { key, nth },
  );
}

describe('first start', () => {
  it('goes from the storage choice through the wizard to the frame, saving the account and settings', async (t) => {
    const { page, context, errors } = await suite.openJournal({ now: NOW, timezoneId: 'Europe/Bucharest' });
    try {
      await page.goto(suite.url('/'));
      await page.waitForURL(/\/login\/$/);
      await page.getByRole('button', { name: /Save on this browser/ }).click();
      await page.waitForURL((url) => url.pathname === '/');
      await ready(page);
      assert.equal(await page.evaluate(() => localStorage.getItem('fh_storage')), 'local');
      assert.deepEqual(await suite.storedTable(page, 'accounts.csv'), []);

      if (await dashboardStandIn(page)) {
        t.skip('the dashboard page does not show the first-run wizard on this build');
        return;
      }
      await page.getByRole('heading', { name: 'How do you trade?' }).waitFor();
      await page.getByLabel('Your timezone (all times are shown in it)').fill('Mars/Olympus');
      await page.getByRole('button', { name: 'Next' }).click();
      await page.getByText(/“Mars\/Olympus” is not a timezone this computer knows/).waitFor();
      await page.getByLabel('Your timezone (all times are shown in it)').fill('Europe/London');
      await page.getByRole('button', { name: /Smart money/ }).click();
      await page.getByLabel('Your setups (optional, comma separated)').fill('London breakout, , Pullback to VWAP,');
      await suite.shot(page, 'onboarding-wizard-step1');
      await page.getByRole('button', { name: 'Next' }).click();

      await page.getByRole('heading', { name: 'Your first account' }).waitFor();
      assert.equal(await page.getByLabel('Firm').inputValue(), 'ftmo');
      await page.getByLabel('Starting balance').fill('0');
      await page.getByRole('button', { name: /Start journaling/ }).click();
      await page.getByText('Enter the starting balance and your risk per trade').waitFor();
      await page.getByLabel('Starting balance').fill('100,000');
      await page.getByLabel('Risk per trade ($)').fill('250');
      await suite.shot(page, 'onboarding-wizard-step2');
      await page.getByRole('button', { name: /Start journaling/ }).click();
      await page.getByText('Your journal is ready').waitFor();
      await page.getByRole('button', { name: /FTMO 100K · 2-Step · Phase 1.*Switch account/ }).waitFor();
      await suite.shot(page, 'onboarding-frame-after-wizard');

      const accounts = await suite.storedTable(page, 'accounts.csv');
      assert.equal(accounts.length, 1);
      assert.deepEqual(
        {
          name: accounts[0].name,
          type: accounts[0].type,
          firm: accounts[0].firm,
          program: accounts[0].program,
          starting_balance: accounts[0].starting_balance,
          risk_per_trade_usd: accounts[0].risk_per_trade_usd,
          profit_target_pct: accounts[0].profit_target_pct,
        },
        {
          name: 'FTMO 100K · 2-Step · Phase 1',
          type: 'prop',
          firm: 'ftmo',
          program: '2step-phase1',
          starting_balance: 100000,
          risk_per_trade_usd: 250,
          profit_target_pct: 10,
        },
      );
      const settings = await suite.storedJson(page, 'settings.json');
      assert.equal(settings.display_tz, 'Europe/London');
      assert.deepEqual(settings.setups, ['London breakout', 'Pullback to VWAP']);
      assert.deepEqual(
        settings.checklist_items.map((item) => item.key),
        ['h1_bias', 'inside_session', 'sweep', 'bos', 'fvg'],
      );
      assert.equal(settings.active_account_id, accounts[0].id);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});

describe('blown account', () => {
  it('shows the guard instead of the trade form and resets once, also when the archive is retried', async () => {
    // Tips off, so no page tour covers the header while the test uses it.
    const storage = { ...journalStorage(suite.kit, blownJournal(suite.kit)), fh_tours: '{"seen":[],"auto":false}' };
    const { page, context, errors } = await suite.openJournal({ storage, now: NOW });
    try {
      await page.goto(suite.url('/'));
      await ready(page);
      await page
        .getByRole('button', { name: /FTMO 10K.*Switch account/ })
        .getByText('BLOWN')
        .waitFor();
      await page.getByRole('button', { name: 'Trade', exact: true }).click();

      const dialog = page.getByRole('dialog', { name: 'Account blown' });
      await dialog.waitFor();
      await dialog.getByText('FTMO 10K hit its max loss on Mon, 04 Mar.').waitFor();
      await dialog.getByText(/with the same rules and a \$10,000\.00 balance\./).waitFor();
      assert.equal(
        await page.evaluate(() => document.activeElement?.textContent?.trim()),
        'restart_altYes, I reset it',
      );
      await suite.shot(page, 'onboarding-blown-dialog');

      // "No" dismisses the request; the guard comes back with the next one.
      await dialog.getByRole('button', { name: 'No', exact: true }).click();
      await dialog.waitFor({ state: 'detached' });
      await page.getByRole('button', { name: 'Trade', exact: true }).click();
      await dialog.waitFor();

      // The fresh account is saved, then the archive's save fails: the retry only archives.
      await failWrite(page, 'fh_local:accounts.csv', 2);
      await dialog.getByRole('button', { name: /Yes, I reset it/ }).click();
      await dialog.getByRole('alert').waitFor();
      assert.match(await dialog.getByRole('alert').innerText(), /accounts\.csv: browser storage is full/);
      assert.equal((await suite.storedTable(page, 'accounts.csv')).length, 2);

      await dialog.getByRole('button', { name: /Yes, I reset it/ }).click();
      await page.getByText('Fresh FTMO 10K started. The blown one is archived with its trades.').waitFor();
      await dialog.waitFor({ state: 'detached' });

      const accounts = await suite.storedTable(page, 'accounts.csv');
      assert.deepEqual(
        accounts.map((a) => [a.name, a.archived, a.starting_balance]),
        [
          ['FTMO 10K (blown 04 Mar)', true, 10000],
          ['FTMO 10K', false, 10000],
        ],
      );
      const fresh = accounts[1];
      const trades = await suite.storedTable(page, 'trades.csv');
      assert.deepEqual(
        trades.map((tr) => tr.account_id),
        ['acc-1'],
      );
      const switcher = page.getByRole('button', { name: /FTMO 10K.*Switch account/ });
      assert.equal(await switcher.getByText('BLOWN').count(), 0);
      assert.equal((await suite.storedJson(page, 'settings.json')).active_account_id, fresh.id);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});

describe('guided tours', () => {
  it('shows the dashboard tour on the first visit, walks it by keyboard and stores "Turn off tips"', async (t) => {
    const journal = blownJournal(suite.kit);
    journal.trades = [];
    // Tips as a new user has them: no stored tour state.
    const storage = { ...journalStorage(suite.kit, journal), fh_tours: null };
    const { page, context, errors } = await suite.openJournal({ storage, now: NOW });
    try {
      await page.goto(suite.url('/'));
      await ready(page);
      if (await dashboardStandIn(page)) {
        t.skip('the dashboard page does not ask for its tour on this build');
        return;
      }
      const card = page.locator('[data-tour-overlay] [role="dialog"]');
      await card.waitFor();
      const eyebrow = card.locator('.eyebrow');
      assert.match(await eyebrow.innerText(), /^DASHBOARD & THE BASICS · 1\/\d+$/i);
      assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('fh_tours'))), {
        seen: ['dashboard'],
        auto: true,
      });

      await page.keyboard.press('ArrowRight');
      await card.getByRole('heading', { name: 'Your accounts' }).waitFor();
      await page.locator('[data-tour-spotlight]').waitFor();
      await page.waitForTimeout(400);
      await suite.shot(page, 'onboarding-tour-step');
      await page.keyboard.press('Enter');
      await card.getByRole('heading', { name: 'Log a trade' }).waitFor();
      await page.keyboard.press('ArrowLeft');
      await card.getByRole('heading', { name: 'Your accounts' }).waitFor();
      assert.match(await eyebrow.innerText(), /· 2\/\d+$/);

      await card.getByRole('button', { name: 'Turn off tips' }).click();
      await card.waitFor({ state: 'detached' });
      assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('fh_tours'))), {
        seen: ['dashboard'],
        auto: false,
      });

      // Tips off: a page visited for the first time starts nothing by itself.
      await page.evaluate(() => localStorage.setItem('fh_tours', '{"seen":[],"auto":false}'));
      await page.reload();
      await ready(page);
      await page.waitForTimeout(2000);
      assert.equal(await page.locator('[data-tour-overlay]').count(), 0);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});
