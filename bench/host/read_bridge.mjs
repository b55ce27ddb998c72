// Reading a big file over the bridge in the real program: the time of
// hostBridge.invoke('local_read') for journal text of about 1, 4 and 22 MB, as raw
// bytes and as the journal load asks for it (the reply may travel compressed), each
// followed by the strict UTF-8 decode the journal reader does. Prints medians and the
// ratio between the two; asserts nothing.
//
//   node bench/host/read_bridge.mjs [runs]       (after ./scripts/build.sh)
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

import { startDesktop } from "../../tests/desktop/harness.mjs";
import { makeJournalFolder } from "./journal_folder.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const binary =
  process.env.QUILLARY_BINARY || join(root, "build", "host", "Quillary");
const runs = Number(process.argv[2] || 7);

const work = mkdtempSync(join(tmpdir(), "quill-read-bench-"));
process.on("exit", () => rmSync(work, { recursive: true, force: true }));

// Real journal text: the trades table of a generated 50k-trade journal, cut at line ends.
makeJournalFolder(join(work, "j"), 50000);
const whole = readFileSync(join(work, "j", "trades.csv"));
const cut = (bytes) => whole.subarray(0, whole.indexOf(10, bytes) + 1);
const files = [
  ["1 MB", "bench-1.csv", cut(1_000_000)],
  ["4 MB", "bench-4.csv", cut(4_000_000)],
  [`${(whole.length / 1e6).toFixed(0)} MB`, "bench-22.csv", whole],
];

const dataDir = join(work, "data");
const app = await startDesktop({ binary, dataDir });
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
try {
  await app.waitForBridge(60000);
  for (const [, name, bytes] of files)
    writeFileSync(join(dataDir, name), bytes);
  const read = (name, compress) =>
    app.executeAsync(
      `const [name, compress, done] = arguments;
       const t0 = performance.now();
       hostBridge.invoke('local_read', { name }, compress ? { compress: true } : undefined).then((buffer) => {
         const t1 = performance.now();
         const text = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(buffer);
         done({ read: t1 - t0, decoded: performance.now() - t0, bytes: buffer.byteLength, chars: text.length });
       }, (e) => done({ error: String(e) }));`,
      [name, compress],
    );
  console.log(
    `local_read over the bridge, median of ${runs} (read / read + decode), ms:`,
  );
  for (const [label, name, bytes] of files) {
    const figures = {};
    for (const compress of [false, true]) {
      const times = [];
      for (let i = 0; i < runs; i++) {
        const r = await read(name, compress);
        if (r.error) throw new Error(r.error);
        if (r.bytes !== bytes.length)
          throw new Error(
            `${name}: ${r.bytes} bytes, expected ${bytes.length}`,
          );
        times.push(r);
      }
      figures[compress] = {
        read: median(times.map((t) => t.read)),
        decoded: median(times.map((t) => t.decoded)),
      };
    }
    const [raw, packed] = [figures[false], figures[true]];
    console.log(
      `${label.padStart(6)}: raw ${raw.read.toFixed(0)} / ${raw.decoded.toFixed(0)}` +
        `, compressible ${packed.read.toFixed(0)} / ${packed.decoded.toFixed(0)}` +
        `, ratio ${(packed.decoded / raw.decoded).toFixed(2)}`,
    );
  }
} finally {
  await app.stop();
}
