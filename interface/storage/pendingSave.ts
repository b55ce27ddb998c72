// Saves that span several files, all or nothing. A save writes the new texts
// into a record first (one write, whole or not at all), then to their files, then
// removes the record; a start that finds a record writes its texts again before
// reading. So a stop at any moment leaves the journal as it was before the save
// or as it is after it, never a mix.
import { UserError } from './errors';
import { errorText, type FileAdapter } from './files';
import { JOURNAL_FILES, MARKER_FILE } from './folderFormat';

export const PENDING_SAVE_FILE = 'pending-save.json';

const JOURNAL_FILE_NAMES: ReadonlySet<string> = new Set([MARKER_FILE, ...JOURNAL_FILES]);

function pendingSaveText(changes: readonly (readonly [file: string, text: string])[]): string {
  return `${JSON.stringify({ files: changes })}\n`;
}

/** The texts of a save record, or null when it is not one (only the journal's own files count). */
export function readPendingSave(text: string): [file: string, text: string][] | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  const files = (parsed as { files?: unknown } | null)?.files;
  if (!Array.isArray(files)) return null;
  const valid = files.every(
    (entry) =>
      Array.isArray(entry) &&
      entry.length === 2 &&
      typeof entry[0] === 'string' &&
      JOURNAL_FILE_NAMES.has(entry[0]) &&
      typeof entry[1] === 'string',
  );
  return valid ? (files as [string, string][]) : null;
}

/** Finishes a save that a stop interrupted, from its record's text. */
export async function finishPendingSave(fs: FileAdapter, text: string): Promise<void> {
  const changes = readPendingSave(text);
  if (changes) for (const [file, fileText] of changes) await fs.write(file, fileText);
  await fs.remove(PENDING_SAVE_FILE);
}

export type SaveWriter = (
  fs: FileAdapter,
  changes: readonly (readonly [file: string, text: string])[],
) => Promise<void>;

/**
 * Writes the changed texts of one save, through a record when there are several;
 * `savedTexts` learns each text once it is written.
 */
export function makeSaveWriter(savedTexts: Map<string, string>): SaveWriter {
  // True while a save record of this program may still be in the folder: every save
  // then goes through a record, so an older record can never be finished over newer files.
  let recordLeft = false;

  async function writeAllOrNothing(fs: FileAdapter, changes: readonly (readonly [string, string])[]): Promise<void> {
    const write = async (file: string, text: string) => {
      try {
        await fs.write(file, text);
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
    for (const [file, text] of changes) {
      await write(file, text);
      savedTexts.set(file, text);
    }
    await fs.remove(PENDING_SAVE_FILE);
    recordLeft = false;
  }

  return writeAllOrNothing;
}
