/**
 * A stand-in of the broker's web API over loopback HTTPS, for runs of the program's
 * test build (Quillary_relay_test), whose relay trusts a test authority and sends the
 * broker's hosts to loopback. The stand-in is the interface's own FakeBroker, bundled
 * for Node with the interface's esbuild, so its requests can be read in the test.
 *
 *   const stand = await startLoopbackBroker(workDir, 'tradelocker.com');
 *   const app = await startDesktop({ binary, env: { ...stand.env } });
 *   stand.broker.accountData('1001').positions = [...];
 *   await stand.close();
 */
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const interfaceDir = resolve(dirname(fileURLToPath(import.meta.url)), '../../interface');

/**
 * A test authority (ca.crt, ca.key) and a server certificate (server.crt, server.key)
 * for every host under `domain`, written into `dir`; returns their paths.
 */
export function makeTestAuthority(dir, domain) {
  const run = (...args) => execFileSync('openssl', args.flat(), { cwd: dir, stdio: 'ignore' });
  const newKey = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
  const caExtensions = [
    '-addext',
    'basicConstraints=critical,CA:TRUE',
    '-addext',
    'keyUsage=critical,keyCertSign,cRLSign',
  ];
  run(
    'req',
    '-x509',
    newKey,
    '-days',
    '2',
    '-subj',
    '/CN=loopback broker test authority',
    caExtensions,
    '-keyout',
    'ca.key',
    '-out',
    'ca.crt',
  );
  run('req', newKey, '-subj', `/CN=demo.${domain}`, '-keyout', 'server.key', '-out', 'server.csr');
  writeFileSync(
    join(dir, 'server.ext'),
    `subjectAltName=DNS:*.${domain},DNS:${domain}\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n`,
  );
  run(
    'x509',
    '-req',
    '-in',
    'server.csr',
    '-CA',
    'ca.crt',
    '-CAkey',
    'ca.key',
    '-CAcreateserial',
    '-days',
    '2',
    '-extfile',
    'server.ext',
    '-out',
    'server.crt',
  );
  return { ca: join(dir, 'ca.crt'), key: join(dir, 'server.key'), cert: join(dir, 'server.crt') };
}

/** The interface's FakeBroker and its HTTPS server, bundled into `dir` and imported. */
async function loadFakeBroker(dir) {
  const { build } = createRequire(join(interfaceDir, 'package.json'))('esbuild');
  const outfile = join(dir, 'fakeBroker.mjs');
  await build({
    stdin: {
      contents: `export { FakeBroker, makeJwt } from './broker/testing/fakeBroker';
                 export { serveFakeBroker } from './broker/testing/fakeBrokerServer';`,
      resolveDir: interfaceDir,
      loader: 'ts',
    },
    bundle: true,
    platform: 'node',
    format: 'esm',
    outfile,
    tsconfig: join(interfaceDir, 'tsconfig.json'),
    logLevel: 'error',
  });
  return import(pathToFileURL(outfile).href);
}

/**
 * Serves a fresh FakeBroker on loopback under a new test authority. `env` holds what the
 * program's test build reads: the authority to trust and where to send the broker's hosts.
 */
export async function startLoopbackBroker(dir, domain) {
  const files = makeTestAuthority(dir, domain);
  const { FakeBroker, makeJwt, serveFakeBroker } = await loadFakeBroker(dir);
  const broker = new FakeBroker();
  const server = await serveFakeBroker(broker, { key: readFileSync(files.key), cert: readFileSync(files.cert) });
  return {
    broker,
    makeJwt,
    port: server.port,
    env: { QUILL_RELAY_TEST_CA: files.ca, QUILL_RELAY_TEST_CONNECT_TO: `::127.0.0.1:${server.port}` },
    close: () => server.close(),
  };
}
