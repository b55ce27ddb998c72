// Writes a journal folder with a given number of trades, in the program's own file
// format, for the load bench.
//
//   npx vite-node --config vitest.config.ts ../bench/host/make_journal.ts <folder> <trades> [day-open]
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { renderMarker, serializeJournal } from '../../interface/storage/folderFormat';
import { testJournal, testTrade } from '../../interface/storage/testing/journalFixture';

const [folder, countText, mode] = process.argv.slice(2);
const count = Number(countText);
if (!folder || !Number.isInteger(count) || count < 0 || (mode !== undefined && mode !== 'day-open'))
  throw new Error('usage: make_journal.ts <folder> <trades> [day-open]');

const journal = testJournal();
// "day-open": loss limits wide enough that no hour of the day finds the account blown, so
// the trade forms open whenever a bench drives them.
if (mode === 'day-open') journal.accounts = journal.accounts.map((a) => ({ ...a, daily_dd_pct: 50, max_dd_pct: 90 }));
// One trade an hour up to now, so the dashboard's day, week and month figures have work.
const end = Date.now() - 3_600_000;
journal.trades = Array.from({ length: count }, (_, i) => {
  const openMs = end - (count - i) * 3_600_000;
  const pnl = Math.round((Math.sin(i) * 250 + 20) * 100) / 100;
  return testTrade(`trade-${i.toString(36)}-${(i * 7919).toString(36)}`, {
    open_time: new Date(openMs).toISOString(),
    close_time: new Date(openMs + 1_800_000).toISOString(),
    pnl_usd: pnl,
    result: pnl > 0.5 ? 'win' : pnl < -0.5 ? 'loss' : 'breakeven',
    entry: 2000 + (i % 500) * 0.37,
    exit: 2001 + (i % 500) * 0.37,
    mistake_tags: i % 5 === 0 ? ['revenge', 'oversized'] : [],
    notes: i % 3 === 0 ? `Note ${i}, with a comma and "quotes"` : null,
  });
}).reverse(); // newest first, as the store keeps them

mkdirSync(folder, { recursive: true });
writeFileSync(join(folder, 'journal.json'), renderMarker(new Date().toISOString()));
for (const [file, text] of serializeJournal(journal)) writeFileSync(join(folder, file), text);
