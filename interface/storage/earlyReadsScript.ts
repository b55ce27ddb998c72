// The script in the page's head that asks for the journal's files before the interface's
// code has loaded. The program's start is otherwise a wait for the code, then for the files.
import { EARLY_READS_GLOBAL } from './earlyReads';
import { STORAGE_MODE_KEY } from './files';
import { JOURNAL_FILES, MARKER_FILE } from './folderFormat';
import type { HostCommand } from './hostCommands';

const READ: HostCommand = 'local_read';

/**
 * The files read early: [name, compressed] as the first load reads them. The record of an
 * interrupted save is not among them: the load reads it with a bound, never whole.
 */
export const EARLY_READS: readonly (readonly [string, boolean])[] = [
  [MARKER_FILE, true],
  ...JOURNAL_FILES.map((name) => [name, true] as const),
];

/**
 * In the desktop program with the journal folder chosen, asks the host for each file and
 * leaves the answers (promises) for the page. Anywhere else it does nothing.
 */
export function earlyReadsScript(): string {
  return (
    `(function(){try{var b=window.hostBridge;` +
    `if(!b||localStorage.getItem(${JSON.stringify(STORAGE_MODE_KEY)})!=='local')return;var r={};` +
    `${JSON.stringify(EARLY_READS)}.forEach(function(f){` +
    `var p=b.invoke('${READ}',{name:f[0]},f[1]?{compress:true}:undefined);` +
    `p.catch(function(){});r[f[0]+(f[1]?'|c':'|b')]=p;});window.${EARLY_READS_GLOBAL}=r;}catch(e){}})();`
  );
}
