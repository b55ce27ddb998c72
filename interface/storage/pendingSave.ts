// Saves that span several files, all or nothing. A save writes the new texts
// into a record first (one write, whole or not at all), then to their files, then
// removes the record; a start that finds a record writes its texts again before
// reading. So a stop at any moment leaves the journal as it was before the save
// or as it is after it, never a mix.
//
// A record is finished only when it can be trusted: it is this program's record,
// of a sane size, and every text in it reads as its table or settings with the
// strict reader. Each file it overwrites is first copied beside the day's backup,
// so even a record that empties a table (as deleting the last account does) loses
// nothing. A record that cannot be trusted is set aside under a name that is never
// finished, the journal is left as it is, and the user is told.
//
// The record is read with a bound, so a huge file in its place never reaches the
// page. One over the bound is left where it is, unread and unfinished (setting it
// aside would need its bytes); the next save's record replaces it.
import { BACKUPS_DIR } from './dailyBackup';
import { UserError } from './errors';
import { stampOf, type TextPatch } from './filePatch';
import { FileTooLargeError, NotUtf8Error, errorText, type FileAdapter, type StampedText } from './files';
import {
  JOURNAL_FILES,
  JournalFormatError,
  LOCAL_TABLES,
  MARKER_FILE,
  SETTINGS_FILE,
  parseSettingsText,
  readTableText,
} from './folderFormat';

export const PENDING_SAVE_FILE = 'pending-save.json';

const JOURNAL_FILE_NAMES: ReadonlySet<string> = new Set([MARKER_FILE, ...JOURNAL_FILES]);

/**
 * How much larger than the journal found beside it a record may be: a record holds
 * at most the journal's files as one save leaves them, written as JSON text (at most
 * twice their length), so anything much larger is not one of ours and is not read.
 * The allowance alone is the bound of the first read, made before the journal's
 * size is known.
 */
export const RECORD_ALLOWANCE = 64 * 1024 * 1024;

export function recordSizeLimit(journalSize: number): number {
  return RECORD_ALLOWANCE + 2 * journalSize;
}

function pendingSaveText(changes: readonly (readonly [file: string, text: string])[]): string {
  return `${JSON.stringify({ files: changes })}\n`;
}

type Changes = [file: string, text: string][];

/** The texts of a save record, or why it is not one (only the journal's own files count). */
export function readPendingSave(text: string): { changes: Changes } | { reason: string } {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return { reason: 'it is not a save record' };
  }
  const files = (parsed as { files?: unknown } | null)?.files;
  if (!Array.isArray(files)) return { reason: 'it is not a save record' };
  for (const entry of files) {
    if (!Array.isArray(entry) || entry.length !== 2 || typeof entry[0] !== 'string' || typeof entry[1] !== 'string') {
      return { reason: 'it is not a save record' };
    }
    if (!JOURNAL_FILE_NAMES.has(entry[0])) return { reason: `it names ${entry[0]}, which is not a journal file` };
  }
  return { changes: files as Changes };
}

/** Why a text would not read back as the named journal file, or null when it would. */
function unreadableAs(file: string, text: string): string | null {
  try {
    const table = LOCAL_TABLES.find((t) => t.file === file);
    if (table !== undefined) readTableText(table, text);
    else if (file === SETTINGS_FILE) parseSettingsText(text);
    // The marker's content is never read.
    return null;
  } catch (error) {
    if (error instanceof JournalFormatError) return error.message;
    throw error;
  }
}

/** The record of an interrupted save as stored: its bytes (or its text in browser storage). */
export interface PendingRecord {
  readonly raw: Uint8Array | string;
}

/** A record larger than its read's bound: none of it was read. */
export interface OversizedRecord {
  readonly oversized: FileTooLargeError;
}

/**
 * Reads the record of an interrupted save, if there is one, without decoding it yet.
 * A record holding more than `maxBytes` is not read at all.
 */
export async function readPendingRecord(
  fs: FileAdapter,
  maxBytes: number,
): Promise<PendingRecord | OversizedRecord | null> {
  try {
    const raw = fs.desktop
      ? await fs.readBytes(PENDING_SAVE_FILE, { maxBytes })
      : await fs.readText(PENDING_SAVE_FILE, { maxBytes });
    return raw === null ? null : { raw };
  } catch (error) {
    if (error instanceof FileTooLargeError) return { oversized: error };
    throw error;
  }
}

const megabytes = (bytes: number) => Math.ceil(bytes / 1048576);

/** What the user is told of a record too large to read, which stays where it is. */
export function oversizedRecordNotice({ oversized }: OversizedRecord): string {
  const size = oversized.size === null ? `over ${megabytes(oversized.maxBytes)} MB` : `${megabytes(oversized.size)} MB`;
  return `An interrupted save could not be finished: its record, ${PENDING_SAVE_FILE}, is ${size}, larger than any save of this journal, and was not read. Your journal files were left as they are; the record was left in the journal folder, and the next save replaces it. Remove it, or move it out of the folder to keep it.`;
}

const exactUtf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

/** The texts to finish a record with, or why it cannot be trusted. */
export function checkPendingRecord(record: PendingRecord): { changes: Changes } | { reason: string } {
  let text: string;
  if (typeof record.raw === 'string') text = record.raw;
  else {
    try {
      text = exactUtf8.decode(record.raw);
    } catch {
      return { reason: 'it is not UTF-8 text' };
    }
  }
  const read = readPendingSave(text);
  if ('reason' in read) return read;
  for (const [file, fileText] of read.changes) {
    const failure = unreadableAs(file, fileText);
    if (failure !== null) return { reason: `the ${file} in it does not read (${failure})` };
  }
  return read;
}

/** Where a file that finishing a save overwrites keeps its old content: beside the day's backup. */
export function finishCopyName(file: string, today: string, nowIso: string): string {
  const stamp = nowIso.slice(11, 19).replace(/:/g, '');
  const dot = file.lastIndexOf('.');
  return `${BACKUPS_DIR}/${today}/${file.slice(0, dot)}.before-finishing-save-${stamp}${file.slice(dot)}`;
}

/** The name a record that cannot be finished is set aside under; no start ever reads it. */
export function setAsideName(nowIso: string): string {
  const stamp = `${nowIso.slice(0, 10).replace(/-/g, '')}-${nowIso.slice(11, 19).replace(/:/g, '')}`;
  return `pending-save.damaged-${stamp}.json`;
}

async function readCurrent(fs: FileAdapter, file: string): Promise<string | Uint8Array | null> {
  try {
    return await fs.readExactText(file);
  } catch (error) {
    // Whatever is there is kept as it is, text or not.
    if (error instanceof NotUtf8Error) return fs.readBytes(file);
    throw error;
  }
}

/**
 * Finishes the save that a stop interrupted, or sets its record aside when it
 * cannot be trusted. Gives what the user should be told, or null.
 */
export async function settlePendingSave(
  fs: FileAdapter,
  record: PendingRecord,
  clock: { today: string; now: string },
): Promise<string | null> {
  const verdict = checkPendingRecord(record);
  if ('reason' in verdict) {
    const aside = setAsideName(clock.now);
    try {
      await fs.write(aside, record.raw);
    } catch (error) {
      throw new UserError(
        `An interrupted save could not be finished: ${verdict.reason}; and its record, ${PENDING_SAVE_FILE}, could not be set aside: ${errorText(error)}. Nothing was changed.`,
      );
    }
    await fs.remove(PENDING_SAVE_FILE);
    return `An interrupted save could not be finished: ${verdict.reason}. Your journal files were left as they are; the save's record was set aside as ${aside} in the journal folder.`;
  }
  const kept: string[] = [];
  for (const [file, text] of verdict.changes) {
    const current = await readCurrent(fs, file);
    if (current === null || current === text) continue;
    const copy = finishCopyName(file, clock.today, clock.now);
    await fs.write(copy, current);
    kept.push(copy.slice(copy.lastIndexOf('/') + 1));
  }
  for (const [file, text] of verdict.changes) await fs.write(file, text);
  await fs.remove(PENDING_SAVE_FILE);
  if (kept.length === 0) return null;
  return `A save that was interrupted has been finished. The files it replaced were first copied to ${BACKUPS_DIR}/${clock.today}/: ${kept.join(', ')}.`;
}

export interface SaveWriter {
  (fs: FileAdapter, changes: readonly (readonly [file: string, text: string])[]): Promise<void>;
  /** A record the start left in the folder unread: the next save must replace it before it writes a file. */
  recordLeftInFolder(): void;
  /**
   * Takes the stamps of the journal's large files as read, once `after` settles, so
   * that their next saves send only what changed (the first save is whole without them).
   */
  stampLater(fs: FileAdapter, after: Promise<void>): void;
}

/** Smaller files are not stamped as read: their first save sends them whole, which costs less. */
const PATCH_FROM_BYTES = 64 * 1024;

/** The patch from a file's text as last written (`base`) to `text`, when the caller knows it without comparing them. */
export type PatchPlanner = (file: string, base: StampedText, text: string) => TextPatch | null;

/**
 * Writes the changed texts of one save, through a record when there are several;
 * `savedTexts` learns each text once it is written.
 */
export function makeSaveWriter(savedTexts: Map<string, string>, planPatch?: PatchPlanner): SaveWriter {
  // True while a save record may still be in the folder (one of an interrupted save
  // of this page, or one the start left unread): every save then goes through a
  // record, so an older record can never be finished over newer files.
  let recordLeft = false;
  // Each journal file's text as last read or written, with the stamp of its bytes on disk.
  const stamps = new Map<string, StampedText>();

  async function writeJournalFile(fs: FileAdapter, file: string, text: string): Promise<void> {
    const replaceText = fs.replaceText?.bind(fs);
    if (replaceText === undefined) return fs.write(file, text);
    const known = stamps.get(file);
    // A write that fails leaves the file unknown: the next one is whole.
    stamps.delete(file);
    const base = known !== undefined && known.text === savedTexts.get(file) ? known : undefined;
    const patch = base && planPatch?.(file, base, text);
    stamps.set(file, { text, stamp: await replaceText(file, text, base, patch) });
  }

  async function writeAllOrNothing(fs: FileAdapter, changes: readonly (readonly [string, string])[]): Promise<void> {
    const write = async (file: string, text: string) => {
      try {
        if (JOURNAL_FILE_NAMES.has(file)) await writeJournalFile(fs, file, text);
        else await fs.write(file, text);
      } catch (error) {
        throw new UserError(
          `Could not save ${file}: ${errorText(error)}. If the file is open in Excel, close it and try again.`,
        );
      }
    };
    if (changes.length === 0) return;
    if (changes.length === 1 && !recordLeft) {
      await write(changes[0][0], changes[0][1]);
      savedTexts.set(changes[0][0], changes[0][1]);
      return;
    }
    await write(PENDING_SAVE_FILE, pendingSaveText(changes));
    recordLeft = true;
    // With the record written, the order of the files no longer matters: they are
    // written side by side, each one host round trip, instead of one after another
    // (a first start writes eleven). All are waited for before the first failure is
    // told, so no write of this save lands after it.
    const written = await Promise.allSettled(
      changes.map(async ([file, text]) => {
        await write(file, text);
        savedTexts.set(file, text);
      }),
    );
    const failed = written.find((result) => result.status === 'rejected');
    if (failed) throw failed.reason;
    await fs.remove(PENDING_SAVE_FILE);
    recordLeft = false;
  }

  return Object.assign(writeAllOrNothing, {
    recordLeftInFolder() {
      recordLeft = true;
    },
    stampLater(fs: FileAdapter, after: Promise<void>) {
      if (fs.replaceText === undefined) return;
      stamps.clear();
      const read = [...savedTexts].filter(
        ([file, text]) => JOURNAL_FILE_NAMES.has(file) && text.length >= PATCH_FROM_BYTES,
      );
      void after.then(() => {
        for (const [file, text] of read) {
          // A save since the read has stamped the file itself.
          if (savedTexts.get(file) === text && !stamps.has(file)) stamps.set(file, { text, stamp: stampOf(text) });
        }
      });
    },
  });
}
