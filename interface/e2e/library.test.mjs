// Library page over a seeded journal: the entry draft as stored (tags, one write per debounce,
// saves flushed on leaving), hostile Markdown kept inert, and link addresses limited to http(s).
// Run: node --test e2e/library.test.mjs   (after `npm run build`)
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite } from './support/journal.mjs';
import { answerQuestion, watchEngineDialogs } from './support/questions.mjs';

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
const T = '2024-03-01T10:00:00.000Z';

function journal() {
  const { kit } = suite;
  let n = 0;
  const j = kit.starterJournal(() => `id-${++n}`);
  j.accounts = [kit.testAccount('acc-1')];
  j.instruments = [kit.testInstrument('ins-1')];
  j.categories = [
    { id: 'cat-a', name: 'Setups', sort_order: 2 },
    { id: 'cat-b', name: 'Psychology', sort_order: 1 },
  ];
  const entry = (id, fields) => ({
    id,
    title: id,
    category_id: null,
    tags: [],
    body_md: '',
    pinned: false,
    qr_tab: 'quillary',
    created_at: T,
    updated_at: T,
    ...fields,
  });
  j.entries = [
    entry('e-1', {
      title: 'London sweep',
      category_id: 'cat-a',
      tags: ['fvg'],
      body_md: '# London sweep\n\nWait for it.',
    }),
    entry('e-2', { title: 'Tilt rules', category_id: 'cat-b', body_md: 'Stop after two losses.' }),
  ];
  j.links = [
    {
      id: 'l-1',
      entry_id: null,
      url: 'javascript:alert(1)',
      title: 'Hostile link',
      type: 'article',
      status: 'to read',
      note: null,
      created_at: T,
    },
  ];
  j.trades = [];
  return j;
}

/** Counts writes of each stored file, from before the first script. */
async function countWrites(context) {
  await context.addInitScript(() => {
    const counts = {};
    window.__writes = counts;
    const set = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      counts[key] = (counts[key] ?? 0) + 1;
      return set.call(this, key, value);
    };
  });
}

async function openLibrary(path = '/library/') {
  const opened = await suite.openJournal({
    journal: journal(),
    now: NOW,
    timezoneId: 'Europe/Bucharest',
    contextOptions: STILL,
  });
  await countWrites(opened.context);
  await opened.page.goto(suite.url(path));
  await opened.page.getByRole('tab', { name: /Playbook & Knowledge Base/ }).waitFor();
  return opened;
}

/** Notes every toast as it appears (a busy machine may draw a short-lived toast too late to be seen). */
const recordToasts = (page) =>
  page.evaluate(() => {
    window.__toasts = [];
    const seen = new Set();
    new MutationObserver(() => {
      for (const t of document.querySelectorAll('[data-toast-kind]')) {
        if (!seen.has(t)) {
          seen.add(t);
          window.__toasts.push(t.textContent);
        }
      }
    }).observe(document.body, { subtree: true, childList: true });
  });
/** Lets the toasts run out: their blurred backdrop makes every frame slow in a software-rendered browser. */
const clearToasts = (page) => page.clock.runFor(7000);
const entryRow = async (page, id) => (await suite.storedTable(page, 'library_entries.csv')).find((e) => e.id === id);
const writes = (page) => page.evaluate(() => window.__writes['fh_local:library_entries.csv'] ?? 0);

describe('library entries', () => {
  it('a deep link opens its entry; a burst of edits is stored once, tags parsed', async () => {
    // The entry is in "Setups" while "Psychology" would be another category: the editor opens it anyway.
    const { page, errors } = await openLibrary('/library/?entry=e-1');
    const editor = page.getByRole('region', { name: 'Entry editor' });
    assert.equal(await editor.getByLabel('Title').inputValue(), 'London sweep');
    // Categories by their order: Psychology (1) before Setups (2).
    const categories = await page.getByRole('navigation', { name: 'Categories' }).getByRole('button').allInnerTexts();
    assert.match(categories.join('|'), /Psychology.*Setups/s);

    // Typing, deleting and retyping within the debounce: one write, the final draft. The page's
    // clock is held while typing, so a slow machine cannot stretch the burst past 800 ms.
    const title = editor.getByLabel('Title');
    await page.clock.pauseAt(new Date(Date.parse(NOW) + 60_000));
    await title.fill('Draft');
    await editor.getByLabel('Tags').fill('#fvg, ob, , ##x');
    await title.press('End');
    for (let i = 0; i < 5; i++) await title.press('Backspace');
    await title.pressSequentially('Final');
    await page.clock.runFor(700);
    assert.equal(await writes(page), 0);
    await page.clock.runFor(200);
    await page.clock.resume();
    await editor.getByRole('status').filter({ hasText: /Saved/ }).waitFor();
    assert.equal(await writes(page), 1);
    const row = await entryRow(page, 'e-1');
    assert.equal(row.title, 'Final');
    assert.deepEqual(row.tags, ['fvg', 'ob', '#x']);
    // A title cleared to blank is stored as "Untitled".
    await title.fill('   ');
    await editor.getByRole('status').filter({ hasText: /Saved/ }).waitFor();
    await page.waitForFunction(() => window.__writes['fh_local:library_entries.csv'] === 2);
    assert.equal((await entryRow(page, 'e-1')).title, 'Untitled');
    await suite.shot(page, 'library-editor');
    assert.deepEqual(errors, []);
  });

  it('saves an edit made just before another entry is chosen or the page is left', async () => {
    const { page } = await openLibrary('/library/?entry=e-1');
    const source = page.getByRole('region', { name: 'Entry editor' }).getByLabel('Markdown source');
    await source.fill('Changed right before leaving');
    await page.getByRole('button', { name: /Tilt rules/ }).click();
    await page.waitForFunction(() => (window.__writes['fh_local:library_entries.csv'] ?? 0) >= 1);
    assert.equal((await entryRow(page, 'e-1')).body_md, 'Changed right before leaving');

    await page.getByRole('region', { name: 'Entry editor' }).getByLabel('Markdown source').fill('Leaving the page');
    await page
      .getByRole('link', { name: /Calendar/ })
      .first()
      .click();
    await page.waitForURL(/\/calendar\/$/);
    await page.waitForFunction(() => (window.__writes['fh_local:library_entries.csv'] ?? 0) >= 2);
    assert.equal((await entryRow(page, 'e-2')).body_md, 'Leaving the page');
  });

  it('deleting an entry or a resource asks first: Cancel keeps it, OK deletes it', async () => {
    const { page } = await openLibrary('/library/?entry=e-2');
    const engineDialogs = watchEngineDialogs(page);
    const editor = page.getByRole('region', { name: 'Entry editor' });
    for (const answer of [false, true]) {
      await editor.getByRole('button', { name: 'Delete entry' }).click();
      assert.equal(await answerQuestion(page, answer), 'Delete "Tilt rules"?');
      if (!answer) assert.ok(await entryRow(page, 'e-2'));
    }
    await page.getByRole('button', { name: /Tilt rules/ }).waitFor({ state: 'detached' });
    assert.equal(await entryRow(page, 'e-2'), undefined);
    assert.ok(await entryRow(page, 'e-1'));

    await page.getByRole('tab', { name: /Curated Resources/ }).click();
    const link = page
      .getByRole('region', { name: 'Curated Resources' })
      .getByRole('row')
      .filter({ hasText: 'Hostile link' });
    for (const answer of [false, true]) {
      await link.getByRole('button', { name: 'Delete' }).click();
      assert.equal(await answerQuestion(page, answer), 'Delete this resource?');
      if (!answer) assert.equal((await suite.storedTable(page, 'library_links.csv')).length, 1);
    }
    await link.waitFor({ state: 'detached' });
    assert.deepEqual(await suite.storedTable(page, 'library_links.csv'), []);
    assert.deepEqual(engineDialogs, []);
  });

  it('wraps long source lines, each number beside the first row of its line, with nothing scrolled sideways', async () => {
    const { page, errors } = await openLibrary('/library/?entry=e-2');
    const editor = page.getByRole('region', { name: 'Entry editor' });
    const source = editor.getByLabel('Markdown source');
    const long = 'A long line of reasons to wait for the retest, '.repeat(12).trim();
    const unbroken = 'https://example.com/' + 'x'.repeat(300);
    await source.fill(`# Heading\n${long}\n${unbroken}\nlast line`);
    await source.press('End');
    const layout = await source.evaluate((area) => {
      const rows = [...area.parentElement.querySelectorAll('[data-testid=source-layout] > div')].slice(0, 4);
      return {
        scrolledSideways: area.scrollWidth > area.clientWidth || area.scrollLeft > 0,
        areaHeight: area.clientHeight,
        contentHeight: area.scrollHeight,
        paneOverflows: area.closest('.overflow-y-auto').scrollWidth > area.closest('.overflow-y-auto').clientWidth,
        numbers: rows.map((r) => r.firstElementChild.textContent),
        heights: rows.map((r) => r.getBoundingClientRect().height),
        numberHeights: rows.map((r) => r.firstElementChild.getBoundingClientRect().height),
        tops: rows.map((r) => r.getBoundingClientRect().top - area.getBoundingClientRect().top),
      };
    });
    assert.equal(layout.scrolledSideways, false);
    assert.equal(layout.paneOverflows, false);
    assert.ok(layout.contentHeight <= layout.areaHeight + 1, 'the text area shows all of its text');
    assert.deepEqual(layout.numbers, ['01', '02', '03', '04']);
    assert.deepEqual(layout.numberHeights, [20, 20, 20, 20]);
    // The long lines take several rows of 20 px; the number after them still sits on its line's first row.
    assert.equal(layout.heights[0], 20);
    assert.ok(layout.heights[1] >= 60 && layout.heights[2] >= 40, `rows: ${layout.heights}`);
    const caret = await source.evaluate((area) => {
      area.setSelectionRange(area.value.lastIndexOf('last line'), area.value.lastIndexOf('last line'));
      return area.value.slice(0, area.selectionStart).split('\n').length;
    });
    assert.equal(caret, 4);
    assert.equal(layout.tops[3], layout.tops[0] + layout.heights[0] + layout.heights[1] + layout.heights[2]);
    await suite.shot(page, 'library-source-wrapped');
    assert.deepEqual(errors, []);
  });

  it('renders hostile Markdown inert', async () => {
    const { page, errors } = await openLibrary('/library/?entry=e-2');
    const editor = page.getByRole('region', { name: 'Entry editor' });
    await editor
      .getByLabel('Markdown source')
      .fill(
        '<img src=x onerror="window.__pwned=1">\n\n<script>window.__pwned=2</script>\n\n[click me](javascript:window.__pwned=3)\n\n![pic](javascript:window.__pwned=4)\n\n**bold**',
      );
    const preview = page.getByTestId('entry-preview');
    await preview.getByText('bold').waitFor();
    assert.equal(await preview.locator('script, [onerror], iframe').count(), 0);
    const href = await preview.getByText('click me').evaluate((el) => el.closest('a')?.getAttribute('href') ?? '');
    assert.doesNotMatch(href, /javascript/i);
    await preview.getByText('click me').click();
    await page.waitForTimeout(200);
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
    assert.deepEqual(errors, []);
  });

  it('captures a note into the chosen category', async () => {
    const { page } = await openLibrary();
    await page
      .getByRole('navigation', { name: 'Categories' })
      .getByRole('button', { name: /Psychology/ })
      .click();
    await page.getByRole('button', { name: 'Capture Note' }).click();
    const editor = page.getByRole('region', { name: 'Entry editor' });
    await editor.getByLabel('Title').waitFor();
    assert.equal(await editor.getByLabel('Title').inputValue(), 'Untitled entry');
    const rows = await suite.storedTable(page, 'library_entries.csv');
    const created = rows.find((e) => !['e-1', 'e-2'].includes(e.id));
    assert.deepEqual(
      [created.title, created.category_id, created.body_md, created.pinned],
      ['Untitled entry', 'cat-b', '# Untitled entry\n\n', false],
    );
  });
});

describe('curated resources', () => {
  it('refuses addresses without http(s), accepts any letter case, never links a stored hostile address', async () => {
    const { page } = await openLibrary();
    await page.getByRole('tab', { name: /Curated Resources/ }).click();
    const panel = page.getByRole('region', { name: 'Curated Resources' });
    // The stored javascript: address is shown as text, not as a link.
    const hostile = panel.getByRole('row').filter({ hasText: 'Hostile link' });
    await hostile.waitFor();
    assert.equal(await hostile.locator('a').count(), 0);

    await recordToasts(page);
    let tries = 0;
    for (const bad of ['example.com/article', 'javascript:alert(1)', 'ftp://example.com']) {
      tries++;
      await panel.getByLabel('URL').fill(bad);
      await panel.getByRole('button', { name: 'Add' }).click();
      await page.waitForFunction(
        (n) => window.__toasts.filter((t) => t.includes('Enter a full URL (https://...)')).length >= n,
        tries,
      );
      await clearToasts(page);
    }
    assert.equal((await suite.storedTable(page, 'library_links.csv')).length, 1);

    await panel.getByLabel('URL').fill('  HTTPS://EXAMPLE.COM/Guide  ');
    await panel.getByLabel('Resource title').fill('Guide');
    await panel.getByRole('button', { name: 'Add' }).click();
    await panel.getByRole('link', { name: 'Guide' }).waitFor();
    const rows = await suite.storedTable(page, 'library_links.csv');
    const added = rows.find((l) => l.id !== 'l-1');
    assert.deepEqual(
      [added.url, added.title, added.type, added.status, added.note],
      ['HTTPS://EXAMPLE.COM/Guide', 'Guide', 'article', 'to read', null],
    );
    assert.equal(await panel.getByLabel('URL').inputValue(), '');

    // Status changes are stored.
    await panel.getByRole('row').filter({ hasText: 'Guide' }).getByLabel('Reading status').selectOption('reading');
    await page.waitForFunction(() => (window.__writes['fh_local:library_links.csv'] ?? 0) >= 2);
    assert.equal((await suite.storedTable(page, 'library_links.csv')).find((l) => l.id === added.id).status, 'reading');
    await suite.shot(page, 'library-resources');
  });
});
