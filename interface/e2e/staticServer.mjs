// A tiny static file server for the browser tests: the export under "/", extra folders under their prefixes.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
};

async function fileFor(root, urlPath) {
  const resolved = path.resolve(root, '.' + decodeURIComponent(urlPath));
  if (resolved !== root && !resolved.startsWith(root + path.sep)) return null;
  try {
    const info = await stat(resolved);
    if (info.isDirectory()) return fileFor(root, path.posix.join(urlPath, 'index.html'));
    return resolved;
  } catch {
    return null;
  }
}

/** mounts: [[urlPrefix, folder], ...], longest prefix first; "/" serves the export with its 404 page. */
export async function startStaticServer(mounts) {
  const sorted = [...mounts].sort((a, b) => b[0].length - a[0].length).map(([p, dir]) => [p, path.resolve(dir)]);
  const server = createServer(async (request, response) => {
    const urlPath = new URL(request.url ?? '/', 'http://local').pathname;
    const [prefix, root] = sorted.find(([p]) => urlPath.startsWith(p)) ?? sorted[sorted.length - 1];
    const file = await fileFor(root, '/' + urlPath.slice(prefix.length));
    if (!file) {
      const notFound = await fileFor(root, '/404.html');
      response.writeHead(404, { 'content-type': TYPES['.html'] });
      response.end(notFound ? await readFile(notFound) : 'not found');
      return;
    }
    response.writeHead(200, { 'content-type': TYPES[path.extname(file)] ?? 'application/octet-stream' });
    response.end(await readFile(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return { origin: `http://127.0.0.1:${port}`, close: () => new Promise((resolve) => server.close(resolve)) };
}
