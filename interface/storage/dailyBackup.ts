// The daily backup: at the first start of each UTC day, the journal's files as
// read are copied into backups/<YYYY-MM-DD>/, and the newest date folders are
// kept. Copies of files a start replaces go beside that day's folder.
import { errorText, type FileAdapter } from './files';

export const BACKUPS_DIR = 'backups';
export const BACKUPS_KEPT = 14;
/** Browser storage holds a few megabytes at most: keep one day's copy there, and
 *  only of a small journal, so backups never crowd out the journal itself. */
export const BROWSER_BACKUPS_KEPT = 1;
export const BROWSER_BACKUP_BUDGET = 1_000_000;

const DATE_FOLDER = /^\d{4}-\d{2}-\d{2}$/;

export function utcToday(): string {
  return new Date().toISOString().slice(0, 10);
}

/** The date folders in "backups", oldest first. */
export async function listBackupDays(files: FileAdapter): Promise<string[]> {
  return (await files.list(BACKUPS_DIR)).filter((name) => DATE_FOLDER.test(name)).sort();
}

/**
 * Copies the texts read at a day's first load into backups/<today>/ and keeps the
 * newest date folders; other entries in the backups folder are never touched.
 * `listed` is the listing of the date folders when the caller took it already (before
 * it wrote anything under backups/<today>/). Retention goes on past a failed copy or
 * removal; the first failure is then thrown, for the caller to report.
 */
export async function takeDailyBackup(
  files: FileAdapter,
  texts: readonly (readonly [file: string, text: string])[],
  today: string = utcToday(),
  listed?: readonly string[],
): Promise<void> {
  const kept = files.desktop ? BACKUPS_KEPT : BROWSER_BACKUPS_KEPT;
  // Without a listing we cannot tell whether today's copy exists: leave it alone.
  const days = listed ? [...listed] : await listBackupDays(files);
  const wanted = !days.includes(today) && texts.length > 0;
  const size = texts.reduce((sum, [, text]) => sum + text.length, 0);
  let failure: unknown = null;
  const removeDay = async (day: string) => {
    try {
      await files.removeDir(`${BACKUPS_DIR}/${day}`);
    } catch (error) {
      // One folder that cannot be removed must not keep the others.
      failure ??= error;
    }
  };

  if (!files.desktop) {
    // Free the space of older copies before writing a new one.
    if (wanted && size <= BROWSER_BACKUP_BUDGET) {
      for (const day of days.splice(0, days.length - (kept - 1))) await removeDay(day);
    }
    if (wanted && size <= BROWSER_BACKUP_BUDGET) {
      try {
        for (const [file, text] of texts) await files.write(`${BACKUPS_DIR}/${today}/${file}`, text);
        days.push(today);
      } catch (error) {
        failure ??= error;
        await removeDay(today);
      }
    }
  } else if (wanted) {
    try {
      for (const [file, text] of texts) await files.write(`${BACKUPS_DIR}/${today}/${file}`, text);
    } catch (error) {
      failure ??= error; // a partial copy still counts as today's: retention goes on
    }
    days.push(today);
  }
  for (const day of days.slice(0, Math.max(0, days.length - kept))) await removeDay(day);
  if (failure !== null) throw failure;
}

/** Where a file the start rewrites keeps its old bytes: beside the day's backup, never over it. */
export function rewriteCopyName(file: string, today: string, nowIso: string): string {
  const stamp = nowIso.slice(11, 19).replace(/:/g, '');
  const dot = file.lastIndexOf('.');
  return `${BACKUPS_DIR}/${today}/${file.slice(0, dot)}.before-rewrite-${stamp}${file.slice(dot)}`;
}

export function backupFailureText(error: unknown): string {
  return `Today's backup of the journal could not be made: ${errorText(error)}`;
}
