// Turning the rows of a trade-history file into candidate trades for one
// account: each row ends with one status and message; nothing here throws.
import type { Instrument, SessionWindow } from '../records';
import { roundCents } from '../records';
import { sessionOf } from '../sessions';
import { parseImportDate } from './dates';
import { parseImportDirection } from './direction';
import { duplicateKeys, duplicateProbes } from './duplicates';
import type { ImportFieldKey, ImportMapping } from './fields';
import { matchInstrument } from './instruments';
import { parseImportNumber } from './numbers';
import { IMPORT_SOURCE, importChecklist, type NewTradeRecord } from './tradeRecord';

export interface ImportOptions {
  accountId: string;
  instruments: readonly Instrument[];
  tz: string;
  dayFirst: boolean;
  profitIsNet: boolean;
  windows: readonly SessionWindow[];
  setup?: string | null;
  fileName: string;
  existing: ReadonlySet<string>;
}

export type ImportStatus = 'ok' | 'duplicate' | 'skipped' | 'error';

export interface ImportCandidate {
  line: number;
  status: ImportStatus;
  message?: string;
  warnings: string[];
  trade?: NewTradeRecord;
  symbol?: string;
}

/** Why a row is a duplicate: the account holds that trade, or the file had the row before. */
export const DUPLICATE_IN_ACCOUNT = 'Already in this account';
export const DUPLICATE_IN_FILE = 'Repeated earlier in this file';

/** The error of a row whose symbol matches no instrument of the journal. */
export function unknownSymbolMessage(symbol: string): string {
  return `Unknown symbol "${symbol}"`;
}

export const WARN_STOP_PAST_ENTRY = 'SL was at/past entry (moved to breakeven or trailed): R unknown';
export const WARN_NO_STOP = 'No stop loss: R unknown';

const VALUE_NAMES = ['volume', 'open price', 'close price', 'profit', 'open time', 'close time'] as const;

function positive(n: number | null): boolean {
  return n != null && n > 0;
}

/** The keys of the account's trades, and those of the file's rows accepted so far. */
interface KnownKeys {
  readonly account: ReadonlySet<string>;
  readonly file: Set<string>;
}

/**
 * A reader of one file's rows that may be handed them a part at a time: each part
 * goes on with the line numbers and knows the rows of the parts before it, so the
 * candidates are exactly those of one pass over the whole file.
 */
export function importRowReader(
  mapping: ImportMapping,
  options: ImportOptions,
): (rows: readonly (readonly string[])[]) => ImportCandidate[] {
  const known: KnownKeys = { account: new Set(options.existing), file: new Set() };
  let read = 0;
  return (rows) =>
    rows.map((row) => {
      const line = read + 2;
      read += 1;
      try {
        return parseRow(row ?? [], line, mapping, options, known);
      } catch (error) {
        // A defensive net: a row that trips an unexpected fault is reported, not thrown.
        return {
          line,
          status: 'error' as const,
          message: error instanceof Error ? error.message : String(error),
          warnings: [],
        };
      }
    });
}

export function parseImportRows(
  rows: readonly (readonly string[])[],
  mapping: ImportMapping,
  options: ImportOptions,
): ImportCandidate[] {
  return importRowReader(mapping, options)(rows);
}

function parseRow(
  row: readonly string[],
  line: number,
  mapping: ImportMapping,
  options: ImportOptions,
  known: KnownKeys,
): ImportCandidate {
  const cell = (key: ImportFieldKey): string | undefined => {
    const i = mapping[key];
    if (i == null || i < 0 || i >= row.length) return undefined;
    const value = row[i];
    return value == null ? undefined : String(value);
  };

  const typeCell = cell('direction');
  const direction = parseImportDirection(typeCell);
  if (!direction) {
    const shown = typeCell == null || typeCell === '' ? 'empty type' : typeCell;
    return { line, status: 'skipped', message: `Not a buy/sell row (${shown})`, warnings: [] };
  }

  const symbolCell = cell('symbol');
  const instrument = matchInstrument(symbolCell, options.instruments);
  if (!instrument) {
    const candidate: ImportCandidate = {
      line,
      status: 'error',
      message: unknownSymbolMessage(symbolCell ?? ''),
      warnings: [],
    };
    if (symbolCell != null) candidate.symbol = symbolCell;
    return candidate;
  }
  const symbol = instrument.symbol;

  const lots = parseImportNumber(cell('lots'));
  const entry = parseImportNumber(cell('entry'));
  const exit = parseImportNumber(cell('exit'));
  const profit = parseImportNumber(cell('profit'));
  const openTime = parseImportDate(cell('open_time'), options.tz, options.dayFirst);
  const closeTime = parseImportDate(cell('close_time'), options.tz, options.dayFirst);
  const failing = [
    !positive(lots),
    !positive(entry),
    !positive(exit),
    profit == null,
    openTime == null,
    closeTime == null,
  ];
  const names = VALUE_NAMES.filter((_, i) => failing[i]);
  if (names.length > 0) {
    return { line, status: 'error', message: `Missing / unreadable: ${names.join(', ')}`, warnings: [], symbol };
  }
  if (Date.parse(closeTime!) < Date.parse(openTime!)) {
    return { line, status: 'error', message: 'Close time is before open time', warnings: [], symbol };
  }

  const warnings: string[] = [];
  let stop = parseImportNumber(cell('stop'));
  if (stop === 0) stop = null;
  if (stop != null && (direction === 'long' ? stop >= entry! : stop <= entry!)) {
    stop = null;
    warnings.push(WARN_STOP_PAST_ENTRY);
  }
  if (stop == null && mapping.stop != null && warnings.length === 0) warnings.push(WARN_NO_STOP);

  let takeProfit = parseImportNumber(cell('take_profit'));
  if (takeProfit === 0) takeProfit = null;

  const costs =
    (parseImportNumber(cell('commission')) ?? 0) +
    (parseImportNumber(cell('swap')) ?? 0) +
    (parseImportNumber(cell('fees')) ?? 0);

  const session = sessionOf(openTime!, [...options.windows]);
  const ticket = (cell('external_id') ?? '').trim();
  const trade: NewTradeRecord = {
    account_id: options.accountId,
    instrument_id: instrument.id,
    direction,
    status: 'closed',
    open_time: openTime!,
    close_time: closeTime!,
    entry: entry!,
    stop,
    take_profit: takeProfit,
    exit: exit!,
    lots: lots!,
    fees: roundCents(-costs),
    pnl_usd: roundCents(options.profitIsNet ? profit! : profit! + costs),
    session,
    h1_bias: null,
    had_sweep: null,
    setup: options.setup ? options.setup : 'General',
    entry_reason: `Imported from ${options.fileName}. Write the entry reason when completing the log.`,
    checklist: importChecklist(session),
    source: IMPORT_SOURCE,
    needs_reflection: true,
    reason_pending: true,
    external_id: ticket === '' ? null : ticket,
  };

  // A row is a trade the account holds, or one the file gave before; otherwise it is new.
  const probes = duplicateProbes(trade, symbol);
  const repeats = (keys: ReadonlySet<string>) => probes.some((key) => keys.has(key));
  if (repeats(known.account)) {
    return { line, status: 'duplicate', message: DUPLICATE_IN_ACCOUNT, warnings, trade, symbol };
  }
  if (repeats(known.file)) return { line, status: 'duplicate', message: DUPLICATE_IN_FILE, warnings, trade, symbol };
  for (const key of duplicateKeys(trade, symbol)) known.file.add(key);
  return { line, status: 'ok', warnings, trade, symbol };
}
