// The journal folder with 50,000 trades over an in-memory file adapter:
// cold load, one change's save, and the start-up rewrite check.
import type { FileAdapter } from '../../interface/storage/files';
import { memoryFiles, type MemoryFiles } from '../../interface/storage/testing/memoryFiles';
import { serializeJournal } from '../../interface/storage/folderFormat';
import { makeLocalAdapter } from '../../interface/storage/localBackend';
import { testJournal, testTrade } from '../../interface/storage/testing/journalFixture';
import type { Journal } from '../../interface/storage/journal';
import { median } from './measure';

const TRADES = 50_000;
const RUNS = 7;
const TODAY = '2024-03-05';

function bigJournal(): Journal {
  const journal = testJournal();
  const start = Date.parse('2020-01-01T00:00:00.000Z');
  journal.trades = Array.from({ length: TRADES }, (_, i) => {
    const open = new Date(start + i * 3_600_000).toISOString();
    const pnl = Math.round((Math.sin(i) * 250 + 20) * 100) / 100;
    return testTrade(`trade-${i.toString(36)}-${(i * 7919).toString(36)}`, {
      open_time: open,
      close_time: new Date(start + i * 3_600_000 + 1_800_000).toISOString(),
      pnl_usd: pnl,
      result: pnl > 0.5 ? 'win' : pnl < -0.5 ? 'loss' : 'breakeven',
      entry: 2000 + (i % 500) * 0.37,
      exit: 2001 + (i % 500) * 0.37,
      mistake_tags: i % 5 === 0 ? ['revenge', 'oversized'] : [],
      notes: i % 3 === 0 ? `Note ${i}, with a comma and "quotes"` : null,
    });
  });
  return journal;
}

function folderOf(journal: Journal): MemoryFiles {
  const files = memoryFiles({ 'journal.json': '{}\n' });
  for (const [file, text] of serializeJournal(journal)) files.entries.set(file, text);
  // Today's copy exists, so loads measure reading and parsing only.
  files.entries.set(`backups/${TODAY}/trades.csv`, 'x');
  return files;
}

function counting(files: FileAdapter) {
  const writes: string[] = [];
  return {
    writes,
    adapter: { ...files, write: async (name: string, data: string | Uint8Array) => void writes.push(name) } as FileAdapter,
  };
}


// Wall-clock time, and the process's own CPU time, which stays meaningful when
// other work shares the machine.
const cpu: Record<string, number[]> = { load: [], save: [], check: [] };

async function time(fn: () => Promise<unknown>, kind: keyof typeof cpu): Promise<number> {
  const c0 = process.cpuUsage();
  const t0 = performance.now();
  await fn();
  const wall = performance.now() - t0;
  const used = process.cpuUsage(c0);
  cpu[kind].push((used.user + used.system) / 1000);
  return wall;
}

async function main() {
  const files = folderOf(bigJournal());
  const size = (files.entries.get('trades.csv') as string).length;
  console.log(`folder: ${TRADES} trades, trades.csv ${(size / 1e6).toFixed(1)} MB of text`);

  const loads: number[] = [];
  const saves: number[] = [];
  const checks: number[] = [];
  let saveWrites: string[] = [];
  let checkWrites: string[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    const { adapter, writes } = counting(files);
    const local = makeLocalAdapter({ files: () => adapter, today: () => TODAY });
    let journal!: Journal;
    loads.push(await time(async () => (journal = await local.load()), 'load'));

    writes.length = 0;
    checks.push(await time(() => local.persist(journal), 'check'));
    checkWrites = [...writes];

    const i = run * 1000;
    journal.trades = journal.trades.slice();
    journal.trades[i] = { ...journal.trades[i], notes: `changed in run ${run}` };
    writes.length = 0;
    saves.push(await time(() => local.persist(journal), 'save'));
    saveWrites = [...writes];
  }

  const fmt = (ms: number) => `${ms.toFixed(1)} ms`;
  const figures = (wall: number[], kind: keyof typeof cpu) =>
    `median ${fmt(median(wall))}, min ${fmt(Math.min(...wall))} (CPU median ${fmt(median(cpu[kind]))})`;
  console.log(`cold load (read + parse of all tables): ${figures(loads, 'load')}  [target < 1000 ms]`);
  console.log(`one change's save: ${figures(saves, 'save')}; files written: ${saveWrites.join(', ')}  [target < 300 ms]`);
  console.log(`start-up rewrite check on a canonical folder: ${figures(checks, 'check')}; files written: ${checkWrites.length}`);
  console.log(`machine load average: ${(await import('node:os')).loadavg()[0].toFixed(1)}`);
}

void main();
