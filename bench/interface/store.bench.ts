// The journal store over the in-memory adapter, on generated journals up to
// 50,000 trades: first load, loadAll, one closeTrade with its save, an import of
// 1,000 trades, and export then restore into the same journal. The per-size
// figures show how each cost grows with the journal.
import { accountDefaults, type Account, type Trade } from '../../interface/domain';
import { makeMemoryAdapter } from '../../interface/storage/testing/memoryAdapter';
import { makeStore } from '../../interface/storage/store';
import { closeLog, emptyJournal, EURO, GOLD, importRecord } from '../../interface/storage/testing/storeFixture';
import type { Journal } from '../../interface/storage/journal';
import { median, timeAsync } from './measure';

const SIZES = [5_000, 25_000, 50_000];
const RUNS = 5;
const START = Date.parse('2020-01-01T00:00:00.000Z');

function generatedJournal(trades: number): Journal {
  const journal = emptyJournal();
  const accounts: Account[] = ['Prop', 'Live', 'Backtest'].map((name, i) => ({
    ...accountDefaults,
    id: `account-${i}`,
    name,
    type: 'prop',
    starting_balance: 10000,
    created_at: '2020-01-01T00:00:00.000Z',
    updated_at: '2020-01-01T00:00:00.000Z',
  }));
  journal.accounts = accounts;
  journal.trades = Array.from({ length: trades }, (_, i): Trade => {
    const open = START + i * 3_600_000;
    const pnl = Math.round((Math.sin(i) * 250 + 20) * 100) / 100;
    // Every hundredth trade is still open, so closeTrade has work at any size.
    const isOpen = i % 100 === 0;
    const trade = importRecord(accounts[i % 3].id, {
      instrument_id: i % 4 === 0 ? EURO.id : GOLD.id,
      direction: i % 2 === 0 ? 'long' : 'short',
      status: isOpen ? 'open' : 'closed',
      open_time: new Date(open).toISOString(),
      close_time: isOpen ? null : new Date(open + 1_800_000).toISOString(),
      entry: 2000,
      stop: i % 2 === 0 ? 1995 : 2005,
      exit: isOpen ? null : 2000 + (i % 2 === 0 ? 1 : -1) * pnl / 100,
      pnl_usd: isOpen ? null : pnl,
      external_id: `T-${i}`,
    });
    return {
      ...trade,
      id: `trade-${i}`,
      result: isOpen ? null : pnl > 0.5 ? 'win' : pnl < -0.5 ? 'loss' : 'breakeven',
      r_multiple: null,
      reflection: null,
      followed_rules: null,
      mistake_tags: i % 5 === 0 ? ['revenge'] : [],
      rule_break_notes: null,
      notes: i % 3 === 0 ? `Note ${i}` : null,
      peak_floating_profit_usd: null,
      current_floating_pnl_usd: null,
      max_adverse_price: null,
      max_favorable_price: null,
      created_at: new Date(open).toISOString(),
      updated_at: new Date(open).toISOString(),
    } as Trade;
  });
  return journal;
}



async function measure(size: number) {
  const journal = generatedJournal(size);
  const figures: Record<string, number> = {};

  // First load: a fresh store each run, so the load is not yet shared.
  const loads: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const store = makeStore(makeMemoryAdapter({ journal }));
    loads.push(await timeAsync(() => store.listDailyNotes('none')));
  }
  figures.load = median(loads);

  const adapter = makeMemoryAdapter({ journal });
  const store = makeStore(adapter);
  await store.listDailyNotes('none');

  const loadAlls: number[] = [];
  for (let i = 0; i < RUNS; i++) loadAlls.push(await timeAsync(() => store.loadAll()));
  figures.loadAll = median(loadAlls);

  // Open trades sit every hundred trades; close ones from the middle and the end of the list.
  const closes: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const id = `trade-${Math.floor(((i + 1) * size) / (RUNS + 1) / 100) * 100}`;
    closes.push(await timeAsync(() => store.closeTrade(id, closeLog({ close_time: '2099-01-01T00:00:00.000Z' }))));
  }
  figures.closeTrade = median(closes);

  const batch = Array.from({ length: 1000 }, (_, i) => importRecord('account-0', { external_id: `I-${i}` }));
  const imports: number[] = [];
  for (let i = 0; i < RUNS; i++) imports.push(await timeAsync(() => store.importTrades(batch)));
  figures.import1000 = median(imports);

  const exports: number[] = [];
  const restores: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    let backup!: Awaited<ReturnType<typeof store.exportAll>>;
    exports.push(await timeAsync(async () => (backup = await store.exportAll())));
    restores.push(
      await timeAsync(async () => {
        const counts = await store.restore(backup);
        if (Object.values(counts).some((n) => n !== 0)) throw new Error('restore into itself added rows');
      }),
    );
  }
  figures.exportAll = median(exports);
  figures.restoreSelf = median(restores);

  // A change that touches no trade: what the save queue and the journal view cost alone.
  const saves: number[] = [];
  for (let i = 0; i < RUNS; i++) saves.push(await timeAsync(() => store.updateSettings({ setups: [`s${i}`] })));
  figures.emptyChangeSave = median(saves);

  return figures;
}

async function main() {
  console.log(`journal store over the in-memory adapter (median of ${RUNS} runs, ms)`);
  const rows: [number, Record<string, number>][] = [];
  for (const size of SIZES) rows.push([size, await measure(size)]);
  const names = Object.keys(rows[0][1]);
  console.log(['operation'.padEnd(16), ...SIZES.map((s) => `${s} trades`.padStart(14)), 'ms per 1k trades @50k'.padStart(24)].join(''));
  for (const name of names) {
    const cells = rows.map(([, f]) => f[name].toFixed(2).padStart(14));
    const last = rows.at(-1)!;
    console.log([name.padEnd(16), ...cells, ((last[1][name] / last[0]) * 1000).toFixed(3).padStart(24)].join(''));
  }
  const first = rows[0];
  const last = rows.at(-1)!;
  const growth = last[0] / first[0];
  console.log(`\njournal ${growth}x larger: closeTrade cost x${(last[1].closeTrade / first[1].closeTrade).toFixed(1)}, load x${(last[1].load / first[1].load).toFixed(1)}`);
}

await main();
