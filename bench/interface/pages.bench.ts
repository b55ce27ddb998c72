// The analytics and calendar pages over large journals, rendered in jsdom with the real
// store: analytics' first render and one breakdown switch, the calendar's mount and one
// month change. Prints figures only.
import { JSDOM } from 'jsdom';

const dom = new JSDOM('<!doctype html><html><body></body></html>', { url: 'http://localhost/', pretendToBeVisual: true });
const g = globalThis as Record<string, unknown>;
g.self = dom.window;
for (const key of ['window', 'IntersectionObserver', 'HTMLIFrameElement', 'document', 'navigator', 'HTMLElement', 'Node', 'localStorage', 'getComputedStyle', 'requestAnimationFrame', 'cancelAnimationFrame', 'MutationObserver']) {
  const value = (dom.window as unknown as Record<string, unknown>)[key];
  if (!(key in g) || g[key] === undefined) Object.defineProperty(g, key, { value, configurable: true, writable: true });
}
g.IS_REACT_ACT_ENVIRONMENT = true;

const SIZES = [1_000, 10_000];
const NOW = '2024-06-14T15:00:00.000Z';

async function main() {
  const React = await import('react');
  const { act } = React;
  const { createRoot } = await import('react-dom/client');
  const { accountDefaults, defaultSettings } = await import('../../interface/domain');
  const { DataProvider } = await import('../../interface/storage/DataProvider');
  const { makeStore } = await import('../../interface/storage/store');
  const { makeMemoryAdapter } = await import('../../interface/storage/testing/memoryAdapter');
  const { testInstrument, testTrade } = await import('../../interface/storage/testing/journalFixture');
  const { UiProvider } = await import('../../interface/frame/UiProvider');
  const { AnalyticsView } = await import('../../interface/views/analytics/AnalyticsPage');
  const { CalendarPage } = await import('../../interface/views/calendar/CalendarPage');

  function journal(count: number) {
    let seed = count;
    const random = () => (seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648) / 2_147_483_648;
    const sessions = ['Asia', 'London', 'NY', 'other', null];
    const trades = [];
    let t = Date.parse(NOW) - count * 2 * 3_600_000;
    for (let i = 0; i < count; i++) {
      t += Math.floor(random() * 3 * 3_600_000) + 600_000;
      const pnl = Math.round((random() - 0.45) * 40_000) / 100;
      trades.push(
        testTrade(`t-${i}`, {
          account_id: 'bench',
          open_time: new Date(t).toISOString(),
          close_time: new Date(t + 1_800_000).toISOString(),
          pnl_usd: pnl,
          r_multiple: pnl / 100,
          result: pnl > 0.5 ? 'win' : pnl < -0.5 ? 'loss' : 'breakeven',
          session: sessions[i % sessions.length],
          followed_rules: random() < 0.8,
          mistake_tags: random() < 0.2 ? ['fomo'] : [],
          max_adverse_price: random() < 0.5 ? 2048 : null,
          max_favorable_price: random() < 0.5 ? 2062 : null,
        }),
      );
    }
    trades.sort((a, b) => (a.open_time < b.open_time ? 1 : -1));
    const account = {
      ...accountDefaults,
      id: 'bench',
      name: 'Bench',
      type: 'prop' as const,
      starting_balance: 100_000,
      best_day_pct: 30,
      day_reset_time: '17:00',
      day_reset_tz: 'America/New_York',
      created_at: NOW,
      updated_at: NOW,
    };
    return {
      accounts: [account],
      instruments: [testInstrument()],
      trades,
      notes: [],
      shots: [],
      settings: { ...defaultSettings(), active_account_id: 'bench' },
      categories: [],
      entries: [],
      links: [],
      tradeLinks: [],
      payouts: [],
    };
  }

  const ms = (start: number) => `${(performance.now() - start).toFixed(1)} ms`;
  async function until(test: () => boolean) {
    for (let i = 0; i < 2000 && !test(); i++) await act(async () => new Promise((r) => setTimeout(r, 1)));
  }
  const text = () => document.body.textContent ?? '';

  for (const size of SIZES) {
    const backend = makeStore(makeMemoryAdapter({ journal: journal(size), kind: 'local', label: 'bench' }));
    await backend.loadAll();
    for (const [name, Page] of [
      ['analytics', AnalyticsView],
      ['calendar', CalendarPage],
    ] as const) {
      const host = document.createElement('div');
      document.body.appendChild(host);
      const root = createRoot(host);
      const start = performance.now();
      await act(async () => {
        root.render(
          React.createElement(DataProvider, { choose: () => ({ backend }) }, React.createElement(UiProvider, null, React.createElement(Page))),
        );
      });
      if (name === 'analytics') {
        await until(() => text().includes('Edge by condition'));
        console.log(`${size} trades · analytics first render: ${ms(start)}`);
        const tab = [...host.querySelectorAll('button')].find((b) => b.textContent === 'Hour of day')!;
        const switchStart = performance.now();
        await act(async () => tab.click());
        console.log(`${size} trades · analytics breakdown switch: ${ms(switchStart)}`);
      } else {
        await until(() => !!host.querySelector('[role="grid"]'));
        console.log(`${size} trades · calendar mount: ${ms(start)}`);
        const next = host.querySelector<HTMLButtonElement>('button[aria-label="Next month"]')!;
        const monthStart = performance.now();
        await act(async () => next.click());
        console.log(`${size} trades · calendar month change: ${ms(monthStart)}`);
      }
      await act(async () => root.unmount());
      host.remove();
    }
  }
}

await main();
