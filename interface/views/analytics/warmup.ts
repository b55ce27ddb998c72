// The analytics page's figures worked out before it is first opened. On a large journal
// they take a few hundred milliseconds, which the trader would otherwise wait for at the
// first opening after each change; worked out while the window is quiet, the page reads
// them back (figures.ts keeps them per trade list).
import type { Account, ChecklistItem, Trade } from '../../domain';
import { accountTradesOf } from '../../storage/accountTrades';
import { eligibleAccounts } from './analyticsModel';
import {
  adherenceOf,
  breakdownRowsOf,
  checklistRowsOf,
  closedOf,
  enabledItems,
  equityPointsOf,
  excursionsOf,
  mistakesOf,
  needsLogOf,
  OPENING_BREAKDOWN,
  openingChoice,
  pickedAccount,
  streaksOf,
  viewTrades,
} from './figures';

export interface WarmupJournal {
  accounts: readonly Account[];
  trades: readonly Trade[];
  settings: { checklist_items: readonly ChecklistItem[] };
}

/**
 * The page's opening view, one figure per step, in the order the page shows them. Each
 * step is a single pass of the rules over the trades in view, so an input waits for one
 * pass at most.
 */
export function analyticsWarmupSteps(journal: WarmupJournal, active: Account | null): (() => void)[] {
  if (journal.accounts.length === 0) return [];
  const { mode, filter } = openingChoice(active);
  const eligible = eligibleAccounts(journal.accounts, mode);
  const picked = pickedAccount(eligible, filter);
  const inView = () => viewTrades(journal.trades, eligible, picked, null);
  const steps = [
    () => void needsLogOf(inView()),
    () => void closedOf(inView()),
    () => void adherenceOf(inView()),
    () => void mistakesOf(inView()),
    () => void streaksOf(inView()),
    () => void breakdownRowsOf(inView(), OPENING_BREAKDOWN),
    () => void checklistRowsOf(inView(), enabledItems(journal.settings.checklist_items)),
    () => void excursionsOf(closedOf(inView())),
  ];
  if (picked) steps.push(() => void equityPointsOf(accountTradesOf(journal.trades, picked.id), picked));
  return steps;
}
