// Rules that turn the rows of a trade-history CSV file into candidate journal
// trades for one account. Pure functions: every problem of a row becomes its
// status and message; nothing here throws.
import {
  normalizeSymbol,
  roundCents,
  sessionOf,
  symbolAliasGroups,
  zonedToUtc,
  type Instrument,
  type SessionWindow,
} from '../domain';
import { errorMessage } from '../storage/errors';
import { IMPORT_SOURCE, importChecklist, type NewTradeRecord } from './tradeRecord';

export type ImportFieldKey =
  | 'external_id'
  | 'symbol'
  | 'direction'
  | 'lots'
  | 'open_time'
  | 'entry'
  | 'close_time'
  | 'exit'
  | 'stop'
  | 'take_profit'
  | 'profit'
  | 'commission'
  | 'swap'
  | 'fees';

export interface ImportField {
  key: ImportFieldKey;
  label: string;
  required: boolean;
  hint?: string;
}

export const importFields: readonly ImportField[] = [
  { key: 'external_id', label: 'Ticket / position ID', required: false, hint: 'Used for duplicate detection' },
  { key: 'symbol', label: 'Symbol', required: true },
  { key: 'direction', label: 'Type (buy / sell)', required: true },
  { key: 'lots', label: 'Volume (lots)', required: true },
  { key: 'open_time', label: 'Open time', required: true },
  { key: 'entry', label: 'Open price', required: true },
  { key: 'close_time', label: 'Close time', required: true },
  { key: 'exit', label: 'Close price', required: true },
  { key: 'stop', label: 'Stop loss', required: false, hint: 'Without it, R stays unknown' },
  { key: 'take_profit', label: 'Take profit', required: false },
  { key: 'profit', label: 'Profit', required: true },
  { key: 'commission', label: 'Commission', required: false },
  { key: 'swap', label: 'Swap', required: false },
  { key: 'fees', label: 'Other fees', required: false },
];

/** Header texts (normalised, lower case) that name each field, in order of preference. */
export const importColumnAliases: Readonly<Record<ImportFieldKey, readonly string[]>> = {
  external_id: ['position', 'ticket', 'position id', 'positionid', 'order', 'order id', 'deal', 'trade id', 'id'],
  symbol: ['symbol', 'instrument', 'pair', 'market', 'asset'],
  direction: ['type', 'side', 'direction', 'action', 'buy/sell'],
  lots: ['volume', 'lots', 'lot', 'size', 'qty', 'quantity', 'amount', 'volume (lots)'],
  open_time: ['time', 'open time', 'opentime', 'open date', 'entry time', 'opened', 'open time (utc)', 'created'],
  entry: ['price', 'open price', 'openprice', 'entry price', 'entry', 'avg open price'],
  close_time: ['time 2', 'close time', 'closetime', 'close date', 'exit time', 'closed', 'close time (utc)'],
  exit: ['price 2', 'close price', 'closeprice', 'exit price', 'exit', 'avg close price'],
  stop: ['s / l', 's/l', 'sl', 'stop loss', 'stoploss', 'stop'],
  take_profit: ['t / p', 't/p', 'tp', 'take profit', 'takeprofit'],
  profit: [
    'profit',
    'p/l',
    'pnl',
    'p&l',
    'net profit',
    'realized pnl',
    'realised pnl',
    'profit/loss',
    'gross profit',
    'net pnl',
  ],
  commission: ['commission', 'commissions', 'comm'],
  swap: ['swap', 'swaps', 'rollover'],
  fees: ['fee', 'fees'],
};

/** Field key → zero-based column index; an absent key means the field is not in the file. */
export type ImportMapping = Partial<Record<ImportFieldKey, number>>;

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

export const WARN_STOP_PAST_ENTRY = 'SL was at/past entry (moved to breakeven or trailed): R unknown';
export const WARN_NO_STOP = 'No stop loss: R unknown';

// ---------------------------------------------------------------- columns

export function normalizeHeader(header: string): string {
  return header.toLowerCase().replace(/:/g, '').replace(/\s+/g, ' ').trim();
}

export function autoMapColumns(headers: readonly string[]): ImportMapping {
  const normalized = headers.map((h) => normalizeHeader(h ?? ''));
  const taken = new Set<number>();
  const mapping: ImportMapping = {};
  for (const field of importFields) {
    for (const alias of importColumnAliases[field.key]) {
      const index = normalized.findIndex((h, i) => !taken.has(i) && h === alias);
      if (index >= 0) {
        mapping[field.key] = index;
        taken.add(index);
        break;
      }
    }
  }
  return mapping;
}

// ---------------------------------------------------------------- numbers

const THOUSANDS_COMMAS = /^[+-]?[1-9]\d{0,2}(,\d{3})+$/;
const DECIMAL_NUMERAL = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

/**
 * Reads a money, price or size cell as written by trading platforms in
 * various locales. Where both "," and "." appear, the later one is the
 * decimal mark; a lone comma groups thousands only in the form 1,234 or
 * 12,345,678 (so "0,123" is a decimal).
 */
export function parseImportNumber(cell: string | null | undefined): number | null {
  if (cell == null) return null;
  // The typographic minus sign is a minus, not a character to drop.
  let text = String(cell)
    .trim()
    .replace(/\u2212/g, '-');
  if (text === '') return null;
  let negative = false;
  if (text.startsWith('(') && text.endsWith(')')) {
    negative = true;
    text = text.slice(1, -1);
  }
  // Drop words such as currency codes, keeping a lone "e" that is an exponent.
  text = text.replace(/[A-Za-z]+/g, (word, offset: number, whole: string) => {
    const isExponent =
      word.length === 1 && /[\d.]$/.test(whole.slice(0, offset)) && /^[+-]?\d/.test(whole.slice(offset + 1));
    return isExponent ? word : ' ';
  });
  text = text.replace(/[^0-9.,+\-eE\s]/g, '').replace(/\s+/g, '');
  if (text === '') return null;

  const lastComma = text.lastIndexOf(',');
  const lastDot = text.lastIndexOf('.');
  if (lastComma >= 0 && lastDot >= 0) {
    text = lastDot > lastComma ? text.replace(/,/g, '') : text.replace(/\./g, '').replace(/,/g, '.');
  } else if (lastComma >= 0) {
    text = THOUSANDS_COMMAS.test(text) ? text.replace(/,/g, '') : text.replace(',', '.');
  }
  if (!DECIMAL_NUMERAL.test(text)) return null;
  const value = Number(text);
  if (!Number.isFinite(value)) return null;
  return negative ? -Math.abs(value) : value;
}

// ---------------------------------------------------------------- dates

const ISO_WITH_OFFSET = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d+))?)?(Z|[+-]\d{2}:?\d{2})$/i;
const SEP = '[./-]';
const TIME = '[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?(.*)$';
const YEAR_FIRST = new RegExp(`^(\\d{4})${SEP}(\\d{1,2})${SEP}(\\d{1,2})${TIME}`);
const YEAR_LAST = new RegExp(`^(\\d{1,2})${SEP}(\\d{1,2})${SEP}(\\d{4})${TIME}`);
// What may follow the time: fractions of a second, then an AM/PM marker or an offset.
const FRACTION = /^[.,]\d+/;
const MERIDIEM = /^\s*([ap])\.?m\.?(?![a-z])/i;
const TRAILING_OFFSET = /^\s*(z|[+-]\d{2}:?\d{2})\s*$/i;

interface WallTime {
  year: number;
  month: number;
  day: number;
  hour: number;
  minute: number;
  second: number;
  millis: number;
  offsetMinutes: number | null;
}

function daysInMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

function offsetMinutesOf(text: string): number | null {
  if (/^z$/i.test(text)) return 0;
  const m = /^([+-])(\d{2}):?(\d{2})$/.exec(text);
  if (!m) return null;
  const hours = Number(m[2]);
  const minutes = Number(m[3]);
  if (hours > 23 || minutes > 59) return null;
  return (m[1] === '-' ? -1 : 1) * (hours * 60 + minutes);
}

function isValidWallTime(t: WallTime): boolean {
  return (
    t.month >= 1 &&
    t.month <= 12 &&
    t.day >= 1 &&
    t.day <= daysInMonth(t.year, t.month) &&
    t.hour <= 23 &&
    t.minute <= 59 &&
    t.second <= 59
  );
}

/** Reads the part after the minutes/seconds: 12-hour marker or an explicit offset. */
function applyTimeSuffix(t: WallTime, suffix: string): WallTime | null {
  let rest = suffix.replace(FRACTION, '');
  const meridiem = MERIDIEM.exec(rest);
  if (meridiem) {
    if (t.hour < 1 || t.hour > 12) return null;
    const pm = meridiem[1].toLowerCase() === 'p';
    t.hour = (t.hour % 12) + (pm ? 12 : 0);
    rest = rest.slice(meridiem[0].length);
  }
  const offset = TRAILING_OFFSET.exec(rest);
  if (offset) {
    const minutes = offsetMinutesOf(offset[1]);
    if (minutes == null) return null;
    t.offsetMinutes = minutes;
  }
  // Anything else (a zone name, other trailing text) is ignored.
  return t;
}

function readWallTime(text: string, dayFirst: boolean): WallTime | null {
  const iso = ISO_WITH_OFFSET.exec(text);
  if (iso) {
    const offsetMinutes = offsetMinutesOf(iso[8]);
    if (offsetMinutes == null) return null;
    return {
      year: Number(iso[1]),
      month: Number(iso[2]),
      day: Number(iso[3]),
      hour: Number(iso[4]),
      minute: Number(iso[5]),
      second: iso[6] ? Number(iso[6]) : 0,
      millis: iso[7] ? Number(iso[7].slice(0, 3).padEnd(3, '0')) : 0,
      offsetMinutes,
    };
  }
  let date: [number, number, number] | null = null;
  let time: RegExpExecArray | null = YEAR_FIRST.exec(text);
  if (time) {
    date = [Number(time[1]), Number(time[2]), Number(time[3])];
  } else {
    time = YEAR_LAST.exec(text);
    if (!time) return null;
    const first = Number(time[1]);
    const second = Number(time[2]);
    const year = Number(time[3]);
    const firstIsDay = first > 12 ? true : second > 12 ? false : dayFirst;
    date = firstIsDay ? [year, second, first] : [year, first, second];
  }
  const wall: WallTime = {
    year: date[0],
    month: date[1],
    day: date[2],
    hour: Number(time[4]),
    minute: Number(time[5]),
    second: time[6] ? Number(time[6]) : 0,
    millis: 0,
    offsetMinutes: null,
  };
  return applyTimeSuffix(wall, time[7]);
}

/**
 * Reads a date-and-time cell as an instant, in ISO-8601 UTC text. Wall-clock
 * times are taken in `tz` unless the cell carries its own offset. Impossible
 * dates and out-of-range times are unreadable rather than rolled over.
 */
export function parseImportDate(cell: string | null | undefined, tz: string, dayFirst = true): string | null {
  if (cell == null) return null;
  const text = String(cell).trim();
  if (text === '') return null;
  const wall = readWallTime(text, dayFirst);
  if (!wall || !isValidWallTime(wall)) return null;
  let ms: number;
  if (wall.offsetMinutes != null) {
    ms = Date.UTC(wall.year, wall.month - 1, wall.day, wall.hour, wall.minute) - wall.offsetMinutes * 60_000;
  } else {
    try {
      ms = zonedToUtc(wall.year, wall.month, wall.day, wall.hour, wall.minute, tz).getTime();
    } catch {
      return null; // an unknown zone name
    }
  }
  ms += wall.second * 1000 + wall.millis;
  if (!Number.isFinite(ms)) return null;
  const date = new Date(ms);
  return Number.isNaN(date.getTime()) ? null : date.toISOString();
}

// ---------------------------------------------------------------- direction

export function parseImportDirection(cell: string | null | undefined): 'long' | 'short' | null {
  const words = new Set(
    String(cell ?? '')
      .toLowerCase()
      .match(/[a-z0-9_]+/g) ?? [],
  );
  if (words.has('buy') || words.has('long')) return 'long';
  if (words.has('sell') || words.has('short')) return 'short';
  return null;
}

// ---------------------------------------------------------------- instruments

/**
 * The journal instrument a broker's or a file's symbol stands for: the first
 * instrument whose symbol begins the text, else one of the text's alias group.
 */
export function matchInstrument<T extends Pick<Instrument, 'symbol'>>(
  symbol: string | null | undefined,
  instruments: readonly T[],
): T | null {
  const wanted = normalizeSymbol(String(symbol ?? ''));
  if (!wanted) return null;
  const normalized = instruments.map((i) => normalizeSymbol(String(i.symbol ?? '')));
  const direct = normalized.findIndex((s) => s !== '' && wanted.startsWith(s));
  if (direct >= 0) return instruments[direct];
  const group = symbolAliasGroups.find((aliases) => aliases.some((a) => wanted.startsWith(a)));
  if (!group) return null;
  const viaAlias = normalized.findIndex((s) => group.some((a) => s.startsWith(a)));
  return viaAlias >= 0 ? instruments[viaAlias] : null;
}

// ---------------------------------------------------------------- duplicates

interface KeyedTrade {
  open_time?: string | null;
  lots?: number | null;
  entry?: number | null;
  external_id?: string | null;
}

/** The broker synchronisation's ids are not file tickets. */
function rowTicketOf(trade: KeyedTrade): string | null {
  const id = (trade.external_id ?? '').trim();
  return id !== '' && !id.startsWith('tl:') ? id : null;
}

function shapeKey(trade: KeyedTrade, symbol: string): string | null {
  const openMs = trade.open_time ? Date.parse(trade.open_time) : NaN;
  if (!Number.isFinite(openMs) || trade.lots == null || trade.entry == null) return null;
  const minute = new Date(openMs).toISOString().slice(0, 16);
  return `${symbol}|${minute}|${Number(trade.lots).toFixed(2)}|${String(Number(trade.entry))}`;
}

/**
 * The keys under which a trade is remembered for duplicate detection:
 * "id:<external id>" when it has one, and its shape (symbol, open minute,
 * lots, entry). A trade that carries a file ticket keeps its shape under
 * "kt:" so that rows with two different tickets never collide on shape alone.
 */
export function duplicateKeys(trade: KeyedTrade, symbol: string): string[] {
  const keys: string[] = [];
  const shape = shapeKey(trade, symbol);
  if (shape != null) keys.push(rowTicketOf(trade) != null ? `kt:${shape}` : `k:${shape}`);
  const id = (trade.external_id ?? '').trim();
  if (id !== '') keys.push(`id:${id}`);
  return keys;
}

/** The keys a new row is looked up by (see `duplicateKeys`). */
function duplicateProbes(trade: KeyedTrade, symbol: string): string[] {
  const probes: string[] = [];
  const shape = shapeKey(trade, symbol);
  if (shape != null) {
    probes.push(`k:${shape}`);
    // Without a ticket of its own, a row may be any ticketed trade of that shape.
    if (rowTicketOf(trade) == null) probes.push(`kt:${shape}`);
  }
  const id = (trade.external_id ?? '').trim();
  if (id !== '') probes.push(`id:${id}`);
  return probes;
}

// ---------------------------------------------------------------- rows

const VALUE_NAMES = ['volume', 'open price', 'close price', 'profit', 'open time', 'close time'] as const;

function positive(n: number | null): boolean {
  return n != null && n > 0;
}

export function parseImportRows(
  rows: readonly (readonly string[])[],
  mapping: ImportMapping,
  options: ImportOptions,
): ImportCandidate[] {
  const seen = new Set(options.existing);
  return rows.map((row, index) => {
    const line = index + 2;
    try {
      return parseRow(row ?? [], line, mapping, options, seen);
    } catch (error) {
      // A defensive net: a row that trips an unexpected fault is reported, not thrown.
      return { line, status: 'error' as const, message: errorMessage(error), warnings: [] };
    }
  });
}

function parseRow(
  row: readonly string[],
  line: number,
  mapping: ImportMapping,
  options: ImportOptions,
  seen: Set<string>,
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
      message: `Unknown symbol "${symbolCell ?? ''}"`,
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

  const probes = duplicateProbes(trade, symbol);
  if (probes.some((key) => seen.has(key))) {
    return { line, status: 'duplicate', message: 'Already in this account', warnings, trade, symbol };
  }
  for (const key of duplicateKeys(trade, symbol)) seen.add(key);
  return { line, status: 'ok', warnings, trade, symbol };
}
