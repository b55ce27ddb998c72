// The CSV import dialog's work on a 5,000-row MetaTrader-style file: reading and
// mapping the file, the preview of every row against an account of 10,000 trades,
// and the import of the accepted rows into a journal folder (rendered CSV tables
// over an in-memory file adapter). Budgets: preview under 1 s, import under 3 s.
import { autoMapColumns } from '../../interface/broker';
import { parseCsv } from '../../interface/storage/csv';
import { memoryFiles } from '../../interface/storage/files';
import { testJournal, testTrade } from '../../interface/storage/journalFixture';
import { makeLocalAdapter, serializeJournal } from '../../interface/storage/localBackend';
import { makeStore } from '../../interface/storage/store';
import { importOptions, previewInSlices } from '../../interface/views/import/importLogic';

const ROWS = 5_000;
const EXISTING = 10_000;
const RUNS = 5;
const TODAY = '2024-03-05';

function pad(n: number): string {
  return String(n).padStart(2, '0');
}

function fileText(): string {
  const lines = ['Time;Position;Symbol;Type;Volume;Price;S / L;T / P;Time;Price;Commission;Swap;Profit'];
  const start = Date.UTC(2025, 0, 1);
  for (let i = 0; i < ROWS; i++) {
    const open = new Date(start + i * 3_600_000);
    const close = new Date(open.getTime() + 1_800_000);
    const at = (d: Date) =>
      `${pad(d.getUTCDate())}.${pad(d.getUTCMonth() + 1)}.${d.getUTCFullYear()} ${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}:00`;
    const side = i % 2 === 0 ? 'buy' : 'sell';
    const entry = 2000 + (i % 300) * 0.5;
    const exit = entry + (i % 7) - 3;
    const profit = ((side === 'buy' ? 1 : -1) * (exit - entry) * 10).toFixed(2).replace('.', ',');
    lines.push(
      [at(open), 50_000 + i, 'XAUUSD.r', side, '0,10', entry.toFixed(2).replace('.', ','), '0', '0', at(close), exit.toFixed(2).replace('.', ','), '-0,70', '0,00', profit].join(';'),
    );
  }
  return lines.join('\r\n') + '\r\n';
}

function journalOf10k() {
  const journal = testJournal();
  const start = Date.UTC(2020, 0, 1);
  journal.trades = Array.from({ length: EXISTING }, (_, i) =>
    testTrade(`t-${i}`, {
      account_id: 'acc-1',
      instrument_id: 'ins-1',
      open_time: new Date(start + i * 3_600_000).toISOString(),
      close_time: new Date(start + i * 3_600_000 + 1_800_000).toISOString(),
      external_id: i % 2 === 0 ? `E-${i}` : null,
    }),
  );
  return journal;
}

function median(values: number[]): number {
  return values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
}

async function main() {
  const text = fileText();
  const journal = journalOf10k();
  const data = { instruments: journal.instruments, trades: journal.trades, settings: journal.settings };

  const previews: number[] = [];
  let okRows = 0;
  let trades: NonNullable<Awaited<ReturnType<typeof previewInSlices>>>[number]['trade'][] = [];
  for (let run = 0; run < RUNS; run++) {
    const t0 = performance.now();
    const parsed = parseCsv(text);
    const mapping = autoMapColumns(parsed.headers);
    const options = importOptions({
      accountId: 'acc-1',
      instruments: data.instruments,
      trades: data.trades,
      tz: 'Europe/Bucharest',
      dayFirst: true,
      profitIsNet: false,
      windows: data.settings.session_windows,
      setups: data.settings.setups,
      fileName: 'bench.csv',
    });
    const candidates = (await previewInSlices(parsed.rows, mapping, options))!;
    previews.push(performance.now() - t0);
    const ok = candidates.filter((c) => c.status === 'ok');
    okRows = ok.length;
    trades = ok.map((c) => c.trade);
  }

  const imports: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    const files = memoryFiles({ 'journal.json': '{}\n' });
    for (const [file, content] of serializeJournal(journal)) files.entries.set(file, content);
    files.entries.set(`backups/${TODAY}/trades.csv`, 'x');
    const store = makeStore(makeLocalAdapter({ files: () => files, today: () => TODAY }));
    await store.loadAll();
    const t0 = performance.now();
    const stored = await store.importTrades(trades.map((t) => t!));
    imports.push(performance.now() - t0);
    if (stored !== okRows) throw new Error(`stored ${stored} of ${okRows}`);
  }

  const preview = median(previews);
  const importMs = median(imports);
  console.log(`rows in file: ${ROWS}, accepted: ${okRows}, trades already in the account: ${EXISTING}`);
  console.log(`preview (read, map, check every row): median ${preview.toFixed(0)} ms of ${RUNS} (budget 1000 ms)${preview < 1000 ? '' : '  OVER BUDGET'}`);
  console.log(`import (store and save the journal folder): median ${importMs.toFixed(0)} ms of ${RUNS} (budget 3000 ms)${importMs < 3000 ? '' : '  OVER BUDGET'}`);
}

void main();
