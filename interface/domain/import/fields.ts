// The fourteen fields a trade-history file can feed, the header texts that name
// each of them, and the first mapping of a file's columns to fields.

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
