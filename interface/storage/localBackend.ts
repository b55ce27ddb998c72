// The local back-end: the journal store over the journal folder. Loading reads
// the folder's files (finishing an interrupted save first), creates the starter
// journal in an empty folder and starts the day's backup; saving writes only the
// files whose text changed. The folder's format is ./folderFormat, the daily
// backup ./dailyBackup, the all-or-nothing save ./pendingSave.
import { backupFailureText, listBackupDays, rewriteCopyName, takeDailyBackup, utcToday } from './dailyBackup';
import { NotUtf8Error, getFiles, setStorageMode, type FileAdapter } from './files';
import {
  JOURNAL_FILES,
  MARKER_FILE,
  TableWriteError,
  dropBom,
  readJournalTexts,
  renderJournal,
  renderMarker,
  renderPatch,
  renderTableFrom,
  serializeJournal,
  unreadable,
  type LocalTable,
  type RenderedTable,
} from './folderFormat';
import { announceLoadNotice } from './loadNotices';
import { imageMimeType } from './mime';
import {
  RECORD_ALLOWANCE,
  makeSaveWriter,
  oversizedRecordNotice,
  readPendingRecord,
  recordSizeLimit,
  settlePendingSave,
} from './pendingSave';
import { starterJournal } from './starter';
import { UserError, makeStore, newId, nowIso } from './store';
import type { ImageFile, Journal, JournalBackend, PersistenceAdapter } from './store';
import { afterJournalShown, markTime } from './timeline';

export interface LocalAdapterOptions {
  /** The file access to use; asked again for every operation. */
  files?: () => FileAdapter;
  /** The first journal of an empty folder. */
  starter?: () => Journal;
  now?: () => string;
  today?: () => string;
  /**
   * Told what a load has to tell the user once the journal shows (the load itself goes
   * on): a daily backup that could not be made, an interrupted save finished or set aside.
   */
  onNotice?: (message: string) => void;
  /** What the daily backup waits for: by default, the page having shown the loaded journal. */
  beforeBackup?: () => Promise<void>;
}

export interface LocalAdapter extends PersistenceAdapter {
  /** File name → the text last read from or written to it. */
  readonly savedTexts: Map<string, string>;
  /** Settles when the daily backup that the last load started is done (or has failed and been reported). */
  whenBackedUp(): Promise<void>;
}

export function makeLocalAdapter(options: LocalAdapterOptions = {}): LocalAdapter {
  const files = options.files ?? getFiles;
  const starter = options.starter ?? (() => starterJournal(newId));
  const now = options.now ?? nowIso;
  const today = options.today ?? utcToday;
  const notify = options.onNotice ?? announceLoadNotice;
  const beforeBackup = options.beforeBackup ?? afterJournalShown;
  const savedTexts = new Map<string, string>();
  const imageUrlCache = new Map<string, string>();
  // The last text of each table with the records it came from: the next save
  // reuses the lines of the records that are still there, unchanged.
  const lastTables = new Map<string, RenderedTable>();

  function renderKnown(table: LocalTable, records: readonly object[]): string {
    const rendered = renderTableFrom(table, lastTables.get(table.file), records);
    lastTables.set(table.file, rendered);
    return rendered.text;
  }

  async function readAll(fs: FileAdapter): Promise<Map<string, string>> {
    const names = [MARKER_FILE, ...JOURNAL_FILES];
    const results = await Promise.allSettled(names.map((name) => fs.readExactText(name)));
    const texts = new Map<string, string>();
    results.forEach((result, i) => {
      if (result.status === 'rejected') {
        if (result.reason instanceof NotUtf8Error) throw unreadable(result.reason.message);
        throw result.reason;
      }
      if (result.value !== null) texts.set(names[i], result.value);
    });
    return texts;
  }
  // A table written from its last render is patched from what that render changed; the
  // identity checks are of the very strings (a rope compared by content would be copied flat).
  const writeAllOrNothing = makeSaveWriter(savedTexts, (file, base, text) => {
    const rendered = lastTables.get(file);
    if (rendered === undefined || rendered.text !== text || rendered.change?.from.text !== base.text) return null;
    return renderPatch(rendered, base.stamp.size);
  });

  let backupRun: Promise<void> = Promise.resolve();

  /**
   * Writes the day's copy after the journal is shown: the copy is of the texts as
   * read, held here, so saves that rewrite the files meanwhile do not change it.
   */
  function backUpInBackground(
    fs: FileAdapter,
    copies: readonly (readonly [string, string])[],
    day: string,
    listed: { days: string[] } | { error: unknown },
  ): void {
    backupRun = (async () => {
      await beforeBackup();
      try {
        if ('error' in listed) throw listed.error;
        await takeDailyBackup(fs, copies, day, listed.days);
      } catch (error) {
        notify(backupFailureText(error));
      }
    })();
  }

  async function createFirstJournal(fs: FileAdapter): Promise<Journal> {
    const journal = starter();
    // The marker last: a folder with tables but no marker is still a journal.
    await writeAllOrNothing(fs, [...serializeJournal(journal), [MARKER_FILE, renderMarker(now())]]);
    return journal;
  }

  /**
   * Copies each file the first save would rewrite into a text it cannot read back the
   * same. A table the reader found in the writer's form is neither rendered nor copied:
   * its text becomes the table's last render, which the first save builds on.
   */
  async function keepRewrittenFiles(
    fs: FileAdapter,
    journal: Journal,
    texts: ReadonlyMap<string, string>,
    canonical: ReadonlyMap<string, RenderedTable>,
  ) {
    const day = today();
    const stamp = now();
    for (const [file, rendered] of canonical) lastTables.set(file, rendered);
    for (const [file, render] of renderJournal(journal, renderKnown)) {
      const text = texts.get(file);
      if (text === undefined || canonical.has(file)) continue;
      let written: string;
      try {
        written = render();
      } catch {
        continue; // the save will refuse it with its own message
      }
      if (written === dropBom(text)) continue; // a byte-order mark is all the rewrite drops
      try {
        await fs.write(rewriteCopyName(file, day, stamp), text);
      } catch {
        // Like the daily backup, a copy that cannot be made must not keep the journal closed.
      }
    }
  }

  return {
    kind: 'local',
    label: 'This computer',
    savedTexts,
    whenBackedUp: () => backupRun,

    async load() {
      const fs = files();
      // The tables are read beside the record of an interrupted save. Such a record is
      // rare; when there is one, the save is finished (or the record set aside) first and
      // the tables read again, so nothing read before it counts (not even a read that failed).
      // The journal's size is not known yet, so the record is read within the allowance alone.
      const record = readPendingRecord(fs, RECORD_ALLOWANCE);
      const tables = readAll(fs).then(
        (read) => ({ read }),
        (error: unknown) => ({ error }),
      );
      // Listed beside the reads and before anything is written under backups/<today>/
      // (the before-rewrite copies go there), so it tells whether today's copy exists.
      const listing = listBackupDays(fs).then(
        (days) => ({ days }),
        (error: unknown) => ({ error }),
      );
      let found = await record;
      if (found !== null && 'oversized' in found) {
        // Only a large journal has a record over the allowance: read again within its real limit.
        const first = await tables;
        let journalSize = 0;
        if ('read' in first) for (const text of first.read.values()) journalSize += text.length;
        found = await readPendingRecord(fs, recordSizeLimit(journalSize));
      }
      let texts: Map<string, string>;
      if (found === null || 'oversized' in found) {
        const first = await tables;
        if ('error' in first) throw first.error;
        texts = first.read;
        if (found !== null) {
          // Left unread and unfinished; until a save's record replaces it, every save writes one.
          writeAllOrNothing.recordLeftInFolder();
          notify(oversizedRecordNotice(found));
        }
      } else {
        // Finishing writes copies under backups/<today>/: the listing must be taken before.
        await listing;
        const notice = await settlePendingSave(fs, found, { today: today(), now: now() });
        if (notice !== null) notify(notice);
        texts = await readAll(fs);
      }
      if (texts.size === 0) return createFirstJournal(fs);
      markTime('journal-files-read');

      const { journal, canonical } = readJournalTexts(texts);
      markTime('journal-parsed');
      savedTexts.clear();
      for (const [file, text] of texts) savedTexts.set(file, text);
      writeAllOrNothing.stampLater(fs, beforeBackup());

      const marker = texts.get(MARKER_FILE);
      if (marker === undefined || dropBom(marker).trim() === '') {
        const text = renderMarker(now());
        await fs.write(MARKER_FILE, text);
        savedTexts.set(MARKER_FILE, text);
      }

      const listed = await listing;
      await keepRewrittenFiles(fs, journal, texts, canonical);
      const copies = JOURNAL_FILES.filter((file) => texts.has(file)).map((file) => [file, texts.get(file)!] as const);
      // The backup neither delays the journal nor keeps it from opening; a failure is reported.
      backUpInBackground(fs, copies, today(), listed);
      markTime('journal-read');
      return journal;
    },

    async persist(journal) {
      const fs = files();
      const changes: [string, string][] = [];
      for (const [file, render] of renderJournal(journal, renderKnown)) {
        let text: string;
        try {
          text = render();
        } catch (error) {
          if (error instanceof TableWriteError) throw new UserError(`Could not save ${file}: ${error.message}`);
          throw error;
        }
        if (savedTexts.get(file) !== text) changes.push([file, text]);
      }
      await writeAllOrNothing(fs, changes);
    },

    images: {
      async put(path: string, file: ImageFile) {
        await files().write(path, new Uint8Array(await file.arrayBuffer()));
      },
      async url(path: string) {
        const cached = imageUrlCache.get(path);
        if (cached !== undefined) return cached;
        const bytes = await files().readBytes(path);
        if (bytes === null) return null;
        const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type: imageMimeType(path) }));
        imageUrlCache.set(path, url);
        return url;
      },
      async remove(path: string) {
        await files().remove(path);
        const cached = imageUrlCache.get(path);
        if (cached !== undefined) {
          URL.revokeObjectURL(cached);
          imageUrlCache.delete(path);
        }
      },
    },

    async signOut() {
      setStorageMode(null);
    },
  };
}

/** The journal folder's back-end, made once for the page's lifetime. */
export const localStore: JournalBackend = makeStore(makeLocalAdapter());
