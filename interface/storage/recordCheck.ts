import { TABLES, type TableName, type TableShape } from './schema';
import { UserError } from './errors';

/**
 * The record as the journal's files will hold it, or a `UserError` when a value
 * could not be written and read back as the same value. The journal's reader
 * refuses a whole table for one bad cell, so such a value must never get in.
 * Absent texts and nullable values become what the reader would give them back
 * as ("" and null, a missing `b0` flag false, an empty nullable text null); fields
 * outside the table are kept.
 */
export function checkRecord<T extends object>(table: TableName | TableShape, record: T): T {
  const out: Record<string, unknown> = { ...(record as Record<string, unknown>) };
  const { label, columns } = typeof table === 'string' ? TABLES[table] : table;
  for (const { field, kind: code } of columns) {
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
