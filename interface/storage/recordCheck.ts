import { TABLE_COLUMNS, type TableName } from './folderFormat';
import { UserError } from './errors';

/** How each table's records are named in messages. */
const RECORD_LABELS: Record<TableName, string> = {
  accounts: 'Account',
  instruments: 'Instrument',
  trades: 'Trade',
  daily_notes: 'Daily note',
  payouts: 'Payout',
  library_categories: 'Library category',
  library_entries: 'Library entry',
  library_links: 'Library link',
  trade_library_links: 'Trade link',
  screenshots: 'Screenshot',
};

/**
 * The record as the journal's files will hold it, or a `UserError` when a value
 * could not be written and read back as the same value. The journal's reader
 * refuses a whole table for one bad cell, so such a value must never get in.
 * Absent texts and nullable values become what the reader would give them back
 * as ("" and null, a missing `b0` flag false, an empty nullable text null); fields
 * outside the table are kept.
 */
export function checkRecord<T extends object>(table: TableName, record: T): T {
  const out: Record<string, unknown> = { ...(record as Record<string, unknown>) };
  const label = RECORD_LABELS[table];
  for (const [field, code] of TABLE_COLUMNS[table]) {
    const value = out[field];
    const missing = value === undefined || value === null;
    switch (code) {
      case 's':
      case 's?':
        if (missing) out[field] = code === 's' ? '' : null;
        else if (typeof value !== 'string') throw new UserError(`${label}: ${field} must be text`);
        // The files hold an empty nullable text as an empty cell, which reads back as null.
        else if (code === 's?' && value === '') out[field] = null;
        break;
      case 'n':
      case 'n?':
        if (missing) {
          if (code === 'n') throw new UserError(`${label}: ${field} is required`);
          out[field] = null;
        } else if (typeof value !== 'number' || !Number.isFinite(value)) {
          throw new UserError(`${label}: ${field} must be a number (got ${describe(value)})`);
        }
        break;
      case 'b':
      case 'b?':
      case 'b0':
        if (missing) {
          if (code === 'b') throw new UserError(`${label}: ${field} is required`);
          out[field] = code === 'b0' ? false : null;
        } else if (typeof value !== 'boolean') {
          throw new UserError(`${label}: ${field} must be true or false (got ${describe(value)})`);
        }
        break;
      case 'j':
        if (missing) out[field] = null;
        else if (typeof value !== 'object') throw new UserError(`${label}: ${field} must be a list or an object`);
        break;
    }
  }
  return out as T;
}

function describe(value: unknown): string {
  if (typeof value === 'string') return JSON.stringify(value.length > 40 ? `${value.slice(0, 40)}…` : value);
  if (typeof value === 'number') return String(value);
  if (Array.isArray(value)) return 'a list';
  return typeof value;
}
