// The settings page over seeded journals: each section's main path and its refusals,
// what is shown and what was stored.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, it } from 'node:test';
import { startSuite } from './support/journal.mjs';
import { answerQuestion, watchEngineDialogs } from './support/questions.mjs';

let suite;
before(async () => {
  suite = await startSuite();
});
after(async () => {
  await suite?.close();
});

const NOW = '2024-03-05T12:00:00.000Z';

/** Starter journal (XAUUSD id-1, EURUSD id-2, seven categories) with one prop account and one gold trade. */
function seeded(kit, { trades = true } = {}) {
  let n = 0;
  const journal = kit.starterJournal(() => `id-${++n}`);
  journal.settings.display_tz = 'Europe/Bucharest';
  journal.accounts.push(kit.testAccount('acc-1', { name: 'Challenge 10k' }));
  if (trades) {
    journal.trades.push(
      kit.testTrade('t-1', {
        account_id: 'acc-1',
        instrument_id: 'id-1',
        status: 'closed',
        entry: 2000,
        exit: 2010,
        lots: 0.1,
        pnl_usd: 100,
        close_time: '2024-03-04T10:30:00.000Z',
      }),
    );
  }
  return journal;
}

async function openSettings(journal, options = {}) {
  // The clock stands still: toasts stay until read on a busy machine, and no tour starts by itself.
  const opened = await suite.openJournal({ journal, now: NOW, ...options });
  opened.engineDialogs = watchEngineDialogs(opened.page);
  await opened.page.clock.pauseAt(new Date(Date.parse(NOW) + 5000));
  await opened.page.goto(suite.url('/settings/'));
  await opened.page.locator('#auth').waitFor();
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

describe('settings page', () => {
  it('lists ten sections in order, each link leading to its anchor', async () => {
    const { page, context, errors } = await openSettings(seeded(suite.kit));
    const nav = page.getByRole('navigation', { name: 'Settings sections' });
    const links = nav.getByRole('link');
    assert.deepEqual(
      (await links.allTextContents()).map((t) => t.replace(/^\S+?(?=[A-Z])/, '').trim()),
      [
        'Personal settings',
        'Accounts & rules',
        'Instruments',
        'Broker connections',
        'Session windows',
        'Library categories',
        'Import / export',
        'Demo data',
        'Tutorials',
        'Sign in / out',
      ],
    );
    const hrefs = await links.evaluateAll((as) => as.map((a) => a.getAttribute('href')));
    assert.deepEqual(hrefs, [
      '#personal',
      '#accounts',
      '#instruments',
      '#brokers',
      '#sessions',
      '#categories',
      '#data',
      '#demo',
      '#tutorials',
      '#auth',
    ]);
    for (const href of hrefs) assert.equal(await page.locator(href).count(), 1, href);
    await suite.shot(page, 'settings-page');
    // Outside the desktop program the broker section explains why it cannot work.
    await page.locator('#brokers').getByText('Available in the desktop app').waitFor();
    // Tutorials: one row per tour, each playable; the tips can be shown again.
    const tutorials = page.locator('#tutorials');
    assert.equal(await tutorials.getByRole('button', { name: /^Play / }).count(), 9);
    await tutorials.getByText('Settings', { exact: true }).waitFor();
    await tutorials.getByRole('button', { name: 'Show all tips again' }).click();
    await expectToast(page, 'Tips will show again on each page', 'info');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('personal settings: setups, tags, checklist keys and the save refusal', async () => {
    const { page, context } = await openSettings(seeded(suite.kit));
    const section = page.locator('#personal');
    const save = section.getByRole('button', { name: 'Save', exact: true });
    assert.equal(await save.isDisabled(), true);

    const setup = section.getByLabel('New setup');
    await setup.fill('London breakout');
    await setup.press('Enter');
    await setup.fill('LONDON BREAKOUT');
    await setup.press('Enter');
    assert.equal(await setup.inputValue(), '');
    assert.equal(await section.getByRole('button', { name: 'Remove London breakout' }).count(), 1);

    for (const tag of ['oversized', 'off-setup', 'moved stop', 'revenge', 'early entry', 'other']) {
      await section.getByRole('button', { name: `Remove ${tag}` }).click();
    }
    const item = section.getByLabel('New checklist item');
    await item.fill('Risk ok!');
    await item.press('Enter');
    await item.fill('risk-ok');
    await section.getByRole('button', { name: 'Add item' }).click();
    // Built-in kinds cannot be removed.
    assert.equal(await section.getByRole('button', { name: 'Remove Higher-timeframe bias' }).isDisabled(), true);

    await section.getByLabel('Checklist item 3').fill('   ');
    await save.click();
    await expectToast(page, 'Every checklist item needs a name', 'err');
    await section.getByLabel('Checklist item 3').fill('  Setup matches  ');
    await save.click();
    await expectToast(page, 'Personal settings saved', 'ok');

    const settings = await suite.storedJson(page, 'settings.json');
    assert.deepEqual(settings.setups, ['London breakout']);
    assert.deepEqual(settings.mistake_tags, [
      'oversized',
      'off-setup',
      'moved stop',
      'revenge',
      'early entry',
      'other',
    ]);
    assert.deepEqual(
      settings.checklist_items.map((i) => [i.key, i.label, i.kind]),
      [
        ['h1_bias', 'Higher-timeframe bias', 'bias'],
        ['inside_session', 'Inside my session window', 'session'],
        ['setup_valid', 'Setup matches', 'check'],
        ['risk_ok', 'Risk within my plan', 'check'],
        ['risk_ok_2', 'Risk ok!', 'check'],
        ['risk_ok_2_2', 'risk-ok', 'check'],
      ],
    );
    await context.close();
  });

  it('accounts: create, refusals, archive, and delete only by the exact typed name', async () => {
    const { page, context, engineDialogs } = await openSettings(seeded(suite.kit));
    const section = page.locator('#accounts');
    await section.getByRole('button', { name: 'New account' }).click();
    const form = section.getByRole('group', { name: 'New account' });
    await form.getByLabel('Name').fill('FTMO 100K');
    await form.getByLabel('Max trades / day').fill('');
    await form.getByRole('button', { name: 'Create account' }).click();
    await expectToast(page, 'max trades per day is required', 'err');
    await form.getByLabel('Max trades / day').fill('2');
    for (const bad of ['930', '24:00']) {
      await form.getByLabel('Day reset time', { exact: true }).fill(bad);
      await form.getByRole('button', { name: 'Create account' }).click();
      await expectToast(page, 'Day reset time must be HH:MM', 'err');
    }
    await form.getByLabel('Day reset time', { exact: true }).fill('9:30');
    await form.getByLabel('Stop after N losses').fill('2.5');
    await form.getByLabel('Firm', { exact: true }).selectOption({ index: 1 });
    await form.getByRole('button', { name: 'Fill in these rules' }).click();
    assert.equal(await form.getByLabel('Name').inputValue(), 'FTMO 100K');
    assert.equal(await form.getByLabel('Max trades / day').inputValue(), '3'); // other edits are discarded
    await form.getByLabel('Day reset time', { exact: true }).fill('9:30');
    await form.getByLabel('Stop after N losses').fill('2.5');
    await form.getByLabel('Max trades / day').fill('2');
    await suite.shot(page, 'settings-account-form');
    await form.getByRole('button', { name: 'Create account' }).click();
    await expectToast(page, 'Account created', 'ok');

    let accounts = await suite.storedTable(page, 'accounts.csv');
    const created = accounts.find((a) => a.name === 'FTMO 100K');
    assert.ok(created);
    assert.equal(created.day_reset_time, '09:30');
    assert.equal(created.stop_after_losses, 3);
    assert.equal(created.max_trades_per_day, 2);
    assert.equal(created.type, 'prop');
    assert.ok(created.firm);

    const row = section.getByTestId('account-row').filter({ hasText: 'Challenge 10k' });
    await row.getByRole('button', { name: 'Archive' }).click();
    await row.getByRole('button', { name: 'Unarchive' }).waitFor();
    accounts = await suite.storedTable(page, 'accounts.csv');
    assert.equal(accounts.find((a) => a.id === 'acc-1').archived, true);

    // Only the name exactly as stored deletes: another letter case, or Cancel after the right name, keeps it.
    for (const answer of ['challenge 10k', false]) {
      await row.getByRole('button', { name: 'Delete Challenge 10k' }).click();
      if (answer === false) {
        const box = page.getByRole('dialog').getByRole('textbox');
        await box.fill('Challenge 10k');
      }
      assert.equal(
        await answerQuestion(page, answer),
        'Delete "Challenge 10k" and its 1 trades, notes and payouts permanently?\nType the account name to confirm.',
      );
      assert.equal((await suite.storedTable(page, 'accounts.csv')).length, 2);
    }
    await row.getByRole('button', { name: 'Delete Challenge 10k' }).click();
    await answerQuestion(page, 'Challenge 10k');
    await expectToast(page, 'Account deleted', 'info');
    assert.deepEqual(
      (await suite.storedTable(page, 'accounts.csv')).map((a) => a.name),
      ['FTMO 100K'],
    );
    assert.deepEqual(await suite.storedTable(page, 'trades.csv'), []);
    assert.deepEqual(engineDialogs, []);
    await context.close();
  });

  it('instruments: in-use guard, row checks, duplicate refusal and adding a preset', async () => {
    const { page, context } = await openSettings(seeded(suite.kit));
    const section = page.locator('#instruments');
    const gold = section.getByTestId('instrument-row').filter({ hasText: 'XAUUSD' });
    const euro = section.getByTestId('instrument-row').filter({ hasText: 'EURUSD' });
    await gold.getByText('1 trade', { exact: false }).waitFor();
    assert.match(await gold.textContent(), /· 1 trade(?!s)/);
    assert.match(await euro.textContent(), /· 0 trades/);
    assert.equal(await gold.getByRole('button', { name: 'Remove XAUUSD' }).isDisabled(), true);

    const cases = [
      ['XAUUSD lot step', '0', 'lot step must be above 0'],
      ['XAUUSD contract size', '-1', 'contract_size must be a number'],
      ['XAUUSD price decimals', '9', 'decimals must be 0-8'],
    ];
    for (const [label, value, message] of cases) {
      const input = gold.getByLabel(label);
      const before = await input.inputValue();
      await input.fill(value);
      await gold.getByRole('button', { name: 'Save' }).click();
      await expectToast(page, message, 'err');
      await input.fill(before);
    }
    await gold.getByLabel('XAUUSD typical spread').fill('0');
    await gold.getByRole('button', { name: 'Save' }).click();
    await expectToast(page, 'XAUUSD saved', 'ok');
    let instruments = await suite.storedTable(page, 'instruments.csv');
    assert.equal(instruments.find((i) => i.symbol === 'XAUUSD').typical_spread, 0);

    await section.getByRole('button', { name: 'Add instrument' }).click();
    const form = section.getByRole('group', { name: 'Add instrument' });
    await form.getByLabel('Symbol (as your platform names it)').fill('xauusd');
    await form.getByText('XAUUSD already exists').waitFor();
    assert.equal(await form.getByRole('button', { name: 'Add XAUUSD' }).isDisabled(), true);
    await form.getByLabel('Start from').selectOption({ label: 'Bitcoin (BTCUSD)' });
    await form.getByRole('button', { name: 'Add BTCUSD' }).click();
    await expectToast(page, 'BTCUSD added. It is now in every trade form.', 'ok');
    instruments = await suite.storedTable(page, 'instruments.csv');
    assert.deepEqual(
      instruments.map((i) => i.symbol),
      ['XAUUSD', 'EURUSD', 'BTCUSD'],
    );

    await euro.getByRole('button', { name: 'Remove EURUSD' }).click();
    await expectToast(page, 'EURUSD removed', 'info');
    assert.deepEqual(
      (await suite.storedTable(page, 'instruments.csv')).map((i) => i.symbol),
      ['XAUUSD', 'BTCUSD'],
    );
    await context.close();
  });

  it('session windows, categories and demo data', async () => {
    const { page, context, engineDialogs } = await openSettings(seeded(suite.kit, { trades: false }));
    const sessions = page.locator('#sessions');
    const saveWindows = sessions.getByRole('button', { name: 'Save windows' });
    assert.equal(await saveWindows.isDisabled(), true);
    await sessions.getByText('Today 10:00-14:00 Bucharest').waitFor(); // London 08:00-12:00 in March
    const london = sessions.getByRole('group', { name: 'London' });
    await london.getByLabel('Start').fill('');
    assert.equal(await saveWindows.isDisabled(), true);
    assert.equal(await sessions.getByText(/^Today/).count(), 0);
    await london.getByLabel('Start').fill('07:00');
    await saveWindows.click();
    await expectToast(page, 'Session windows saved', 'ok');
    const settings = await suite.storedJson(page, 'settings.json');
    assert.equal(settings.session_windows[1].start, '07:00');

    const categories = page.locator('#categories');
    const rows = categories.getByTestId('category-row');
    const first = await rows.first().getByRole('textbox').inputValue();
    const second = await rows.nth(1).getByRole('textbox').inputValue();
    assert.equal(await categories.getByRole('button', { name: `Move ${first} up` }).isDisabled(), true);
    await categories.getByRole('button', { name: `Move ${first} down` }).click();
    await rows
      .first()
      .getByRole('textbox')
      .and(page.locator(`[value="${second}"]`))
      .waitFor();
    const stored = await suite.storedTable(page, 'library_categories.csv');
    const order = (name) => stored.find((c) => c.name === name).sort_order;
    assert.deepEqual([order(first), order(second)], [2, 1]);
    // A blank name is ignored.
    await rows.first().getByRole('textbox').fill('   ');
    await rows.first().getByRole('textbox').blur();
    assert.ok((await suite.storedTable(page, 'library_categories.csv')).some((c) => c.name === second));
    await categories.getByLabel('New category').fill('Risk scripts');
    await categories.getByRole('button', { name: 'Add', exact: true }).click();
    await rows.filter({ has: page.locator('[value="Risk scripts"]') }).waitFor();
    const added = (await suite.storedTable(page, 'library_categories.csv')).find((c) => c.name === 'Risk scripts');
    assert.equal(added.sort_order, 8);
    // Deleting it asks first; Cancel keeps it.
    for (const answer of [false, true]) {
      await categories.getByRole('button', { name: 'Delete Risk scripts' }).click();
      assert.equal(
        await answerQuestion(page, answer),
        'Delete category "Risk scripts"? Its entries become uncategorized.',
      );
    }
    await rows.filter({ has: page.locator('[value="Risk scripts"]') }).waitFor({ state: 'detached' });
    const left = await suite.storedTable(page, 'library_categories.csv');
    assert.deepEqual(
      left.filter((c) => c.name === 'Risk scripts'),
      [],
    );
    assert.equal(left.length, 7);

    const demo = page.locator('#demo');
    await demo.getByText('No demo data loaded').waitFor();
    assert.equal(await demo.getByRole('button', { name: 'Clear demo data' }).isDisabled(), true);
    await demo.getByRole('button', { name: 'Load demo data' }).click();
    await expectToast(page, 'Demo data loaded', 'ok');
    const count = (await suite.storedTable(page, 'accounts.csv')).filter((a) => a.is_demo).length;
    assert.ok(count > 0);
    await demo.getByText(`${count} demo accounts loaded`).waitFor();
    // One demo set at most.
    assert.equal(await demo.getByRole('button', { name: 'Load demo data' }).isDisabled(), true);
    await demo.getByRole('button', { name: 'Clear demo data' }).click();
    await answerQuestion(page, false);
    assert.equal((await suite.storedTable(page, 'accounts.csv')).filter((a) => a.is_demo).length, count);
    await demo.getByRole('button', { name: 'Clear demo data' }).click();
    assert.equal(await answerQuestion(page, true), `Remove ${count} demo account(s) and all their trades?`);
    await expectToast(page, 'Demo data cleared', 'ok');
    assert.equal((await suite.storedTable(page, 'accounts.csv')).filter((a) => a.is_demo).length, 0);
    assert.equal(await demo.getByRole('button', { name: 'Load demo data' }).isDisabled(), false);
    assert.deepEqual(engineDialogs, []);
    await context.close();
  });

  it('data: backup export restored into itself adds nothing; trades CSV; restore refusals', async () => {
    const { page, context, engineDialogs } = await openSettings(seeded(suite.kit));
    const data = page.locator('#data');
    await page.locator('#auth').getByText('this browser (local storage)').waitFor();

    const [backupDownload] = await Promise.all([
      page.waitForEvent('download'),
      data.getByRole('button', { name: 'Export JSON' }).click(),
    ]);
    assert.equal(backupDownload.suggestedFilename(), 'quillary-backup-2024-03-05-12-00.json');
    await expectToast(page, 'Backup saved to Downloads: 1 trade, 1 account', 'ok');
    const backupText = await readFile(await backupDownload.path(), 'utf8');
    const backup = JSON.parse(backupText);
    assert.equal(backup.trades[0].id, 't-1');

    const [csvDownload] = await Promise.all([
      page.waitForEvent('download'),
      data.getByRole('button', { name: 'Export CSV' }).click(),
    ]);
    assert.equal(csvDownload.suggestedFilename(), 'quillary-trades-2024-03-05-12-00.csv');
    await expectToast(page, 'Exported 1 trade to Downloads', 'ok');
    const csvLines = (await readFile(await csvDownload.path(), 'utf8')).split(/\r?\n/).filter(Boolean);
    assert.equal(csvLines.length, 2);
    assert.match(
      csvLines[0],
      /^id,account,symbol,direction,status,open_time_utc,close_time_utc,entry,stop,take_profit,exit,lots,fees,pnl_usd,/,
    );
    assert.match(
      csvLines[1],
      /^t-1,Challenge 10k,XAUUSD,long,closed,2024-03-04T09:30:00.000Z,2024-03-04T10:30:00.000Z,2000,/,
    );

    const before = await suite.storedText(page, 'trades.csv');
    await page
      .getByTestId('restore-file')
      .setInputFiles({ name: 'mine.json', mimeType: 'application/json', buffer: Buffer.from(backupText) });
    // The question keeps its empty line and its line breaks.
    assert.equal(
      await answerQuestion(page, true),
      'Restore "mine.json"?\n\n1 accounts, 1 trades, 1 library entries.\nOnly rows that don\'t exist yet are added. Nothing is overwritten or deleted.',
    );
    await expectToast(page, 'Nothing new to restore: everything is already here', 'info');
    assert.equal(await suite.storedText(page, 'trades.csv'), before);

    // The same file can be chosen again.
    await page
      .getByTestId('restore-file')
      .setInputFiles({ name: 'mine.json', mimeType: 'application/json', buffer: Buffer.from(backupText) });
    await answerQuestion(page, false);

    await page
      .getByTestId('restore-file')
      .setInputFiles({ name: 'notes.json', mimeType: 'application/json', buffer: Buffer.from('not json') });
    await expectToast(page, /^Restore failed: .*JSON/, 'err');
    await page.getByTestId('restore-file').setInputFiles({
      name: 'other.json',
      mimeType: 'application/json',
      buffer: Buffer.from(JSON.stringify({ app: 'Something else' })),
    });
    await expectToast(page, 'Restore failed: Not a Quillary backup', 'err');

    // A backup from elsewhere adds its rows once OK is pressed; Cancel adds nothing.
    const extra = { ...backup, accounts: [...backup.accounts, { ...backup.accounts[0], id: 'acc-2', name: 'Second' }] };
    const restoreExtra = () =>
      page
        .getByTestId('restore-file')
        .setInputFiles({ name: 'more.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(extra)) });
    await restoreExtra();
    await answerQuestion(page, false);
    // The section is free again.
    await data.getByRole('button', { name: 'Choose backup' }).waitFor();
    assert.equal(await data.getByRole('button', { name: 'Choose backup' }).isDisabled(), false);
    assert.deepEqual(
      (await suite.storedTable(page, 'accounts.csv')).map((a) => a.name),
      ['Challenge 10k'],
    );
    await restoreExtra();
    await answerQuestion(page, true);
    await expectToast(page, 'Restored: 1 accounts', 'ok');
    assert.deepEqual(
      (await suite.storedTable(page, 'accounts.csv')).map((a) => a.name),
      ['Challenge 10k', 'Second'],
    );
    assert.deepEqual(engineDialogs, []);
    await context.close();
  });
});
