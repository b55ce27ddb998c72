// The file-storage part of the loopback cloud service: objects live in
// storage.objects, written and read as the signed-in user (the buckets'
// owner-only rules apply), with signed URLs checked by their own signature.
import type { Pool } from 'pg';
import { asUser, HttpError } from './db';
import { signToken, verifyToken } from './jwt';

const storageError = (status: number, message: string) =>
  new HttpError(status, { statusCode: String(status), error: status === 404 ? 'not_found' : 'Error', message });

const validPath = (p: string) => p.length > 0 && !p.split('/').some((s) => s === '' || s === '.' || s === '..');

export interface UploadedFile {
  bytes: Buffer;
  contentType: string;
}

/** The JSON bodies the storage routes read; anything else in them is refused. */
interface ListBody {
  prefix?: unknown;
  limit?: unknown;
  offset?: unknown;
  sortBy?: { column?: unknown; order?: unknown };
  search?: unknown;
}

interface SignBody {
  expiresIn?: unknown;
  paths?: unknown;
}

export class StorageService {
  constructor(
    private readonly pool: Pool,
    private readonly secret: string,
  ) {}

  private signedPath(bucket: string, path: string, expiresIn: number): string {
    const exp = Math.floor(Date.now() / 1000) + Math.max(1, Math.floor(expiresIn));
    const token = signToken(this.secret, { url: `${bucket}/${path}`, exp });
    return `/object/sign/${bucket}/${path}?token=${token}`;
  }

  async upload(userId: string | null, bucket: string, path: string, file: UploadedFile, upsert: boolean) {
    if (!validPath(path)) throw storageError(400, 'Invalid key');
    const conflict = upsert
      ? 'on conflict (bucket_id, name) do update set data = excluded.data, content_type = excluded.content_type'
      : '';
    try {
      const id = await asUser(this.pool, userId, async (c) => {
        const r = await c.query<{ id: string }>(
          `insert into storage.objects(bucket_id, name, content_type, data, owner) values ($1, $2, $3, $4, auth.uid()) ${conflict} returning id`,
          [bucket, path, file.contentType, file.bytes],
        );
        return r.rows[0].id;
      });
      return { status: 200, body: { Key: `${bucket}/${path}`, Id: id } };
    } catch (e) {
      const code = (e as { code?: string }).code;
      if (code === '23505') throw storageError(409, 'The resource already exists');
      if (code === '42501') throw storageError(403, 'new row violates row-level security policy');
      if (code === '23503') throw storageError(404, 'Bucket not found');
      throw e;
    }
  }

  async remove(userId: string | null, bucket: string, prefixes: unknown) {
    if (!Array.isArray(prefixes) || !prefixes.every((p) => typeof p === 'string'))
      throw storageError(400, 'prefixes must be a list');
    const rows = await asUser(this.pool, userId, async (c) => {
      const r = await c.query(
        'delete from storage.objects where bucket_id = $1 and name = any($2::text[]) returning id, name, bucket_id',
        [bucket, prefixes],
      );
      return r.rows;
    });
    return { status: 200, body: rows };
  }

  async list(userId: string | null, bucket: string, raw: unknown) {
    const body = raw as ListBody | null;
    // Names in ascending order, without a search: anything else would be answered wrongly.
    const unknown = Object.keys(body ?? {}).find((k) => !['prefix', 'limit', 'offset', 'sortBy', 'search'].includes(k));
    if (unknown) throw storageError(400, `Unsupported list option: ${unknown}`);
    if (body?.search) throw storageError(400, 'Search is not supported');
    if (body?.sortBy && (body.sortBy.column !== 'name' || (body.sortBy.order ?? 'asc') !== 'asc'))
      throw storageError(400, 'Only sorting by name, ascending, is supported');
    const prefix = typeof body?.prefix === 'string' ? body.prefix.replace(/\/$/, '') : '';
    const limit = Math.min(Number.isInteger(body?.limit) ? (body?.limit as number) : 100, 1000);
    const offset = Number.isInteger(body?.offset) ? (body?.offset as number) : 0;
    const rows = await asUser(this.pool, userId, async (c) => {
      const r = await c.query<{ id: string; name: string; created_at: string; content_type: string; size: number }>(
        `select id, name, created_at, content_type, octet_length(data) as size from storage.objects
          where bucket_id = $1 and name like $2 and position('/' in substr(name, $3)) = 0
          order by name limit $4 offset $5`,
        [bucket, prefix ? `${prefix}/%` : '%', prefix ? prefix.length + 2 : 1, limit, offset],
      );
      return r.rows;
    });
    return {
      status: 200,
      body: rows.map((r) => ({
        name: prefix ? r.name.slice(prefix.length + 1) : r.name,
        id: r.id,
        created_at: r.created_at,
        updated_at: r.created_at,
        metadata: { mimetype: r.content_type, size: r.size },
      })),
    };
  }

  async sign(userId: string | null, bucket: string, path: string | null, raw: unknown) {
    const body = raw as SignBody | null;
    // Image transformations are not offered: a signed URL always serves the stored bytes.
    const unknown = Object.keys(body ?? {}).find((k) => k !== 'expiresIn' && k !== 'paths');
    if (unknown) throw storageError(400, `Unsupported signing option: ${unknown}`);
    const expiresIn = Number(body?.expiresIn);
    if (!Number.isFinite(expiresIn) || expiresIn <= 0) throw storageError(400, 'expiresIn must be a positive number');
    const paths: string[] =
      path !== null
        ? [path]
        : Array.isArray(body?.paths)
          ? body.paths.filter((p: unknown) => typeof p === 'string')
          : [];
    const visible = await asUser(this.pool, userId, async (c) => {
      const r = await c.query<{ name: string }>(
        'select name from storage.objects where bucket_id = $1 and name = any($2::text[])',
        [bucket, paths],
      );
      return new Set(r.rows.map((x) => x.name));
    });
    if (path !== null) {
      if (!visible.has(path)) throw storageError(400, 'Object not found');
      return { status: 200, body: { signedURL: this.signedPath(bucket, path, expiresIn) } };
    }
    return {
      status: 200,
      body: paths.map((p) =>
        visible.has(p)
          ? { error: null, path: p, signedURL: this.signedPath(bucket, p, expiresIn) }
          : { error: 'Either the object does not exist or you do not have access to it', path: p, signedURL: null },
      ),
    };
  }

  /** Serves an object through its signed URL; the token names exactly one object. */
  async download(bucket: string, path: string, token: string | null) {
    const claims = token ? verifyToken(this.secret, token) : null;
    if (!claims || claims.url !== `${bucket}/${path}`) throw storageError(400, 'Invalid signature');
    const r = await this.pool.query<{ data: Buffer; content_type: string }>(
      'select data, content_type from storage.objects where bucket_id = $1 and name = $2',
      [bucket, path],
    );
    if (!r.rowCount) throw storageError(404, 'Object not found');
    return { status: 200, raw: r.rows[0].data, contentType: r.rows[0].content_type || 'application/octet-stream' };
  }
}
