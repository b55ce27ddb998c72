// Loopback HTTPS server for the relay's tests. Serves the same routes on two
// ports: one with a certificate from the test authority the relay is told to
// trust, one from an authority it is not. Prints {"trusted":p,"untrusted":p}.
import https from 'node:https';
import fs from 'node:fs';
import path from 'node:path';

const dir = process.argv[2];
const read = (name) => fs.readFileSync(path.join(dir, name));
let requests = 0;

function handle(req, res) {
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => {
    requests += 1;
    const url = new URL(req.url, 'https://placeholder');
    const parts = url.pathname.split('/').filter(Boolean);
    const route = parts[0] ?? '';
    const body = Buffer.concat(chunks);
    switch (route) {
      case 'echo': {
        const reply = JSON.stringify({
          method: req.method,
          host: req.headers.host,
          path: req.url,
          rawHeaders: req.rawHeaders,
          hasBody: req.headers['content-length'] !== undefined || req.headers['transfer-encoding'] !== undefined,
          body: body.toString('utf8'),
        });
        res.writeHead(200, { 'content-type': 'application/json' });
        res.end(req.method === 'HEAD' ? undefined : reply);
        return;
      }
      case 'count':
        res.writeHead(200);
        res.end(String(requests - 1));
        return;
      case 'status': {
        const code = Number(parts[1]);
        res.writeHead(code, { 'content-type': 'text/plain' });
        res.end(code === 204 || code === 304 ? undefined : `status ${code}`);
        return;
      }
      case 'bytes':
        res.writeHead(200, { 'content-type': 'text/plain; charset=latin1' });
        res.end(Buffer.from(parts[1] ?? '', 'hex'));
        return;
      case 'big': {
        const total = Number(parts[1]);
        res.writeHead(200, { 'content-length': String(total) });
        const chunk = Buffer.alloc(1 << 20, 'a');
        let sent = 0;
        const pump = () => {
          while (sent < total) {
            const n = Math.min(chunk.length, total - sent);
            sent += n;
            if (!res.write(n === chunk.length ? chunk : chunk.subarray(0, n))) return res.once('drain', pump);
          }
          res.end();
        };
        pump();
        return;
      }
      case 'redirect': {
        // /redirect/<n>[?code=..&to=..]: n redirects in a row, the last one to `to` (default /echo).
        const n = Number(parts[1]);
        const code = Number(url.searchParams.get('code') ?? 302);
        const to = url.searchParams.get('to');
        const location = n > 1 ? `/redirect/${n - 1}${url.search}` : (to ?? '/echo');
        res.writeHead(code, { location });
        res.end('moved');
        return;
      }
      case 'hang':
        return; // never answers the head
      case 'trickle':
        res.writeHead(200, { 'content-type': 'text/plain' });
        res.write('x');
        const timer = setInterval(() => res.write('x'), 500);
        res.on('close', () => clearInterval(timer));
        return;
      default:
        res.writeHead(404);
        res.end('no such route');
    }
  });
}

function listen(keyFile, certFile) {
  return new Promise((resolve) => {
    const server = https.createServer({ key: read(keyFile), cert: read(certFile) }, handle);
    server.listen(0, '127.0.0.1', () => resolve(server.address().port));
  });
}

const trusted = await listen('server.key', 'server.crt');
const untrusted = await listen('rogue-server.key', 'rogue-server.crt');
process.stdout.write(JSON.stringify({ trusted, untrusted }) + '\n');
