'use client';
// The analytics page: the filter bar and the panels it composes, one file each under panels/.
import Link from 'next/link';
import { useMemo, useState } from 'react';
import { displayTz } from '@/domain';
import { Chip, EmptyState, Icon, Segmented } from '@/kit';
import { currencySymbol } from '@/kit/format';
import { useNow } from '@/kit/hooks';
import { NoAccountOnboarding } from '@/frame/NoAccountOnboarding';
import { useTourAutoStart } from '@/frame/tours/TourProvider';
import { useData } from '@/storage/DataProvider';
import { cutoffIso, eligibleAccounts, RANGE_OPTIONS, type AnalyticsMode, type AnalyticsRange } from './analyticsModel';
import {
  closedOf,
  enabledItems,
  needsLogOf,
  OPENING_BREAKDOWN,
  openingChoice,
  pickedAccount,
  viewTrades,
} from './figures';
import { ChecklistPanel } from './panels/ChecklistPanel';
import { EdgeByConditionPanel } from './panels/EdgeByConditionPanel';
import { EquityAndPayouts } from './panels/EquityAndPayouts';
import { ExcursionPanel } from './panels/ExcursionPanel';
import { MistakeCostPanel } from './panels/MistakeCostPanel';
import { RecordsPanel } from './panels/RecordsPanel';
import { RuleDisciplinePanel } from './panels/RuleDisciplinePanel';

export function AnalyticsPage() {
  const { data } = useData();
  if (data.accounts.length === 0) return <NoAccountOnboarding />;
  return <AnalyticsView />;
}

export function AnalyticsView() {
  useTourAutoStart('analytics');
  const { data, activeAccount } = useData();
  const [mode, setModeState] = useState<AnalyticsMode>(() => openingChoice(activeAccount).mode);
  const [filter, setFilter] = useState<string>(() => openingChoice(activeAccount).filter);
  const [range, setRange] = useState<AnalyticsRange>('ALL');
  const [breakdown, setBreakdown] = useState(OPENING_BREAKDOWN);
  const now = useNow(60_000);

  const eligible = useMemo(() => eligibleAccounts(data.accounts, mode), [data.accounts, mode]);
  const selected = pickedAccount(eligible, filter);
  const prefix = currencySymbol(selected ?? eligible[0] ?? null);
  // The cut-off moves by the minute, so the memo below is not redone every second.
  const cutoff = cutoffIso(range, Math.floor(now.getTime() / 60_000) * 60_000);
  const filtered = useMemo(
    () => viewTrades(data.trades, eligible, selected, cutoff),
    [data.trades, selected, eligible, cutoff],
  );
  const closed = closedOf(filtered);
  const needsLog = needsLogOf(filtered);
  const checklistItems = useMemo(() => enabledItems(data.settings.checklist_items), [data.settings.checklist_items]);

  function setMode(next: AnalyticsMode) {
    setModeState(next);
    setFilter('all');
  }

  return (
    <div className="flex flex-col gap-3 stagger">
      <div className="panel flex flex-wrap items-center gap-3" data-tour="analytics-filters">
        <Icon name="monitoring" size={20} className="text-primary" />
        <h1 className="font-display text-[20px] font-bold uppercase tracking-wider">Analytics</h1>
        <label className="flex items-center gap-2 font-label-data text-label-data">
          <span id="analytics-account-label">Account:</span>
          <select
            className="field w-auto"
            aria-labelledby="analytics-account-label"
            value={selected ? selected.id : 'all'}
            onChange={(e) => setFilter(e.target.value)}
          >
            <option value="all">All {mode} accounts</option>
            {eligible.map((a) => (
              <option key={a.id} value={a.id}>
                {a.name}
              </option>
            ))}
          </select>
        </label>
        <Segmented
          options={[
            { value: 'live' as const, label: 'LIVE' },
            { value: 'backtest' as const, label: 'BACKTEST' },
          ]}
          value={mode}
          onChange={setMode}
        />
        <div className="ml-auto flex items-center gap-3">
          {needsLog > 0 && (
            <Link href="/trades/" className="chip px-2 py-1 bg-warn/10 text-warn flex items-center gap-1">
              <Icon name="edit_note" size={14} />
              {needsLog} imported trade{needsLog === 1 ? '' : 's'} need a log
            </Link>
          )}
          <Segmented options={RANGE_OPTIONS} value={range} onChange={setRange} />
        </div>
      </div>

      {closed.length === 0 ? (
        <EmptyState
          icon="monitoring"
          title="No closed trades yet"
          text="Analytics fill in as you close trades (or import them from MT5 / TradeLocker on the Trades page)."
        />
      ) : (
        <>
          <RuleDisciplinePanel trades={filtered} prefix={prefix} />
          <div className="grid xl:grid-cols-5 gap-3">
            <MistakeCostPanel trades={filtered} prefix={prefix} />
            <RecordsPanel trades={filtered} prefix={prefix} />
          </div>
          <EdgeByConditionPanel trades={filtered} prefix={prefix} breakdown={breakdown} setBreakdown={setBreakdown} />
          <ChecklistPanel trades={filtered} checklistItems={checklistItems} />
          <ExcursionPanel closed={closed} />
        </>
      )}

      {closed.length > 0 &&
        (selected ? (
          <EquityAndPayouts acc={selected} prefix={prefix} />
        ) : (
          <div className="panel flex items-center gap-2 text-outline">
            <Icon name="info" />
            Pick a single account to see its equity curve with the drawdown floor and payouts.
          </div>
        ))}

      {closed.length > 0 && (
        <div className="flex justify-end">
          <Chip tone="muted">Times in {displayTz} · days by each account&apos;s trading day</Chip>
        </div>
      )}
    </div>
  );
}
