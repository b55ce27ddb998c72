import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Account, ChecklistItem, Trade } from '../../domain';
import { accountTradesOf } from '../../storage/accountTrades';
import { testAccount, testTrade } from '../../storage/testing/journalFixture';
import { cutoffIso, eligibleAccounts } from './analyticsModel';
import {
  adherenceOf,
  breakdownRowsOf,
  checklistRowsOf,
  closedOf,
  enabledItems,
  equityPointsOf,
  excursionsOf,
  mistakesOf,
  OPENING_BREAKDOWN,
  openingChoice,
  pickedAccount,
  streaksOf,
  viewTrades,
} from './figures';
import { analyticsWarmupSteps } from './warmup';

// Every pass of the rules the panels make, counted.
const passes = vi.hoisted(() => ({ count: 0 }));
vi.mock('../../domain', async (original) => {
  const domain = await original<typeof import('../../domain')>();
  const counted = <F extends (...args: never[]) => unknown>(f: F) =>
    ((...args: Parameters<F>) => (passes.count++, f(...args))) as F;
  return {
    ...domain,
    rulesAdherence: counted(domain.rulesAdherence),
    mistakeStats: counted(domain.mistakeStats),
    streakStats: counted(domain.streakStats),
    excursionStats: counted(domain.excursionStats),
    checklistStats: counted(domain.checklistStats),
    groupStats: counted(domain.groupStats),
    equityCurve: counted(domain.equityCurve),
  };
});

const items: ChecklistItem[] = [
  { key: 'sweep', label: 'Sweep', kind: 'check', enabled: true },
  { key: 'fvg', label: 'FVG', kind: 'check', enabled: false },
];

function journal(accounts: Account[]) {
  const trades: Trade[] = [];
  for (const a of accounts)
    for (let i = 0; i < 4; i++)
      trades.push(
        testTrade(`${a.id}-${i}`, {
          account_id: a.id,
          close_time: `2024-03-0${4 + i}T10:00:00.000Z`,
          pnl_usd: i % 2 ? -40 : 60,
          result: i % 2 ? 'loss' : 'win',
        }),
      );
  return { accounts, trades, settings: { checklist_items: items } };
}

/** What the page reads when it opens on `active`, as its panels read it. */
function openPage(data: ReturnType<typeof journal>, active: Account | null) {
  const { mode, filter } = openingChoice(active);
  const eligible = eligibleAccounts(data.accounts, mode);
  const picked = pickedAccount(eligible, filter);
  const trades = viewTrades(data.trades, eligible, picked, cutoffIso('ALL', Date.now()));
  adherenceOf(trades);
  mistakesOf(trades);
  streaksOf(trades);
  breakdownRowsOf(trades, OPENING_BREAKDOWN);
  checklistRowsOf(trades, enabledItems(data.settings.checklist_items));
  excursionsOf(closedOf(trades));
  if (picked) equityPointsOf(accountTradesOf(data.trades, picked.id), picked);
  return trades;
}

describe('analytics warm-up', () => {
  beforeEach(() => {
    passes.count = 0;
  });

  const accounts = [
    testAccount('prop', { type: 'prop' }),
    testAccount('live', { type: 'live' }),
    testAccount('bt', { type: 'backtest' }),
  ];
  it.each([
    ['a prop account', accounts[0]],
    ['a backtest account', accounts[2]],
    ['no active account', null],
  ])('leaves nothing for the page to work out when it opens on %s', (_, active) => {
    const data = journal(accounts);
    for (const step of analyticsWarmupSteps(data, active)) step();
    expect(passes.count).toBeGreaterThan(0);
    passes.count = 0;
    const shown = openPage(data, active);
    expect(passes.count).toBe(0);
    expect(shown.length).toBe(active ? 4 : 8);
  });

  it('has nothing to do on a journal without accounts', () => {
    expect(analyticsWarmupSteps(journal([]), null)).toEqual([]);
  });
});
