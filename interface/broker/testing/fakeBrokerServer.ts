// Serves a FakeBroker over HTTPS on loopback, for end-to-end runs through the
// host's real relay (which a test build points at loopback and at a test CA).
import https from 'node:https';
import type { AddressInfo } from 'node:net';
import type { FakeBroker } from './fakeBroker';

export interface FakeBrokerServer {
  port: number;
  close(): Promise<void>;
}

export function serveFakeBroker(
  broker: FakeBroker,
  tls: { key: string | Buffer; cert: string | Buffer },
): Promise<FakeBrokerServer> {
  const server = https.createServer(tls, (req, res) => {
    const chunks: Buffer[] = [];
    req.on('data', (chunk: Buffer) => chunks.push(chunk));
    req.on('end', () => {
      const headers: Record<string, string> = {};
      // Raw header names keep the client's spelling (accNum, Authorization).
      for (let i = 0; i + 1 < req.rawHeaders.length; i += 2) headers[req.rawHeaders[i]] = req.rawHeaders[i + 1];
      const body = chunks.length > 0 ? Buffer.concat(chunks).toString('utf8') : null;
      const reply = broker.handle({
        method: req.method ?? 'GET',
        url: `https://${req.headers.host ?? 'localhost'}${req.url ?? '/'}`,
        headers,
        body,
      });
      res.writeHead(reply.status, { 'content-type': 'application/json' });
      res.end(reply.body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolve({
        port: (server.address() as AddressInfo).port,
        close: () => new Promise<void>((done) => server.close(() => done())),
      });
    });
  });
}
