// Analytics page over a seeded journal with a fixed clock: breakdown orders, modes and ranges,
// and the payouts log as stored.
// Run: node --test e2e/analytics.test.mjs   (after `npm run build`)
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { sequentialIds, startSuite } from './support/journal.mjs';
import { answerQuestion } from './support/questions.mjs';

let suite;
/** Reduced motion: entrance animations and hover transitions end at once, so elements are steady to click. */
const STILL = { reducedMotion: 'reduce' };

before(async () => {
  suite = await startSuite();
});
after(async () => {
  await suite?.close();
});

const NOW = '2024-03-08T15:00:00.000Z';

function journal() {
  const { kit } = suite;
  const j = kit.starterJournal(sequentialIds());
  j.instruments = [kit.testInstrument('ins-1', 'XAUUSD')];
  j.accounts = [
    kit.testAccount('acc-1', { name: 'Prop 10k', type: 'prop' }),
    kit.testAccount('acc-2', { name: 'Backtest lab', type: 'backtest' }),
  ];
  j.settings = { ...j.settings, active_account_id: 'acc-1', display_tz: 'Europe/Bucharest' };
  const trade = (id, open, fields = {}) =>
    kit.testTrade(id, {
      open_time: open,
      close_time: new Date(Date.parse(open) + 45 * 60_000).toISOString(),
      ...fields,
    });
  j.trades = [
    trade('t1', '2024-03-07T21:10:00.000Z', { session: 'NY', pnl_usd: 150, r_multiple: 1.5, result: 'win' }),
    trade('t2', '2024-03-06T07:05:00.000Z', {
      session: 'London',
      pnl_usd: -100,
      r_multiple: -1,
      result: 'loss',
      followed_rules: false,
      mistake_tags: ['fomo'],
    }),
    trade('t3', '2024-03-05T00:30:00.000Z', { session: 'Asia', pnl_usd: 80, r_multiple: 0.8, result: 'win' }),
    trade('t4', '2024-03-04T12:00:00.000Z', { session: null, pnl_usd: 40, r_multiple: 0.4, result: 'win' }),
    // Closed 40 days back: outside "30D".
    trade('t5', '2024-01-28T10:00:00.000Z', { session: 'London', pnl_usd: 500, r_multiple: 5, result: 'win' }),
    trade('b1', '2024-03-04T12:00:00.000Z', {
      account_id: 'acc-2',
      session: 'London',
      pnl_usd: 10,
      r_multiple: 0.1,
      result: 'win',
    }),
  ];
  return j;
}

async function openAnalytics(j = journal()) {
  const opened = await suite.openJournal({
    journal: j,
    now: NOW,
    timezoneId: 'Europe/Bucharest',
    contextOptions: STILL,
  });
  await opened.page.goto(suite.url('/analytics/'));
  await opened.page.getByRole('heading', { name: 'Analytics' }).waitFor();
  return opened;
}

/** Notes every toast text as it appears: a busy machine may draw a short-lived toast too late to be seen. */
const recordToasts = (page) =>
  page.evaluate(() => {
    window.__toasts = [];
    new MutationObserver(() => {
      for (const t of document.querySelectorAll('[data-toast-kind]'))
        if (!window.__toasts.includes(t.textContent)) window.__toasts.push(t.textContent);
    }).observe(document.body, { subtree: true, childList: true });
  });
/** Lets the toasts run out: their blurred backdrop makes every frame slow in a software-rendered browser. */
const clearToasts = (page) => page.clock.runFor(7000);
const accountSelect = (page) => page.getByRole('combobox', { name: 'Account:', exact: true });
const firstColumn = (page, label) =>
  page
    .getByRole('table', { name: `${label} breakdown` })
    .locator('tbody tr td:first-child')
    .allInnerTexts();

describe('analytics', () => {
  it('orders each breakdown and follows mode, account and range', async () => {
    const { page, errors } = await openAnalytics();
    // Live mode with the active prop account selected.
    assert.equal(await accountSelect(page).inputValue(), 'acc-1');
    assert.deepEqual(await firstColumn(page, 'Session'), ['ASIA', 'LONDON', 'NEW YORK', 'UNSET']);
    const discipline = page.getByRole('region', { name: 'Rule discipline' });
    assert.match(await discipline.innerText(), /Breaking rules cost you\s*-\$100\.00/);
    await suite.shot(page, 'analytics');

    await page.getByRole('tab', { name: 'Hour of day' }).click();
    // Open times in Bucharest: 02:30, 09:05, 14:00 (×2 days), 12:00, 23:10.
    assert.deepEqual(await firstColumn(page, 'Hour of day'), ['02:00', '09:00', '12:00', '14:00', '23:00']);
    await page.getByRole('tab', { name: 'Weekday' }).click();
    assert.deepEqual(await firstColumn(page, 'Weekday'), ['MON', 'TUE', 'WED', 'THU', 'SUN']);

    // 30D drops the trade of late January (the only 5R one).
    await page.getByRole('tab', { name: '30D' }).click();
    assert.deepEqual(await firstColumn(page, 'Weekday'), ['MON', 'TUE', 'WED', 'THU']);

    // Backtest mode resets to "All backtest accounts" and shows only the backtest trade.
    await page.getByRole('tab', { name: 'BACKTEST' }).click();
    assert.equal(await accountSelect(page).inputValue(), 'all');
    assert.match(await accountSelect(page).locator('option').first().innerText(), /All backtest accounts/);
    assert.deepEqual(await firstColumn(page, 'Weekday'), ['MON']);
    await page.getByText('Pick a single account to see its equity curve').waitFor();
    assert.deepEqual(errors, []);
  });

  it('logs payouts (amount with a thousands comma) and deletes them; bad amounts are refused', async () => {
    const { page } = await openAnalytics();
    const panel = page.getByRole('region', { name: 'Payouts' });
    await panel.getByText('No payouts yet').waitFor();
    await recordToasts(page);

    for (const bad of ['0', '-5', 'abc', '']) {
      await panel.getByLabel('Payout amount').fill(bad);
      await panel.getByRole('button', { name: 'Log payout' }).click();
      await page.getByText('Enter a payout amount').first().waitFor();
      await clearToasts(page);
    }
    assert.equal((await suite.storedTable(page, 'payouts.csv')).length, 0);

    await panel.getByLabel('Payout amount').fill('1,500');
    await panel.getByLabel('Payout notes').fill('  First payout ');
    await panel.getByRole('button', { name: 'Log payout' }).click();
    await page.waitForFunction(() => window.__toasts.some((t) => t.includes('Payout logged')));
    await clearToasts(page);
    const rows = await suite.storedTable(page, 'payouts.csv');
    assert.equal(rows.length, 1);
    assert.deepEqual(
      [rows[0].account_id, rows[0].date, rows[0].amount, rows[0].notes],
      ['acc-1', '2024-03-08', 1500, 'First payout'],
    );
    assert.equal(await panel.getByLabel('Payout amount').inputValue(), '');
    assert.match(await panel.innerText(), /08 Mar 2024/);
    assert.match(await panel.innerText(), /Total\s*\$1,500\.00/);
    await suite.shot(page, 'analytics-payouts');

    // Cancel keeps the payout; OK deletes it.
    for (const answer of [false, true]) {
      await panel.getByRole('listitem').hover();
      await panel.getByRole('button', { name: 'Delete payout' }).click();
      assert.equal(await answerQuestion(page, answer), 'Delete this payout?');
      if (!answer) assert.equal((await suite.storedTable(page, 'payouts.csv')).length, 1);
    }
    await panel.getByText('No payouts yet').waitFor();
    assert.equal((await suite.storedTable(page, 'payouts.csv')).length, 0);
  });
});
