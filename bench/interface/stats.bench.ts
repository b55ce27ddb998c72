// The analytics page's statistics over large journals: the records, checklist,
// rule-discipline and mistake figures and the equity curve, at 10k and 50k
// trades. Each run hands the function a list it has not seen (as the page does
// on its first visit after a change); the equity curve is also timed cold, with
// no trading day read yet, and on a list whose ledger is already kept (the
// header's account status has read the same settled list). Prints figures only.
import {
  accountDefaults,
  blankTrade,
  checklistStats,
  equityCurve,
  excursionStats,
  groupStats,
  mistakeStats,
  rulesAdherence,
  settleList,
  streakStats,
} from "../../interface/domain";
import type { Account, Trade } from "../../interface/domain";
import { clearDayMemo } from "../../interface/domain/ledger";
import { median, time } from './measure';

const SIZES = [10_000, 50_000];
const WARM_UP_RUNS = 5;
const RUNS = 21;
const COLD_RUNS = 5;
const NOW = "2031-06-04T15:00:00.000Z";
const SESSIONS = ["Asia", "London", "NY", "other", null];
const MISTAKES = ["fomo", "early exit", "moved stop", "oversized", "revenge"];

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
    day_reset_time: "17:00",
    day_reset_tz: "America/New_York",
    created_at: "2020-01-01T00:00:00.000Z",
    updated_at: "2020-01-01T00:00:00.000Z",
  };
}

/** Deterministic journal of frozen records, newest first like the loaded journal. */
function journal(count: number): Trade[] {
  let seed = count;
  const random = () =>
    (seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648) / 2_147_483_648;
  const trades: Trade[] = [];
  let t = Date.parse("2020-01-06T13:00:00.000Z");
  for (let i = 0; i < count; i++) {
    t += Math.floor(random() * 4 * 3_600_000) + 600_000;
    const open = i >= count - 3;
    const pnl = Math.round((random() - 0.45) * 40_000) / 100;
    const hold = Math.floor(random() * 7_200) * 1000 + 60_000;
    trades.push(
      Object.freeze(
        blankTrade({
          id: `trade-${i}`,
          account_id: "bench",
          instrument_id: "xau",
          direction: random() < 0.5 ? "long" : "short",
          status: open ? "open" : "closed",
          open_time: new Date(t).toISOString(),
          close_time: open ? null : new Date(t + hold).toISOString(),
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
          session: SESSIONS[i % SESSIONS.length],
          max_adverse_price: random() < 0.5 ? 1997 : null,
          max_favorable_price: random() < 0.5 ? 2006 : null,
          checklist: {
            h1_bias: random() < 0.7 ? "bull" : null,
            inside_session: random() < 0.8,
            sweep: random() < 0.6,
            bos: random() < 0.6,
            fvg: random() < 0.5,
          },
          followed_rules: open ? null : random() < 0.1 ? null : random() < 0.8,
          mistake_tags:
            random() < 0.25
              ? [MISTAKES[Math.floor(random() * MISTAKES.length)]]
              : [],
          peak_floating_profit_usd: random() < 0.3 ? Math.abs(pnl) + 50 : null,
          created_at: "2020-01-01T00:00:00.000Z",
          updated_at: "2020-01-01T00:00:00.000Z",
        }),
      ),
    );
  }
  return trades.reverse();
}



/** Median and best of runs that each get a list of their own (made outside the timing). */
function onFreshLists(
  trades: readonly Trade[],
  run: (list: readonly Trade[]) => unknown,
  settle: boolean | "kept",
  cold: boolean,
): { median: number; best: number } {
  const kept = settle ? settleList([...trades]) : trades;
  const fresh = () =>
    settle === "kept" ? kept : settle ? settleList([...trades]) : [...trades];
  const count = cold ? COLD_RUNS : RUNS;
  if (!cold) for (let i = 0; i < WARM_UP_RUNS; i++) run(fresh());
  const times = Array.from({ length: count }, () => {
    const list = fresh();
    if (cold) clearDayMemo();
    return time(() => run(list));
  });
  return { median: median(times), best: Math.min(...times) };
}

const eod = account("eod");
const rt = account("realtime");
const CASES: [
  string,
  (list: readonly Trade[]) => unknown,
  boolean | "kept",
  boolean,
][] = [
  ["streakStats", (list) => streakStats(list), false, false],
  ["checklistStats", (list) => checklistStats(list), false, false],
  ["rulesAdherence", (list) => rulesAdherence(list), false, false],
  ["mistakeStats", (list) => mistakeStats(list), false, false],
  [
    "groupStats by session",
    (list) => groupStats(list, (t) => t.session),
    false,
    false,
  ],
  ["excursionStats", (list) => excursionStats(list), false, false],
  ["equityCurve eod", (list) => equityCurve(list, eod, NOW), true, false],
  ["equityCurve realtime", (list) => equityCurve(list, rt, NOW), true, false],
  [
    "equityCurve eod kept ledger",
    (list) => equityCurve(list, eod, NOW),
    "kept",
    false,
  ],
  [
    "equityCurve realtime kept ledger",
    (list) => equityCurve(list, rt, NOW),
    "kept",
    false,
  ],
  ["equityCurve eod cold", (list) => equityCurve(list, eod, NOW), true, true],
  [
    "equityCurve realtime cold",
    (list) => equityCurve(list, rt, NOW),
    true,
    true,
  ],
];

// One throw-away pass so the first size does not pay for compiling the code.
for (const [, run] of CASES) run(journal(500));

const results = new Map<string, string[]>();
for (const size of SIZES) {
  const trades = journal(size);
  for (const [name, run, settle, cold] of CASES) {
    const { median: mid, best } = onFreshLists(trades, run, settle, cold);
    const cells = results.get(name) ?? [];
    cells.push(mid.toFixed(2).padStart(9), best.toFixed(2).padStart(9));
    results.set(name, cells);
  }
}
console.log(
  `${"ms, new list each run".padEnd(28)}${"10k med".padStart(9)}${"10k best".padStart(9)}${"50k med".padStart(9)}${"50k best".padStart(9)}`,
);
for (const [name, cells] of results)
  console.log(`${name.padEnd(28)}${cells.join("")}`);
