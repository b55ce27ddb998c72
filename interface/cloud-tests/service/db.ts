// Database access for the loopback cloud service: every request runs inside
// Postgres as the signed-in user, so constraints, triggers and row-level access
// are the database's own.
import type { Pool, PoolClient } from 'pg';

export interface Column {
  name: string;
  type: string; // as format_type prints it, usable in a cast
}

export interface Table {
  name: string;
  columns: Map<string, Column>;
  primaryKey: string[];
}

export class HttpError extends Error {
  constructor(
    readonly status: number,
    readonly body: Record<string, unknown>,
  ) {
    super(String(body.message ?? body.msg ?? 'error'));
  }
}

/** The public tables with their columns and primary keys. */
export async function readCatalog(pool: Pool): Promise<Map<string, Table>> {
  const cols = await pool.query<{ table: string; column: string; type: string }>(
    `select c.relname as table, a.attname as column, format_type(a.atttypid, a.atttypmod) as type
       from pg_attribute a join pg_class c on c.oid = a.attrelid
       join pg_namespace n on n.oid = c.relnamespace
      where n.nspname = 'public' and c.relkind = 'r' and a.attnum > 0 and not a.attisdropped
      order by c.relname, a.attnum`,
  );
  const keys = await pool.query<{ table: string; column: string }>(
    `select c.relname as table, a.attname as column
       from pg_index i join pg_class c on c.oid = i.indrelid
       join pg_namespace n on n.oid = c.relnamespace
       join pg_attribute a on a.attrelid = c.oid and a.attnum = any(i.indkey)
      where n.nspname = 'public' and i.indisprimary`,
  );
  const tables = new Map<string, Table>();
  for (const r of cols.rows) {
    let t = tables.get(r.table);
    if (!t) tables.set(r.table, (t = { name: r.table, columns: new Map(), primaryKey: [] }));
    t.columns.set(r.column, { name: r.column, type: r.type });
  }
  for (const r of keys.rows) tables.get(r.table)?.primaryKey.push(r.column);
  return tables;
}

/** Runs `fn` in one transaction as the given user (or as the anonymous role). */
export async function asUser<T>(pool: Pool, userId: string | null, fn: (c: PoolClient) => Promise<T>): Promise<T> {
  const client = await pool.connect();
  try {
    await client.query('begin');
    await client.query(
      `select set_config('request.jwt.claim.sub', $1, true), set_config('role', $2, true),
              set_config('TimeZone', 'UTC', true)`,
      [userId ?? '', userId ? 'authenticated' : 'anon'],
    );
    const out = await fn(client);
    await client.query('commit');
    return out;
  } catch (e) {
    await client.query('rollback').catch(() => undefined);
    throw e;
  } finally {
    client.release();
  }
}

const STATUS_BY_SQLSTATE: Record<string, number> = {
  '23505': 409, // unique violation
  '23503': 409, // foreign key violation
  '42501': 403, // row-level security / privilege
  '42883': 404, // undefined function
  '42P01': 404, // undefined table
};

/** A database error as the REST interface reports it. */
export function pgErrorToHttp(e: unknown): HttpError {
  if (e instanceof HttpError) return e;
  const err = e as { code?: string; message?: string; detail?: string; hint?: string };
  if (typeof err?.code === 'string' && typeof err.message === 'string') {
    return new HttpError(STATUS_BY_SQLSTATE[err.code] ?? 400, {
      code: err.code,
      message: err.message,
      details: err.detail ?? null,
      hint: err.hint ?? null,
    });
  }
  return new HttpError(500, { code: 'XX000', message: String((e as Error)?.message ?? e), details: null, hint: null });
}
