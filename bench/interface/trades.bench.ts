// The trades page in the built export (Chromium, browser storage seeded with the journal):
// first render of the list and one search keystroke, at 1,000 and 10,000 trades. Each figure runs
// until the list's "Showing …" line is in the page (the interface's own work, not the paint).
// Needs interface/out (`npx next build`). Prints figures only.
//   bench/run-interface.sh bench/interface/trades.bench.ts
import { startSuite } from '../../interface/e2e/support/journal.mjs';
import { summarizeTrades } from '../../interface/domain';
import {
  INITIAL_FILTERS,
  cumulativePnl,
  filterTrades,
  sortNewestFirst,
  thinCurve,
} from '../../interface/views/trades/tradeFilters';

const SIZES = [1_000, 10_000];
const RUNS = 3;
const WORDS = ['sweep', 'break', 'structure', 'london', 'patient', 'late', 'fomo', 'retest', 'range', 'news', 'gap', 'trend'];

// eslint-disable-next-line @typescript-eslint/no-explicit-any
type Kit = any;

function journal(kit: Kit, count: number) {
  let seed = count;
  const random = () => (seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648) / 2_147_483_648;
  const word = () => WORDS[Math.floor(random() * WORDS.length)];
  const trades = [];
  let t = Date.parse('2020-01-06T08:00:00.000Z');
  for (let i = 0; i < count; i++) {
    t += Math.floor(random() * 6 * 3_600_000) + 600_000;
    const win = random() < 0.5;
    trades.push(
      kit.testTrade(`trade-${i}`, {
        open_time: new Date(t).toISOString(),
        close_time: new Date(t + 1_800_000).toISOString(),
        entry_reason: `${word()} ${word()} ${word()} then ${word()}`,
        reflection: `${word()} ${word()}`,
        result: win ? 'win' : 'loss',
        pnl_usd: win ? 50 : -30,
        mistake_tags: random() < 0.1 ? ['revenge'] : [],
      }),
    );
  }
  trades.reverse();
  return {
    accounts: [kit.testAccount('acc-1')],
    instruments: [kit.testInstrument('ins-1', 'XAUUSD')],
    trades,
    notes: [],
    shots: [],
    settings: { ...kit.defaultSettings(kit.defaultSessionWindows), display_tz: 'America/New_York', active_account_id: 'acc-1' },
    categories: [],
    entries: [],
    links: [],
    tradeLinks: [],
    payouts: [],
  };
}

const median = (values: number[]) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** The list's own derivations without the browser: what one render of the page computes. */
function derivations(kit: Kit) {
  console.log('trades   sort+prepare (ms)   one keystroke: filter+stats+curve (ms)   [median of 5, Node]');
  for (const n of SIZES) {
    const sorts: number[] = [];
    const keys: number[] = [];
    for (let run = 0; run < 5; run++) {
      const trades = journal(kit, n).trades.map((t: object) => ({ ...t })); // fresh records: nothing cached
      let t0 = performance.now();
      const sorted = sortNewestFirst(trades);
      filterTrades(sorted, { ...INITIAL_FILTERS }, { zone: 'America/New_York', sorted: true });
      sorts.push(performance.now() - t0);
      t0 = performance.now();
      const filtered = filterTrades(sorted, { ...INITIAL_FILTERS, q: 'f', from: '2020-03-01' }, { zone: 'America/New_York', sorted: true });
      summarizeTrades(filtered);
      thinCurve(cumulativePnl(filtered));
      keys.push(performance.now() - t0);
    }
    console.log(`${String(n).padStart(6)}   ${median(sorts).toFixed(1).padStart(17)}   ${median(keys).toFixed(1).padStart(38)}`);
  }
}

async function main() {
  const suite = await startSuite();
  derivations(suite.kit);
  const rows: Array<{ n: number; first: number; key: number }> = [];
  try {
    for (const n of SIZES) {
      const firsts: number[] = [];
      const keys: number[] = [];
      for (let run = 0; run < RUNS; run++) {
        const { page, context } = await suite.openJournal({ journal: journal(suite.kit, n), now: '2031-01-01T12:00:00.000Z' });
        await context.addInitScript(() => localStorage.setItem('fh_tours', JSON.stringify({ seen: [], auto: false })));
        page.setDefaultTimeout(120_000);
        await page.goto(suite.url('/'));
        await page.locator('a[href^="/trades"]').first().waitFor();
        // First render: a client-side move to the trades page with the journal already loaded.
        const first = await page.evaluate(async () => {
          const link = [...document.querySelectorAll('a')].find((a) => a.getAttribute('href')?.startsWith('/trades'));
          const shown = () => /Showing 1-25 of \d+ trades/.test(document.body.textContent ?? '');
          const t0 = performance.now();
          link!.click();
          await new Promise<void>((resolve) => {
            const observer = new MutationObserver(() => {
              if (shown()) {
                observer.disconnect();
                resolve();
              }
            });
            observer.observe(document.body, { childList: true, subtree: true, characterData: true });
          });
          return performance.now() - t0;
        });
        // One keystroke in the search box until the list shows its result.
        const key = await page.evaluate(async () => {
          const input = document.querySelector('input[type="search"]') as HTMLInputElement;
          const count = () => (document.body.textContent ?? '').match(/Showing \d+-\d+ of \d+ trades|No trades match/)?.[0];
          const before = count();
          const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
          const t0 = performance.now();
          const done = new Promise<void>((resolve) => {
            const observer = new MutationObserver(() => {
              const now = count();
              if (now && now !== before) {
                observer.disconnect();
                resolve();
              }
            });
            observer.observe(document.body, { childList: true, subtree: true, characterData: true });
          });
          setValue.call(input, 'f');
          input.dispatchEvent(new Event('input', { bubbles: true }));
          await done;
          return performance.now() - t0;
        });
        firsts.push(first);
        keys.push(key);
        await context.close();
      }
      rows.push({ n, first: median(firsts), key: median(keys) });
    }
  } finally {
    await suite.close();
  }
  console.log('trades   first render (ms)   search keystroke (ms)   [median of %d, Chromium, until in the page]', RUNS);
  for (const r of rows) console.log(`${String(r.n).padStart(6)}   ${r.first.toFixed(1).padStart(17)}   ${r.key.toFixed(1).padStart(21)}`);
  if (rows.length === 2) {
    console.log(`ratio 10k/1k: first render ${(rows[1].first / rows[0].first).toFixed(2)}, keystroke ${(rows[1].key / rows[0].key).toFixed(2)}`);
  }
}

void main();
