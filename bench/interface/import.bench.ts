// The CSV import dialog's work on a 5,000-row MetaTrader-style file: reading and
// mapping the file, the preview of every row against an account of 10,000 trades,
// and the import of the accepted rows into a journal folder (rendered CSV tables
// over an in-memory file adapter). Budgets: preview under 1 s, import under 3 s; the
// time until the preview's first rows are checked is printed beside them.
// Then the reader alone against PapaParse on the same kind of file at 50,000 rows
// and at 21 MB: both times, the ratio, and whether both give the same cells.
import { createRequire } from "node:module";
import { autoMapColumns } from "../../interface/domain/import";
import { parseCsv } from "../../interface/storage/csv";
import { memoryFiles } from "../../interface/storage/testing/memoryFiles";
import {
  testJournal,
  testTrade,
} from "../../interface/storage/testing/journalFixture";
import { serializeJournal } from "../../interface/storage/folderFormat";
import { makeLocalAdapter } from "../../interface/storage/localBackend";
import { makeStore } from "../../interface/storage/store";
import {
  importOptions,
  PREVIEW_FIRST_SLICE,
  previewInSlices,
} from "../../interface/frame/import/importLogic";
import { median } from './measure';

// PapaParse is a tool of the benches only (bench/package.json); loaded from
// bench/node_modules, which the interface's module resolution does not search.
const Papa = createRequire(import.meta.url)(
  "papaparse",
) as typeof import("papaparse");

const ROWS = 5_000;
const EXISTING = 10_000;
const RUNS = 5;
const TODAY = "2024-03-05";

function pad(n: number): string {
  return String(n).padStart(2, "0");
}

function fileText(rows = ROWS): string {
  const lines = [
    "Time;Position;Symbol;Type;Volume;Price;S / L;T / P;Time;Price;Commission;Swap;Profit",
  ];
  const start = Date.UTC(2025, 0, 1);
  for (let i = 0; i < rows; i++) {
    const open = new Date(start + i * 3_600_000);
    const close = new Date(open.getTime() + 1_800_000);
    const at = (d: Date) =>
      `${pad(d.getUTCDate())}.${pad(d.getUTCMonth() + 1)}.${d.getUTCFullYear()} ${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}:00`;
    const side = i % 2 === 0 ? "buy" : "sell";
    const entry = 2000 + (i % 300) * 0.5;
    const exit = entry + (i % 7) - 3;
    const profit = ((side === "buy" ? 1 : -1) * (exit - entry) * 10)
      .toFixed(2)
      .replace(".", ",");
    lines.push(
      [
        at(open),
        50_000 + i,
        "XAUUSD.r",
        side,
        "0,10",
        entry.toFixed(2).replace(".", ","),
        "0",
        "0",
        at(close),
        exit.toFixed(2).replace(".", ","),
        "-0,70",
        "0,00",
        profit,
      ].join(";"),
    );
  }
  return lines.join("\r\n") + "\r\n";
}

function journalOf10k() {
  const journal = testJournal();
  const start = Date.UTC(2020, 0, 1);
  journal.trades = Array.from({ length: EXISTING }, (_, i) =>
    testTrade(`t-${i}`, {
      account_id: "acc-1",
      instrument_id: "ins-1",
      open_time: new Date(start + i * 3_600_000).toISOString(),
      close_time: new Date(start + i * 3_600_000 + 1_800_000).toISOString(),
      external_id: i % 2 === 0 ? `E-${i}` : null,
    }),
  );
  return journal;
}


/** Rows of the generator's file that make a text of at least `bytes`. */
function rowsFor(bytes: number): number {
  const perRow = fileText(1000).length / 1000;
  return Math.ceil(bytes / perRow);
}

/** PapaParse set up as the import reader behaves: it guesses among the same three
 *  delimiters and skips rows whose cells are all blank; every cell is then trimmed
 *  in place (quicker than PapaParse's per-cell transform callback). Header
 *  numbering is not part of the timing; the check applies it afterwards. */
function papaRead(text: string): string[][] {
  const rows = Papa.parse<string[]>(text, {
    delimitersToGuess: [",", ";", "\t"],
    skipEmptyLines: "greedy",
  }).data;
  for (const row of rows)
    for (let c = 0; c < row.length; c++) row[c] = row[c].trim();
  return rows;
}

function numbered(names: readonly string[]): string[] {
  const seen = new Map<string, number>();
  return names.map((name) => {
    const key = name.toLowerCase();
    const k = (seen.get(key) ?? 0) + 1;
    seen.set(key, k);
    return k === 1 ? name : `${name} ${k}`;
  });
}

function sameCells(
  a: readonly (readonly string[])[],
  b: readonly (readonly string[])[],
): boolean {
  if (a.length !== b.length) return false;
  for (let r = 0; r < a.length; r++) {
    if (a[r].length !== b[r].length) return false;
    for (let c = 0; c < a[r].length; c++) if (a[r][c] !== b[r][c]) return false;
  }
  return true;
}

function compareReaders(label: string, text: string, runs: number) {
  const ours: number[] = [];
  const papa: number[] = [];
  let parsed = parseCsv(text);
  let papaData = papaRead(text);
  // Alternate the two so that neither gets a quieter machine.
  for (let run = 0; run < runs; run++) {
    let t0 = performance.now();
    parsed = parseCsv(text);
    ours.push(performance.now() - t0);
    t0 = performance.now();
    papaData = papaRead(text);
    papa.push(performance.now() - t0);
  }
  const agree =
    papaData.length > 0 &&
    sameCells([parsed.headers], [numbered(papaData[0])]) &&
    sameCells(parsed.rows, papaData.slice(1));
  const oursMs = median(ours);
  const papaMs = median(papa);
  const mb = (text.length / 1e6).toFixed(1);
  console.log(
    `reader, ${label} (${parsed.rows.length} rows, ${mb} MB): parseCsv median ${oursMs.toFixed(0)} ms, PapaParse ${papaMs.toFixed(0)} ms, ` +
      `parseCsv at ${(papaMs / oursMs).toFixed(2)}x PapaParse's speed; same rows and cells: ${agree ? "yes" : "NO"}`,
  );
}

async function main() {
  const text = fileText();
  const journal = journalOf10k();
  const data = {
    instruments: journal.instruments,
    trades: journal.trades,
    settings: journal.settings,
  };

  const previews: number[] = [];
  const firstRows: number[] = [];
  let okRows = 0;
  let trades: NonNullable<
    Awaited<ReturnType<typeof previewInSlices>>
  >[number]["trade"][] = [];
  for (let run = 0; run < RUNS; run++) {
    const t0 = performance.now();
    const parsed = parseCsv(text);
    const mapping = autoMapColumns(parsed.headers);
    // The dialog reads and maps the file when it is chosen; "Preview" starts here.
    const previewStart = performance.now();
    const options = importOptions({
      accountId: "acc-1",
      instruments: data.instruments,
      trades: data.trades,
      tz: "Europe/Bucharest",
      dayFirst: true,
      profitIsNet: false,
      windows: data.settings.session_windows,
      setups: data.settings.setups,
      fileName: "bench.csv",
    });
    let first = 0;
    const candidates = (await previewInSlices(parsed.rows, mapping, options, {
      firstSlice: PREVIEW_FIRST_SLICE,
      onSlice: () => {
        if (first === 0) first = performance.now() - previewStart;
      },
    }))!;
    previews.push(performance.now() - t0);
    firstRows.push(first);
    const ok = candidates.filter((c) => c.status === "ok");
    okRows = ok.length;
    trades = ok.map((c) => c.trade);
  }

  const imports: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    const files = memoryFiles({ "journal.json": "{}\n" });
    for (const [file, content] of serializeJournal(journal))
      files.entries.set(file, content);
    files.entries.set(`backups/${TODAY}/trades.csv`, "x");
    const store = makeStore(
      makeLocalAdapter({ files: () => files, today: () => TODAY }),
    );
    await store.loadAll();
    const t0 = performance.now();
    const stored = await store.importTrades(trades.map((t) => t!));
    imports.push(performance.now() - t0);
    if (stored !== okRows) throw new Error(`stored ${stored} of ${okRows}`);
  }

  const preview = median(previews);
  const importMs = median(imports);
  console.log(
    `rows in file: ${ROWS}, accepted: ${okRows}, trades already in the account: ${EXISTING}`,
  );
  console.log(
    `preview (read, map, check every row): median ${preview.toFixed(0)} ms of ${RUNS} (budget 1000 ms)${preview < 1000 ? "" : "  OVER BUDGET"}`,
  );
  const first = median(firstRows);
  console.log(
    `preview's first ${PREVIEW_FIRST_SLICE} rows checked after "Preview" (options, first slice): median ${first.toFixed(0)} ms of ${RUNS}`,
  );
  console.log(
    `import (store and save the journal folder): median ${importMs.toFixed(0)} ms of ${RUNS} (budget 3000 ms)${importMs < 3000 ? "" : "  OVER BUDGET"}`,
  );

  compareReaders("50,000 rows", fileText(50_000), 15);
  compareReaders("21 MB", fileText(rowsFor(21e6)), 7);
}

void main();
