// A generated journal folder for the benches and desktop tests: `trades` trades
// written by bench/host/make_journal.ts through the program's own writer.
import { execFileSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

/**
 * Writes a journal of `trades` trades into `folder` (made if missing) and returns the folder.
 * `dayOpen`: an account no hour of the day finds blown, so its trade forms always open.
 */
export function makeJournalFolder(folder, trades, { quiet = false, dayOpen = false } = {}) {
  const script = join(root, 'bench', 'host', 'make_journal.ts');
  execFileSync(
    'npx',
    ['vite-node', '--config', 'vitest.config.ts', script, folder, String(trades), ...(dayOpen ? ['day-open'] : [])],
    { cwd: join(root, 'interface'), stdio: quiet ? 'ignore' : 'inherit' },
  );
  return folder;
}
