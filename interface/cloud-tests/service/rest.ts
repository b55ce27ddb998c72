// The table interface of the loopback cloud service: the part of the hosted REST
// dialect that the journal's cloud client sends. Identifiers are checked against
// the catalog and every value travels as a bound parameter; anything it does not
// understand is refused rather than guessed.
import type { Pool } from 'pg';
import { asUser, HttpError, type Table } from './db';

export const MAX_ROWS = 1000;

const RESERVED = new Set(['select', 'order', 'limit', 'offset', 'on_conflict', 'columns']);
const COMPARISONS: Record<string, string> = { eq: '=', neq: '<>', gt: '>', gte: '>=', lt: '<', lte: '<=' };

const refuse = (message: string) => new HttpError(400, { code: 'PGRST100', message, details: null, hint: null });

export interface RestRequest {
  method: string;
  table: string;
  params: URLSearchParams;
  headers: Record<string, string | undefined>;
  body: unknown;
  userId: string | null;
}

export interface RestReply {
  status: number;
  body?: unknown;
}

class Sql {
  readonly values: unknown[] = [];
  bind(value: unknown, type: string): string {
    if (value === null || value === undefined) return 'null';
    this.values.push(encodeValue(value, type));
    return `$${this.values.length}::${type}`;
  }
  /** A list of texts as one array parameter; the driver writes the array literal. */
  bindTexts(items: string[]): string {
    this.values.push(items);
    return `$${this.values.length}::text[]`;
  }
}

function encodeValue(value: unknown, type: string): string {
  if (type === 'jsonb' || type === 'json') return JSON.stringify(value);
  if (typeof value === 'object') return JSON.stringify(value);
  return String(value);
}

const quoteIdent = (name: string) => `"${name.replace(/"/g, '""')}"`;

function column(table: Table, name: string) {
  const c = table.columns.get(name.replace(/^"(.*)"$/, '$1'));
  if (!c) throw refuse(`Could not find the '${name}' column of '${table.name}'`);
  return c;
}

function selectList(table: Table, select: string | null): string {
  if (!select || select === '*') return '*';
  return select
    .split(',')
    .map((s) => quoteIdent(column(table, s.trim()).name))
    .join(', ');
}

/** Splits "a,b,"c,d"" into its items, honouring double quotes. */
function listItems(text: string): string[] {
  const out: string[] = [];
  let cur = '';
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (ch === '"') quoted = !quoted;
    else if (ch === '\\' && quoted && i + 1 < text.length) cur += text[++i];
    else if (ch === ',' && !quoted) {
      out.push(cur);
      cur = '';
    } else cur += ch;
  }
  out.push(cur);
  return out;
}

function whereClause(table: Table, params: URLSearchParams, sql: Sql): string {
  const parts: string[] = [];
  for (const [key, raw] of params) {
    if (RESERVED.has(key)) continue;
    const col = column(table, key);
    const id = quoteIdent(col.name);
    const dot = raw.indexOf('.');
    if (dot < 0) throw refuse(`unsupported filter on ${key}: ${raw}`);
    const op = raw.slice(0, dot);
    const value = raw.slice(dot + 1);
    if (op in COMPARISONS) {
      parts.push(`${id} ${COMPARISONS[op]} ${sql.bind(value, col.type)}`);
    } else if (op === 'is') {
      const v = value.toLowerCase();
      if (v === 'null') parts.push(`${id} is null`);
      else if (v === 'true' || v === 'false') parts.push(`${id} is ${v}`);
      else throw refuse(`unsupported filter on ${key}: ${raw}`);
    } else if (op === 'in') {
      const m = /^\(([\s\S]*)\)$/.exec(value);
      if (!m) throw refuse(`unsupported filter on ${key}: ${raw}`);
      const items = m[1] === '' ? [] : listItems(m[1]);
      parts.push(`${id} = any(${sql.bindTexts(items)}::${col.type}[])`);
    } else {
      throw refuse(`unsupported filter on ${key}: ${raw}`);
    }
  }
  return parts.length ? ` where ${parts.join(' and ')}` : '';
}

function orderClause(table: Table, order: string | null): string {
  if (!order) return '';
  const items = order.split(',').map((item) => {
    const [name, ...mods] = item.split('.');
    const col = quoteIdent(column(table, name).name);
    let dir = 'asc';
    let nulls = '';
    for (const m of mods) {
      if (m === 'asc' || m === 'desc') dir = m;
      else if (m === 'nullsfirst') nulls = ' nulls first';
      else if (m === 'nullslast') nulls = ' nulls last';
      else throw refuse(`unsupported order: ${item}`);
    }
    return `${col} ${dir}${nulls}`;
  });
  return ` order by ${items.join(', ')}`;
}

function wholeNumber(text: string | null, what: string): number | null {
  if (text === null) return null;
  if (!/^\d+$/.test(text)) throw refuse(`${what} must be a whole number`);
  return Number(text);
}

/** The preferences this service honours; any other (a count, a rolled-back transaction ...) is refused. */
const PREFERENCES: Record<string, { values: readonly string[]; methods: readonly string[] }> = {
  return: { values: ['representation', 'minimal'], methods: ['POST', 'PATCH', 'DELETE'] },
  resolution: { values: ['merge-duplicates', 'ignore-duplicates'], methods: ['POST'] },
  missing: { values: ['default', 'null'], methods: ['POST'] },
};

function preferences(method: string, headers: RestRequest['headers']): Map<string, string> {
  const out = new Map<string, string>();
  for (const part of (headers['prefer'] ?? '').split(',')) {
    const item = part.trim();
    if (!item) continue;
    const [k, v = ''] = item.split('=');
    const known = PREFERENCES[k];
    if (!known || !known.values.includes(v) || !known.methods.includes(method))
      throw refuse(`unsupported preference: ${item}`);
    out.set(k, v);
  }
  return out;
}

const OBJECT_MEDIA = 'application/vnd.pgrst.object+json';
const ARRAY_MEDIA = new Set(['', '*/*', 'application/json']);

/** Whether the caller asked for one object; a media type this service does not produce is refused. */
function wantsObject(headers: RestRequest['headers']): boolean {
  const accept = (headers['accept'] ?? '').trim();
  if (accept === OBJECT_MEDIA) return true;
  if (ARRAY_MEDIA.has(accept)) return false;
  throw new HttpError(406, {
    code: 'PGRST107',
    message: `None of these media types are available: ${accept}`,
    details: null,
    hint: null,
  });
}

/** Query parameters besides filters that each method understands; filters go with reads, updates and deletes. */
const METHOD_PARAMS: Record<string, { params: readonly string[]; filters: boolean }> = {
  GET: { params: ['select', 'order', 'limit', 'offset'], filters: true },
  HEAD: { params: ['select', 'order', 'limit', 'offset'], filters: true },
  POST: { params: ['select', 'columns', 'on_conflict'], filters: false },
  PATCH: { params: ['select'], filters: true },
  DELETE: { params: ['select'], filters: true },
};

function checkParams(method: string, params: URLSearchParams) {
  const allowed = METHOD_PARAMS[method];
  if (!allowed) return;
  for (const key of params.keys()) {
    if (RESERVED.has(key) ? !allowed.params.includes(key) : !allowed.filters)
      throw refuse(`unsupported parameter for ${method}: ${key}`);
  }
}

function single(rows: unknown[]): unknown {
  if (rows.length !== 1)
    throw new HttpError(406, {
      code: 'PGRST116',
      message: 'Cannot coerce the result to a single JSON object',
      details: `The result contains ${rows.length} rows`,
      hint: null,
    });
  return rows[0];
}

function rowsOf(body: unknown): Record<string, unknown>[] {
  const rows = Array.isArray(body) ? body : [body];
  for (const r of rows)
    if (!r || typeof r !== 'object' || Array.isArray(r))
      throw refuse('the body must be an object or a list of objects');
  return rows as Record<string, unknown>[];
}

function insertStatement(table: Table, req: RestRequest, sql: Sql, prefs: Map<string, string>): string {
  const rows = rowsOf(req.body);
  const columnsParam = req.params.get('columns');
  const names = columnsParam
    ? listItems(columnsParam).map((n) => column(table, n.trim()).name)
    : [...new Set(rows.flatMap((r) => Object.keys(r)))].map((n) => column(table, n).name);
  for (const r of rows) for (const k of Object.keys(r)) column(table, k);
  // A key missing from a row of a list reads as null unless the caller asked for defaults.
  const missingDefault = prefs.get('missing') === 'default' || !Array.isArray(req.body);
  const values = rows.map(
    (r) =>
      `(${names
        .map((n) => (n in r ? sql.bind(r[n], table.columns.get(n)!.type) : missingDefault ? 'default' : 'null'))
        .join(', ')})`,
  );
  let text = names.length
    ? `insert into public.${quoteIdent(table.name)} (${names.map(quoteIdent).join(', ')}) values ${values.join(', ')}`
    : `insert into public.${quoteIdent(table.name)} default values`;
  const resolution = prefs.get('resolution');
  if (resolution) {
    const onConflict = req.params.get('on_conflict');
    const target = onConflict ? listItems(onConflict).map((n) => column(table, n.trim()).name) : table.primaryKey;
    if (!target.length) throw refuse('on_conflict needs a key');
    const targetList = target.map(quoteIdent).join(', ');
    if (resolution === 'merge-duplicates') {
      const updates = names
        .filter((n) => !target.includes(n))
        .map((n) => `${quoteIdent(n)} = excluded.${quoteIdent(n)}`);
      text += updates.length
        ? ` on conflict (${targetList}) do update set ${updates.join(', ')}`
        : ` on conflict (${targetList}) do nothing`;
    } else if (resolution === 'ignore-duplicates') {
      text += ` on conflict (${targetList}) do nothing`;
    } else throw refuse(`unsupported resolution: ${resolution}`);
  } else if (req.params.has('on_conflict')) {
    throw refuse('on_conflict needs a resolution preference');
  }
  return text;
}

function updateStatement(table: Table, req: RestRequest, sql: Sql): string {
  const body = req.body;
  if (!body || typeof body !== 'object' || Array.isArray(body)) throw refuse('the body must be an object');
  const sets = Object.entries(body as Record<string, unknown>).map(([k, v]) => {
    const col = column(table, k);
    return `${quoteIdent(col.name)} = ${sql.bind(v, col.type)}`;
  });
  if (!sets.length) throw refuse('nothing to update');
  return `update public.${quoteIdent(table.name)} set ${sets.join(', ')}${whereClause(table, req.params, sql)}`;
}

export async function handleRest(pool: Pool, tables: Map<string, Table>, req: RestRequest): Promise<RestReply> {
  const table = tables.get(req.table);
  if (!table)
    throw new HttpError(404, {
      code: '42P01',
      message: `relation "public.${req.table}" does not exist`,
      details: null,
      hint: null,
    });
  const sql = new Sql();
  checkParams(req.method, req.params);
  const prefs = preferences(req.method, req.headers);
  const asObject = wantsObject(req.headers);
  const returning = selectList(table, req.params.get('select'));
  let text: string;

  if (req.method === 'GET' || req.method === 'HEAD') {
    const limit = Math.min(wholeNumber(req.params.get('limit'), 'limit') ?? MAX_ROWS, MAX_ROWS);
    const offset = wholeNumber(req.params.get('offset'), 'offset') ?? 0;
    const where = whereClause(table, req.params, sql);
    text = `select ${returning} from public.${quoteIdent(table.name)}${where}${orderClause(table, req.params.get('order'))} limit ${limit} offset ${offset}`;
  } else if (req.method === 'POST') {
    text = `${insertStatement(table, req, sql, prefs)} returning ${returning}`;
  } else if (req.method === 'PATCH') {
    text = `${updateStatement(table, req, sql)} returning ${returning}`;
  } else if (req.method === 'DELETE') {
    text = `delete from public.${quoteIdent(table.name)}${whereClause(table, req.params, sql)} returning ${returning}`;
  } else {
    throw new HttpError(405, {
      code: 'PGRST117',
      message: `Unsupported HTTP method: ${req.method}`,
      details: null,
      hint: null,
    });
  }

  const isRead = req.method === 'GET' || req.method === 'HEAD';
  const returnsRows = isRead || prefs.get('return') === 'representation';
  const rows = await asUser(pool, req.userId, async (c) => {
    const r = await c.query<{ rows: unknown[] }>(
      `with r as (${text}) select coalesce(json_agg(r), '[]'::json) as rows from r`,
      sql.values,
    );
    // Checked inside the transaction: a change that cannot be answered with one object is undone.
    return returnsRows && asObject ? single(r.rows[0].rows) : r.rows[0].rows;
  });

  if (isRead) return { status: 200, body: rows };
  if (!returnsRows) return { status: req.method === 'POST' ? 201 : 204 };
  return { status: req.method === 'POST' ? 201 : 200, body: rows };
}

/** Calls a remote procedure of the public schema; only calls without arguments are understood. */
export async function handleRpc(pool: Pool, name: string, body: unknown, userId: string | null): Promise<RestReply> {
  if (body && typeof body === 'object' && Object.keys(body).length)
    throw refuse(`arguments for ${name} are not supported`);
  if (!/^[a-z_][a-z0-9_]*$/.test(name)) throw refuse(`unknown function ${name}`);
  const out = await asUser(pool, userId, async (c) => {
    const known = await c.query<{ t: string }>(
      `select p.prorettype::regtype::text as t from pg_proc p join pg_namespace n on n.oid = p.pronamespace
        where n.nspname = 'public' and p.proname = $1 and p.pronargs = 0`,
      [name],
    );
    if (!known.rowCount)
      throw new HttpError(404, {
        code: 'PGRST202',
        message: `Could not find the function public.${name} without parameters`,
        details: null,
        hint: null,
      });
    const r = await c.query<{ v: unknown }>(`select to_json(public.${quoteIdent(name)}()) as v`);
    return { v: r.rows[0].v, t: known.rows[0].t };
  });
  return out.t === 'void' ? { status: 204 } : { status: 200, body: out.v };
}
