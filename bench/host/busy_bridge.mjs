// How long a small call waits while a large one is on its way: the time of a
// local_dir started just after a large local_write (raw bytes) or a local_read with a
// large JSON payload, against the same call on an idle bridge. Prints figures;
// asserts nothing.
//
//   node bench/host/busy_bridge.mjs [MiB ...]      (after ./scripts/build.sh)
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

import { startDesktop } from '../../tests/desktop/harness.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const binary = process.env.QUILLARY_BINARY || join(root, 'build', 'host', 'Quillary');
const sizes = process.argv.slice(2).map(Number).filter((n) => n > 0);

const app = await startDesktop({ binary });
try {
  await app.waitForBridge(60000);
  const probe = (kind, mib) =>
    app.executeAsync(
      `const [kind, mib, done] = arguments;
       const size = mib * 1024 * 1024;
       const big = kind === 'raw'
         ? hostBridge.invoke('local_write', new Uint8Array(size), { headers: { 'x-name': 'bench-busy.bin' } })
         : kind === 'json' ? hostBridge.invoke('local_read', { name: 'bench-busy.bin', pad: 'x'.repeat(size) })
         : Promise.resolve();
       const t0 = performance.now();
       const settled = big.then(() => performance.now() - t0, () => performance.now() - t0);
       new Promise((r) => setTimeout(r, 10)).then(() => {
         const t1 = performance.now();
         return hostBridge.invoke('local_dir', {}).then(() => performance.now() - t1);
       }).then(async (small) => done([small, await settled]), (e) => done(String(e)));`,
      [kind, mib],
    );
  const [idle] = await probe('idle', 0);
  console.log(`local_dir on an idle bridge: ${idle.toFixed(1)} ms`);
  for (const mib of sizes.length ? sizes : [1, 16, 64]) {
    for (const kind of ['raw', 'json']) {
      const [small, big] = await probe(kind, mib);
      const what = kind === 'raw' ? 'raw local_write' : 'JSON payload of';
      console.log(`${what} ${mib} MiB: whole call ${big.toFixed(0)} ms, local_dir beside it ${small.toFixed(1)} ms`);
    }
  }
} finally {
  await app.stop();
}
