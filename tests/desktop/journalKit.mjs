/**
 * A seeded journal for desktop runs: the interface's own fixture helpers, bundled for
 * Node with the interface's esbuild, and a start of the program on that journal with
 * local storage chosen and the guided tips off.
 *
 *   const kit = await loadKit(root);
 *   const app = await startOnJournal(root, (base) => ({ ...base, trades: [kit.testTrade('t-1')] }), t);
 */
import { mkdirSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { setTimeout as sleep } from "node:timers/promises";

import { startDesktop } from "./harness.mjs";

const interfaceDir = resolve(
  dirname(fileURLToPath(import.meta.url)),
  "../../interface",
);

export async function loadKit(dir) {
  const { build } = createRequire(join(interfaceDir, "package.json"))(
    "esbuild",
  );
  const outfile = join(dir, "seedKit.mjs");
  await build({
    entryPoints: [join(interfaceDir, "e2e/support/seedKit.ts")],
    bundle: true,
    platform: "node",
    format: "esm",
    outfile,
    tsconfig: join(interfaceDir, "tsconfig.json"),
    logLevel: "error",
  });
  return import(pathToFileURL(outfile).href);
}

export async function until(what, check, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check().catch(() => null);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(200);
  }
}

/**
 * Writes a journal with one live account "Main" (acc-1) and XAUUSD (ins-1), changed by
 * `shape`, into <root>/data and starts the program on it, past the storage choice.
 */
export async function startOnJournal(
  kit,
  root,
  shape = (j) => j,
  options = {},
) {
  let n = 0;
  const base = kit.starterJournal(() => `id-${++n}`);
  const journal = shape({
    ...base,
    accounts: [kit.testAccount("acc-1", { name: "Main", type: "live" })],
    instruments: [kit.testInstrument("ins-1", "XAUUSD")],
    settings: { ...base.settings, active_account_id: "acc-1" },
  });
  const dataDir = join(root, "data");
  for (const [file, text] of kit.serializeJournal(journal)) {
    mkdirSync(dirname(join(dataDir, file)), { recursive: true });
    writeFileSync(join(dataDir, file), text);
  }
  const app = await startDesktop({ root, dataDir, ...options });
  try {
    await app.waitForBridge();
    // Guided tours would cover the header a second after the dashboard opens: tips off.
    await app.execute(
      `localStorage.setItem('fh_tours', '{"seen":[],"auto":false}')`,
    );
    if (
      (await app.execute(`return localStorage.getItem('fh_storage')`)) !==
      "local"
    ) {
      await until("the login page", () =>
        app.execute(
          `return location.pathname === '/login/' && !!document.querySelector('[data-testid="local-card-text"]')`,
        ),
      );
      await app.click('[data-testid="local-card-text"]');
    }
    await until("the header", () =>
      app.execute(`return !!document.querySelector('[data-tour="new-trade"]')`),
    );
  } catch (e) {
    await app.stop();
    throw e;
  }
  return app;
}
