// Browser tests of the trade dialogs in the real frame: opening, logging past trades, the lot
// calculator, screenshots (pasted and failing), the quick reference and the top-most-dialog rules.
// Run: node --test e2e/tradeDialogs.test.mjs   (needs the export: npm run build)
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite } from './support/journal.mjs';

const NOW = '2024-03-05T12:00:00.000Z';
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
  const base = kit.starterJournal(() => `id-${++n}`);
  const gold = kit.testInstrument('ins-1', 'XAUUSD');
  const eur = {
    ...kit.testInstrument('ins-2', 'EURUSD'),
    contract_size: 100000,
    value_per_unit_per_lot: 100000,
    pip_size: 0.0001,
    price_decimals: 5,
    distance_unit: 'pips',
  };
  return {
    ...base,
    accounts: [kit.testAccount('acc-1', { name: 'Challenge 10k', type: 'prop', risk_per_trade_usd: 15 })],
    instruments: [eur, gold],
    settings: { ...base.settings, display_tz: 'Europe/Bucharest', active_account_id: 'acc-1' },
    // Opened exactly 24 hours before now: the past-trade form's default time matches it.
    trades: [
      kit.testTrade('old-1', {
        open_time: '2024-03-04T12:00:00.000Z',
        close_time: '2024-03-04T13:00:00.000Z',
        pnl_usd: 76.8,
      }),
    ],
  };
}

async function openApp() {
  const opened = await suite.openJournal({ journal: journal(), now: NOW, timezoneId: 'Europe/Bucharest' });
  await opened.page.goto(suite.url('/'));
  await opened.page.locator('header').getByRole('button', { name: 'Trade', exact: true }).waitFor();
  return opened;
}

const dialog = (page, title) =>
  page.getByRole('dialog').filter({ has: page.getByRole('heading', { name: title, exact: true }) });
const toast = (page) => page.locator('[data-toast-kind]');

/** A small PNG, pasted into the window as the clipboard's image. */
async function pasteImage(page, name) {
  await page.evaluate((fileName) => {
    const bytes = Uint8Array.from(
      atob('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=='),
      (c) => c.charCodeAt(0),
    );
    const data = new DataTransfer();
    data.items.add(new File([bytes], fileName, { type: 'image/png' }));
    window.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, name);
}

async function fillOpenForm(form) {
  await form.getByRole('button', { name: /^XAUUSD/ }).click();
  await form.getByLabel('Entry Price').fill('2000');
  await form.getByLabel('Stop Loss (SL)').fill('1990');
  await form.getByLabel('Take Profit (TP)').fill('2020');
  await form.getByLabel('Reason for Entry').fill('Asia low swept, M5 BOS up');
}

describe('opening a trade', () => {
  it('shows the plan, lists what is missing, and stores the trade with a pasted screenshot', async () => {
    const { page, context, errors } = await openApp();
    await page.locator('header').getByRole('button', { name: 'Trade', exact: true }).click();
    const form = dialog(page, 'Open Trade');
    await form.waitFor();
    assert.equal(
      await form.getByTestId('missing').textContent(),
      'Missing: Entry price, Stop loss, Lot size, Reason for entry',
    );
    await fillOpenForm(form);
    assert.equal(await form.getByTestId('missing').textContent(), 'Missing: Lot size');
    // $15 risk over a $10 stop on 100 oz lots: 0.015 rounded down to 0.01.
    await form.getByRole('button', { name: /Size for \$15\.00 risk: 0\.01 lots/ }).click();
    assert.equal(await form.getByLabel('Lot Size').inputValue(), '0.01');
    assert.equal(await form.getByTestId('risk-amount').textContent(), '-$10.00');
    await form.getByText('1 : 2.00R').waitFor();
    await form.getByLabel('Lot Size').fill('0.02');
    await form.getByText('Risk is above your $15.00 per-trade plan.').waitFor();
    await form.getByLabel('Lot Size').fill('0.01');
    await pasteImage(page, 'entry-chart.png');
    await form.getByTitle('Remove').waitFor();
    await suite.shot(page, 'open-trade-dialog');

    await page.keyboard.press('Control+Enter');
    await toast(page).filter({ hasText: 'Trade opened. Entry reason and checklist are now locked.' }).waitFor();
    assert.equal(await form.count(), 0);
    const trades = await suite.storedTable(page, 'trades.csv');
    const opened = trades.find((t) => t.id !== 'old-1');
    assert.equal(trades.length, 2);
    assert.deepEqual(
      [
        opened.status,
        opened.direction,
        opened.entry,
        opened.stop,
        opened.take_profit,
        opened.lots,
        opened.entry_reason,
        opened.source,
      ],
      ['open', 'long', 2000, 1990, 2020, 0.01, 'Asia low swept, M5 BOS up', 'manual'],
    );
    const shots = await suite.storedTable(page, 'screenshots.csv');
    assert.equal(shots.length, 1);
    assert.deepEqual([shots[0].trade_id, shots[0].stage], [opened.id, 'open']);
    assert.notEqual(await suite.storedText(page, `${shots[0].path}:b64`), null);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('a screenshot that cannot be stored keeps the form open and opens nothing; saved again, the trade is stored once with it', async () => {
    const { page, context } = await openApp();
    await page.locator('header').getByRole('button', { name: 'Trade', exact: true }).click();
    const form = dialog(page, 'Open Trade');
    await fillOpenForm(form);
    await form.getByLabel('Lot Size').fill('0.01');
    await pasteImage(page, 'too-big.png');
    await form.getByTitle('Remove').waitFor();
    // Browser storage refuses every image until told otherwise.
    await page.evaluate(() => {
      const setItem = Storage.prototype.setItem;
      window.roomAgain = () => (Storage.prototype.setItem = setItem);
      Storage.prototype.setItem = function (key, value) {
        if (String(key).endsWith(':b64')) throw new DOMException('quota', 'QuotaExceededError');
        return setItem.call(this, key, value);
      };
    });
    await form.getByRole('button', { name: /OPEN TRADE/ }).click();
    await form
      .getByRole('alert')
      .filter({ hasText: /^Trade not opened: could not save the screenshot too-big\.png \(.*browser storage is full/ })
      .waitFor();
    assert.equal((await suite.storedTable(page, 'trades.csv')).length, 1);
    assert.equal(await form.getByLabel('Reason for Entry').inputValue(), 'Asia low swept, M5 BOS up');

    await page.evaluate(() => window.roomAgain());
    await form.getByRole('button', { name: /OPEN TRADE/ }).click();
    await toast(page).filter({ hasText: 'Trade opened. Entry reason and checklist are now locked.' }).waitFor();
    assert.equal(await form.count(), 0);
    const trades = await suite.storedTable(page, 'trades.csv');
    assert.equal(trades.length, 2);
    const shots = await suite.storedTable(page, 'screenshots.csv');
    assert.deepEqual(
      shots.map((s) => s.trade_id),
      [trades.find((t) => t.id !== 'old-1').id],
    );
    await context.close();
  });
});

describe('logging past trades', () => {
  it('refuses negative prices and lots with the open form texts and does not look at the take profit', async () => {
    const { page, context } = await openApp();
    await page.locator('header').getByRole('button', { name: 'Past trade' }).click();
    const form = dialog(page, 'Log Past Trade');
    await form.getByLabel('Instrument / direction').selectOption('ins-1');
    await form.getByLabel('Entry', { exact: true }).fill('-2000');
    await form.getByLabel('Stop', { exact: true }).fill('-2010');
    await form.getByLabel('Lots', { exact: true }).fill('-1');
    const missing = await form.getByTestId('missing').textContent();
    assert.match(missing, /^Missing: Entry price, Stop loss, Lot size, Entry reason, Exit price is required/);
    await form.getByLabel('Entry', { exact: true }).fill('2000');
    await form.getByLabel('Stop', { exact: true }).fill('1990');
    await form.getByLabel('Lots', { exact: true }).fill('0.1');
    // A take profit below a BUY entry is recorded as typed: the form names nothing about it.
    await form.getByLabel('TP (opt.)').fill('1995');
    assert.match(await form.getByTestId('missing').textContent(), /^Missing: Entry reason, Exit price is required/);
    assert.equal(await form.getByRole('button', { name: /Save trade/ }).isDisabled(), true);
    await context.close();
  });

  it('warns of a duplicate, deletes it from the banner above the form, and saves two in a row', async () => {
    const { page, context } = await openApp();
    await page.locator('header').getByRole('button', { name: 'Past trade' }).click();
    const form = dialog(page, 'Log Past Trade');
    await form.getByLabel('Instrument / direction').selectOption('ins-1');
    const banner = form.getByTestId('duplicates');
    await banner.getByText('Looks like a trade you already have:').waitFor();
    await banner.getByText('Saving anyway is allowed.').waitFor();
    await suite.shot(page, 'past-trade-duplicate');

    await banner.getByRole('button', { name: 'delete it' }).click();
    const confirm = dialog(page, 'Delete Trade');
    await confirm.waitFor();
    // Escape closes only the delete dialog on top.
    await page.keyboard.press('Escape');
    assert.equal(await confirm.count(), 0);
    assert.equal(await form.count(), 1);
    await banner.getByRole('button', { name: 'delete it' }).click();
    await confirm.getByRole('button', { name: /Delete trade/ }).click();
    await toast(page).filter({ hasText: 'Trade deleted (+$76.80). Stats recalculated.' }).waitFor();
    // The toast is painted first; the form's journal follows in the next frames.
    await banner.waitFor({ state: 'detached' });

    for (const [exit, pnl] of [
      ['2010', '99.30'],
      ['1995', '-50.70'],
    ]) {
      await form.getByLabel('Entry', { exact: true }).fill('2000');
      await form.getByLabel('Stop', { exact: true }).fill('1990');
      await form.getByLabel('Exit', { exact: true }).fill(exit);
      await form.getByLabel('Lots', { exact: true }).fill('0.1');
      await form.getByLabel('Fees $').fill('0.7');
      await form.getByLabel(/^Net P&L/).fill(pnl);
      await form.getByLabel(/^Reason for entry/).fill('Sweep and BOS');
      await form.getByRole('button', { name: 'YES', exact: true }).click();
      await form
        .getByLabel(/· required$/)
        .last()
        .fill('Patient');
      await form.getByRole('button', { name: /Save & add another/ }).click();
      await toast(page)
        .filter({ hasText: `Past trade logged (${pnl.startsWith('-') ? '-$' + pnl.slice(1) : '+$' + pnl}).` })
        .waitFor();
      assert.equal(await form.getByLabel('Entry', { exact: true }).inputValue(), '');
    }
    await form.getByText('2 LOGGED').waitFor();
    await form.getByRole('button', { name: 'Done' }).click();
    const trades = await suite.storedTable(page, 'trades.csv');
    assert.deepEqual(
      trades.map((t) => [t.status, t.pnl_usd, t.fees, t.reflection, t.followed_rules]).sort((a, b) => a[1] - b[1]),
      [
        ['closed', -50.7, 0.7, 'Patient', true],
        ['closed', 99.3, 0.7, 'Patient', true],
      ],
    );
    await context.close();
  });
});

describe('the lot calculator', () => {
  it('sizes a trade and hands its figures to the open form', async () => {
    const { page, context } = await openApp();
    await page.getByRole('button', { name: 'Lot Calculator' }).click();
    const calc = dialog(page, 'Lot Size & Risk Calculator');
    await calc.getByRole('button', { name: /^XAUUSD/ }).click();
    await calc.getByLabel('Entry Price').fill('2000');
    await calc.getByLabel('Stop Loss').fill('1990');
    await calc.getByLabel('Risk ($)').fill('100');
    await calc.getByLabel('Custom R target').fill('3');
    assert.equal(await calc.getByTestId('calc-lots').textContent(), '0.10');
    await calc.getByText('below entry → BUY').waitFor();
    await calc.getByText('2,030.00').waitFor();
    await suite.shot(page, 'calculator');
    await calc.getByRole('button', { name: /OPEN THIS TRADE/ }).click();
    const form = dialog(page, 'Open Trade');
    await form.waitFor();
    assert.equal(await calc.count(), 0);
    assert.deepEqual(
      [
        await form.getByLabel('Entry Price').inputValue(),
        await form.getByLabel('Stop Loss (SL)').inputValue(),
        await form.getByLabel('Take Profit (TP)').inputValue(),
        await form.getByLabel('Lot Size').inputValue(),
      ],
      ['2000', '1990', '2030', '0.1'],
    );
    assert.equal(await form.getByRole('button', { name: /^XAUUSD/ }).getAttribute('aria-pressed'), 'true');
    await context.close();
  });
});

describe('the quick reference', () => {
  it('F1 opens it over a dialog; Escape closes the drawer first, then the dialog', async () => {
    const { page, context } = await openApp();
    await page.locator('header').getByRole('button', { name: 'Trade', exact: true }).click();
    const form = dialog(page, 'Open Trade');
    await form.waitFor();
    const drawer = page.locator('[data-drawer-open]');
    await page.keyboard.press('F1');
    await page.locator('[data-drawer-open="true"]').waitFor();
    await drawer.getByRole('tab', { name: /Risk Math/ }).click();
    await drawer.getByText('lots = risk $ ÷ (stop distance × $ per unit per lot)').waitFor();
    await drawer.getByLabel('Filter rules, checklists, setups...').fill('zzz-nothing');
    await drawer.getByText('Nothing matches the filter').waitFor();
    await suite.shot(page, 'quick-reference');
    await page.keyboard.press('Escape');
    await page.locator('[data-drawer-open="false"]').waitFor();
    assert.equal(await form.count(), 1);
    await page.keyboard.press('Escape');
    await form.waitFor({ state: 'detached' });
    await context.close();
  });
});
