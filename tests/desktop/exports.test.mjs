// Exports in the real program: the backup and the trades CSV land in the user's
// download folder (user-dirs.dirs), created when missing, a taken name gets a free
// one, and the message names the file exactly as written.
import assert from "node:assert/strict";
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";

import { loadKit, startOnJournal, until } from "./journalKit.mjs";

const root = mkdtempSync(join(tmpdir(), "quill-exports-"));
after(() => rmSync(root, { recursive: true, force: true }));

/** Clicks the button with that text (a real click) and returns the new toast's text as shown. */
async function exportBy(app, label) {
  // Toasts already shown are marked, so the new one is told apart even as old ones expire.
  await app.execute(
    `document.querySelectorAll('[data-toast-kind]').forEach((el) => el.setAttribute('data-seen', ''))`,
  );
  await app.execute(
    `const b = [...document.querySelectorAll('button')].find((x) => x.textContent.trim() === arguments[0]);
     b.setAttribute('data-export', arguments[0]);
     b.scrollIntoView({ block: 'center' });`,
    [label],
  );
  await app.click(`button[data-export="${label}"]`);
  return until(`the toast after ${label}`, () =>
    app.execute(
      `const fresh = document.querySelector('[data-toast-kind]:not([data-seen])');
       return fresh ? [fresh.dataset.toastKind, fresh.lastElementChild.innerText] : null;`,
    ),
  );
}

test("exports land in the download folder under free names, and the toast names each file", async (t) => {
  const kit = await loadKit(root);
  // The download folder named by user-dirs.dirs, not there yet.
  mkdirSync(join(root, "xdg-config"), { recursive: true });
  writeFileSync(
    join(root, "xdg-config", "user-dirs.dirs"),
    'XDG_DOWNLOAD_DIR="$HOME/Téléchargements"\n',
  );
  const downloads = join(root, "home", "Téléchargements");
  const app = await startOnJournal(kit, root, (j) => ({
    ...j,
    trades: [kit.testTrade("t-1", { notes: "exported" })],
  }));
  t.after(() => app.stop());
  await app.navigate("quillary://localhost/settings/#data");
  await until("the data section", () =>
    app.execute(`return !!document.getElementById('data')`),
  );

  const [kind1, backupToast] = await exportBy(app, "Export JSON");
  const [kind2, csvToast] = await exportBy(app, "Export CSV");
  const [, secondCsvToast] = await exportBy(app, "Export CSV");
  assert.deepEqual([kind1, kind2], ["ok", "ok"]);

  const files = readdirSync(downloads).sort();
  const backup = files.find((f) =>
    /^quillary-backup-\d{4}(-\d\d){4}\.json$/.test(f),
  );
  // The names carry the minute: the second CSV takes a free name when the minute
  // is the same, and a name of its own when the clock moved on in between.
  const fileOf = (toast) => toast.slice(toast.lastIndexOf("/") + 1);
  const csv = fileOf(csvToast);
  const secondCsv = fileOf(secondCsvToast).toLowerCase();
  assert.ok(
    backup && /^quillary-trades-[\d-]+\.csv$/i.test(csv),
    files.join(", "),
  );
  const csvOnDisk = files.find((f) => f.toUpperCase() === csv.toUpperCase());
  const secondOnDisk = files.find((f) => f.toLowerCase() === secondCsv);
  assert.ok(
    csvOnDisk && secondOnDisk && csvOnDisk !== secondOnDisk,
    files.join(", "),
  );
  if (secondOnDisk.includes(" (1)"))
    assert.equal(secondOnDisk, csvOnDisk.replace(/\.csv$/, " (1).csv"));
  else assert.notEqual(secondOnDisk.slice(0, -4), csvOnDisk.slice(0, -4));
  assert.deepEqual(files, [backup, csvOnDisk, secondOnDisk].sort());

  // The toast is in capitals, the path exactly as on the disk; one of each is singular.
  assert.equal(
    backupToast,
    `BACKUP SAVED TO ${join(downloads, backup)}: 1 TRADE, 1 ACCOUNT`,
  );
  assert.equal(csvToast, `EXPORTED 1 TRADE TO ${join(downloads, csvOnDisk)}`);
  assert.equal(
    secondCsvToast,
    `EXPORTED 1 TRADE TO ${join(downloads, secondOnDisk)}`,
  );
  assert.ok(existsSync(join(downloads, backup)));

  const document = JSON.parse(readFileSync(join(downloads, backup), "utf8"));
  assert.equal(document.app, "fernhollow");
  assert.deepEqual(
    document.trades.map((tr) => tr.id),
    ["t-1"],
  );
  const rows = readFileSync(join(downloads, secondCsv), "utf8").split("\r\n");
  assert.equal(rows.length, 2);
  assert.match(rows[1], /^t-1,Main,XAUUSD,long,closed,/);
  // Nothing goes into the journal folder any more.
  assert.equal(existsSync(join(root, "data", "exports")), false);
});

test("an export whose download folder cannot be made says so and is not reported as saved", async (t) => {
  const kit = await loadKit(root);
  const second = join(root, "second");
  mkdirSync(second, { recursive: true });
  writeFileSync(join(second, "not-a-folder"), "");
  // XDG_DOWNLOAD_DIR from the environment, below a plain file: it cannot be created.
  const app = await startOnJournal(kit, second, (j) => j, {
    env: { XDG_DOWNLOAD_DIR: join(second, "not-a-folder", "Downloads") },
  });
  t.after(() => app.stop());
  await app.navigate("quillary://localhost/settings/#data");
  await until("the data section", () =>
    app.execute(`return !!document.getElementById('data')`),
  );
  const [kind, text] = await exportBy(app, "Export CSV");
  assert.equal(kind, "err");
  assert.match(
    text,
    /^QUILLARY-TRADES-[\d-]+\.CSV: CANNOT MAKE THE DOWNLOAD FOLDER /,
  );
  assert.ok(text.includes(join(second, "not-a-folder", "Downloads")), text);
});
