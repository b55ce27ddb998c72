// The journal's files asked for while the page is still loading (./earlyReadsScript places
// the script that asks): the first load picks the answers up instead of asking the host
// again once the interface's code is running.
import { errorText, HostCommandError } from './hostBridge';

export const EARLY_READS_GLOBAL = '__quillaryEarlyReads';

type EarlyReads = Record<string, Promise<unknown> | undefined>;

function reads(): EarlyReads | undefined {
  return (globalThis as { [EARLY_READS_GLOBAL]?: EarlyReads })[EARLY_READS_GLOBAL];
}

/**
 * The early answer for one file, read the way asked (`compressed` or raw), once: a
 * second read of the file asks the host again. Failures arrive as the host command's.
 */
export function takeEarlyRead(name: string, compressed: boolean): Promise<unknown> | null {
  const all = reads();
  const key = `${name}|${compressed ? 'c' : 'b'}`;
  const found = all?.[key];
  if (!all || !found) return null;
  delete all[key];
  return found.catch((failure: unknown) => {
    throw new HostCommandError('local_read', errorText(failure));
  });
}

/** A file about to change or go: an answer read before is no longer its content. */
export function dropEarlyRead(name: string): void {
  const all = reads();
  if (!all) return;
  delete all[`${name}|c`];
  delete all[`${name}|b`];
}
