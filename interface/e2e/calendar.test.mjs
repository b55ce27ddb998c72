// Calendar page over seeded journals with a fixed clock: the trading-day cut, weekend columns,
// breakeven tint, keyboard use and the daily notes as stored.
// Run: node --test e2e/calendar.test.mjs   (after `npm run build`)
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { sequentialIds, startSuite } from './support/journal.mjs';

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

/** A New York account cut at 17:00, with trades around the cut and a breakeven-ish day. */
function nyJournal() {
  const { kit } = suite;
  const journal = kit.starterJournal(sequentialIds());
  journal.instruments = [kit.testInstrument('ins-1', 'XAUUSD'), kit.testInstrument('ins-2', 'EURUSD')];
  journal.accounts = [
    kit.testAccount('acc-1', {
      name: 'NY 50k',
      day_reset_time: '17:00',
      day_reset_tz: 'America/New_York',
      best_day_pct: null,
    }),
  ];
  journal.settings = { ...journal.settings, active_account_id: 'acc-1', display_tz: 'America/New_York' };
  const closed = (id, close, pnl, extra = {}) =>
    kit.testTrade(id, {
      open_time: new Date(Date.parse(close) - 30 * 60_000).toISOString(),
      close_time: close,
      pnl_usd: pnl,
      result: pnl > 0.5 ? 'win' : pnl < -0.5 ? 'loss' : 'breakeven',
      r_multiple: pnl > 0 ? 1 : pnl < 0 ? -1 : 0,
      ...extra,
    });
  journal.trades = [
    // 18:00 New York on Tue 5 March: after the 17:00 cut, so Wed 6 March.
    closed('after-cut', '2024-03-05T23:00:00.000Z', 120),
    // 16:00 New York on Tue 5 March: Tue 5 March.
    closed('before-cut', '2024-03-05T21:00:00.000Z', -45.5, { followed_rules: false, mistake_tags: ['fomo'] }),
    // Thu 7 March: a day of +0.30, tinted green but a breakeven day.
    closed('small', '2024-03-07T15:00:00.000Z', 0.3),
    // Mon 4 March: exactly 0, no tint.
    closed('flat', '2024-03-04T15:00:00.000Z', 0),
    // Sat 10 February: February shows weekend columns, March does not.
    closed('saturday', '2024-02-10T15:00:00.000Z', 80, { instrument_id: 'ins-2' }),
  ];
  return journal;
}

async function openCalendar(journal, options = {}) {
  const opened = await suite.openJournal({
    journal,
    now: NOW,
    timezoneId: 'America/New_York',
    ...options,
    contextOptions: STILL,
  });
  await opened.page.goto(suite.url('/calendar/'));
  await opened.page.getByRole('grid', { name: 'Month of trading days' }).waitFor();
  return opened;
}

const day = (page, key) => page.locator(`[data-day="${key}"]`);

describe('calendar month', () => {
  it('cuts days at 17:00 New York, tints by result and shows weekends only when needed', async () => {
    const { page, errors } = await openCalendar(nyJournal());
    await assert.doesNotReject(page.getByRole('heading', { name: /MARCH\s+2024/ }).waitFor());
    // The trade closed at 18:00 New York counts on the next day.
    assert.match(await day(page, '2024-03-06').innerText(), /\+\$120\.00/);
    assert.match(await day(page, '2024-03-05').innerText(), /-\$45\.50/);
    assert.match(await day(page, '2024-03-05').innerText(), /BREACH/);
    // Five columns in March (no weekend result), WEEK TOTAL last.
    const headers = await page.getByRole('columnheader').allInnerTexts();
    assert.deepEqual(headers, ['MON', 'TUE', 'WED', 'THU', 'FRI', 'WEEK TOTAL']);
    // A day of exactly 0 has no heat colour; +0.30 is tinted green yet counts as breakeven.
    const background = (key) => day(page, key).evaluate((el) => el.style.background);
    assert.equal(await background('2024-03-04'), '');
    assert.match(await background('2024-03-07'), /rgba\(0, 255, 159/);
    const tiles = page.locator('[data-tour="calendar-stats"]');
    assert.match(await tiles.innerText(), /1W \/ 1L/);
    assert.match(await tiles.innerText(), /2 breakeven days/);
    // Week 2 (4–8 March): 120 − 45.50 + 0.30 + 0 = 74.80.
    assert.match(await page.locator('[data-week="2"]').innerText(), /\+\$74\.80/);
    await suite.shot(page, 'calendar-month');

    await page.getByRole('button', { name: 'Previous month' }).click();
    await page.getByRole('heading', { name: /FEBRUARY\s+2024/ }).waitFor();
    assert.deepEqual(await page.getByRole('columnheader').allInnerTexts(), [
      'MON',
      'TUE',
      'WED',
      'THU',
      'FRI',
      'SAT',
      'SUN',
      'WEEK TOTAL',
    ]);
    // The asset filter leaves February without its only (EURUSD) trade: five columns again.
    await page.getByLabel('Asset:').selectOption({ label: 'XAUUSD' });
    assert.deepEqual(await page.getByRole('columnheader').allInnerTexts(), [
      'MON',
      'TUE',
      'WED',
      'THU',
      'FRI',
      'WEEK TOTAL',
    ]);
    assert.deepEqual(errors, []);
  });

  it('is usable with the keyboard: arrows move the day, Enter opens its dossier', async () => {
    const { page } = await openCalendar(nyJournal());
    // Today (Fri 8 March) is selected and is the grid's tab stop.
    await day(page, '2024-03-08').focus();
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    assert.equal(await page.evaluate(() => document.activeElement?.dataset.day), '2024-03-06');
    await page.keyboard.press('Enter');
    const dossier = page.getByRole('region', { name: 'Day dossier' });
    await dossier.getByRole('heading', { name: /WEDNESDAY, 06 MARCH 2024/i }).waitFor();
    assert.match(await dossier.innerText(), /Trades \(1\)/i);
    // Left from Monday skips the hidden weekend to Friday the 1st, then leaves for February.
    for (const expected of ['2024-03-05', '2024-03-04', '2024-03-01']) {
      await page.keyboard.press('ArrowLeft');
      assert.equal(await page.evaluate(() => document.activeElement?.dataset.day), expected);
    }
    await page.keyboard.press('ArrowLeft');
    await page.getByRole('heading', { name: /FEBRUARY\s+2024/ }).waitFor();
    assert.equal(await page.evaluate(() => document.activeElement?.dataset.day), '2024-02-29');
  });

  it('year heatmap: a zero day is amber, picking a day opens it in the month', async () => {
    const { page } = await openCalendar(nyJournal());
    await page.getByRole('tab', { name: /Heatmap/ }).click();
    const flat = page.getByRole('button', { name: /Mon, 04 Mar 2024 · \$0\.00 · 1 trade$/ });
    assert.equal(await flat.evaluate((el) => el.style.background), 'rgba(255, 157, 0, 0.55)');
    await suite.shot(page, 'calendar-heatmap');
    await page.getByRole('button', { name: /Sat, 10 Feb 2024/ }).click();
    await page.getByRole('heading', { name: /FEBRUARY\s+2024/ }).waitFor();
    assert.equal(await day(page, '2024-02-10').getAttribute('aria-pressed'), 'true');
  });
});

describe('daily notes', () => {
  it('saves trimmed notes, clears them to nulls; Cancel keeps the typed text unsaved until the day changes', async () => {
    const { page } = await openCalendar(nyJournal());
    await day(page, '2024-03-06').click();
    const dossier = page.getByRole('region', { name: 'Day dossier' });
    await dossier.getByRole('button', { name: 'Edit Notes' }).click();
    await dossier.getByLabel('Pre-session plan').fill('  Wait for London sweep  ');
    await dossier.getByLabel('Post-session review').fill('Followed the plan');
    await dossier.getByRole('button', { name: 'Save notes' }).click();
    await page.getByText('Daily notes saved').waitFor();
    await page.clock.runFor(4000);
    let rows = await suite.storedTable(page, 'daily_notes.csv');
    assert.equal(rows.length, 1);
    assert.deepEqual(
      [rows[0].account_id, rows[0].trading_day, rows[0].pre_session_plan, rows[0].post_session_review],
      ['acc-1', '2024-03-06', 'Wait for London sweep', 'Followed the plan'],
    );
    assert.match(await day(page, '2024-03-06').locator('.sr-only').textContent(), /daily note/);
    await suite.shot(page, 'calendar-notes');

    // Cancel only leaves edit mode: the typed text stays shown, unsaved, until another day is picked.
    await dossier.getByRole('button', { name: 'Edit Notes' }).click();
    await dossier.getByLabel('Pre-session plan').fill('scribble');
    await dossier.getByRole('button', { name: 'Cancel' }).click();
    assert.match(await dossier.innerText(), /scribble/);
    assert.doesNotMatch(await dossier.innerText(), /Wait for London sweep/);
    assert.equal((await suite.storedTable(page, 'daily_notes.csv'))[0].pre_session_plan, 'Wait for London sweep');
    await day(page, '2024-03-05').click();
    await day(page, '2024-03-06').click();
    assert.match(await dossier.innerText(), /Wait for London sweep/);
    assert.doesNotMatch(await dossier.innerText(), /scribble/);

    // Both texts blank: stored as nulls, the day loses its note icon.
    await dossier.getByRole('button', { name: 'Edit Notes' }).click();
    await dossier.getByLabel('Pre-session plan').fill('   ');
    await dossier.getByLabel('Post-session review').fill('');
    await dossier.getByRole('button', { name: 'Save notes' }).click();
    await dossier.getByRole('button', { name: 'Edit Notes' }).waitFor();
    rows = await suite.storedTable(page, 'daily_notes.csv');
    assert.equal(rows.length, 1);
    assert.equal(rows[0].pre_session_plan, null);
    assert.equal(rows[0].post_session_review, null);
    await page.waitForFunction(
      () => !document.querySelector('[data-day="2024-03-06"] .sr-only')?.textContent?.includes('daily note'),
    );
  });
});
