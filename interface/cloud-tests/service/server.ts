// A loopback stand-in for the hosted cloud back-end, for tests only: it answers
// what the real cloud client sends (tables, one remote procedure, sign-in, file
// storage) by running each request inside Postgres as the signed-in user.
import { randomBytes } from 'node:crypto';
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import pg from 'pg';
import { AuthService } from './auth';
import { HttpError, pgErrorToHttp, readCatalog } from './db';
import { handleRest, handleRpc } from './rest';
import { StorageService, type UploadedFile } from './storage';

export interface CloudService {
  url: string;
  apiKey: string;
  pool: pg.Pool;
  auth: AuthService;
  /** Every request the service answered, in order (method and path with query). */
  requests: { method: string; path: string; body: unknown }[];
  close(): Promise<void>;
}

const MAX_BODY = 32 * 1024 * 1024;

async function readBody(req: IncomingMessage): Promise<Buffer> {
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of req) {
    size += chunk.length;
    if (size > MAX_BODY) throw new HttpError(413, { message: 'Payload too large' });
    chunks.push(chunk as Buffer);
  }
  return Buffer.concat(chunks);
}

function parseJson(bytes: Buffer): unknown {
  if (!bytes.length) return undefined;
  try {
    return JSON.parse(bytes.toString('utf8'));
  } catch {
    throw new HttpError(400, { code: 'PGRST102', message: 'Empty or invalid json', details: null, hint: null });
  }
}

async function uploadedFile(req: IncomingMessage, bytes: Buffer, url: string): Promise<UploadedFile> {
  const type = req.headers['content-type'] ?? '';
  if (type.startsWith('multipart/form-data')) {
    const form = await new Request(url, {
      method: 'POST',
      headers: { 'content-type': type },
      body: new Uint8Array(bytes),
    }).formData();
    for (const [, value] of form) {
      if (typeof value !== 'string')
        return { bytes: Buffer.from(await value.arrayBuffer()), contentType: value.type || 'application/octet-stream' };
    }
    throw new HttpError(400, { statusCode: '400', error: 'Error', message: 'No file in the form' });
  }
  return { bytes, contentType: type || 'application/octet-stream' };
}

function send(res: ServerResponse, status: number, body?: unknown, contentType = 'application/json') {
  res.statusCode = status;
  if (body === undefined) return res.end();
  if (Buffer.isBuffer(body)) {
    res.setHeader('content-type', contentType);
    return res.end(body);
  }
  res.setHeader('content-type', 'application/json; charset=utf-8');
  res.end(JSON.stringify(body));
}

export async function startCloudService(options: { connectionString?: string } = {}): Promise<CloudService> {
  const pool = new pg.Pool({ connectionString: options.connectionString, max: 8 });
  const tables = await readCatalog(pool);
  const secret = randomBytes(32).toString('hex');
  const apiKey = `sb_publishable_${randomBytes(16).toString('hex')}`;
  const auth = new AuthService(pool, secret);
  const storage = new StorageService(pool, secret);
  const requests: CloudService['requests'] = [];

  const server = createServer(async (req, res) => {
    res.setHeader('access-control-allow-origin', '*');
    res.setHeader('access-control-allow-headers', '*');
    res.setHeader('access-control-allow-methods', 'GET, POST, PATCH, PUT, DELETE, OPTIONS');
    if (req.method === 'OPTIONS') return send(res, 204);
    const url = new URL(req.url ?? '/', 'http://loopback');
    const method = req.method ?? 'GET';
    try {
      const bytes = await readBody(req);
      const path = decodeURIComponent(url.pathname);
      const isObjectBody =
        path.startsWith('/storage/v1/object/') &&
        (method === 'POST' || method === 'PUT') &&
        !/^\/storage\/v1\/object\/(sign|list)\//.test(path);
      const body = isObjectBody ? undefined : parseJson(bytes);
      requests.push({ method, path: `${url.pathname}${url.search}`, body });

      // Signed object URLs carry their own proof; everything else needs the project key.
      const signed = /^\/storage\/v1\/object\/sign\/([^/]+)\/(.+)$/.exec(path);
      if (method === 'GET' && signed) {
        const out = await storage.download(signed[1], signed[2], url.searchParams.get('token'));
        return send(res, out.status, out.raw, out.contentType);
      }
      if (req.headers['apikey'] !== apiKey) throw new HttpError(401, { message: 'Invalid API key' });
      const authorization = req.headers['authorization'];

      if (path.startsWith('/auth/v1/')) {
        const out = await auth.handle(
          method,
          path.slice('/auth/v1'.length),
          url.searchParams,
          body,
          authorization,
          apiKey,
        );
        return send(res, out.status, out.body);
      }
      const userId = auth.userFromBearer(authorization, apiKey);
      const rpc = /^\/rest\/v1\/rpc\/([^/]+)$/.exec(path);
      if (rpc && method === 'POST') {
        // A procedure call takes no filters, shaping or counts here.
        if ([...url.searchParams.keys()].length || req.headers['prefer'])
          throw new HttpError(400, {
            code: 'PGRST100',
            message: 'unsupported parameters for a procedure call',
            details: null,
            hint: null,
          });
        const out = await handleRpc(pool, rpc[1], body, userId);
        return send(res, out.status, out.body);
      }
      const table = /^\/rest\/v1\/([a-z_]+)$/.exec(path);
      if (table) {
        const headers = { prefer: req.headers['prefer'] as string | undefined, accept: req.headers['accept'] };
        const out = await handleRest(pool, tables, {
          method,
          table: table[1],
          params: url.searchParams,
          headers,
          body,
          userId,
        });
        return send(res, out.status, out.body);
      }
      let m: RegExpExecArray | null;
      if ((m = /^\/storage\/v1\/object\/sign\/([^/]+)$/.exec(path)) && method === 'POST') {
        const out = await storage.sign(userId, m[1], null, body);
        return send(res, out.status, out.body);
      }
      if ((m = /^\/storage\/v1\/object\/sign\/([^/]+)\/(.+)$/.exec(path)) && method === 'POST') {
        const out = await storage.sign(userId, m[1], m[2], body);
        return send(res, out.status, out.body);
      }
      if ((m = /^\/storage\/v1\/object\/list\/([^/]+)$/.exec(path)) && method === 'POST') {
        const out = await storage.list(userId, m[1], body);
        return send(res, out.status, out.body);
      }
      if ((m = /^\/storage\/v1\/object\/([^/]+)$/.exec(path)) && method === 'DELETE') {
        const out = await storage.remove(userId, m[1], (body as { prefixes?: unknown } | undefined)?.prefixes);
        return send(res, out.status, out.body);
      }
      if ((m = /^\/storage\/v1\/object\/([^/]+)\/(.+)$/.exec(path)) && (method === 'POST' || method === 'PUT')) {
        const file = await uploadedFile(req, bytes, url.href);
        const upsert = method === 'PUT' || req.headers['x-upsert'] === 'true';
        const out = await storage.upload(userId, m[1], m[2], file, upsert);
        return send(res, out.status, out.body);
      }
      throw new HttpError(404, { message: `Unsupported request: ${method} ${path}` });
    } catch (e) {
      const err = pgErrorToHttp(e);
      send(res, err.status, err.body);
    }
  });

  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    apiKey,
    pool,
    auth,
    requests,
    close: async () => {
      await new Promise<void>((resolve) => server.close(() => resolve()));
      await pool.end();
    },
  };
}
