'use client';
// The trades page: filters and list on the left, the selected trade's detail on the right.
// The selected trade lives in the URL ("?id="), so other pages can link straight to it.
import { Suspense, useCallback, useEffect, useRef, useState } from 'react';
import { useSearchParams } from 'next/navigation';
import { useData } from '@/storage/DataProvider';
import { NoAccountOnboarding } from '@/frame/NoAccountOnboarding';
import { useTourAutoStart } from '@/frame/tours/TourProvider';
import { INITIAL_FILTERS, type TradeFilters } from './tradeFilters';
import { TradesList } from './TradesList';
import { TradeDetail } from './TradeDetail';

export function TradesView() {
  useTourAutoStart('trades');
  const { data, activeAccountId } = useData();
  const params = useSearchParams();
  const selectedId = params.get('id');
  const [filters, setFilters] = useState<TradeFilters>(() => ({
    ...INITIAL_FILTERS,
    account: activeAccountId ?? 'all',
  }));

  // A switch of account in the header moves the list to that account; the other filters stay.
  const shownActive = useRef(activeAccountId);
  useEffect(() => {
    if (shownActive.current === activeAccountId) return;
    shownActive.current = activeAccountId;
    setFilters((f) => ({ ...f, account: activeAccountId ?? 'all' }));
  }, [activeAccountId]);

  // A linked trade of another account brings its account into the list, so the row can show.
  const tradeCount = data.trades.length;
  useEffect(() => {
    if (!selectedId) return;
    const trade = data.trades.find((t) => t.id === selectedId);
    if (!trade) return;
    setFilters((f) =>
      f.account === 'all' || f.account === trade.account_id ? f : { ...f, account: trade.account_id },
    );
    // Only a new id or a changed number of trades calls for this; a reload of the same trades does not.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [selectedId, tradeCount]);

  // The history's own replace: the router follows it (the search parameters change) without
  // asking for the page again, which a router navigation does for every new "?id=".
  const onSelect = useCallback((id: string) => {
    window.history.replaceState(null, '', `/trades/?id=${encodeURIComponent(id)}`);
  }, []);

  if (data.accounts.length === 0) return <NoAccountOnboarding />;

  // Side by side from 1280 px. Below 1536 px the list takes two thirds, so that its table keeps one
  // line per trade; wider windows split 7 to 5.
  return (
    <div className="grid grid-cols-1 xl:grid-cols-12 gap-space-lg items-start page-enter">
      <div data-tour="trades-list" className="xl:col-span-8 2xl:col-span-7 min-w-0">
        <TradesList
          trades={data.trades}
          filters={filters}
          setFilters={setFilters}
          selectedId={selectedId}
          onSelect={onSelect}
        />
      </div>
      <div data-tour="trade-detail" className="xl:col-span-4 2xl:col-span-5 min-w-0">
        <TradeDetail id={selectedId} />
      </div>
    </div>
  );
}

/** The route's page: the view reads the URL's search parameters, which needs a suspense boundary in a static export. */
export default function TradesPage() {
  return (
    <Suspense fallback={null}>
      <TradesView />
    </Suspense>
  );
}
