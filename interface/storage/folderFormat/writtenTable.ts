// The quick read of a journal table that is exactly the writer's own text, which is
// what every start after the first finds. A journal of tens of thousands of trades is
// read once, at the start, before the desktop's engine has compiled any of the reader:
// one loop over the text, which decodes and checks each cell in place and knows a cell
// that repeats the one above by one comparison, is compiled early and makes few small
// strings, where the general reader's many calls and strings per cell mostly run
// uncompiled (about four times longer for 50,000 trades). Anything the writer would
// not have written stops this read at once, and the general reader reads the whole
// file again, failures and all.
import { TRADE_COLUMNS, type ColumnSchema } from './columns';
import { blankAtEitherEnd, needsQuoting } from '../csv';
import { deepFreeze } from '../journal';

/** The records of a table in the writer's form, frozen, with where each record's line (line end included) lies. */
export interface WrittenTable {
  records: Record<string, unknown>[];
  starts: number[];
  ends: number[];
}

/** Distinct texts a column may hold before its cells stop being shared. */
const SHARED_TEXTS_PER_COLUMN = 256;

/**
 * Hands out one string object per distinct text of a column, so a column that
 * repeats a few values (account, instrument, direction, session, result...) holds
 * them once rather than once per row. A column with many distinct texts (ids,
 * times) soon stops sharing and costs nothing more.
 */
export class SharedTexts {
  private texts: Map<string, string> | null = new Map();

  get(cell: string): string {
    const texts = this.texts;
    if (texts === null) return cell;
    const known = texts.get(cell);
    if (known !== undefined) return known;
    if (texts.size >= SHARED_TEXTS_PER_COLUMN) this.texts = null;
    else texts.set(cell, cell);
    return cell;
  }
}

const QUOTE = 34;
const COMMA = 44;
const CR = 13;
const LF = 10;

// The type codes as small numbers, so the loop switches on integers.
const TEXT = 0; // s
const TEXT_OR_NULL = 1; // s?
const NUMBER = 2; // n
const NUMBER_OR_NULL = 3; // n?
const BOOLEAN = 4; // b
const BOOLEAN_OR_NULL = 5; // b?
const BOOLEAN_OR_FALSE = 6; // b0
const JSON_VALUE = 7; // j
const CODES = ['s', 's?', 'n', 'n?', 'b', 'b?', 'b0', 'j'];

/** A record with the columns' names, in column order, holding `values`. */
function recordByName(names: readonly string[], values: readonly unknown[]): Record<string, unknown> {
  const record: Record<string, unknown> = {};
  for (let c = 0; c < names.length; c++) record[names[c]] = values[c];
  return record;
}

type RecordBuilder = (values: readonly unknown[]) => Record<string, unknown>;

const builders = new WeakMap<ColumnSchema, RecordBuilder>();

/**
 * A function that makes a record from its values in column order, as one object
 * literal written out from the columns' names. Fifty thousand records of 37
 * fields each, set one by one under names that change at every step, take the
 * engine several times longer before it has compiled the reader; from a literal,
 * the fields are set as the literal lays them out. The names are the schema's own
 * (each written as a JSON string), never a file's. Where the page may not make
 * functions from text, the records are built field by field instead.
 */
export function recordBuilder(columns: ColumnSchema): RecordBuilder {
  let build = builders.get(columns);
  if (build === undefined) {
    const names = columns.map(([name]) => name);
    const fields = names.map((name, c) => `${JSON.stringify(name)}: v[${c}]`);
    try {
      build = new Function('v', `return { ${fields.join(', ')} };`) as RecordBuilder;
    } catch {
      build = (values) => recordByName(names, values);
    }
    builders.set(columns, build);
  }
  return build;
}

/** A trade from its values in column order. */
export const tradeRecord: RecordBuilder = recordBuilder(TRADE_COLUMNS);

// Exact powers of ten: an integer below 2^53 divided by one of them is the number
// its decimal text reads as, rounded as the platform's own reading rounds it.
const POWERS_OF_TEN = Array.from({ length: 23 }, (_, k) => Number(`1e${k}`));
/** Significant digits that name one number only: two such texts never read as the same number. */
const EXACT_DIGITS = 15;

/**
 * Reads `body` (a table's text less a byte-order mark) when it is exactly what the
 * writer writes for the records it holds: `header` (the writer's header line with its
 * CR LF), then one line per record with one cell per column, each cell written and
 * quoted as the writer writes its value, every line ended by CR LF. Returns null for
 * any other text, also one the general reader reads or refuses; the records are then
 * that reader's to make.
 *
 * Most cells repeat the cell above (accounts, instruments, sessions, flags, empty
 * fields) or are numbers and flags: those are read where they lie, without a string
 * made for each, as making a million small strings is what a large table costs most.
 */
export function readWrittenTable(columns: ColumnSchema, header: string, body: string): WrittenTable | null {
  if (!body.startsWith(header)) return null;
  const n = columns.length;
  const codes = new Array<number>(n);
  // Per column: the texts handed out so far, and the last non-empty cell read (as
  // written, whether quoted, and its value): a cell written as the one above is then
  // known by one comparison, neither cut out nor converted nor checked again.
  const shared = new Array<SharedTexts>(n);
  const lastRaw = new Array<string>(n);
  const lastQuoted = new Array<boolean>(n);
  const lastValue = new Array<unknown>(n);
  for (let c = 0; c < n; c++) {
    codes[c] = CODES.indexOf(columns[c][1]);
    shared[c] = new SharedTexts();
    lastRaw[c] = '';
    lastQuoted[c] = false;
    lastValue[c] = undefined;
  }
  const records: Record<string, unknown>[] = [];
  const values = new Array<unknown>(n);
  const build = recordBuilder(columns);
  const starts: number[] = [];
  const ends: number[] = [];
  const len = body.length;
  let pos = header.length;
  while (pos < len) {
    let i = pos;
    for (let c = 0; c < n; c++) {
      // The cell as written lies at [from, to), inside its quotes when it is quoted.
      let from = i;
      let to = i;
      let quoted = false;
      let doubled = false;
      let repeated = false;
      const last = lastRaw[c];
      if (last !== '') {
        const wasQuoted = lastQuoted[c];
        const at = wasQuoted ? i + 1 : i;
        if ((!wasQuoted || body.charCodeAt(i) === QUOTE) && body.startsWith(last, at)) {
          const end = at + last.length;
          const next = body.charCodeAt(end);
          // The same text, and the cell ends there: the closing quote (not a doubled
          // one), or the end of an unquoted cell.
          repeated = wasQuoted
            ? next === QUOTE && body.charCodeAt(end + 1) !== QUOTE
            : next === COMMA || next === CR || next === LF || end >= len;
          if (repeated) {
            quoted = wasQuoted;
            from = at;
            to = end;
            i = wasQuoted ? end + 1 : end;
          }
        }
      }
      if (!repeated) {
        let ch = i < len ? body.charCodeAt(i) : -1;
        if (ch === QUOTE) {
          quoted = true;
          from = i + 1;
          let at = from;
          for (;;) {
            const close = body.indexOf('"', at);
            if (close < 0) return null;
            if (close + 1 < len && body.charCodeAt(close + 1) === QUOTE) {
              doubled = true;
              at = close + 2;
              continue;
            }
            to = close;
            i = close + 1;
            break;
          }
        } else {
          while (ch !== COMMA && ch !== CR && ch !== LF && ch !== QUOTE && ch !== -1) {
            i++;
            ch = i < len ? body.charCodeAt(i) : -1;
          }
          if (ch === QUOTE) return null; // a quote inside a cell
          to = i;
        }
      }
      // One cell per column, separated by commas, the last one ended by CR LF.
      const ch = i < len ? body.charCodeAt(i) : -1;
      if (c < n - 1) {
        if (ch !== COMMA) return null;
        i++;
      } else {
        if (ch !== CR || i + 1 >= len || body.charCodeAt(i + 1) !== LF) return null;
        i += 2;
      }
      if (repeated) {
        // Already checked, and the same value; a JSON value is frozen, so the records
        // that read the same text can hold one value.
        values[c] = lastValue[c];
        continue;
      }

      const code = codes[c];
      let value: unknown;
      if (to === from) {
        // An empty cell is written for null (and for an empty text); read back, it must
        // give what was written: never for a required number or boolean, nor for `b0`.
        if (quoted) return null;
        if (code === TEXT) value = '';
        else if (code === TEXT_OR_NULL || code === NUMBER_OR_NULL || code === BOOLEAN_OR_NULL || code === JSON_VALUE) {
          value = null;
        } else return null;
        values[c] = value;
        continue;
      }
      if (code === NUMBER || code === NUMBER_OR_NULL) {
        if (quoted) return null; // a number is never quoted
        // The writer writes a number in its shortest form; a plain decimal of few
        // digits is checked and read from its characters.
        let k = from;
        const negative = body.charCodeAt(k) === 45; // -
        if (negative) k++;
        let mantissa = 0;
        let digits = 0;
        let scale = 0;
        let plain = k < to;
        let d = body.charCodeAt(k) - 48;
        if (d === 0) {
          k++; // one zero before the point, or the number 0
        } else {
          while (k < to && d >= 0 && d <= 9) {
            mantissa = mantissa * 10 + d;
            digits++;
            k++;
            d = body.charCodeAt(k) - 48;
          }
          if (digits === 0) plain = false;
        }
        if (plain && k < to) {
          if (body.charCodeAt(k) !== 46) plain = false; // .
          k++;
          let lastDigit = -1;
          while (plain && k < to) {
            d = body.charCodeAt(k) - 48;
            if (d < 0 || d > 9) plain = false;
            mantissa = mantissa * 10 + d;
            if (mantissa > 0) digits++;
            scale++;
            lastDigit = d;
            k++;
          }
          // No digit after the point, a trailing zero, or below 0.000001 (written with an exponent).
          if (lastDigit <= 0 || scale - digits > 5) plain = false;
        }
        const cell = body.slice(from, to);
        if (plain && digits <= EXACT_DIGITS && scale < POWERS_OF_TEN.length && !(negative && mantissa === 0)) {
          const magnitude = scale === 0 ? mantissa : mantissa / POWERS_OF_TEN[scale];
          value = negative ? -magnitude : magnitude;
        } else {
          const number = +cell;
          if (!Number.isFinite(number) || String(number) !== cell) return null;
          value = number;
        }
        lastRaw[c] = cell;
      } else if (code === BOOLEAN || code === BOOLEAN_OR_NULL || code === BOOLEAN_OR_FALSE) {
        if (quoted) return null; // nor is a boolean
        if (to - from === 4 && body.startsWith('true', from)) value = true;
        else if (to - from === 5 && body.startsWith('false', from)) value = false;
        else return null;
        lastRaw[c] = value ? 'true' : 'false';
      } else {
        const raw = body.slice(from, to);
        const cell = doubled ? raw.replaceAll('""', '"') : raw;
        // The writer quotes exactly the texts that need it.
        if (quoted) {
          if (!doubled && !needsQuoting(cell)) return null;
        } else if (blankAtEitherEnd(cell)) {
          return null; // an unquoted cell holds no quote, comma or line break: only blanks would need quotes
        }
        if (code === JSON_VALUE) {
          let parsed: unknown;
          try {
            parsed = JSON.parse(cell);
          } catch {
            return null;
          }
          if (JSON.stringify(parsed) !== cell) return null; // written compactly
          value = deepFreeze(parsed);
        } else {
          value = shared[c].get(cell);
        }
        lastRaw[c] = raw;
      }
      lastQuoted[c] = quoted;
      lastValue[c] = value;
      values[c] = value;
    }
    records.push(Object.freeze(build(values)));
    starts.push(pos);
    ends.push(i);
    pos = i;
  }
  return { records, starts, ends };
}
