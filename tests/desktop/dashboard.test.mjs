// The dashboard of a prop account in the real program: every rule card shows its verdict
// from the account's closed trades, and the equity chart is drawn in the program's own
// engine — the curve above the static floor, a payout marked — with the ledger beneath it.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';

import { loadKit, startOnJournal } from './journalKit.mjs';

const root = mkdtempSync(join(tmpdir(), 'quill-dashboard-'));
after(() => rmSync(root, { recursive: true, force: true }));

const DAY = 86_400_000;
/** Noon UTC `n` days ago: inside one trading day whatever the hour the test runs. */
function noonDaysAgo(n) {
  const today = new Date();
  return new Date(Date.UTC(today.getUTCFullYear(), today.getUTCMonth(), today.getUTCDate(), 12) - n * DAY);
}

test('a prop account shows its rule cards and its equity drawn above the floor', async (t) => {
  const kit = await loadKit(root);
  const account = kit.testAccount('acc-1', {
    name: 'Desk Challenge',
    type: 'prop',
    starting_balance: 50000,
    phase: 'challenge',
    profit_target_pct: 8,
    max_dd_pct: 10,
    max_dd_type: 'static',
    daily_dd_pct: 5,
    daily_dd_basis: 'initial',
    best_day_pct: 30,
    consistency_basis: 'total_profit',
    min_valid_days: 5,
    min_valid_day_profit_pct: 0.5,
  });
  // Four closed days: +600, +400, -100, +500. Days of +250 or more are valid.
  const days = [
    [4, 600, 'win'],
    [3, 400, 'win'],
    [2, -100, 'loss'],
    [1, 500, 'win'],
  ];
  const trades = days.map(([ago, pnl, result], k) => {
    const close = noonDaysAgo(ago);
    return kit.testTrade(`t-${k + 1}`, {
      account_id: 'acc-1',
      open_time: new Date(close.getTime() - 3_600_000).toISOString(),
      close_time: close.toISOString(),
      pnl_usd: pnl,
      result,
      r_multiple: pnl / 200,
      entry_reason: `Day ${k + 1} setup`,
    });
  });
  const app = await startOnJournal(kit, root, (j) => ({
    ...j,
    accounts: [account],
    trades: [...trades].reverse(),
    payouts: [
      {
        id: 'po-1',
        account_id: 'acc-1',
        date: noonDaysAgo(2).toISOString().slice(0, 10),
        amount: 1000,
        notes: null,
        created_at: kit.T0,
      },
    ],
  }));
  t.after(() => app.stop());

  const card = async (title) => {
    const heading = await app.find({ role: 'heading', name: title });
    return app.execute(`return arguments[0].closest('[data-tour^="widget-"]').innerText`, [heading]);
  };

  await t.test('the rule cards give the verdicts of the closed days', async () => {
    // 1,400 made of a 4,000 target; the static floor 45,000 under an equity of 51,400.
    const cases = [
      [
        'Profit Target',
        [/Challenge phase/i, /\b35%/, /\+\$1,400\.00/, /Target: \$4,000\.00 \(8%\)/, /\$2,600\.00 to go/],
      ],
      [
        'Drawdown Floor & Buffer',
        [/Static drawdown/i, /SAFETY: 1\.3x MAX DD/i, /\+\$6,400\.00/, /Floor: \$45,000\.00/],
      ],
      ['Daily Loss Left Today', [/NORMAL/i, /\$2,500\.00/, /Limit: -\$2,500\.00 \/ day \(5% of start\)/]],
      ['Best Day vs Total (≤30%)', [/OVER LIMIT/i, /42\.9%/, /Best day: \$600\.00/, /Total profit: \$1,400\.00/]],
      ['Valid Trading Days (3/5)', [/2 DAYS REMAIN/i, /3 of 5 passed/]],
      ["Today's Profit Ceiling", [/Best other day: \$600\.00/]],
    ];
    for (const [title, patterns] of cases) {
      const text = await card(title);
      for (const pattern of patterns) assert.match(text, pattern, `${title}: ${text}`);
    }
  });

  await t.test('the equity chart is drawn: curve, floor below it, start line and the payout', async () => {
    const heading = await app.find({ role: 'heading', name: 'Equity & Performance' });
    const legend = await card('Equity & Performance');
    assert.match(legend, /Equity \(\$51,400\.00\)/);
    assert.match(legend, /Drawdown floor \(\$45,000\.00\)/);
    assert.match(legend, /START \$50,000\.00/i);
    const drawn = await app.until('the chart drawn', () =>
      app.execute(
        `const cell = arguments[0].closest('[data-tour^="widget-"]');
         const svg = cell.querySelector('svg.recharts-surface');
         if (!svg) return null;
         const box = (el) => { if (!el) return null; const b = el.getBBox(); return { x: b.x, y: b.y, w: b.width, h: b.height }; };
         const curve = svg.querySelector('path[stroke="#fcee0a"]');
         const floor = svg.querySelector('path[stroke="#ff003c"]');
         if (!curve || !floor) return null;
         return {
           svg: { w: svg.getBoundingClientRect().width, h: svg.getBoundingClientRect().height },
           curve: box(curve), floor: box(floor),
           labels: [...svg.querySelectorAll('text')].map((x) => x.textContent),
         };`,
        [heading],
      ),
    );
    assert.ok(drawn.svg.w > 400 && drawn.svg.h > 200, `chart size ${JSON.stringify(drawn.svg)}`);
    assert.ok(drawn.curve.w > drawn.svg.w / 2, `curve spans the chart: ${JSON.stringify(drawn.curve)}`);
    assert.ok(drawn.curve.h > 20, `curve rises and falls: ${JSON.stringify(drawn.curve)}`);
    // A static floor is one flat line, lower on the screen than every point of the curve.
    assert.ok(drawn.floor.h < 1, `floor is flat: ${JSON.stringify(drawn.floor)}`);
    assert.ok(drawn.floor.y > drawn.curve.y + drawn.curve.h, 'floor below the curve');
    assert.ok(drawn.labels.includes('PAYOUT $1,000'), drawn.labels.join(' | '));
    assert.ok(drawn.labels.includes('Start'), 'x axis names the start point');
  });

  await t.test('the header menus close on Escape and give the focus back to their button', async () => {
    const menus = [
      [
        { role: 'button', name: /Switch account/ },
        { role: 'link', name: /Manage accounts & rules/ },
      ],
      [{ role: 'button', name: 'User menu' }, { role: 'menu' }],
    ];
    for (const [opener, menu] of menus) {
      await app.clickOn(opener);
      await app.find(menu);
      await app.press('Escape');
      await app.until(`${opener.name} closed`, async () => !(await app.has(menu)));
      assert.equal(await app.isFocused(opener), true);
    }
  });

  await t.test('the ledger lists the trades, and a row opens the trade on the trades page', async () => {
    const ledger = await card('Equity & Performance');
    assert.match(ledger, /Last 4 of 4/i);
    assert.match(ledger, /Rule breaks \(0\)/i);
    await app.clickOn({ role: 'row', name: /\+\$500\.00/ });
    await app.until('the trades page', async () => (await app.url()).endsWith('/trades/?id=t-4'));
    await app.waitForText(/Day 4 setup/);
  });
});
