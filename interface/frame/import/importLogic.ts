// The import dialog's derivations: the options a preview is made with, the
// preview itself in slices (so a file of thousands of rows keeps the window
// responsive and can show progress), and the dialog's texts.
import {
  duplicateKeys,
  importFields,
  importRowReader,
  type ImportCandidate,
  type ImportMapping,
  type ImportOptions,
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

/** The duplicate keys of every trade of the account, whatever its status or source. */
export function existingKeys(
  trades: readonly Trade[],
  accountId: string,
  symbolOf: (instrumentId: string) => string | undefined,
): Set<string> {
  const keys = new Set<string>();
  for (const t of trades) {
    if (t.account_id !== accountId) continue;
    for (const key of duplicateKeys(t, symbolOf(t.instrument_id) ?? '')) keys.add(key);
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

export const PREVIEW_SLICE = 1000;

/**
 * The candidates of every row, made a slice at a time by one reader of the file,
 * so a row repeated in the file is a duplicate exactly as in one pass. Gives null
 * when `cancelled` says so.
 */
export async function previewInSlices(
  rows: readonly (readonly string[])[],
  mapping: ImportMapping,
  options: ImportOptions,
  onProgress: (done: number) => void = () => {},
  cancelled: () => boolean = () => false,
  slice = PREVIEW_SLICE,
): Promise<ImportCandidate[] | null> {
  const read = importRowReader(mapping, options);
  const out: ImportCandidate[] = [];
  for (let start = 0; start < rows.length; start += slice) {
    if (start > 0) {
      await new Promise((resolve) => setTimeout(resolve, 0));
      if (cancelled()) return null;
    }
    for (const c of read(rows.slice(start, start + slice))) out.push(c);
    onProgress(Math.min(rows.length, start + slice));
  }
  return out;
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
