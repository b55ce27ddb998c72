// Rules engine over large journals: the account status snapshot (17:00 New
// York reset, end-of-day and real-time peaks), the close form's drawdown
// preview (cold: its first figure; warm: each typed figure after), the equity
// curve and the trade summary, cold (no trading day read yet) and warm, at 1k, 10k and 50k trades
// side by side with the growth. Prints figures only; the last lines set the
// status's growth from 10k to 50k trades against its budget (at most 6x for 5x
// the trades, warm 10k under 50 ms), for plain lists, lists of frozen records
// and the frozen lists the page passes.
import {
  accountDefaults,
  accountStatus,
  blankTrade,
  equityCurve,
  summarizeTrades,
} from "../../interface/domain";
import type { Account, Trade } from "../../interface/domain";
import { clearDayMemo } from "../../interface/domain/ledger";
import { drawdownPreview } from "../../interface/frame/trade/tradeForms";
import { median, time } from './measure';

const SIZES = [1_000, 10_000, 50_000];
const WARM_UP_RUNS = 10;
const WARM_RUNS = 31;
// Cold runs read every close time through the zone's formatter again; a few of
// them give a steadier figure than one.
const COLD_RUNS = 5;
const GROWTH_BUDGET = 6;
const WARM_10K_BUDGET_MS = 50;
const NOW = "2031-06-04T15:00:00.000Z";

function account(trailing_basis: Account["trailing_basis"]): Account {
  return {
    ...accountDefaults,
    id: "bench",
    name: "Bench",
    type: "prop",
    starting_balance: 100_000,
    max_dd_pct: 10,
    daily_dd_pct: 5,
    trailing_basis,
    best_day_pct: 30,
    profit_target_pct: 10,
    min_valid_days: 5,
    min_valid_day_profit_pct: 0.5,
    day_reset_time: "17:00",
    day_reset_tz: "America/New_York",
    stop_after_losses: 2,
    created_at: "2020-01-01T00:00:00.000Z",
    updated_at: "2020-01-01T00:00:00.000Z",
  };
}

/** Deterministic journal: about four trades per weekday, newest first like the loaded journal. */
function journal(closedCount: number): Trade[] {
  let seed = closedCount;
  const random = () =>
    (seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648) / 2_147_483_648;
  const trades: Trade[] = [];
  let t = Date.parse("2020-01-06T13:00:00.000Z");
  for (let i = 0; i < closedCount + 3; i++) {
    t += Math.floor(random() * 4 * 3_600_000) + 600_000;
    const weekday = new Date(t).getUTCDay();
    if (weekday === 6) t += 2 * 86_400_000;
    if (weekday === 0) t += 86_400_000;
    const open = i >= closedCount;
    const pnl = Math.round((random() - 0.45) * 40_000) / 100;
    trades.push(
      blankTrade({
        id: `trade-${i}`,
        account_id: "bench",
        instrument_id: "xau",
        direction: random() < 0.5 ? "long" : "short",
        status: open ? "open" : "closed",
        open_time: new Date(t).toISOString(),
        close_time: open ? null : new Date(t + 1_800_000).toISOString(),
        entry: 2000,
        stop: 1995,
        take_profit: 2010,
        exit: open ? null : 2002,
        lots: 1,
        pnl_usd: open ? null : pnl,
        r_multiple: open ? null : pnl / 100,
        result: open
          ? null
          : pnl > 0.5
            ? "win"
            : pnl < -0.5
              ? "loss"
              : "breakeven",
        session: "London",
        h1_bias: "bull",
        had_sweep: true,
        setup: "General",
        entry_reason: "bench",
        reflection: open ? null : "ok",
        followed_rules: open ? null : true,
        peak_floating_profit_usd: random() < 0.3 ? Math.abs(pnl) + 50 : null,
        current_floating_pnl_usd: open ? 120 : null,
        created_at: "2020-01-01T00:00:00.000Z",
        updated_at: "2020-01-01T00:00:00.000Z",
      }),
    );
  }
  return trades.reverse();
}



// The best warm run shows the code's own cost; the median also shows how
// much a busy machine adds.
function measure(run: () => unknown): {
  cold: number;
  warm: number;
  best: number;
} {
  const colds = Array.from({ length: COLD_RUNS }, () => {
    clearDayMemo();
    return time(run);
  });
  const cold = median(colds);
  for (let i = 0; i < WARM_UP_RUNS; i++) run();
  const runs = Array.from({ length: WARM_RUNS }, () => time(run));
  return { cold, warm: median(runs), best: Math.min(...runs) };
}

const rows: {
  name: string;
  size: number;
  cold: number;
  warm: number;
  best: number;
}[] = [];

// One throw-away pass so the first size does not pay for compiling the code.
accountStatus(account("eod"), journal(200), NOW);

// What the page passes: the store's frozen records in a frozen list per
// account, the same list again until something changes.
function asPage(trades: Trade[]): readonly Trade[] {
  return Object.freeze(trades.map((t) => Object.freeze({ ...t })));
}

/**
 * The least any repeated status on records open to change must do: read, in
 * each record, the fields its figures come from, to see that none changed.
 * Its growth is the memory's, not the rules'.
 */
function readFields(trades: readonly Trade[]): number {
  let seen = 0;
  for (let i = 0; i < trades.length; i++) {
    const t = trades[i];
    if (t.id === "") seen++;
    if (t.status === "closed") seen++;
    if (t.open_time === "") seen++;
    if (t.close_time === "") seen++;
    if (t.result === "win") seen++;
    if (t.pnl_usd === 1) seen++;
    if (t.r_multiple === 1) seen++;
    if (t.peak_floating_profit_usd === 1) seen++;
    if (t.current_floating_pnl_usd === 1) seen++;
  }
  return seen;
}

// Plain: the caller's own list of records open to change (each call compares
// every record with what was kept). Frozen records: a list of the caller's own
// holding the store's frozen records. Page: the store's frozen list.
const STATUS_CASES = [
  "status eod plain",
  "status rt plain",
  "status eod frozen records",
  "status rt frozen records",
  "status eod page",
  "status rt page",
];

const closing = { pnl: 123.45, closeTime: NOW, peak: null };

for (const size of SIZES) {
  const trades = journal(size);
  const page = asPage(trades);
  const records = [...page];
  const eod = account("eod");
  const rt = account("realtime");
  const cases: [string, () => unknown][] = [
    ["status eod plain", () => accountStatus(eod, trades, NOW)],
    ["status rt plain", () => accountStatus(rt, trades, NOW)],
    ["status eod frozen records", () => accountStatus(eod, records, NOW)],
    ["status rt frozen records", () => accountStatus(rt, records, NOW)],
    ["status eod page", () => accountStatus(eod, page, NOW)],
    ["status rt page", () => accountStatus(rt, page, NOW)],
    ["read fields (floor)", () => readFields(trades)],
    // The close form's buffer after the close, worked out again for each typed figure.
    ["close preview eod page", () => drawdownPreview(eod, page, `trade-${size}`, closing, new Date(NOW))],
    ["close preview rt page", () => drawdownPreview(rt, page, `trade-${size}`, closing, new Date(NOW))],
    ["equityCurve eod", () => equityCurve(trades, eod, NOW)],
    ["equityCurve realtime", () => equityCurve(trades, rt, NOW)],
    ["summarizeTrades", () => summarizeTrades(trades)],
  ];
  for (const [name, run] of cases) rows.push({ name, size, ...measure(run) });
}

const ms = (value: number) => value.toFixed(2).padStart(8);
const times = (value: number) => `${value.toFixed(1)}x`.padStart(8);
const head = (figure: string) =>
  `${figure.padEnd(12)}${"1k".padStart(8)}${"10k".padStart(8)}${"50k".padStart(8)}${"10k/1k".padStart(8)}${"50k/10k".padStart(8)}`;
console.log(
  `${"".padEnd(26)}${head("cold ms")}  ${head("warm ms")}  ${"warm best 50k/10k".padStart(18)}`,
);
for (const name of new Set(rows.map((r) => r.name))) {
  const at = (size: number) =>
    rows.find((r) => r.name === name && r.size === size)!;
  const [k1, k10, k50] = SIZES.map(at);
  const side = (figure: "cold" | "warm") =>
    `${"".padEnd(12)}${ms(k1[figure])}${ms(k10[figure])}${ms(k50[figure])}` +
    `${times(k10[figure] / k1[figure])}${times(k50[figure] / k10[figure])}`;
  console.log(
    `${name.padEnd(26)}${side("cold")}  ${side("warm")}  ${times(k50.best / k10.best).padStart(18)}`,
  );
}

// The status's budget: 5x the trades may cost at most 6x as much, cold and
// warm; a warm status at 10k stays under 50 ms.
console.log("");
const pct = (ratio: number) => `${(ratio * 100).toFixed(0)}% of budget`;
for (const name of STATUS_CASES) {
  const at = (size: number) =>
    rows.find((r) => r.name === name && r.size === size)!;
  const small = at(10_000);
  const large = at(50_000);
  const growth = [
    `cold ${(large.cold / small.cold).toFixed(1)}x`,
    `warm ${(large.warm / small.warm).toFixed(1)}x`,
    `warm best ${(large.best / small.best).toFixed(1)}x`,
  ];
  const worst = Math.max(large.cold / small.cold, large.warm / small.warm);
  console.log(
    `${name.padEnd(26)} 50k/10k ${growth.join(", ")} (budget ${GROWTH_BUDGET}x: ${pct(worst / GROWTH_BUDGET)}); ` +
      `10k warm ${small.warm.toFixed(2)} ms (budget ${WARM_10K_BUDGET_MS} ms: ${pct(small.warm / WARM_10K_BUDGET_MS)})`,
  );
}
