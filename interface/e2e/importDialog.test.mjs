// The CSV import dialog over realistic exports of other platforms: MetaTrader-style
// semicolons, day-first dates and decimal commas; a TradeLocker-style history with
// quoted thousands and a trade already in the account.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { startSuite } from './support/journal.mjs';
import { largeExport } from './support/largeExport.mjs';

const fixtures = path.join(path.dirname(fileURLToPath(import.meta.url)), 'fixtures', 'import');
const MT5 = path.join(fixtures, 'mt5-positions-semicolon.csv');
const TL = path.join(fixtures, 'tradelocker-history.csv');
const HEADER_ONLY = path.join(fixtures, 'header-only.csv');
const PARTIAL_CLOSES = path.join(fixtures, 'mt5-partial-closes.csv');

let suite;
before(async () => {
  suite = await startSuite();
});
after(async () => {
  await suite?.close();
});

function journalWith(kit, { currency = 'USD', trades = [] } = {}) {
  let n = 0;
  const journal = kit.starterJournal(() => `id-${++n}`);
  journal.settings.display_tz = 'Europe/Bucharest';
  journal.accounts.push(kit.testAccount('acc-1', { name: 'Challenge 10k', currency }));
  journal.accounts.push(kit.testAccount('acc-old', { name: 'Old one', archived: true }));
  journal.trades.push(...trades);
  return journal;
}

async function openSettings(options) {
  // The clock stands still: toasts stay until read on a busy machine, and no tour starts by itself.
  const opened = await suite.openJournal(options);
  await opened.page.clock.pauseAt(new Date(Date.parse('2024-03-05T12:00:00.000Z') + 5000));
  await opened.page.goto(suite.url('/settings/'));
  await opened.page.locator('#data').waitFor();
  return opened;
}

/** Waits for a toast of that kind whose text is exactly `text` (or matches it, for a pattern). */
async function expectToast(page, text, kind) {
  const toast = page.locator(`[data-toast-kind="${kind}"]`).filter({
    has: page.locator('span', {
      hasText: typeof text === 'string' ? new RegExp(`^${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`) : text,
    }),
  });
  await toast.first().waitFor();
  return (await toast.first().locator('span').last().textContent()).trim();
}

async function chooseFile(page, file) {
  await page.getByTestId('import-file').setInputFiles(file);
}

async function chipTexts(page) {
  const counts = page.getByTestId('import-counts');
  await counts.waitFor();
  return (await counts.locator('span').allTextContents()).map((t) => t.trim());
}

async function previewRows(page) {
  return page
    .locator('[role=dialog] tbody tr[data-index]')
    .evaluateAll((rows) => rows.map((r) => [...r.querySelectorAll('td')].map((td) => td.textContent.trim())));
}

describe('import dialog', () => {
  it('reads a MetaTrader export with semicolons, day-first dates and decimal commas; a re-import is all duplicates', async () => {
    const { page, context, errors } = await openSettings({ journal: journalWith(suite.kit) });
    await page.getByRole('button', { name: 'Import CSV' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByText('Import trades (CSV)').waitFor();
    // Only unarchived accounts are offered, the active one chosen.
    const options = await dialog.locator('select option').allTextContents();
    assert.deepEqual(options, ['[prop] Challenge 10k']);

    await chooseFile(page, MT5);
    await dialog.getByText('· 5 rows · 13 columns').waitFor();
    assert.equal(await dialog.getByLabel('Close time').inputValue(), '8'); // the second "Time" column
    assert.equal(await dialog.getByLabel('Close price').inputValue(), '9');
    await dialog.getByRole('button', { name: 'Preview' }).click();

    assert.deepEqual(await chipTexts(page), ['to import: 3', 'duplicate: 0', 'skipped: 1', 'error: 1']);
    await dialog.getByRole('columnheader', { name: 'Open (Bucharest)' }).waitFor();
    const rows = await previewRows(page);
    assert.deepEqual(
      rows.map((r) => r.slice(0, 4)),
      [
        ['2', 'ok', 'XAUUSD', 'BUY'],
        ['3', 'ok', 'XAUUSD', 'SELL'],
        ['4', 'skipped', '—', '—'],
        ['5', 'error', 'BTCUSD', '—'],
        ['6', 'ok', 'EURUSD', 'SELL'],
      ],
    );
    assert.deepEqual(rows[0].slice(4, 8), ['04 Mar, 10:01', '0.10', '2,010.50 → 2,015.50', '+$49.30']);
    assert.equal(rows[1][7], '-$41.75');
    assert.equal(rows[2][8], 'Not a buy/sell row (balance)');
    assert.equal(rows[3][8], 'Unknown symbol "BTCUSD"');
    assert.match(rows[4][8], /SL was at\/past entry/);
    await suite.shot(page, 'import-preview-mt5');

    await dialog.getByRole('button', { name: 'Import 3 trades' }).click();
    await expectToast(page, 'Imported 3 trades. Complete their logs from the Trades page.', 'ok');
    await dialog.waitFor({ state: 'detached' });

    const stored = await suite.storedTable(page, 'trades.csv');
    const imported = stored.filter((t) => t.source === 'import').sort((a, b) => a.open_time.localeCompare(b.open_time));
    assert.deepEqual(
      imported.map((t) => [
        t.external_id,
        t.direction,
        t.status,
        t.open_time,
        t.close_time,
        t.lots,
        t.entry,
        t.exit,
        t.fees,
        t.pnl_usd,
        t.stop,
      ]),
      [
        [
          '5001',
          'long',
          'closed',
          '2024-03-04T08:01:05.000Z',
          '2024-03-04T09:15:00.000Z',
          0.1,
          2010.5,
          2015.5,
          0.7,
          49.3,
          2005,
        ],
        [
          '5002',
          'short',
          'closed',
          '2024-03-05T07:30:00.000Z',
          '2024-03-05T08:00:00.000Z',
          0.2,
          2030,
          2032,
          1.75,
          -41.75,
          2035,
        ],
        [
          '5004',
          'short',
          'closed',
          '2024-03-05T10:00:00.000Z',
          '2024-03-05T11:00:00.000Z',
          1,
          1.085,
          1.083,
          7,
          193,
          null,
        ],
      ],
    );
    for (const t of imported) {
      assert.equal(t.account_id, 'acc-1');
      assert.equal(t.needs_reflection, true);
      assert.equal(t.reason_pending, true);
      assert.equal(
        t.entry_reason,
        'Imported from mt5-positions-semicolon.csv. Write the entry reason when completing the log.',
      );
    }

    // The same file again: every row imported before is a duplicate, nothing to import.
    await page.getByRole('button', { name: 'Import CSV' }).click();
    await chooseFile(page, MT5);
    await dialog.getByRole('button', { name: 'Preview' }).click();
    assert.deepEqual(await chipTexts(page), ['to import: 0', 'duplicate: 3', 'skipped: 1', 'error: 1']);
    assert.equal(await dialog.getByRole('button', { name: 'Import 0 trades' }).isDisabled(), true);
    assert.equal((await previewRows(page))[0][8], 'Already in this account');
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('refuses a file with only a header, and asks for unmapped required columns', async () => {
    const { page, context } = await openSettings({ journal: journalWith(suite.kit) });
    await page.getByRole('button', { name: 'Import CSV' }).click();
    const dialog = page.getByRole('dialog');
    await chooseFile(page, HEADER_ONLY);
    await expectToast(page, 'That file has no rows', 'err');
    await dialog.getByText('Drop a CSV here or click to choose').waitFor();

    await chooseFile(page, MT5);
    await dialog.getByLabel('Close price').selectOption('');
    await dialog.getByText('Map: Close price').waitFor();
    assert.equal(await dialog.getByRole('button', { name: 'Preview' }).isDisabled(), true);
    await suite.shot(page, 'import-mapping');

    // Month-first reading changes the times the preview shows.
    await dialog.getByLabel('Close price').selectOption('9');
    await dialog.getByRole('switch', { name: /Slash dates are day first/ }).click();
    await dialog.getByRole('button', { name: 'Preview' }).click();
    const rows = await previewRows(page);
    assert.equal(rows[0][4], '03 Apr, 10:01');
    await context.close();
  });

  it('refuses a file that is no text and stays on step 1; an export in UTF-16 with its byte-order mark reads', async () => {
    const { page, context, errors } = await openSettings({ journal: journalWith(suite.kit) });
    await page.getByRole('button', { name: 'Import CSV' }).click();
    const dialog = page.getByRole('dialog');
    // A PNG image renamed .csv.
    const png = Buffer.from(
      'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
      'base64',
    );
    await chooseFile(page, { name: 'chart.csv', mimeType: 'text/csv', buffer: png });
    await expectToast(page, 'This file is not a CSV text file.', 'err');
    await dialog.getByText('Drop a CSV here or click to choose').waitFor();
    assert.equal(await dialog.getByRole('img', { name: 'Step 1 of 3' }).count(), 1);

    const utf16 = Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(await readFile(MT5, 'utf8'), 'utf16le')]);
    await chooseFile(page, { name: 'mt5-utf16.csv', mimeType: 'text/csv', buffer: utf16 });
    await dialog.getByText('· 5 rows · 13 columns').waitFor();
    assert.equal(await dialog.getByLabel('Close price').inputValue(), '9');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('marks a trade already in the account and a row repeated in the file as duplicates; one row says "trade"', async () => {
    const { kit } = suite;
    const existing = kit.testTrade('t-7002', {
      account_id: 'acc-1',
      instrument_id: 'id-2',
      external_id: '7002',
      direction: 'short',
      open_time: '2024-03-04T16:00:00.000Z',
      close_time: '2024-03-04T17:30:00.000Z',
      entry: 1.09,
      exit: 1.089,
      lots: 1,
      pnl_usd: 93,
      status: 'closed',
    });
    const { page, context } = await openSettings({
      journal: journalWith(kit, { currency: 'EUR', trades: [existing] }),
    });
    await page.getByRole('button', { name: 'Import CSV' }).click();
    const dialog = page.getByRole('dialog');
    await chooseFile(page, TL);
    await dialog.getByLabel('Times in the file are in').selectOption('UTC');
    await dialog.getByRole('button', { name: 'Preview' }).click();
    assert.deepEqual(await chipTexts(page), ['to import: 1', 'duplicate: 2', 'skipped: 0', 'error: 0']);
    const rows = await previewRows(page);
    assert.deepEqual(
      rows.map((r) => [r[0], r[1], r[7], r[8]]),
      [
        ['2', 'ok', '+€246.50', ''],
        ['3', 'duplicate', '+€93.00', 'Already in this account'],
        ['4', 'duplicate', '+€246.50', 'Repeated earlier in this file'],
      ],
    );
    await dialog.getByRole('button', { name: 'Import 1 trade' }).click();
    await expectToast(page, 'Imported 1 trade. Complete their logs from the Trades page.', 'ok');
    const stored = await suite.storedTable(page, 'trades.csv');
    assert.deepEqual(
      stored.filter((t) => t.source === 'import').map((t) => [t.external_id, t.open_time, t.pnl_usd, t.fees, t.stop]),
      [['7001', '2024-03-04T14:00:00.000Z', 246.5, 3.5, 2095]],
    );
    await context.close();
  });

  it('finds a trade logged by hand in the statement, though the statement closes it minutes later at another price', async () => {
    const { page, context, errors } = await openSettings({ journal: journalWith(suite.kit) });
    // Logged by hand during the day: the close typed three minutes before the broker's, 30 cents off.
    await page.locator('header').getByRole('button', { name: 'Past trade' }).click();
    const form = page.getByRole('dialog').filter({ has: page.getByRole('heading', { name: 'Log Past Trade' }) });
    const instrument = form.getByLabel('Instrument / direction');
    await instrument.selectOption(await instrument.locator('option', { hasText: 'XAUUSD' }).getAttribute('value'));
    await form.getByLabel(/^Open time/).fill('2024-03-04T10:01');
    await form.getByLabel(/^Close time/).fill('2024-03-04T11:12');
    await form.getByLabel('Entry', { exact: true }).fill('2010.5');
    await form.getByLabel('Stop', { exact: true }).fill('2005');
    await form.getByLabel('Exit', { exact: true }).fill('2015.2');
    await form.getByLabel('Lots', { exact: true }).fill('0.1');
    await form.getByLabel('Fees $').fill('0.7');
    await form.getByLabel(/^Net P&L/).fill('47.30');
    await form.getByLabel(/^Reason for entry/).fill('Sweep and BOS');
    await form.getByRole('button', { name: 'YES', exact: true }).click();
    await form
      .getByLabel(/· required$/)
      .last()
      .fill('Patient');
    await form.getByRole('button', { name: /Save trade/ }).click();
    await expectToast(page, 'Past trade logged (+$47.30).', 'ok');
    await form.waitFor({ state: 'detached' });

    // The evening's statement holds it (line 2), closed at 11:15 at 2,015.50.
    await page.getByRole('button', { name: 'Import CSV' }).click();
    const dialog = page.getByRole('dialog');
    await chooseFile(page, MT5);
    await dialog.getByRole('button', { name: 'Preview' }).click();
    assert.deepEqual(await chipTexts(page), ['to import: 2', 'duplicate: 1', 'skipped: 1', 'error: 1']);
    const [line2] = await previewRows(page);
    assert.deepEqual(
      [line2[0], line2[1], line2[6], line2[8]],
      ['2', 'duplicate', '2,010.50 → 2,015.50', 'Already in this account'],
    );
    await dialog.getByRole('button', { name: 'Import 2 trades' }).click();
    await expectToast(page, 'Imported 2 trades. Complete their logs from the Trades page.', 'ok');

    const stored = await suite.storedTable(page, 'trades.csv');
    const held = stored.filter((t) => t.open_time.startsWith('2024-03-04T08:01'));
    assert.deepEqual(
      held.map((t) => [t.source, t.close_time, t.exit]),
      [['manual', '2024-03-04T09:12:00.000Z', 2015.2]],
    );
    assert.equal(stored.length, 3);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('imports every part of a partly closed position and every grid position; a second import finds them all', async () => {
    const { page, context } = await openSettings({ journal: journalWith(suite.kit) });
    await page.getByRole('button', { name: 'Import CSV' }).click();
    const dialog = page.getByRole('dialog');
    await chooseFile(page, PARTIAL_CLOSES);
    await dialog.getByRole('button', { name: 'Preview' }).click();
    assert.deepEqual(await chipTexts(page), ['to import: 5', 'duplicate: 1', 'skipped: 0', 'error: 0']);
    assert.deepEqual((await previewRows(page)).at(-1).slice(0, 2), ['7', 'duplicate']);
    assert.equal((await previewRows(page)).at(-1)[8], 'Repeated earlier in this file');
    await dialog.getByRole('button', { name: 'Import 5 trades' }).click();
    await expectToast(page, 'Imported 5 trades. Complete their logs from the Trades page.', 'ok');
    const stored = await suite.storedTable(page, 'trades.csv');
    assert.deepEqual(stored.map((t) => [t.external_id, t.close_time]).sort(), [
      ['8801', '2024-03-04T08:20:00.000Z'],
      ['8801', '2024-03-04T09:02:30.000Z'],
      ['8802', '2024-03-04T08:20:00.000Z'],
      ['8803', '2024-03-04T10:40:10.000Z'],
      ['8810', '2024-03-05T08:15:00.000Z'],
    ]);

    await page.getByRole('button', { name: 'Import CSV' }).click();
    await chooseFile(page, PARTIAL_CLOSES);
    await dialog.getByRole('button', { name: 'Preview' }).click();
    assert.deepEqual(await chipTexts(page), ['to import: 0', 'duplicate: 6', 'skipped: 0', 'error: 0']);
    assert.deepEqual(
      (await previewRows(page)).map((r) => r[8]),
      Array(6).fill('Already in this account'),
    );
    await context.close();
  });

  it('after a failed save the preview shows the kept rows as duplicates, so a retry stores nothing twice', async () => {
    const { page, context } = await openSettings({ journal: journalWith(suite.kit) });
    await page.getByRole('button', { name: 'Import CSV' }).click();
    const dialog = page.getByRole('dialog');
    await chooseFile(page, MT5);
    await dialog.getByRole('button', { name: 'Preview' }).click();
    await chipTexts(page);
    await page.evaluate(() => {
      const original = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (key === 'fh_local:trades.csv') throw new DOMException('quota', 'QuotaExceededError');
        return original.call(this, key, value);
      };
    });
    await dialog.getByRole('button', { name: 'Import 3 trades' }).click();
    await expectToast(page, /trades\.csv: browser storage is full/, 'err');
    assert.deepEqual(await chipTexts(page), ['to import: 0', 'duplicate: 3', 'skipped: 1', 'error: 1']);
    await dialog.getByRole('heading', { name: 'Import trades (CSV)' }).waitFor();
    await context.close();
  });

  it('shows a 5,000-row file a window of rows at a time, readable, with the unknown symbol named once', async () => {
    const file = await largeExportFile();
    const { page, context, errors } = await openSettings({ journal: journalWith(suite.kit) });
    await page.getByRole('button', { name: 'Import CSV' }).click();
    const dialog = page.getByRole('dialog');
    await chooseFile(page, file);
    await dialog.getByText(`· ${LARGE_ROWS} rows · 13 columns`).waitFor();
    // The rows are checked a slice at a time and drawn frame by frame: time runs from here on.
    await page.clock.resume();
    await dialog.getByRole('button', { name: 'Preview' }).click();

    assert.deepEqual(await chipTexts(page), [
      `to import: ${LARGE.ok}`,
      `duplicate: ${LARGE.duplicate}`,
      `skipped: ${LARGE.skipped}`,
      `error: ${LARGE.error}`,
    ]);
    await dialog.getByRole('button', { name: `Import ${LARGE.ok} trades` }).waitFor();
    // The repeated row error is summed up once, with where instruments are added.
    assert.equal(
      (await dialog.getByRole('note').locator('span:not([aria-hidden])').textContent()).trim(),
      `Unknown symbol "BTCUSD" on ${LARGE.error} rows. Add the instrument under Settings → Instruments, then import this file again.`,
    );

    const box = dialog.getByRole('region', { name: 'Rows of the file' });
    const drawn = async () => (await previewRows(page)).map((r) => Number(r[0]));
    const first = await drawn();
    assert.equal(first[0], 2);
    assert.ok(first.length < 60, `only a window of rows is drawn, not ${first.length}`);
    assert.equal(await box.locator('table').getAttribute('aria-rowcount'), String(LARGE_ROWS + 1));

    // The statuses read right: chips and the rows that will not be imported meet AA contrast,
    // and the Net P&L never runs into the notes.
    const lineOf = (n) => box.locator(`tbody tr[data-index="${n - 2}"]`);
    for (const chip of await dialog.getByTestId('import-counts').locator('span').all()) {
      assert.ok((await contrastOf(chip)) >= 4.5, `${await chip.textContent()}: ${await contrastOf(chip)}`);
    }
    const skippedLine = LARGE.lines.skipped[0];
    await scrollToLine(box, skippedLine);
    const skipped = await cellsOf(lineOf(skippedLine));
    assert.deepEqual(skipped.slice(1, 4), ['skipped', '—', '—']);
    assert.equal(skipped[8], 'Not a buy/sell row (balance)');
    for (const cell of await lineOf(skippedLine).locator('td').all()) {
      if ((await cell.textContent()).trim() === '') continue;
      assert.ok((await contrastOf(cell)) >= 4.5, `skipped row: ${await cell.textContent()}`);
    }
    const repeatLine = LARGE.lines.duplicate[0];
    await scrollToLine(box, repeatLine);
    const repeat = await cellsOf(lineOf(repeatLine));
    assert.deepEqual([repeat[1], repeat[8]], ['duplicate', 'Repeated earlier in this file · No stop loss: R unknown']);
    assert.match(repeat[7], /^[+-]\$\d/);
    const gap = await lineOf(repeatLine).evaluate((row) => {
      const textBox = (cell) => {
        const range = document.createRange();
        range.selectNodeContents(cell);
        return range.getBoundingClientRect();
      };
      return textBox(row.cells[8]).left - textBox(row.cells[7]).right;
    });
    assert.ok(gap >= 12, `Net P&L and Notes are ${gap}px apart`);
    await suite.shot(page, 'import-preview-5000');

    // The keyboard reaches the rows: End in the focused box shows the last lines, still a window.
    await box.focus();
    await page.keyboard.press('End');
    await lineOf(LARGE_ROWS + 1).waitFor();
    const last = await drawn();
    assert.equal(last.at(-1), LARGE_ROWS + 1);
    assert.ok(last.length < 60 && !last.includes(2), `the window moved: ${last.length} rows from ${last[0]}`);
    await scrollToLine(box, LARGE.lines.error.at(-1));
    const error = await cellsOf(lineOf(LARGE.lines.error.at(-1)));
    assert.deepEqual([error[1], error[2], error[8]], ['error', 'BTCUSD', 'Unknown symbol "BTCUSD"']);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

const LARGE_ROWS = 5000;
const { text: LARGE_TEXT, counts: LARGE } = largeExport(LARGE_ROWS);

async function largeExportFile() {
  const file = path.join(await mkdtemp(path.join(os.tmpdir(), 'quillary-import-')), 'history-5000.csv');
  await writeFile(file, LARGE_TEXT);
  return file;
}

/**
 * Scrolls the preview until the row of `line` is drawn. A row on one line is 28 px; one whose
 * notes wrap is taller and pushes the rows after it down, so the aim is taken again from a
 * drawn row, as often as it takes.
 */
async function scrollToLine(box, line) {
  await box.evaluate(async (el, index) => {
    const frames = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    el.scrollTop = Math.max(0, index * 28 - el.clientHeight / 2);
    for (let tries = 0; tries < 50 && !el.querySelector(`tbody tr[data-index="${index}"]`); tries++) {
      await frames();
      const drawn = [...el.querySelectorAll('tbody tr[data-index]')];
      if (drawn.length === 0) continue;
      const near = drawn[drawn.length >> 1];
      const top = near.offsetTop + (index - Number(near.dataset.index)) * 28;
      el.scrollTop = Math.max(0, top - el.clientHeight / 2);
    }
  }, line - 2);
  await box.locator(`tbody tr[data-index="${line - 2}"]`).waitFor();
}

async function cellsOf(row) {
  return row.locator('td').evaluateAll((cells) => cells.map((td) => td.textContent.trim()));
}

/**
 * The contrast of an element's text with what lies under it: its colour (with every ancestor's
 * opacity) over the backgrounds found walking up, a gradient counted as its first colour.
 */
async function contrastOf(locator) {
  return locator.evaluate((el) => {
    const rgba = (text) => {
      const [r, g, b, a = 1] = text.match(/[\d.]+/g).map(Number);
      return [r, g, b, a];
    };
    const over = (top, under) => top.slice(0, 3).map((c, i) => c * top[3] + under[i] * (1 - top[3]));
    const layers = [];
    let opacity = 1;
    for (let node = el; node; node = node.parentElement) {
      const style = getComputedStyle(node);
      opacity *= Number(style.opacity);
      const gradient = style.backgroundImage.match(/rgba?\([^)]*\)/);
      if (gradient) layers.push(rgba(gradient[0]));
      layers.push(rgba(style.backgroundColor));
      if (layers.at(-1)[3] === 1 || (gradient && rgba(gradient[0])[3] === 1)) break;
    }
    let under = [0, 0, 0];
    for (const layer of layers.reverse()) under = over(layer, under);
    const text = rgba(getComputedStyle(el).color);
    const fore = over([...text.slice(0, 3), text[3] * opacity], under);
    const lum = (rgb) => {
      const [r, g, b] = rgb.map((c) => {
        const s = c / 255;
        return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const [hi, lo] = [lum(fore), lum(under)].sort((a, b) => b - a);
    return (hi + 0.05) / (lo + 0.05);
  });
}
