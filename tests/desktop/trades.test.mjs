// The trades page in the real program, one start for the whole run: the cumulative P&L is
// drawn, the filters narrow the list, a row opens its detail panel, its notes are saved to
// trades.csv, and the detail panel's buttons close an open trade, complete an imported one
// and edit a closed one, each change read back from trades.csv as the program reads it.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';

import { loadKit, startOnJournal } from './journalKit.mjs';

const root = mkdtempSync(join(tmpdir(), 'quill-trades-'));
after(() => rmSync(root, { recursive: true, force: true }));

const HOUR = 3_600_000;
const hoursAgo = (n) => new Date(Date.now() - n * HOUR).toISOString();

test('the trades page: filter, detail, notes, close, complete and edit', async (t) => {
  const kit = await loadKit(root);
  const tradesTable = kit.LOCAL_TABLES.find((table) => table.file === 'trades.csv');
  const stored = (id) => {
    const rows = kit.parseTableText(tradesTable, readFileSync(join(root, 'data', 'trades.csv'), 'utf8'));
    return rows.find((row) => row.id === id);
  };
  const open = {
    status: 'open',
    result: null,
    exit: null,
    close_time: null,
    pnl_usd: null,
    r_multiple: null,
    reflection: null,
    followed_rules: null,
    peak_floating_profit_usd: null,
  };
  const trades = [
    kit.testTrade('t-win', {
      open_time: hoursAgo(50),
      close_time: hoursAgo(49),
      entry_reason: 'Sweep of the Asia low, then a break of structure',
    }),
    kit.testTrade('t-loss', {
      open_time: hoursAgo(40),
      close_time: hoursAgo(39),
      entry: 2030,
      stop: 2035,
      exit: 2034.5,
      direction: 'short',
      pnl_usd: -45,
      r_multiple: -0.9,
      result: 'loss',
      followed_rules: false,
      mistake_tags: ['revenge'],
      rule_break_notes: 'Re-entered right after a stop',
      reflection: 'Walk away after a stop.',
      entry_reason: 'Chased the move after the news',
    }),
    kit.testTrade('t-edit', {
      open_time: hoursAgo(30),
      close_time: hoursAgo(29),
      entry: 2040,
      stop: 2036,
      exit: 2046,
      lots: 0.2,
      pnl_usd: 120,
      fees: 0,
      r_multiple: 1.5,
      entry_reason: 'Range low retest',
    }),
    kit.testTrade('t-import', {
      open_time: hoursAgo(20),
      close_time: hoursAgo(19),
      entry: 2010,
      stop: null,
      take_profit: null,
      exit: 2015.5,
      pnl_usd: 55,
      r_multiple: null,
      source: 'import',
      needs_reflection: true,
      reason_pending: true,
      entry_reason: 'Imported from history.csv. Write the entry reason when completing the log.',
      checklist: { h1_bias: null, inside_session: true, sweep: false, bos: false, fvg: false },
      h1_bias: null,
      had_sweep: null,
      reflection: null,
      followed_rules: null,
      peak_floating_profit_usd: null,
    }),
    kit.testTrade('t-open', {
      ...open,
      open_time: hoursAgo(2),
      entry: 2050,
      stop: 2045,
      take_profit: 2060,
      entry_reason: 'London breakout long',
    }),
  ];
  const app = await startOnJournal(kit, root, (j) => ({ ...j, trades: [...trades].reverse() }));
  t.after(() => app.stop());
  await app.clickOn({ role: 'link', name: /^Trades\b/ });
  await app.waitForText(/Showing 1-5 of 5 trades/);

  const rowsShown = async () => (await app.findAll({ role: 'row', name: /XAUUSD/ })).length;
  /** Selects the trade's row by what the row shows, and waits for its detail panel. */
  const select = async (rowText, reason) => {
    await app.clickOn({ role: 'row', name: rowText });
    await app.waitForText(reason, { within: { name: 'Trade detail' } });
  };

  await t.test('the cumulative P&L of the closed trades is drawn', async () => {
    // 76.80, -45, +120 and +55 by close time: the curve rises, dips and rises again.
    const heading = await app.find({ role: 'heading', name: 'Cumulative P&L (filtered, 4 closed)' });
    const curve = await app.until('the cumulative curve drawn', () =>
      app.execute(
        `const path = arguments[0].closest('[aria-label="Cumulative P&L"]').querySelector('svg path[stroke="#00ff9f"]');
         if (!path) return null;
         const box = path.getBBox();
         return box.width > 0 ? { w: box.width, h: box.height } : null;`,
        [heading],
      ),
    );
    assert.ok(curve.w > 200 && curve.h > 20, JSON.stringify(curve));
    assert.match(await app.textOf({ name: 'Cumulative P&L' }), /\+\$206\.80/);
  });

  await t.test('the filters narrow the list and reset', async () => {
    await app.choose({ role: 'combobox', name: 'Outcome' }, 'Losses');
    await app.waitForText(/Showing 1-1 of 1 trades/);
    assert.equal(await rowsShown(), 1);
    await app.clickOn({ role: 'button', name: 'Reset filters' });
    await app.waitForText(/Showing 1-5 of 5 trades/);
    await app.typeInto({ role: 'textbox', name: 'Search trades' }, 'retest');
    await app.waitForText(/Showing 1-1 of 1 trades/);
    await app.clickOn({ role: 'button', name: 'Clear search' });
    await app.waitForText(/Showing 1-5 of 5 trades/);
    await app.choose({ role: 'combobox', name: 'Rules' }, 'Needs log');
    await app.waitForText(/Showing 1-1 of 1 trades/);
    await app.clickOn({ role: 'button', name: 'Reset filters' });
    await app.waitForText(/Showing 1-5 of 5 trades/);
  });

  await t.test('a selected row shows its detail; typed notes land in trades.csv', async () => {
    await select(/-\$45\.00/, /Chased the move after the news/);
    const detail = await app.textOf({ name: 'Trade detail' });
    assert.match(detail, /XAUUSD SHORT/);
    assert.match(detail, /Re-entered right after a stop/);
    assert.match(await app.url(), /\/trades\/\?id=t-loss$/);

    await app.typeInto({ role: 'textbox', name: 'Trade notes' }, 'Chased, "2nd" try,\nno plan');
    await app.typeInto({ role: 'textbox', name: 'Max adverse price (optional)' }, '2041.5');
    const row = await app.until('the notes in trades.csv', async () => {
      const r = stored('t-loss');
      return r.notes && r.max_adverse_price !== null ? r : null;
    });
    assert.equal(row.notes, 'Chased, "2nd" try,\nno plan');
    assert.equal(row.max_adverse_price, 2041.5);
    assert.equal(row.entry_reason, 'Chased the move after the news', 'the reason stays as it was');
  });

  await t.test('Close & Log closes the open trade with its log', async () => {
    await select(/2,050\.00 → —/, /London breakout long/);
    await app.clickOn({ role: 'button', name: 'Close & Log this trade' });
    const dialog = { role: 'dialog', name: 'Close & Log Trade' };
    await app.find(dialog);
    await app.typeInto({ role: 'textbox', name: 'Exit Price', within: dialog }, '2058');
    await app.typeInto({ role: 'textbox', name: /^Net P&L/, within: dialog }, '79.3');
    await app.typeInto({ role: 'textbox', name: 'Fees (commission + swap)', within: dialog }, '0.7');
    await app.clickOn({ role: 'button', name: 'YES · FULL PLAN', within: dialog });
    await app.typeInto({ role: 'textbox', name: 'How did I get this win?', within: dialog }, 'Held to plan.');
    await app.clickOn({ role: 'button', name: 'Close & Log Trade', within: dialog });
    await app.waitForText(/Trade closed and logged/i);

    const row = stored('t-open');
    assert.equal(row.status, 'closed');
    assert.equal(row.exit, 2058);
    assert.equal(row.pnl_usd, 79.3);
    assert.equal(row.fees, 0.7);
    assert.equal(row.result, 'win');
    assert.equal(row.r_multiple, 1.6);
    assert.equal(row.followed_rules, true);
    assert.equal(row.reflection, 'Held to plan.');
    assert.ok(Date.parse(row.close_time) > Date.parse(row.open_time));
    assert.equal(await app.has(dialog), false, 'the dialog is gone');
  });

  await t.test('an imported trade gets its log completed and locked', async () => {
    await select(/NEEDS LOG/i, /Imported: complete the log/i);
    await app.clickOn({ role: 'button', name: 'Imported: complete the log' });
    const dialog = { role: 'dialog', name: 'Complete Imported Trade' };
    await app.find(dialog);
    await app.typeInto({ role: 'textbox', name: 'Reason for entry', within: dialog }, 'Asia high reclaim');
    await app.typeInto({ role: 'textbox', name: 'Stop loss (optional)', within: dialog }, '2005');
    await app.clickOn({ role: 'button', name: 'YES · FULL PLAN', within: dialog });
    await app.typeInto({ role: 'textbox', name: /required$/, within: dialog }, 'Good patience.');
    await app.clickOn({ role: 'button', name: 'Complete log', within: dialog });
    await app.waitForText(/Log completed/i);

    const row = stored('t-import');
    assert.equal(row.needs_reflection, false);
    assert.equal(row.reason_pending, false);
    assert.equal(row.entry_reason, 'Asia high reclaim');
    assert.equal(row.stop, 2005);
    assert.equal(row.r_multiple, 1.1);
    assert.equal(row.reflection, 'Good patience.');
    assert.equal(row.followed_rules, true);
    assert.equal(row.pnl_usd, 55, 'the imported figures stay');
  });

  await t.test('Edit corrects the size and the P&L of a closed trade', async () => {
    await select(/\+\$120\.00/, /Range low retest/);
    await app.clickOn({ role: 'button', name: 'Edit', within: { name: 'Trade detail' } });
    const dialog = { role: 'dialog', name: 'Edit Trade' };
    await app.find(dialog);
    await app.typeInto({ role: 'textbox', name: 'Lots', within: dialog }, '0.25');
    await app.typeInto({ role: 'textbox', name: 'Exit', within: dialog }, '2048');
    await app.typeInto({ role: 'textbox', name: /^Net P&L/, within: dialog }, '199.5');
    await app.clickOn({ role: 'button', name: 'Save changes', within: dialog });
    await app.waitForText(/Trade corrected/i);

    const row = stored('t-edit');
    assert.equal(row.lots, 0.25);
    assert.equal(row.exit, 2048);
    assert.equal(row.pnl_usd, 199.5);
    assert.equal(row.r_multiple, 2);
    assert.equal(row.entry_reason, 'Range low retest', 'the reason stays locked');
    assert.equal(row.open_time, trades[2].open_time, 'an untouched open time keeps its seconds');
  });
});
