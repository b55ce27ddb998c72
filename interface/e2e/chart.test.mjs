// Chart page with the chart service unreachable (the suite refuses every outside request):
// the sandboxed frame and its configuration, the feed-symbol check and overrides, and the
// offline panel with the rest of the page working.
// Run: node --test e2e/chart.test.mjs   (after `npm run build`)
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite } from './support/journal.mjs';

let suite;
/** Reduced motion: entrance animations and hover transitions end at once, so elements are steady to click. */
const STILL = { reducedMotion: 'reduce' };
before(async () => {
  suite = await startSuite();
});
after(async () => {
  await suite?.close();
});

function journal({ withOpen = true } = {}) {
  const { kit } = suite;
  let n = 0;
  const j = kit.starterJournal(() => `id-${++n}`);
  j.instruments = [
    kit.testInstrument('ins-eur', 'EURUSD'),
    kit.testInstrument('ins-xau', 'XAUUSD'),
    kit.testInstrument('ins-xau2', 'XAU.USD'),
  ];
  j.accounts = [kit.testAccount('acc-1', { name: 'Prop 10k' })];
  j.settings = { ...j.settings, active_account_id: 'acc-1', display_tz: 'Europe/Prague' };
  j.trades = withOpen
    ? [
        kit.testTrade('open-1', {
          instrument_id: 'ins-eur',
          status: 'open',
          close_time: null,
          exit: null,
          pnl_usd: null,
          result: null,
          r_multiple: null,
          entry: 1.08512,
          stop: 1.08,
          take_profit: null,
          current_floating_pnl_usd: -12.5,
        }),
      ]
    : [];
  return j;
}

async function openChart(options = {}) {
  const opened = await suite.openJournal({
    journal: journal(options),
    now: '2024-03-08T10:00:00.000Z',
    timezoneId: 'Europe/Prague',
    contextOptions: STILL,
  });
  await opened.page.goto(suite.url('/chart/'));
  await opened.page.getByRole('group', { name: 'Instruments' }).waitFor();
  return opened;
}

const chartFrame = async (page) => {
  const handle = await page.locator('iframe[title^="Price chart"]').elementHandle();
  return handle.contentFrame();
};

/** The field's value once it reads `want`, or what it reads after a few seconds: a click fills it on a later render. */
async function settledValue(field, want, timeoutMs = 10_000) {
  const until = Date.now() + timeoutMs;
  let value = await field.inputValue();
  while (value !== want && Date.now() < until) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    value = await field.inputValue();
  }
  return value;
}

describe('chart page', () => {
  it('runs the service script in a sandboxed frame with the configuration as data; offline it offers Retry', async () => {
    const { page, errors } = await openChart();
    // The open position's instrument comes first.
    assert.equal(await page.getByRole('button', { name: /EURUSD/ }).getAttribute('aria-pressed'), 'true');
    const iframe = page.locator('iframe[title="Price chart OANDA:EURUSD"]');
    assert.equal(await iframe.getAttribute('sandbox'), 'allow-scripts');

    const frame = await chartFrame(page);
    const inside = await frame.evaluate(() => {
      const script = document.querySelector('.tradingview-widget-container script');
      let parentReachable = true;
      try {
        void window.parent.document.title;
      } catch {
        parentReachable = false;
      }
      let storage = true;
      try {
        void window.localStorage.length;
      } catch {
        storage = false;
      }
      return {
        text: script?.text ?? null,
        src: script?.src ?? null,
        origin: window.origin,
        parentReachable,
        storage,
        bridge: typeof window.hostBridge,
      };
    });
    assert.equal(inside.origin, 'null');
    assert.equal(inside.parentReachable, false);
    assert.equal(inside.storage, false);
    assert.equal(inside.bridge, 'undefined');
    assert.match(inside.src, /^https:\/\/[^/]+\/external-embedding\/embed-widget-advanced-chart\.js$/);
    const config = JSON.parse(inside.text);
    assert.deepEqual(Object.keys(config), [
      'autosize',
      'symbol',
      'interval',
      'timezone',
      'theme',
      'style',
      'locale',
      'backgroundColor',
      'gridColor',
      'allow_symbol_change',
      'save_image',
      'hide_side_toolbar',
      'withdateranges',
      'details',
      'calendar',
      'support_host',
    ]);
    assert.equal(config.symbol, 'OANDA:EURUSD');
    assert.equal(config.timezone, 'Europe/Prague');
    assert.equal(config.interval, '15');
    assert.match(config.support_host, /^https:\/\//);

    // The script could not be fetched: the panel says so and offers Retry; positions still show.
    await page.getByText('Chart service unreachable').waitFor();
    const positions = page.getByRole('region', { name: 'Positions' });
    assert.match(await positions.innerText(), /EURUSD positions/i);
    assert.match(await positions.innerText(), /FIBER · chart feed OANDA:EURUSD/);
    assert.match(await positions.innerText(), /-\$12\.50/);
    assert.match(await positions.innerText(), /Entry 1\.09/);
    await suite.shot(page, 'chart-offline');
    // Retry builds a new frame, which asks for the script again and fails again.
    await iframe.evaluate((el) => (el.dataset.tried = 'yes'));
    await page.getByRole('button', { name: 'Retry' }).click();
    await page.waitForFunction(() => document.querySelector('iframe[title^="Price chart"]')?.dataset.tried !== 'yes');
    await page.getByText('Chart service unreachable').waitFor();
    // The suite's seeding script also runs in the chart frame, where storage is refused: that is the sandbox at work.
    assert.deepEqual(
      errors.filter((e) => !/sandboxed and lacks the 'allow-same-origin' flag/.test(e)),
      [],
    );
  });

  it('checks typed feed symbols, keeps overrides per stored symbol and rebuilds the widget', async () => {
    const { page } = await openChart({ withOpen: false });
    // No open position: XAUUSD is chosen.
    assert.equal(await page.getByRole('button', { name: 'XAUUSD', exact: true }).getAttribute('aria-pressed'), 'true');
    const input = page.getByRole('textbox', { name: 'TradingView symbol' });
    const use = page.getByRole('button', { name: 'Use', exact: true });
    assert.equal(await input.inputValue(), 'OANDA:XAUUSD');
    assert.equal(await use.isDisabled(), true);

    for (const bad of ['OANDA:XAU USD', '"}</script><script>x()//', 'A'.repeat(41)]) {
      await input.fill(bad);
      await use.click();
      await page
        .getByRole('alert')
        .filter({ hasText: /at most 40 characters/ })
        .waitFor();
    }
    assert.equal(await page.evaluate(() => localStorage.getItem('fh_tv_symbols')), null);

    await input.fill('capitalcom:gold');
    await input.press('Enter');
    await page.locator('iframe[title="Price chart CAPITALCOM:GOLD"]').waitFor();
    assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('fh_tv_symbols'))), {
      XAUUSD: 'CAPITALCOM:GOLD',
    });

    // XAU.USD shares the default feed but not the override.
    await page.getByRole('button', { name: 'XAU.USD' }).click();
    assert.equal(await settledValue(input, 'OANDA:XAUUSD'), 'OANDA:XAUUSD');
    // Typing the default in lower case stores nothing for it.
    await input.fill('oanda:xauusd');
    assert.equal(await use.isDisabled(), true);

    // Back on XAUUSD, an empty input removes its override.
    await page.getByRole('button', { name: 'XAUUSD', exact: true }).click();
    assert.equal(await settledValue(input, 'CAPITALCOM:GOLD'), 'CAPITALCOM:GOLD');
    await input.fill('');
    await use.click();
    await page.locator('iframe[title="Price chart OANDA:XAUUSD"]').waitFor();
    assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('fh_tv_symbols'))), {});
    assert.match(await page.getByRole('region', { name: 'Positions' }).innerText(), /No open position on XAUUSD\./);
  });
});
