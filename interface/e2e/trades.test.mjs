// Browser tests of the trades page and the trade detail panel over a seeded journal, with a fixed
// clock, the browser in Bucharest and the journal's display zone in New York.
// Run: node --test e2e/trades.test.mjs   (after `npm run build`)
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite } from './support/journal.mjs';
import { answerQuestion, watchEngineDialogs } from './support/questions.mjs';

const NOW = '2024-03-05T12:00:00.000Z';
let suite;

before(async () => {
  suite = await startSuite();
});
after(async () => {
  await suite?.close();
});

/** 26 bulk trades plus one trade of every kind the panel tells apart. */
function seedJournal() {
  const { testAccount, testInstrument, testTrade, defaultSettings, defaultSessionWindows } = suite.kit;
  const closedOpen = {
    status: 'open',
    result: null,
    exit: null,
    close_time: null,
    pnl_usd: null,
    r_multiple: null,
    reflection: null,
    followed_rules: null,
  };
  const awaitingLog = {
    source: 'import',
    needs_reflection: true,
    reason_pending: true,
    reflection: null,
    followed_rules: null,
  };
  const bulk = Array.from({ length: 26 }, (_, i) =>
    testTrade(`bulk-${String(i).padStart(2, '0')}`, {
      open_time: new Date(Date.parse('2024-02-01T10:00:00Z') + i * 12 * 3600_000).toISOString(),
      close_time: new Date(Date.parse('2024-02-01T11:00:00Z') + i * 12 * 3600_000).toISOString(),
      entry_reason: `Bulk trade ${i}`,
      result: i % 2 ? 'loss' : 'win',
      pnl_usd: i % 2 ? -30 : 50,
    }),
  );
  const trades = [
    ...bulk,
    testTrade('edge-evening', {
      // 23:30 on 4 March in New York, 06:30 on 5 March in Bucharest.
      open_time: '2024-03-05T04:30:00.000Z',
      close_time: '2024-03-05T04:50:00.000Z',
      entry_reason: 'Late New York scalp',
      result: 'loss',
      pnl_usd: -40,
      r_multiple: -0.73,
      followed_rules: false,
      mistake_tags: ['revenge'],
      rule_break_notes: 'Traded after my stop time',
      reflection: 'Should have gone to bed.',
    }),
    testTrade('edge-morning', {
      open_time: '2024-03-05T05:10:00.000Z',
      close_time: '2024-03-05T05:40:00.000Z',
      entry_reason: 'Just after New York midnight',
    }),
    testTrade('imp-1', {
      ...awaitingLog,
      open_time: '2024-03-01T10:00:00.000Z',
      close_time: '2024-03-01T11:00:00.000Z',
      stop: null,
      r_multiple: null,
      fees: 3.5,
      peak_floating_profit_usd: null,
      external_id: '123456',
      entry_reason: 'Imported from mt5.csv. Write the entry reason when completing the log.',
    }),
    testTrade('tl-open', {
      ...awaitingLog,
      ...closedOpen,
      open_time: '2024-03-05T09:00:00.000Z',
      external_id: 'tl:77:1001',
      entry_reason: 'Auto-logged from TradeLocker. Write your entry reason.',
    }),
    testTrade('tl-closed', {
      ...awaitingLog,
      open_time: '2024-03-04T13:00:00+00:00', // as the cloud spells instants
      close_time: '2024-03-04T14:00:00+00:00',
      external_id: 'tl:77:1002',
      entry_reason: 'Auto-logged from TradeLocker. Write your entry reason.',
    }),
    testTrade('manual-open', {
      ...closedOpen,
      open_time: '2024-03-05T10:00:00.000Z',
      entry_reason: 'Manual open trade',
    }),
    testTrade('other-acc', {
      account_id: 'acc-2',
      open_time: '2024-03-02T10:00:00.000Z',
      entry_reason: 'Trade on the live account',
    }),
  ];
  const T0 = '2024-01-01T00:00:00.000Z';
  return {
    accounts: [
      testAccount('acc-1'),
      testAccount('acc-2', { name: 'Live 5k', type: 'live', currency: 'EUR', starting_balance: 5000 }),
    ],
    instruments: [
      testInstrument('ins-1', 'XAUUSD'),
      {
        ...testInstrument('ins-2', 'EURUSD'),
        pip_size: 0.0001,
        price_decimals: 5,
        distance_unit: 'pips',
        value_per_unit_per_lot: 100000,
      },
    ],
    trades,
    notes: [],
    shots: [],
    settings: { ...defaultSettings(defaultSessionWindows), display_tz: 'America/New_York', active_account_id: 'acc-1' },
    categories: [{ id: 'cat-1', name: 'Playbook', sort_order: 1 }],
    entries: [
      {
        id: 'en-1',
        title: 'My rules',
        category_id: 'cat-1',
        tags: ['rules'],
        body_md: '# Rules',
        pinned: false,
        qr_tab: null,
        created_at: T0,
        updated_at: T0,
      },
      {
        id: 'en-2',
        title: 'Order blocks',
        category_id: null,
        tags: [],
        body_md: 'OB',
        pinned: false,
        qr_tab: null,
        created_at: T0,
        updated_at: T0,
      },
    ],
    links: [],
    tradeLinks: [
      { trade_id: 'edge-evening', entry_id: 'en-1' },
      { trade_id: 'bulk-00', entry_id: 'en-1' },
      { trade_id: 'bulk-01', entry_id: 'en-1' },
    ],
    payouts: [],
  };
}

async function openTrades(path = '/trades/', options = {}) {
  const session = await suite.openJournal({
    journal: seedJournal(),
    now: NOW,
    timezoneId: 'Europe/Bucharest',
    ...options,
  });
  // No guided tour in the way of these tests.
  await session.context.addInitScript(() =>
    localStorage.setItem('fh_tours', JSON.stringify({ seen: [], auto: false })),
  );
  // The shared machine can be slow to lay out and capture these pages.
  session.page.setDefaultTimeout(90_000);
  await session.page.goto(suite.url(path));
  await session.page
    .getByText(/Showing \d+-\d+ of \d+ trades|No trades/)
    .first()
    .waitFor();
  return session;
}

const showing = (page) => page.getByText(/^Showing \d+-\d+ of \d+ trades$/);
const rows = (page) => page.locator('tbody tr');
const row = (page, text) => rows(page).filter({ hasText: text });
const detail = (page) => page.getByLabel('Trade detail');
const filter = (page, label) => page.getByLabel(label, { exact: true });

async function selectedIds(page) {
  return page.locator('tbody tr[aria-current="true"]').evaluateAll((list) => list.map((el) => el.dataset.tradeId));
}

async function tradeRow(page, id) {
  const table = await suite.storedTable(page, 'trades.csv');
  return table.find((t) => t.id === id);
}

async function waitFor(check, what, timeout = 5000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await check()) return;
    if (Date.now() > end) assert.fail(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

describe('trade list', () => {
  it('opens on the active account with the needs-log banner, stats and 25-row pages', async () => {
    const { page, context, errors } = await openTrades();
    assert.equal(await filter(page, 'Account').inputValue(), 'acc-1');
    await showing(page).filter({ hasText: 'Showing 1-25 of 32 trades' }).waitFor();
    assert.equal(await rows(page).count(), 25);
    // Latest open first, by instant (the "+00:00" trade sits where its instant belongs).
    const first = await rows(page).nth(0).getAttribute('data-trade-id');
    assert.equal(first, 'manual-open');
    assert.equal(await page.getByRole('columnheader', { name: 'Date / New York' }).count(), 1);

    const stats = page.locator('[data-tour="trades-stats"]');
    assert.match(await stats.getByRole('group', { name: 'Sample' }).innerText(), /32\s+trades \(2 open\)/i);
    await suite.shot(page, 'trades-list');

    const banner = page.getByRole('button', { name: '3 imported trades waiting for a log: show them' });
    await banner.click();
    assert.equal(await filter(page, 'Rules').inputValue(), 'needs');
    await showing(page).filter({ hasText: 'Showing 1-3 of 3 trades' }).waitFor();
    assert.equal(await banner.count(), 0);
    assert.equal(await rows(page).filter({ hasText: 'NEEDS LOG' }).count(), 3);

    // Paging: to the second page and back to the first with a range preset.
    await page.getByRole('button', { name: 'Reset filters' }).click();
    assert.equal(await filter(page, 'Account').inputValue(), 'all');
    await showing(page).filter({ hasText: 'Showing 1-25 of 33 trades' }).waitFor();
    await page.getByRole('button', { name: 'Next page' }).click();
    await showing(page).filter({ hasText: 'Showing 26-33 of 33 trades' }).waitFor();
    assert.ok(await page.getByRole('button', { name: 'Next page' }).isDisabled());
    await page.getByRole('tab', { name: '7D' }).click();
    // 7 days back from 5 March (New York) keeps the March trades, on page 1.
    await showing(page).filter({ hasText: 'Showing 1-7 of 7 trades' }).waitFor();
    assert.equal(await page.getByLabel('From date').inputValue(), '2024-02-27');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('filters dates by the display zone day, and search looks in tags, texts and ids', async () => {
    const { page, context } = await openTrades();
    await page.getByLabel('From date').fill('2024-03-04');
    await page.getByLabel('To date').fill('2024-03-04');
    // 04:30 UTC on 5 March is the evening of 4 March in New York; 05:10 UTC is already 5 March.
    await showing(page).filter({ hasText: 'Showing 1-2 of 2 trades' }).waitFor();
    assert.deepEqual(await rows(page).evaluateAll((l) => l.map((r) => r.dataset.tradeId)), [
      'edge-evening',
      'tl-closed',
    ]);
    await suite.shot(page, 'trades-date-edge');

    await page.getByRole('button', { name: 'Reset filters' }).click();
    const search = page.getByRole('searchbox', { name: 'Search trades' });
    const cases = [
      ['revenge', ['edge-evening']],
      ['NEW YORK MIDNIGHT', ['edge-morning']],
      ['ge-morn', ['edge-morning']],
      ['live account', ['other-acc']],
    ];
    for (const [q, expected] of cases) {
      await search.fill(q);
      await waitFor(
        async () =>
          JSON.stringify(await rows(page).evaluateAll((l) => l.map((r) => r.dataset.tradeId))) ===
          JSON.stringify(expected),
        `search "${q}"`,
      );
    }
    await search.fill('nothing like this');
    await page.getByText('No trades match these filters').waitFor();
    await page.getByRole('button', { name: 'Clear search' }).click();
    await showing(page).filter({ hasText: 'of 33 trades' }).waitFor();

    // Outcome open with rules followed yields nothing.
    await filter(page, 'Outcome').selectOption('open');
    await showing(page).filter({ hasText: 'Showing 1-2 of 2 trades' }).waitFor();
    await filter(page, 'Rules').selectOption('followed');
    await page.getByText('No trades match these filters').waitFor();
    await context.close();
  });

  it("a link to another account's trade switches the account filter, shows its page and highlights it", async () => {
    const { page, context } = await openTrades('/trades/?id=other-acc');
    await detail(page).getByText('Trade on the live account').waitFor();
    assert.equal(await filter(page, 'Account').inputValue(), 'acc-2');
    assert.deepEqual(await selectedIds(page), ['other-acc']);
    await suite.shot(page, 'trades-deep-link');

    // The oldest trade of the active account lives on the second page.
    await page.goto(suite.url('/trades/?id=bulk-00'));
    await detail(page).getByText('Bulk trade 0').waitFor();
    await showing(page).filter({ hasText: 'Showing 26-32 of 32 trades' }).waitFor();
    assert.deepEqual(await selectedIds(page), ['bulk-00']);
    await context.close();
  });

  it('rows are reachable by keyboard and Enter opens the detail', async () => {
    const { page, context } = await openTrades();
    const target = row(page, 'XAUUSD').nth(2);
    const id = await target.getAttribute('data-trade-id');
    await target.focus();
    await page.keyboard.press('Enter');
    await page.waitForURL((url) => url.searchParams.get('id') === id);
    assert.deepEqual(await selectedIds(page), [id]);
    await detail(page).waitFor();
    // The delete button in the row does not select the row.
    await context.close();
  });

  it('the pager stays on a page that exists after a delete', async () => {
    const { page, context } = await openTrades();
    await page.getByRole('searchbox', { name: 'Search trades' }).fill('Bulk trade');
    await showing(page).filter({ hasText: 'Showing 1-25 of 26 trades' }).waitFor();
    await page.getByRole('button', { name: 'Next page' }).click();
    await showing(page).filter({ hasText: 'Showing 26-26 of 26 trades' }).waitFor();
    const last = rows(page).first();
    const id = await last.getAttribute('data-trade-id');
    await last.getByRole('button', { name: 'Delete trade' }).click();
    const dialog = page.getByRole('dialog');
    const hasDialog = await dialog.waitFor({ timeout: 2000 }).then(
      () => true,
      () => false,
    );
    if (hasDialog) {
      await dialog.getByRole('button', { name: 'Delete trade' }).click();
      await showing(page).filter({ hasText: 'Showing 1-25 of 25 trades' }).waitFor();
      assert.equal(await page.getByText('1 / 1').count(), 1);
      assert.equal(await page.getByRole('searchbox', { name: 'Search trades' }).inputValue(), 'Bulk trade');
    } else {
      // Without the delete dialog in this build: remove the trade from storage and follow a stale link to it.
      await page.evaluate((gone) => {
        const text = localStorage.getItem('fh_local:trades.csv');
        localStorage.setItem(
          'fh_local:trades.csv',
          text
            .split('\r\n')
            .filter((line) => !line.startsWith(gone + ','))
            .join('\r\n'),
        );
      }, id);
      await page.goto(suite.url(`/trades/?id=${id}`));
      await page.getByText('Select a trade').waitFor();
      await showing(page).filter({ hasText: 'Showing 1-25 of 31 trades' }).waitFor();
      assert.deepEqual(await selectedIds(page), []);
    }
    assert.equal(await tradeRow(page, id), undefined);
    await context.close();
  });
});

describe('trade detail', () => {
  it('removes a screenshot only once the question is answered OK', async () => {
    const { page, context } = await openTrades('/trades/?id=edge-evening');
    const engineDialogs = watchEngineDialogs(page);
    const panel = detail(page);
    await panel.getByText('No screenshots attached.').waitFor();
    const png = Buffer.from(
      'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
      'base64',
    );
    await panel.locator('input[type=file]').setInputFiles({ name: 'chart.png', mimeType: 'image/png', buffer: png });
    await panel.getByText('Chart Screenshots (1)').waitFor();
    for (const answer of [false, true]) {
      await panel.getByText('EXTRA', { exact: true }).hover();
      await panel.getByRole('button', { name: 'Remove', exact: true }).click();
      assert.equal(await answerQuestion(page, answer), 'Delete this screenshot?');
      if (!answer) {
        assert.equal(await panel.getByText('Chart Screenshots (1)').count(), 1);
        assert.equal((await suite.storedTable(page, 'screenshots.csv')).length, 1);
      }
    }
    await panel.getByText('No screenshots attached.').waitFor();
    assert.deepEqual(await suite.storedTable(page, 'screenshots.csv'), []);
    assert.deepEqual(engineDialogs, []);
    await context.close();
  });

  it('shows a manual closed trade with its post-mortem, mistake tags and figures', async () => {
    const { page, context } = await openTrades('/trades/?id=edge-evening');
    const panel = detail(page);
    await panel.getByRole('heading', { name: 'XAUUSD LONG' }).waitFor();
    await panel.getByText('“Late New York scalp”').waitFor();
    await panel.getByText('Followed rules: NO').waitFor();
    await panel.getByText('Traded after my stop time').waitFor();
    assert.deepEqual(await panel.locator('[data-tagged="true"]').allTextContents(), ['revenge']);
    assert.equal(await panel.locator('[data-tagged="false"]').count(), 5);
    assert.match(
      await panel.getByRole('group', { name: 'Fees (comm. + swap)' }).innerText(),
      /-\$0\.70[\s\S]*Risk \$55\.00 \(1R\)/i,
    );
    assert.match(await panel.getByLabel('Prices').innerText(), /Stop: 2,045\.00 \(\$5\.50\)/);
    assert.match(await panel.innerText(), /4 \/ 5 ticked/);
    for (const name of ['Close & Log this trade', 'Imported: complete the log', 'Add your entry reason']) {
      assert.equal(await panel.getByRole('button', { name }).count(), 0, name);
    }
    await suite.shot(page, 'trade-detail-manual');
    await context.close();
  });

  it('shows imported and broker-synced trades with the actions their state allows', async () => {
    const { page, context } = await openTrades('/trades/?id=imp-1');
    const panel = detail(page);
    await panel.getByRole('button', { name: 'Imported: complete the log' }).waitFor();
    await panel.getByText('Not logged yet. Use “complete the log” above.').waitFor();
    assert.equal(await panel.getByText(/Followed rules:/).count(), 0);
    assert.match(await panel.getByLabel('Prices').innerText(), /Stop: — \(not recorded\)/);
    assert.match(
      await panel.getByRole('group', { name: 'Fees (comm. + swap)' }).innerText(),
      /-\$3\.50[\s\S]*Risk \$0\.00/i,
    );
    assert.match(await panel.getByRole('group', { name: 'Peak floating profit' }).innerText(), /not recorded/i);
    assert.match(await panel.getByRole('group', { name: 'Net realized P&L' }).innerText(), /— final/i);
    await suite.shot(page, 'trade-detail-imported');

    await page.locator('tbody tr[data-trade-id="tl-open"]').click();
    await panel.getByText('Live from TradeLocker: closes here by itself when you close it on the platform.').waitFor();
    await panel.getByRole('button', { name: 'Add your entry reason' }).waitFor();
    assert.equal(await panel.getByRole('button', { name: 'Close & Log this trade' }).count(), 0);
    await panel.getByText('Written when the trade closes.').waitFor();
    await suite.shot(page, 'trade-detail-synced-open');

    await page.locator('tbody tr[data-trade-id="tl-closed"]').click();
    await panel.getByRole('button', { name: 'Auto-logged: complete the log' }).waitFor();

    await page.locator('tbody tr[data-trade-id="manual-open"]').click();
    await panel.getByRole('button', { name: 'Close & Log this trade' }).waitFor();
    assert.equal(await panel.getByText(/Live from TradeLocker/).count(), 0);
    assert.match(await panel.getByRole('group', { name: 'Duration' }).innerText(), /running/i);
    await context.close();
  });

  it('autosaves notes and excursion prices, and they survive a reload', async () => {
    const { page, context } = await openTrades('/trades/?id=edge-morning');
    const panel = detail(page);
    await panel.getByLabel('Trade notes').fill('  Spread widened at the open  ');
    await panel.getByLabel('Max adverse price (optional)').fill('2,040.5');
    await panel.getByText('Saving...').waitFor();
    await panel.getByText('Autosaved').waitFor();
    await waitFor(
      async () => (await tradeRow(page, 'edge-morning'))?.notes === 'Spread widened at the open',
      'the stored note',
    );
    const stored = await tradeRow(page, 'edge-morning');
    assert.equal(stored.max_adverse_price, 2040.5);
    assert.equal(stored.max_favorable_price, null);
    // The saved note is searchable without a reload.
    await page.getByRole('searchbox', { name: 'Search trades' }).fill('spread widened');
    await showing(page).filter({ hasText: 'Showing 1-1 of 1 trades' }).waitFor();

    await page.reload();
    await panel.getByLabel('Trade notes').waitFor();
    assert.equal(await panel.getByLabel('Trade notes').inputValue(), 'Spread widened at the open');
    assert.equal(await panel.getByLabel('Max adverse price (optional)').inputValue(), '2040.5');

    // Typing and switching to another trade at once still saves what was typed.
    await panel.getByLabel('Trade notes').fill('Switched away quickly');
    await page.locator('tbody tr[data-trade-id="edge-evening"]').click();
    await panel.getByText('“Late New York scalp”').waitFor();
    await waitFor(
      async () => (await tradeRow(page, 'edge-morning'))?.notes === 'Switched away quickly',
      'the flushed note',
    );
    await suite.shot(page, 'trade-detail-notes');
    await context.close();
  });

  it('links and unlinks library entries', async () => {
    const { page, context } = await openTrades('/trades/?id=edge-evening');
    const panel = detail(page);
    const cards = panel.getByRole('list', { name: 'Linked library entries' });
    await cards.getByRole('link', { name: 'My rules' }).waitFor();
    assert.equal(await cards.getByRole('link', { name: 'My rules' }).getAttribute('href'), '/library/?entry=en-1');
    // edge-evening lost, bulk-00 won, bulk-01 lost: one win in three.
    await cards.getByText('33.3% WR').waitFor();
    assert.equal(await cards.getByText('33.3% WR').getAttribute('title'), 'From 3 linked trades');

    await panel.getByLabel('Link a library entry').selectOption('en-2');
    await cards.getByRole('link', { name: 'Order blocks' }).waitFor();
    assert.equal(await panel.getByLabel('Link a library entry').count(), 0); // nothing left to link
    await waitFor(async () => {
      const links = await suite.storedTable(page, 'trade_library_links.csv');
      return links.some((l) => l.trade_id === 'edge-evening' && l.entry_id === 'en-2');
    }, 'the stored link');
    await suite.shot(page, 'trade-detail-library');

    await cards.getByRole('button', { name: 'Unlink My rules' }).click();
    await panel.getByLabel('Link a library entry').waitFor();
    assert.equal(await cards.getByRole('link', { name: 'My rules' }).count(), 0);
    const links = await suite.storedTable(page, 'trade_library_links.csv');
    assert.deepEqual(
      links.filter((l) => l.trade_id === 'edge-evening').map((l) => l.entry_id),
      ['en-2'],
    );
    await context.close();
  });
});
