// One change in a large journal, the way the page makes it: the store over the
// journal folder (in-memory files), a trade closed, its save to trades.csv, then
// the data provider's refresh (loadAll and the active-account pick). Measured
// for the first change after a start and for later ones, at 1k, 10k and 50k
// trades; the target is under 300 ms per change at 50k.
import {
  testAccount,
  testJournal,
  testTrade,
} from "../../interface/storage/testing/journalFixture";
import {
  memoryFiles,
  type MemoryFiles,
} from "../../interface/storage/testing/memoryFiles";
import { closeLog } from "../../interface/storage/testing/storeFixture";
import { makeLocalAdapter } from "../../interface/storage/localBackend";
import { serializeJournal } from "../../interface/storage/folderFormat";
import { makeStore, type JournalBackend } from "../../interface/storage/store";
import { pickActiveAccount } from "../../interface/storage/DataProvider";
import type { Journal } from "../../interface/storage/journal";
import { median, timeAsync } from './measure';

const SIZES = [1_000, 10_000, 50_000];
const STARTS = 5;
const LATER = 5;
const TODAY = "2024-03-05";
const TARGET_MS = 300;

function bigJournal(trades: number): Journal {
  const journal = testJournal();
  journal.accounts = [
    testAccount("acc-1"),
    testAccount("acc-2", { name: "Live", type: "live" }),
  ];
  const start = Date.parse("2020-01-01T00:00:00.000Z");
  journal.trades = Array.from({ length: trades }, (_, i) => {
    const open = new Date(start + i * 3_600_000).toISOString();
    const pnl = Math.round((Math.sin(i) * 250 + 20) * 100) / 100;
    // Every hundredth trade is still open, so each run has one to close.
    const isOpen = i % 100 === 0;
    return testTrade(`trade-${i}`, {
      account_id: i % 3 === 0 ? "acc-2" : "acc-1",
      status: isOpen ? "open" : "closed",
      open_time: open,
      close_time: isOpen
        ? null
        : new Date(start + i * 3_600_000 + 1_800_000).toISOString(),
      exit: isOpen ? null : 2001 + (i % 500) * 0.37,
      pnl_usd: isOpen ? null : pnl,
      result: isOpen
        ? null
        : pnl > 0.5
          ? "win"
          : pnl < -0.5
            ? "loss"
            : "breakeven",
      r_multiple: isOpen ? null : 1.41,
      reflection: isOpen ? null : "Clean, patient entry.",
      followed_rules: isOpen ? null : true,
      entry: 2000 + (i % 500) * 0.37,
      mistake_tags: i % 5 === 0 ? ["revenge", "oversized"] : [],
      notes: i % 3 === 0 ? `Note ${i}, with a comma and "quotes"` : null,
    });
  });
  return journal;
}

function folderOf(journal: Journal): Map<string, string> {
  const texts = new Map<string, string>([["journal.json", "{}\n"]]);
  for (const [file, text] of serializeJournal(journal)) texts.set(file, text);
  // Today's copy exists, so a start measures reading, parsing and the first save only.
  texts.set(`backups/${TODAY}/trades.csv`, "x");
  return texts;
}



/** What the data provider does for `mutate`: the change (with its save), then its refresh. */
async function change(
  store: JournalBackend,
  id: string,
  active: { id: string | null },
) {
  const t0 = performance.now();
  await store.closeTrade(
    id,
    closeLog({ close_time: "2099-01-01T00:00:00.000Z" }),
  );
  const t1 = performance.now();
  const next = await store.loadAll();
  active.id = pickActiveAccount(next, active.id);
  const t2 = performance.now();
  return { saved: t1 - t0, refresh: t2 - t1, total: t2 - t0 };
}

interface Figures {
  start: number;
  firstSaved: number;
  firstRefresh: number;
  first: number;
  laterSaved: number;
  laterRefresh: number;
  later: number;
}

async function measure(size: number): Promise<Figures> {
  const texts = folderOf(bigJournal(size));
  const runs: Record<keyof Figures, number[]> = {
    start: [],
    firstSaved: [],
    firstRefresh: [],
    first: [],
    laterSaved: [],
    laterRefresh: [],
    later: [],
  };
  const openIds = Array.from(
    { length: size / 100 },
    (_, k) => `trade-${k * 100}`,
  );
  let next = 0;
  const nextOpen = () => openIds[(next += 37) % openIds.length];
  for (let run = 0; run < STARTS; run++) {
    // A fresh folder, adapter and store each run: a start of the program.
    const files: MemoryFiles = memoryFiles(Object.fromEntries(texts));
    const store = makeStore(
      makeLocalAdapter({ files: () => files, today: () => TODAY }),
    );
    const active = { id: null as string | null };
    runs.start.push(
      await timeAsync(async () => {
        await store.ensureSeed();
        active.id = pickActiveAccount(await store.loadAll(), null);
      }),
    );
    const first = await change(store, nextOpen(), active);
    runs.firstSaved.push(first.saved);
    runs.firstRefresh.push(first.refresh);
    runs.first.push(first.total);
    for (let k = 0; k < LATER; k++) {
      const later = await change(store, nextOpen(), active);
      runs.laterSaved.push(later.saved);
      runs.laterRefresh.push(later.refresh);
      runs.later.push(later.total);
    }
    if (
      !(files.entries.get("trades.csv") as string).includes(
        "2099-01-01T00:00:00.000Z",
      )
    ) {
      throw new Error("the change did not reach trades.csv");
    }
  }
  const out = {} as Figures;
  for (const key of Object.keys(runs) as (keyof Figures)[])
    out[key] = median(runs[key]);
  return out;
}

const LABELS: Record<keyof Figures, string> = {
  start: "start (load + first save + loadAll)",
  firstSaved: "first change: close + save",
  firstRefresh: "first change: provider refresh",
  first: "first change: total",
  laterSaved: "later change: close + save",
  laterRefresh: "later change: provider refresh",
  later: "later change: total",
};

async function main() {
  console.log(
    `one change (closeTrade) through the store, the journal folder and the provider's refresh (median, ms; ${STARTS} starts, ${LATER} later changes each)`,
  );
  const rows: [number, Figures][] = [];
  for (const size of SIZES) rows.push([size, await measure(size)]);
  console.log(
    [
      "figure".padEnd(40),
      ...SIZES.map((s) => `${s / 1000}k trades`.padStart(13)),
      "x 1k→50k".padStart(10),
    ].join(""),
  );
  for (const key of Object.keys(LABELS) as (keyof Figures)[]) {
    const cells = rows.map(([, f]) => f[key].toFixed(1).padStart(13));
    const growth = rows.at(-1)![1][key] / rows[0][1][key];
    console.log(
      [
        LABELS[key].padEnd(40),
        ...cells,
        `x${growth.toFixed(1)}`.padStart(10),
      ].join(""),
    );
  }
  const at50k = rows.at(-1)![1];
  console.log(
    `\nat 50k: first change ${at50k.first.toFixed(1)} ms = ${(at50k.first / TARGET_MS).toFixed(2)} of the ${TARGET_MS} ms target; ` +
      `later change ${at50k.later.toFixed(1)} ms = ${(at50k.later / TARGET_MS).toFixed(2)}; first/later ${(at50k.first / at50k.later).toFixed(2)}`,
  );
  console.log(
    `machine load average: ${(await import("node:os")).loadavg()[0].toFixed(1)}`,
  );
}

await main();
