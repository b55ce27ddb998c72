// The dashboard of a prop account with 1,000 and 10,000 trades, drawn in jsdom over the
// in-memory store: the first render (mount until every widget of the default layout is drawn,
// the journal's load included) and the 30-second snapshot (`accountStatus` over the account's
// trades, as the page recomputes it). Prints medians and the 10k/1k ratios.
import { JSDOM } from 'jsdom';

const dom = new JSDOM('<!doctype html><html><body></body></html>', { url: 'http://localhost/', pretendToBeVisual: true });
const g = globalThis as Record<string, unknown>;
for (const key of ['window', 'document', 'navigator', 'HTMLElement', 'Node', 'Element', 'SVGElement', 'getComputedStyle', 'localStorage', 'requestAnimationFrame', 'cancelAnimationFrame', 'MutationObserver']) {
  if (!(key in g) || g[key] === undefined) g[key] = (dom.window as unknown as Record<string, unknown>)[key];
}
// The chart sizes itself by observing its box; jsdom has no layout, so a fixed box stands in.
class FixedResizeObserver {
  constructor(private readonly callback: ResizeObserverCallback) {}
  observe(target: Element) {
    this.callback([{ target, contentRect: { width: 1200, height: 320 } } as unknown as ResizeObserverEntry], this as unknown as ResizeObserver);
  }
  unobserve() {}
  disconnect() {}
}
g.ResizeObserver = FixedResizeObserver;
(dom.window as unknown as Record<string, unknown>).ResizeObserver = FixedResizeObserver;
g.IS_REACT_ACT_ENVIRONMENT = true;
g.self = dom.window;

const SIZES = [1_000, 10_000];
const RUNS = 5;
const SNAPSHOT_RUNS = 21;
const NOW = '2031-06-04T15:00:00.000Z';

async function main() {
  const React = await import('react');
  const { act } = React;
  const { createRoot } = await import('react-dom/client');
  const { accountDefaults, accountStatus, blankTrade } = await import('../../interface/domain');
  type Account = import('../../interface/domain').Account;
  type Trade = import('../../interface/domain').Trade;
  const { makeMemoryAdapter } = await import('../../interface/storage/testing/memoryAdapter');
  const { makeStore } = await import('../../interface/storage/store');
  const { emptyJournal, GOLD } = await import('../../interface/storage/testing/storeFixture');
  const { DataProvider } = await import('../../interface/storage/DataProvider');
  const { UiProvider } = await import('../../interface/frame/UiProvider');
  const { DashboardPage } = await import('../../interface/views/dashboard/DashboardPage');
  // Links and the ledger's row clicks ask for the app router; the bench never navigates.
  const { AppRouterContext } = await import('next/dist/shared/lib/app-router-context.shared-runtime');
  const noop = () => {};
  const router = { back: noop, forward: noop, refresh: noop, push: noop, replace: noop, prefetch: noop, hmrRefresh: noop };

  const account: Account = {
    ...accountDefaults,
    id: 'bench',
    name: 'Bench',
    type: 'prop',
    starting_balance: 100_000,
    max_dd_pct: 10,
    daily_dd_pct: 5,
    best_day_pct: 30,
    profit_target_pct: 10,
    min_valid_days: 5,
    min_valid_day_profit_pct: 0.5,
    day_reset_time: '17:00',
    day_reset_tz: 'America/New_York',
    created_at: '2020-01-01T00:00:00.000Z',
    updated_at: '2020-01-01T00:00:00.000Z',
  };

  function trades(count: number): Trade[] {
    let seed = count;
    const random = () => (seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648) / 2_147_483_648;
    const list: Trade[] = [];
    let t = Date.parse('2020-01-06T13:00:00.000Z');
    for (let i = 0; i < count; i++) {
      t += Math.floor(random() * 4 * 3_600_000) + 600_000;
      const open = i >= count - 2;
      const pnl = Math.round((random() - 0.45) * 40_000) / 100;
      list.push(
        blankTrade({
          id: `trade-${i}`,
          account_id: 'bench',
          instrument_id: GOLD.id,
          direction: random() < 0.5 ? 'long' : 'short',
          status: open ? 'open' : 'closed',
          open_time: new Date(t).toISOString(),
          close_time: open ? null : new Date(t + 1_800_000).toISOString(),
          entry: 2000,
          stop: 1995,
          take_profit: 2010,
          exit: open ? null : 2002,
          lots: 1,
          pnl_usd: open ? null : pnl,
          r_multiple: open ? null : Math.round((pnl / 500) * 100) / 100,
          result: open ? null : pnl > 0 ? 'win' : pnl < 0 ? 'loss' : 'breakeven',
          session: 'London',
          setup: 'General',
          entry_reason: 'Bench',
          reflection: open ? null : 'ok',
          followed_rules: open ? null : random() < 0.9,
          current_floating_pnl_usd: open ? -20 : null,
          created_at: new Date(t).toISOString(),
          updated_at: new Date(t).toISOString(),
        }),
      );
    }
    return list.reverse();
  }

  const median = (values: number[]) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

  async function firstRender(list: Trade[]): Promise<number> {
    const journal = { ...emptyJournal(), accounts: [account], instruments: [GOLD], trades: list };
    journal.settings = { ...journal.settings, active_account_id: 'bench' };
    const store = makeStore(makeMemoryAdapter({ journal }));
    const host = document.createElement('div');
    document.body.appendChild(host);
    const root = createRoot(host);
    const t0 = performance.now();
    await act(async () => {
      root.render(
        React.createElement(DataProvider, {
          choose: () => ({ backend: store }),
          children: React.createElement(
            AppRouterContext.Provider,
            { value: router as never },
            React.createElement(UiProvider, null, React.createElement(DashboardPage)),
          ),
        }),
      );
    });
    while (!host.querySelector('[data-widget="equity"] [data-testid="trade-ledger"] tbody tr')) {
      if (performance.now() - t0 > 60_000) throw new Error(`dashboard not drawn: ${host.textContent?.slice(0, 300)}`);
      await act(async () => {
        await new Promise((resolve) => setTimeout(resolve, 0));
      });
    }
    const elapsed = performance.now() - t0;
    await act(async () => root.unmount());
    host.remove();
    return elapsed;
  }

  function snapshot(list: Trade[]): number {
    const runs: number[] = [];
    for (let i = 0; i < SNAPSHOT_RUNS; i++) {
      const t0 = performance.now();
      accountStatus(account, list, NOW);
      runs.push(performance.now() - t0);
    }
    return median(runs.slice(3));
  }

  console.log(`dashboard of a prop account (median of ${RUNS} first renders, ${SNAPSHOT_RUNS - 3} warm snapshots; ms)`);
  const rows: { size: number; render: number; snap: number }[] = [];
  for (const size of SIZES) {
    const list = trades(size);
    const renders: number[] = [];
    for (let i = 0; i < RUNS; i++) renders.push(await firstRender(list));
    rows.push({ size, render: median(renders), snap: snapshot(list) });
  }
  console.log(['trades'.padEnd(10), 'first render'.padStart(14), '30-s snapshot'.padStart(15)].join(''));
  for (const r of rows) console.log([String(r.size).padEnd(10), r.render.toFixed(1).padStart(14), r.snap.toFixed(2).padStart(15)].join(''));
  const [small, large] = rows;
  console.log(
    ['ratio 10k/1k'.padEnd(10), (large.render / small.render).toFixed(1).padStart(14), (large.snap / small.snap).toFixed(1).padStart(15)].join(''),
  );
}

await main();
