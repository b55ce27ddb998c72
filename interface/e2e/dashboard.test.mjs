// Browser tests of the dashboard over seeded journals with a fixed clock and zone: layouts and the
// editor, the gate panels, the rule cards' figures, the peak override, open positions and the equity chart.
// Run: node --test e2e/dashboard.test.mjs   (after `npm run build`)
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

// Wednesday noon UTC; the display zone is Bucharest (UTC+2 in March).
const NOW = '2024-03-06T12:00:00.000Z';
const ZONE = 'Europe/Bucharest';

function journalOf({ accounts, trades = [], payouts = [], settings = {}, instruments }) {
  const { kit } = suite;
  return {
    accounts,
    instruments: instruments ?? [kit.testInstrument()],
    trades,
    notes: [],
    shots: [],
    settings: { ...kit.defaultSettings(), display_tz: ZONE, active_account_id: accounts[0]?.id ?? null, ...settings },
    categories: [],
    entries: [],
    links: [],
    tradeLinks: [],
    payouts,
  };
}

/** A closed trade of `pnl` closed at `close` (opened 30 minutes before). */
function closed(id, close, pnl, fields = {}) {
  const open = new Date(Date.parse(close) - 1_800_000).toISOString();
  return suite.kit.testTrade(id, {
    open_time: open,
    close_time: close,
    pnl_usd: pnl,
    result: pnl > 0 ? 'win' : pnl < 0 ? 'loss' : 'breakeven',
    r_multiple: Math.round((pnl / 100) * 100) / 100,
    peak_floating_profit_usd: null,
    ...fields,
  });
}

function openTrade(id, openTime, fields = {}) {
  return suite.kit.testTrade(id, {
    status: 'open',
    open_time: openTime,
    close_time: null,
    exit: null,
    pnl_usd: null,
    r_multiple: null,
    result: null,
    reflection: null,
    followed_rules: null,
    fees: 0,
    peak_floating_profit_usd: null,
    current_floating_pnl_usd: null,
    ...fields,
  });
}

const STATIC_RULES = {
  starting_balance: 10000,
  max_dd_pct: 10,
  max_dd_type: 'static',
  daily_dd_pct: 5,
  daily_dd_basis: 'day_start',
  best_day_pct: 40,
  consistency_basis: 'total_profit',
  profit_target_pct: 8,
  min_valid_days: 5,
  min_valid_day_profit_pct: 0.5,
  day_reset_time: '00:00',
  day_reset_tz: 'UTC',
  max_trades_per_day: 4,
  stop_after_losses: 2,
  stop_after_wins: null,
  risk_per_trade_usd: 100,
  phase: 'challenge',
  firm: null,
  program: null,
};

/**
 * The hand-computed account. Days (UTC reset): Mon +300, Tue +200 −100, Wed (today) −150, and an
 * open trade typed at −80 floating.
 *   balance 10,250; equity 10,170; static floor 10,000 − 1,000 = 9,000; buffer 1,170 (1.17× max DD)
 *   day start 10,400; limit 5 % = 520; left 520 − 150 − 80 = 290 (55.8 %); 2 losses of $100 left
 *   best day 300 of total 250 → 120.0 % (40 % max, 80.0 % over); needed 300 / 40 % = 750, 500 more
 *   valid days (≥ $50): Mon, Tue → 2 of 5; target 800: made 250, 31 %, $550.00 to go
 */
function figuresJournal(extra = {}) {
  const acc = suite.kit.testAccount('acc-fig', { name: 'Figures 10k', ...STATIC_RULES, ...extra });
  return journalOf({
    accounts: [acc],
    trades: [
      openTrade('t-open', '2024-03-06T10:00:00.000Z', { account_id: acc.id, current_floating_pnl_usd: -80 }),
      closed('t-wed', '2024-03-06T09:00:00.000Z', -150, { account_id: acc.id }),
      closed('t-tue2', '2024-03-05T11:00:00.000Z', -100, { account_id: acc.id }),
      closed('t-tue1', '2024-03-05T10:00:00.000Z', 200, { account_id: acc.id }),
      closed('t-mon', '2024-03-04T10:00:00.000Z', 300, { account_id: acc.id }),
    ],
  });
}

async function openDashboard(journal, { fixedTime = false, ...options } = {}) {
  const opened = await suite.openJournal({ journal, now: NOW, timezoneId: ZONE, ...options });
  // Every text the page ever adds, so a toast is seen however briefly it stays on a busy machine.
  await opened.page.addInitScript(() => {
    window.__seen = [];
    new MutationObserver((changes) => {
      for (const change of changes)
        for (const node of change.addedNodes) if (node.textContent) window.__seen.push(node.textContent);
    }).observe(document, { childList: true, subtree: true });
  });
  if (fixedTime) await opened.page.clock.setFixedTime(new Date(options.now ?? NOW));
  await opened.page.goto(suite.url('/'));
  await opened.page.locator('[data-testid="dashboard"]').waitFor();
  return opened;
}

async function shownWidgets(page) {
  return page
    .locator('[data-widget]')
    .evaluateAll((cells) => cells.map((c) => `${c.dataset.widget}·${c.dataset.span}`));
}

async function waitForToast(page, message) {
  await page.waitForFunction((t) => window.__seen.some((s) => s.includes(t)), message, { timeout: 30_000 });
}

/** Waits until the locator's visible text holds the part (letter case aside). */
async function waitForText(locator, part) {
  const deadline = Date.now() + 30_000;
  let last = '';
  while (Date.now() < deadline) {
    last = await text(locator);
    if (last.toLowerCase().includes(part.toLowerCase())) return;
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  assert.fail(`"${part}" never showed in: ${last}`);
}

/** Visible text with runs of blanks as one blank. Titles, chips and eyebrows are capitalised by their classes. */
const text = async (locator) => (await locator.innerText()).replace(/\s+/g, ' ').trim();

/** Whether the visible text holds each part, letter case aside (the classes set the case). */
function assertHas(haystack, parts) {
  for (const part of parts) assert.ok(haystack.toLowerCase().includes(part.toLowerCase()), `"${part}" in: ${haystack}`);
}

describe('layouts', () => {
  it('a prop and a live account get their default layouts; the prop one fills its rows', async () => {
    const prop = suite.kit.testAccount('acc-p', { name: 'Prop', ...STATIC_RULES });
    const live = suite.kit.testAccount('acc-l', { name: 'Live', type: 'live', profit_target_pct: 8, best_day_pct: 30 });
    const { page, context, errors } = await openDashboard(journalOf({ accounts: [prop, live] }));
    assert.deepEqual(await shownWidgets(page), [
      'gate·12',
      'positions·12',
      'target·3',
      'drawdown·3',
      'daily_loss·3',
      'consistency·3',
      'ceiling·6',
      'valid_days·6',
      'equity·12',
    ]);
    assert.match(
      await page.locator('[data-tour="widget-drawdown"]').getAttribute('class'),
      /md:col-span-6 xl:col-span-3/,
    );
    await suite.shot(page, 'dashboard-prop');
    await context.close();

    const second = await openDashboard(journalOf({ accounts: [live, prop] }));
    assert.deepEqual(await shownWidgets(second.page), ['gate·12', 'positions·12', 'stats·12', 'equity·12']);
    // The editor offers a live account none of the prop-only widgets.
    await second.page.getByRole('button', { name: 'Customize' }).click();
    await second.page.getByRole('button', { name: 'Remove Quick stats' }).click();
    const offered = await second.page.locator('[data-testid="add-widget"] button').allInnerTexts();
    assert.deepEqual(
      offered.map((t) =>
        t
          .replace(/\b(query_stats|add)\b/gi, '')
          .trim()
          .toLowerCase(),
      ),
      ['quick stats'],
    );
    await second.page.getByRole('button', { name: 'Cancel' }).click();
    await suite.shot(second.page, 'dashboard-live');
    assert.deepEqual([...errors, ...second.errors], []);
    await second.context.close();
  });

  it('a customised layout is stored for the account and survives a reload', async () => {
    const { page, context } = await openDashboard(figuresJournal());
    await page.getByRole('button', { name: 'Customize' }).click();
    assert.match(await page.getByText(/Drag widgets to reorder/).innerText(), /changes apply to Figures 10k/);
    await page.getByRole('button', { name: 'Remove Open positions' }).click();
    await page.getByRole('toolbar', { name: 'Daily loss widget' }).getByRole('button', { name: 'Width ½' }).click();
    await page.getByRole('button', { name: 'Move Equity & performance up' }).click();
    await page.getByRole('button', { name: /Firm rules/ }).click();
    // Drag the gate onto the target card: it lands after it.
    await page.locator('[data-widget="gate"]').dragTo(page.locator('[data-widget="target"]'));
    const expected = [
      'target·3',
      'gate·12',
      'drawdown·3',
      'daily_loss·6',
      'consistency·3',
      'ceiling·6',
      'equity·12',
      'valid_days·6',
      'firm_rules·4',
    ];
    assert.deepEqual(await shownWidgets(page), expected);
    await page.getByRole('button', { name: 'Save layout' }).click();
    await waitForToast(page, 'Dashboard saved');
    await page.getByRole('button', { name: 'Customize' }).waitFor();

    const settings = await suite.storedJson(page, 'settings.json');
    assert.deepEqual(
      settings.dashboard_layouts['acc-fig'].map((it) => `${it.id}·${it.span}`),
      expected,
    );
    await page.reload();
    await page.locator('[data-testid="dashboard"]').waitFor();
    assert.deepEqual(await shownWidgets(page), expected);

    // Reset to default brings the rules' layout back once saved.
    await page.getByRole('button', { name: 'Customize' }).click();
    await page.getByRole('button', { name: 'Reset to default' }).click();
    await page.getByRole('button', { name: 'Cancel' }).click();
    assert.deepEqual(await shownWidgets(page), expected);
    await context.close();
  });

  it('an emptied layout is stored as an empty list and shows the empty-dashboard panel', async () => {
    const live = suite.kit.testAccount('acc-l', { name: 'Live', type: 'live' });
    const { page, context } = await openDashboard(journalOf({ accounts: [live] }));
    await page.getByRole('button', { name: 'Customize' }).click();
    for (const title of ["Today's gate", 'Open positions', 'Quick stats', 'Equity & performance']) {
      await page.getByRole('button', { name: `Remove ${title}` }).click();
    }
    await page.getByRole('button', { name: 'Save layout' }).click();
    await waitForToast(page, 'Dashboard saved');
    assert.deepEqual((await suite.storedJson(page, 'settings.json')).dashboard_layouts, { 'acc-l': [] });
    await page.reload();
    await page.locator('[data-testid="dashboard"]').waitFor();
    assert.equal(await page.locator('[data-widget]').count(), 0);
    assert.equal(
      await text(page.getByTestId('empty-dashboard')),
      'The dashboard is empty. Click Customize and add widgets.',
    );
    await context.close();
  });
});

describe('rule widgets', () => {
  it('show the hand-computed figures of the seeded account exactly', async () => {
    const { page, context, errors } = await openDashboard(figuresJournal());

    const drawdown = page.getByTestId('card-drawdown');
    assert.equal(await text(drawdown.locator('[data-role="metric"]')), '+$1,170.00');
    assertHas(await text(drawdown), [
      'Static drawdown',
      'SAFETY: 1.2x MAX DD',
      'Floor: $9,000.00',
      'Max DD: -$1,000.00 (10%)',
      'Safe cushion',
      'Static floor $9,000.00 Current equity $10,170.00',
    ]);

    const daily = page.getByTestId('card-daily_loss');
    assert.equal(await text(daily.locator('[data-role="metric"]')), '$290.00');
    const dailyText = await text(daily);
    assertHas(dailyText, [
      'NORMAL',
      'Limit: -$520.00 / day (5% of day start)',
      'Realized today: -$150.00',
      '55.8% left',
      'Losses left at $100.00 risk: 2 trades',
      'Day-start balance: $10,400.00',
      'Floating (manual): -$80.00',
    ]);

    const consistency = await text(page.getByTestId('card-consistency'));
    assertHas(consistency, [
      'Best Day vs Total (≤40%)',
      'OVER LIMIT',
      '120.0% / 40.0% max',
      '80.0% over',
      'Best day: $300.00 (04 Mar)',
      'Total profit: $250.00',
      'Total needed for payout: $750.00',
      'More profit needed: $500.00',
    ]);

    const valid = await text(page.getByTestId('card-valid_days'));
    assertHas(valid, [
      'Valid Trading Days (2/5)',
      '3 DAYS REMAIN',
      '2 of 5 passed',
      '40.0% met',
      'Valid day = profit ≥ $50.00 (0.5% of start)',
      'Tue, 05 Mar',
    ]);
    const strip = await page
      .getByTestId('valid-day-strip')
      .locator('span')
      .evaluateAll((cells) => cells.map((c) => c.title));
    assert.deepEqual(strip, ['Mon, 04 Mar', 'Tue, 05 Mar', 'Pending', 'Pending', 'Pending']);

    const target = await text(page.getByTestId('card-target'));
    assertHas(target, [
      'Challenge phase',
      'Profit Target',
      '31%',
      '+$250.00',
      'Target: $800.00 (8%)',
      '$550.00 to go',
      '31.3%',
      'Trading days: 2 / 5',
      'Consistency: over the limit',
      'Drawdown: $1,170.00 buffer',
    ]);

    const ceiling = await text(page.getByTestId('card-ceiling'));
    assertHas(ceiling, [
      'SOFT CAP',
      'Best other day: $300.00',
      'Made today: -$150.00',
      '$450.00 headroom',
      'Make more than $450.00 more today',
    ]);

    const gate = await text(page.locator('[data-widget="gate"]'));
    assertHas(gate, ['2 / 4', 'Gate open: 2 trades left today', 'Max 4 / day · stop after 2 losses']);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('the reset countdown reads the time left with the reset and its clock time in the display zone', async () => {
    const { page, context } = await openDashboard(figuresJournal(), { fixedTime: true });
    const countdown = await text(page.locator('[data-widget="gate"]').getByTestId('reset-countdown'));
    assert.equal(countdown, '12:00:00 (00:00 UTC · 02:00 Bucharest)');
    await context.close();
  });

  it('a blown account shows the breach, its trade and the way out; the gate reasons stay hidden', async () => {
    const acc = suite.kit.testAccount('acc-b', {
      name: 'Blown',
      ...STATIC_RULES,
      daily_dd_pct: 0,
      stop_after_losses: 1,
    });
    const journal = journalOf({
      accounts: [acc],
      trades: [
        closed('t-today', '2024-03-06T08:00:00.000Z', -10, { account_id: acc.id }),
        closed('t-breach', '2024-03-05T11:00:00.000Z', -1100, { account_id: acc.id }),
      ],
    });
    const { page, context } = await openDashboard(journal);
    const gate = page.locator('[data-widget="gate"]');
    const all = await text(gate);
    assert.match(all, /Account blown/i);
    assert.match(all, /Max loss hit/i);
    assertHas(all, [
      'on Tue, 05 Mar · 13:00',
      'Equity $8,900.00 went $100.00 past the $9,000.00 drawdown floor.',
      "Stop trading this account. Quillary works this out from your logged trades; your firm's dashboard has the final word.",
    ]);
    assert.doesNotMatch(all, /Done for today|loss logged today/i);
    assert.equal(await gate.getByRole('link', { name: /See the trade/ }).getAttribute('href'), '/trades/?id=t-breach');
    assert.equal(
      await gate.getByRole('link', { name: /Archive or reset/ }).getAttribute('href'),
      '/settings/#accounts',
    );
    await suite.shot(page, 'dashboard-blown');
    await context.close();
  });

  it('done for today lists the stop rules that fired with the day count and reset', async () => {
    const acc = suite.kit.testAccount('acc-d', {
      name: 'Done',
      ...STATIC_RULES,
      max_trades_per_day: 3,
      stop_after_losses: 2,
    });
    const journal = journalOf({
      accounts: [acc],
      trades: [
        closed('l2', '2024-03-06T10:00:00.000Z', -40, { account_id: acc.id }),
        closed('l1', '2024-03-06T09:00:00.000Z', -40, { account_id: acc.id }),
      ],
    });
    const { page, context } = await openDashboard(journal);
    const all = await text(page.locator('[data-widget="gate"]'));
    assert.match(all, /Done for today/i);
    assert.match(all, /2 losses logged today/i);
    assertHas(all, ['Trades today 2 / 3 · W 0 · L 2', 'Close the platform. Logging past trades is still allowed.']);
    assert.match(all, /Trading day resets in \d\d:\d\d:\d\d \(00:00 UTC · 02:00 Bucharest\)/);
    await context.close();
  });

  it('the peak override is saved, refused when not a number, and cleared', async () => {
    const acc = suite.kit.testAccount('acc-t', {
      name: 'Trailing',
      ...STATIC_RULES,
      max_dd_type: 'trailing',
      trailing_basis: 'realtime',
      trailing_locks_at_start: false,
      peak_equity_usd: null,
    });
    const journal = journalOf({
      accounts: [acc],
      trades: [closed('w', '2024-03-05T10:00:00.000Z', 400, { account_id: acc.id })],
    });
    const { page, context } = await openDashboard(journal);
    const card = page.getByTestId('card-drawdown');
    const input = card.getByLabel('Peak equity override');
    assert.equal(await input.getAttribute('placeholder'), '10400.00');
    assertHas(await text(card), ['Trailing drawdown · real-time', 'Computed peak $10,400.00 Used: $10,400.00']);
    const storedPeak = async () =>
      (await suite.storedTable(page, 'accounts.csv')).find((a) => a.id === 'acc-t').peak_equity_usd;

    await input.fill('10,900');
    await card.getByRole('button', { name: 'Save' }).click();
    await waitForToast(page, 'Peak equity updated, floor recalculated');
    assert.equal(await storedPeak(), 10900);
    await card.getByText('(your override)').waitFor();
    assertHas(await text(card), ['Used: $10,900.00 (your override)', 'Floor: $9,900.00']);
    assert.equal(await input.inputValue(), '10900');

    await input.fill('ten thousand');
    await card.getByRole('button', { name: 'Save' }).click();
    await card.getByRole('alert').waitFor();
    assert.match(await text(card.getByRole('alert')), /must be a number/);
    assert.equal(await storedPeak(), 10900);
    assert.equal(await input.inputValue(), 'ten thousand');

    await card.getByRole('button', { name: 'Clear override' }).click();
    await waitForToast(page, 'Peak override cleared');
    assert.equal(await storedPeak(), null);
    await card.getByRole('button', { name: 'Clear override' }).waitFor({ state: 'detached' });
    assert.equal(await input.inputValue(), '');
    await context.close();
  });
});

describe('open positions', () => {
  it('the floating P&L saves numbers, raises the peak, refuses text and clears on blank', async () => {
    const { page, context } = await openDashboard(figuresJournal());
    const row = page.getByTestId('open-position');
    assertHas(await text(row), ['(-1.00R / -$55.00)', '(+1.73R / +$95.00)']);
    const input = row.getByLabel('Floating P&L');
    assert.equal(await input.inputValue(), '-80');
    const stored = async () => {
      const t = (await suite.storedTable(page, 'trades.csv')).find((x) => x.id === 't-open');
      return [t.current_floating_pnl_usd, t.peak_floating_profit_usd];
    };

    await input.fill('1,250.5');
    await input.press('Enter');
    await waitForText(page.getByTestId('card-daily_loss'), 'Floating (manual): +$1,250.50');
    assert.deepEqual(await stored(), [1250.5, 1250.5]);
    assertHas(await text(row), ['+22.74R · manual']);

    await input.fill('-300');
    await input.press('Enter');
    await waitForText(page.getByTestId('card-daily_loss'), 'Floating (manual): -$300.00');
    assert.deepEqual(await stored(), [-300, 1250.5]);

    await input.fill('lots');
    await input.press('Enter');
    await waitForToast(page, 'Floating P&L must be a number. The saved figure is unchanged.');
    assert.deepEqual(await stored(), [-300, 1250.5]);
    assert.equal(await input.inputValue(), 'lots');

    await input.fill('');
    await input.press('Enter');
    await waitForText(page.getByTestId('card-daily_loss'), 'Floating (manual): $0.00');
    assert.deepEqual(await stored(), [null, 1250.5]);
    await context.close();
  });

  it('a flat account names the next session and links its last trade', async () => {
    const acc = suite.kit.testAccount('acc-f', { name: 'Flat', type: 'live' });
    // Saturday: no session opens before Monday.
    const { page, context } = await openDashboard(
      journalOf({ accounts: [acc], trades: [closed('last', '2024-03-08T10:00:00.000Z', 50, { account_id: acc.id })] }),
      { now: '2024-03-09T12:00:00.000Z' },
    );
    const widget = page.getByTestId('open-positions');
    assertHas(await text(widget), ['No open positions · flat']);
    assert.match(await text(widget), /Next session: .+ at \d\d:\d\d Bucharest\./);
    assert.equal(
      await widget.getByRole('link', { name: 'Review last trade' }).getAttribute('href'),
      '/trades/?id=last',
    );
    await context.close();
  });
});

describe('equity panel', () => {
  it('draws the floor line and a payout marker for a prop account, and the ledger rows', async () => {
    const journal = figuresJournal();
    journal.payouts = [
      { id: 'po', account_id: 'acc-fig', date: '2024-03-05', amount: 1500, notes: null, created_at: NOW },
    ];
    journal.trades.push(
      closed('imp', '2024-03-01T10:00:00.000Z', 20, {
        account_id: 'acc-fig',
        source: 'import',
        needs_reflection: true,
        reason_pending: true,
        followed_rules: null,
        reflection: null,
      }),
    );
    const { page, context } = await openDashboard(journal);
    const chart = page.getByTestId('equity-chart');
    await chart.locator('svg').first().waitFor();
    assert.ok((await chart.locator('path[stroke="#ff003c"]').count()) >= 1, 'floor line drawn');
    assert.ok((await chart.locator('line[stroke="#00f0ff"]').count()) === 1, 'payout marker drawn');
    assert.ok((await chart.getByText('PAYOUT $1,500').count()) === 1);
    assertHas(await text(chart), ['Equity ($10,270.00)', 'Drawdown floor ($9,000.00)', 'START $10,000.00']);
    assert.equal(await chart.getAttribute('data-dots'), 'on');

    // Tooltip: the hovered point's trade, balance and figures.
    await chart.scrollIntoViewIfNeeded();
    const box = await chart.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2, { steps: 5 });
    await page.mouse.move(box.x + box.width - 30, box.y + box.height / 2, { steps: 5 });
    const tip = page.locator('.recharts-tooltip-wrapper');
    await tip.getByText(/TRADE #5/).waitFor();
    assertHas(await text(tip), [
      '-$150.00 this trade · +$270.00 total',
      'Buffer above floor: +$1,270.00',
      '$10,270.00',
      '-1.50R',
    ]);

    // The keyboard reaches the same figures: the chart takes focus and the arrow keys step through the points.
    await page.mouse.move(0, 0);
    await chart.locator('svg[tabindex="0"]').focus();
    await tip.getByText('START').waitFor();
    for (const [key, shown] of [
      ['ArrowRight', /TRADE #1 ·/],
      ['ArrowRight', /TRADE #2 ·/],
      ['ArrowLeft', /TRADE #1 ·/],
    ]) {
      await page.keyboard.press(key);
      await tip.getByText(shown).waitFor();
    }

    const ledger = page.getByTestId('trade-ledger');
    assertHas(await text(ledger), ['Last 6 of 6', 'Rule breaks (0)']);
    const importRow = ledger.locator('tr', { hasText: '01 Mar' });
    assertHas(await text(importRow), ['Needs log']);
    assert.doesNotMatch(await text(importRow), /Broken/i);
    await context.close();
  });

  it('draws a dot per point below 60 points and none from 60 up', async () => {
    for (const [trades, dots] of [
      [58, 'on'],
      [59, 'off'],
    ]) {
      const acc = suite.kit.testAccount('acc-l', { name: 'Live', type: 'live' });
      const list = Array.from({ length: trades }, (_, k) =>
        closed(`d${k}`, new Date(Date.parse('2024-01-01T10:00:00Z') + k * 86_400_000).toISOString(), k % 3 ? 25 : -20, {
          account_id: acc.id,
        }),
      ).reverse();
      const { page, context } = await openDashboard(journalOf({ accounts: [acc], trades: list }));
      const chart = page.getByTestId('equity-chart');
      await chart.locator('svg').first().waitFor();
      assert.equal(await chart.getAttribute('data-points'), String(trades + 1));
      assert.equal(await chart.getAttribute('data-dots'), dots);
      const drawn = await chart.locator('.recharts-area-dots circle, .recharts-area-dot').count();
      assert.equal(drawn > 0, dots === 'on', `${trades + 1} points: ${drawn} dots`);
      await context.close();
    }
  });

  it('says so when accounts of different currencies are added together', async () => {
    const usd = suite.kit.testAccount('acc-u', { name: 'Dollar', type: 'live', currency: 'USD' });
    const eur = suite.kit.testAccount('acc-e', { name: 'Euro', type: 'live', currency: 'EUR' });
    const { page, context } = await openDashboard(
      journalOf({
        accounts: [usd, eur],
        trades: [
          closed('e1', '2024-03-05T10:00:00.000Z', 100, { account_id: 'acc-e' }),
          closed('u1', '2024-03-04T10:00:00.000Z', 50, { account_id: 'acc-u' }),
        ],
      }),
    );
    const panel = page.getByTestId('equity-panel');
    await panel.getByLabel('Account:').selectOption('all');
    await panel.getByRole('note').waitFor();
    assertHas(await text(panel.getByRole('note')), ['Mixed currencies']);
    assertHas(await text(panel), ['Net P&L +150.00']);
    assertHas(await text(page.getByTestId('equity-chart')), ['ZERO 0.00']);
    await context.close();
  });

  it('stays readable at the smallest window', async () => {
    const { page, context } = await openDashboard(figuresJournal(), { viewport: { width: 1200, height: 720 } });
    const chart = page.getByTestId('equity-chart');
    await chart.locator('svg').first().waitFor();
    const box = await chart.boundingBox();
    assert.ok(box.width > 600 && box.height === 320, JSON.stringify(box));
    const overflow = await page.evaluate(
      () => document.documentElement.scrollWidth - document.documentElement.clientWidth,
    );
    assert.ok(overflow <= 0, `page scrolls sideways by ${overflow}px`);
    // The header is fixed, so it never scrolls: its last button must lie inside the window.
    const menu = await page.getByRole('button', { name: 'User menu' }).boundingBox();
    assert.ok(menu && menu.x + menu.width <= 1200, `user menu at ${JSON.stringify(menu)}`);
    await suite.shot(page, 'dashboard-1200x720');
    await context.close();
  });
});
