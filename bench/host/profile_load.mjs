// Where the page's time goes while a big journal loads: the built export in Chromium
// with a stand-in desktop bridge answering the file commands from a generated journal
// folder, and a CPU profile from the navigation to the "journal-shown" mark, summed by
// self time per function and per file. Prints figures; asserts nothing.
//
//   node bench/host/profile_load.mjs [trades] [top]     (after `cd interface && npx next build`)
//   e.g. node bench/host/profile_load.mjs 50000 40
//   STACK_DEPTH=<frames> and CALLERS=<regex of 'name  file:line:col'> choose the caller listing.
//   FROM=<mark> (and TO=<mark>, journal-shown by default) profile only the window between
//   two of the page's marks, e.g. FROM=journal-loaded for the first render of the journal.
//   NAV=<page> (trades, calendar, analytics, ...) profiles a change to that page from the
//   dashboard instead: from the click on its link in the sidebar until the page has been
//   still for a second (five at most). NAV=<page>,<page> goes to the first pages unprofiled, e.g.
//   NAV=trades,dashboard profiles the change back to the dashboard.
//
// The bridge reads files from the folder over loopback and keeps writes in the page, so
// the folder is never changed. Timings are Chromium's, not WebKit's: use them to find
// hot spots, and bench/host/load_journal.mjs for the real program's figures.
import { mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

import {
  CHROMIUM_ARGS,
  exportDir,
} from "../../interface/e2e/support/journal.mjs";
import { startStaticServer } from "../../interface/e2e/staticServer.mjs";
import { makeJournalFolder } from "./journal_folder.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
// playwright-core is the interface's own test dependency.
const { chromium } = createRequire(join(root, "interface", "package.json"))(
  "playwright-core",
);
const trades = Number(process.argv[2] || 50000);
const top = Number(process.argv[3] || 30);
const STACK_DEPTH = Number(process.env.STACK_DEPTH || 8);
const FROM = process.env.FROM || null;
const TO = process.env.TO || "journal-shown";
const NAV = process.env.NAV || null;

const work = mkdtempSync(join(tmpdir(), "quill-profile-"));
process.on("exit", () => rmSync(work, { recursive: true, force: true }));
const folder = makeJournalFolder(join(work, "journal"), trades);

const server = await startStaticServer([
  ["/__journal/", folder],
  ["/", exportDir],
]);
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: CHROMIUM_ARGS,
});

// A profile of a window between two marks: the page starts and ends a console profile
// as it sets them, so the window is cut exactly at the marks.
function profileWindow([from, to]) {
  const mark = performance.mark.bind(performance);
  performance.mark = (name, options) => {
    if (name === to) console.profileEnd("window");
    const entry = mark(name, options);
    if (name === from) console.profile("window");
    return entry;
  };
}

function standInBridge(names) {
  localStorage.setItem("fh_storage", "local");
  const written = new Map();
  const fail = (text) => Promise.reject(new Error(text));
  window.hostBridge = {
    async invoke(command, payload, options) {
      switch (command) {
        case "local_dir":
          return "/journal";
        case "local_read": {
          if (written.has(payload.name)) return written.get(payload.name);
          if (!names.includes(payload.name)) return fail("ENOENT");
          const reply = await fetch(`/__journal/${payload.name}`);
          if (!reply.ok) return fail("ENOENT");
          return new Uint8Array(await reply.arrayBuffer());
        }
        case "local_write":
          written.set(options.headers["x-name"], new Uint8Array(payload));
          return null;
        case "local_list": {
          const prefix = payload.dir ? `${payload.dir}/` : "";
          const all = new Set([...names, ...written.keys()]);
          return [...all]
            .filter((n) => n.startsWith(prefix))
            .map((n) => n.slice(prefix.length).split("/")[0]);
        }
        case "local_remove":
          written.delete(payload.name);
          return null;
        default:
          return null;
      }
    },
  };
}

function summarise(profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map();
  for (let i = 0; i < profile.samples.length; i += 1) {
    const id = profile.samples[i];
    self.set(id, (self.get(id) || 0) + (profile.timeDeltas[i + 1] ?? 0));
  }
  const byFunction = new Map();
  const byFile = new Map();
  let total = 0;
  for (const [id, us] of self) {
    const { callFrame } = byId.get(id);
    const file = callFrame.url
      ? callFrame.url.replace(/^.*\/_next\//, "")
      : "(native)";
    const name = `${callFrame.functionName || "(anonymous)"}  ${file}:${callFrame.lineNumber + 1}:${callFrame.columnNumber + 1}`;
    byFunction.set(name, (byFunction.get(name) || 0) + us);
    byFile.set(file, (byFile.get(file) || 0) + us);
    total += us;
  }
  const print = (title, map) => {
    console.log(`\n${title}`);
    for (const [name, us] of [...map].sort((a, b) => b[1] - a[1]).slice(0, top))
      console.log(`${(us / 1000).toFixed(1).padStart(9)} ms  ${name}`);
  };
  console.log(`\nsampled ${(total / 1000).toFixed(0)} ms`);
  print("self time by function", byFunction);
  print("self time by file", byFile);

  // The callers of the hottest functions, a few frames up, to tell minified names apart.
  const parent = new Map();
  for (const n of profile.nodes)
    for (const c of n.children ?? []) parent.set(c, n.id);
  const label = (n) => {
    const f = n.callFrame;
    return `${f.functionName || "(anon)"}@${f.url.replace(/^.*\/chunks\//, "").slice(0, 12)}:${f.columnNumber + 1}`;
  };
  // CALLERS=<regex> picks the functions to trace instead (e.g. CALLERS='^s .*422-').
  const pick = process.env.CALLERS ? new RegExp(process.env.CALLERS) : null;
  const hottest = [...byFunction]
    .sort((a, b) => b[1] - a[1])
    .map(([name]) => name)
    .filter((name) => !pick || pick.test(name))
    .slice(0, 6);
  for (const name of hottest) {
    const stacks = new Map();
    for (const [id, us] of self) {
      const node = byId.get(id);
      const f = node.callFrame;
      const file = f.url ? f.url.replace(/^.*\/_next\//, "") : "(native)";
      if (
        `${f.functionName || "(anonymous)"}  ${file}:${f.lineNumber + 1}:${f.columnNumber + 1}` !==
        name
      )
        continue;
      const chain = [];
      for (
        let p = parent.get(id);
        p !== undefined && chain.length < STACK_DEPTH;
        p = parent.get(p)
      )
        chain.push(label(byId.get(p)));
      const key = chain.join(" < ");
      stacks.set(key, (stacks.get(key) || 0) + us);
    }
    console.log(`\ncallers of ${name}`);
    for (const [key, us] of [...stacks].sort((a, b) => b[1] - a[1]).slice(0, 4))
      console.log(`${(us / 1000).toFixed(1).padStart(9)} ms  < ${key}`);
  }
}

try {
  const context = await browser.newContext({
    viewport: { width: 1440, height: 900 },
  });
  await context.addInitScript(standInBridge, readdirSync(folder));
  if (FROM) await context.addInitScript(profileWindow, [FROM, TO]);
  // A guided tour would stand over the sidebar's links.
  if (NAV)
    await context.addInitScript(() =>
      localStorage.setItem("fh_tours", '{"seen":[],"auto":false}'),
    );
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
  const windowed = new Promise((resolve) =>
    cdp.on("Profiler.consoleProfileFinished", (e) => resolve(e.profile)),
  );
  if (!FROM) await cdp.send("Profiler.start");
  await page.goto(`${server.origin}/`);
  await page.waitForFunction(
    () => performance.getEntriesByName("journal-shown").length > 0,
    null,
    {
      timeout: 600_000,
      polling: 50,
    },
  );
  const profile = FROM
    ? await windowed
    : (await cdp.send("Profiler.stop")).profile;
  const marks = await page.evaluate(() =>
    Object.fromEntries(
      performance
        .getEntriesByType("mark")
        .filter((m) => m.name.startsWith("journal-"))
        .map((m) => [m.name, m.startTime]),
    ),
  );
  const requested = marks["journal-requested"];
  console.log(
    `${trades} trades: requested at ${requested.toFixed(0)} ms; then ` +
      Object.entries(marks)
        .filter(([name]) => name !== "journal-requested")
        .map(([name, at]) => `${name} ${(at - requested).toFixed(0)}`)
        .join(", ") +
      (FROM ? `; profiled from ${FROM} to ${TO}` : ""),
  );
  if (NAV) {
    const pages = NAV.split(",");
    const still = () =>
      page.evaluate(
        () =>
          new Promise((resolve) => {
            let timer = setTimeout(done, 1000);
            // A page that never comes to rest is profiled for at most five seconds.
            const cap = setTimeout(done, 5000);
            // A clock's tick (HH:MM:SS) is not the page changing.
            const tick = /^\d{2}:\d{2}:\d{2}$/;
            const observer = new MutationObserver((records) => {
              if (
                records.every(
                  (r) =>
                    r.type === "characterData" &&
                    tick.test(r.target.textContent.trim()),
                )
              )
                return;
              clearTimeout(timer);
              timer = setTimeout(done, 1000);
            });
            observer.observe(document, {
              subtree: true,
              childList: true,
              attributes: true,
              characterData: true,
            });
            function done() {
              clearTimeout(cap);
              clearTimeout(timer);
              observer.disconnect();
              resolve();
            }
          }),
      );
    const goTo = async (name) => {
      await page.click(
        name === "dashboard" ? 'nav a[href="/"]' : `nav a[href*="/${name}"]`,
      );
      await page.waitForURL(
        name === "dashboard" ? /\/$/ : new RegExp(`/${name}/?$`),
      );
      await still();
    };
    // Let the start's own work (daily backup, deferred figures) finish first.
    await page.waitForTimeout(3000);
    for (const name of pages.slice(0, -1)) await goTo(name);
    await cdp.send("Profiler.start");
    const started = Date.now();
    await goTo(pages[pages.length - 1]);
    console.log(
      `page change to ${pages[pages.length - 1]}: still ${Date.now() - started - 1000} ms after the click (Chromium, profiling)`,
    );
    summarise((await cdp.send("Profiler.stop")).profile);
  } else summarise(profile);
} finally {
  await browser.close();
  await server.close();
}
