// Handing an export to the user, reporting where it really went.
import { downloadFile } from '../../storage/backup';
import { getFiles, isDesktop, type FileAdapter } from '../../storage/files';
import { freeFileName } from './settingsLogic';

export const EXPORTS_DIR = 'exports';

/**
 * Saves a generated file and gives the place to name in the outcome. Inside the
 * desktop program the web view has no download list, so the file is written
 * into the journal folder's "exports" folder (which "Open folder" shows),
 * under a name not taken yet, and its full path is returned. In a browser the
 * file is handed to the browser's download and "Downloads" is returned. A
 * failure is thrown, never reported as a saved file.
 */
export async function saveExport(
  fileName: string,
  text: string,
  mime: string,
  files: FileAdapter | null = isDesktop() ? getFiles() : null,
): Promise<string> {
  if (!files) {
    downloadFile(fileName, text, mime);
    return 'Downloads';
  }
  const taken = await files.list(EXPORTS_DIR).catch(() => [] as string[]);
  const name = freeFileName(fileName, taken);
  await files.write(`${EXPORTS_DIR}/${name}`, text);
  const folder = await files.where().catch(() => '');
  const sep = folder.includes('\\') ? '\\' : '/';
  return folder ? `${folder.replace(/[\\/]+$/, '')}${sep}${EXPORTS_DIR}${sep}${name}` : `${EXPORTS_DIR}/${name}`;
}
