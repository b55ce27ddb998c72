// The import dialog's derivations: the options a preview is made with, the
// preview itself in slices (so a file of thousands of rows keeps the window
// responsive and can show progress), and the dialog's texts.
import {
  accountKeys,
  importFields,
  importRowReader,
  type ImportCandidate,
  type ImportMapping,
  type ImportOptions,
  unknownSymbolMessage,
} from '../../domain/import';
import type { Account, Instrument, SessionWindow, Trade } from '../../domain';

export const importTimeZones: readonly { zone: string; label: string }[] = [
  { zone: 'Europe/Bucharest', label: 'Broker server time EET/EEST (most MT5 servers, same clock as Bucharest)' },
  { zone: 'UTC', label: 'UTC' },
  { zone: 'Europe/London', label: 'London' },
  { zone: 'America/New_York', label: 'New York' },
];

/** The unarchived accounts, and the default target among them (never an account that is not offered). */
export function importTargets(
  accounts: readonly Account[],
  activeId: string | null | undefined,
): {
  choices: Account[];
  initial: string;
} {
  const choices = accounts.filter((a) => !a.archived);
  const initial = choices.some((a) => a.id === activeId) ? activeId! : (choices[0]?.id ?? '');
  return { choices, initial };
}

/** The duplicate keys of every trade of the account, whatever its status; how a trade is keyed depends on its source. */
export function existingKeys(
  trades: readonly Trade[],
  accountId: string,
  symbolOf: (instrumentId: string) => string | undefined,
): Set<string> {
  const keys = new Set<string>();
  for (const t of trades) {
    if (t.account_id !== accountId) continue;
    for (const key of accountKeys(t, symbolOf(t.instrument_id) ?? '')) keys.add(key);
  }
  return keys;
}

export interface PreviewInput {
  accountId: string;
  instruments: readonly Instrument[];
  trades: readonly Trade[];
  tz: string;
  dayFirst: boolean;
  profitIsNet: boolean;
  windows: readonly SessionWindow[];
  setups: readonly string[];
  fileName: string;
}

export function importOptions(input: PreviewInput): ImportOptions {
  const bySymbol = new Map(input.instruments.map((i) => [i.id, i.symbol]));
  return {
    accountId: input.accountId,
    instruments: input.instruments,
    tz: input.tz,
    dayFirst: input.dayFirst,
    profitIsNet: input.profitIsNet,
    windows: input.windows,
    setup: input.setups[0] ?? null,
    fileName: input.fileName,
    existing: existingKeys(input.trades, input.accountId, (id) => bySymbol.get(id)),
  };
}

export const PREVIEW_SLICE = 500;
/** Small enough that the first rows are on screen while the rest are still being checked. */
export const PREVIEW_FIRST_SLICE = 200;

export interface PreviewSlicing {
  /** Called after each slice with the candidates made so far (a new list each time). */
  onSlice?: (soFar: readonly ImportCandidate[]) => void;
  cancelled?: () => boolean;
  slice?: number;
  firstSlice?: number;
  /** Waits between slices, giving the page its turn; the next task by default. */
  pause?: () => Promise<void>;
}

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * The candidates of every row, made a slice at a time by one reader of the file,
 * so a row repeated in the file is a duplicate exactly as in one pass. Gives null
 * when `cancelled` says so.
 */
export async function previewInSlices(
  rows: readonly (readonly string[])[],
  mapping: ImportMapping,
  options: ImportOptions,
  {
    onSlice = () => {},
    cancelled = () => false,
    slice = PREVIEW_SLICE,
    firstSlice = slice,
    pause = nextTask,
  }: PreviewSlicing = {},
): Promise<ImportCandidate[] | null> {
  const read = importRowReader(mapping, options);
  const out: ImportCandidate[] = [];
  let start = 0;
  while (start < rows.length) {
    if (start > 0) {
      await pause();
      if (cancelled()) return null;
    }
    const end = Math.min(rows.length, start + (start === 0 ? firstSlice : slice));
    for (const c of read(rows.slice(start, end))) out.push(c);
    onSlice(out.slice());
    start = end;
  }
  return out;
}

/** How many rows name each symbol that matches no instrument, in the order the file first names them. */
export function unknownSymbols(candidates: readonly ImportCandidate[]): { symbol: string; rows: number }[] {
  const counts = new Map<string, number>();
  for (const c of candidates) {
    if (c.status !== 'error' || !c.symbol) continue;
    if (c.message !== unknownSymbolMessage(c.symbol)) continue;
    counts.set(c.symbol, (counts.get(c.symbol) ?? 0) + 1);
  }
  return [...counts].map(([symbol, rows]) => ({ symbol, rows }));
}

const HINT_SYMBOLS = 4;

function rowsWord(n: number): string {
  return n === 1 ? '1 row' : `${n} rows`;
}

/** One line for every row whose symbol is unknown: which symbols, how often, and where instruments are added. */
export function unknownSymbolHint(candidates: readonly ImportCandidate[]): string | null {
  const unknown = unknownSymbols(candidates);
  if (unknown.length === 0) return null;
  if (unknown.length === 1) {
    const [{ symbol, rows }] = unknown;
    return `Unknown symbol "${symbol}" on ${rowsWord(rows)}. Add the instrument under Settings → Instruments, then import this file again.`;
  }
  const named = unknown.slice(0, HINT_SYMBOLS).map(({ symbol, rows }) => `"${symbol}" (${rowsWord(rows)})`);
  const more = unknown.length - HINT_SYMBOLS;
  const list = more > 0 ? `${named.join(', ')} and ${more} more` : named.join(', ');
  return `Unknown symbols ${list}. Add the instruments under Settings → Instruments, then import this file again.`;
}

export function unmappedRequired(mapping: ImportMapping): string[] {
  return importFields.filter((f) => f.required && mapping[f.key] == null).map((f) => f.label);
}

export function countByStatus(candidates: readonly ImportCandidate[]): Record<ImportCandidate['status'], number> {
  const counts = { ok: 0, duplicate: 0, skipped: 0, error: 0 };
  for (const c of candidates) counts[c.status] += 1;
  return counts;
}

export function tradesWord(n: number): string {
  return n === 1 ? 'trade' : 'trades';
}
