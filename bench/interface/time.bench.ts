// Times trading-day keys and day sums over large trade histories.
// Run: bench/run-interface.sh bench/interface/time.bench.ts
import { dayStats, tradingDayOf, type DayStatsTrade } from '../../interface/domain';

const RUNS = 7;
const SIZES = [10_000, 100_000];
const CASES = [
  { reset: '17:00', zone: 'America/New_York' },
  { reset: '00:00', zone: 'Europe/Prague' },
];

/** A small seeded generator so every run times the same history. */
function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

function makeTrades(count: number): DayStatsTrade[] {
  const next = random(count);
  const from = Date.UTC(2023, 0, 1);
  const span = 3 * 365 * 86_400_000;
  return Array.from({ length: count }, () => {
    const pnl = Math.round((next() - 0.45) * 40_000) / 100;
    return {
      status: 'closed',
      close_time: new Date(from + Math.floor(next() * span)).toISOString(),
      pnl_usd: pnl,
      result: pnl > 0.5 ? 'win' : pnl < -0.5 ? 'loss' : 'breakeven',
    };
  });
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

function time(run: () => unknown): { median: number; min: number } {
  run(); // warm-up: builds the zone's formatter and lets the engine compile
  const samples: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const started = performance.now();
    run();
    samples.push(performance.now() - started);
  }
  return { median: median(samples), min: Math.min(...samples) };
}

function row(label: string, count: number, result: { median: number; min: number }): string {
  const perTrade = (result.median * 1000) / count;
  return `${label.padEnd(34)} ${String(count).padStart(7)} trades  median ${result.median.toFixed(1).padStart(8)} ms  min ${result.min
    .toFixed(1)
    .padStart(8)} ms  ${perTrade.toFixed(2).padStart(6)} µs/trade`;
}

console.log(`median of ${RUNS} runs after one warm-up; node ${process.version}`);
for (const { reset, zone } of CASES) {
  for (const count of SIZES) {
    const trades = makeTrades(count);
    const closeTimes = trades.map((t) => t.close_time as string);
    let days = 0;
    const keys = time(() => {
      const seen = new Set<string>();
      for (const at of closeTimes) seen.add(tradingDayOf(at, reset, zone));
      days = seen.size;
    });
    console.log(row(`tradingDayOf ${reset} ${zone}`, count, keys));
    const sums = time(() => dayStats(trades, reset, zone));
    console.log(row(`dayStats     ${reset} ${zone}`, count, sums) + `  (${days} days)`);
  }
}
