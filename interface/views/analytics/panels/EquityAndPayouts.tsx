'use client';
import { memo } from 'react';
import type { Account } from '@/domain';
import { useData } from '@/storage/DataProvider';
import { EquityChart, payoutMarkers } from '@/views/shared/EquityChart';
import { PanelTitle } from './panelParts';
import { PayoutsPanel } from './PayoutsPanel';
import { accountTradesOf } from '@/storage/accountTrades';
import { equityPointsOf } from '../figures';

/** One account's equity curve with its floor and payout marks, beside its payouts ledger. */
export const EquityAndPayouts = memo(function EquityAndPayouts({ acc, prefix }: { acc: Account; prefix: string }) {
  const { data } = useData();
  const points = equityPointsOf(accountTradesOf(data.trades, acc.id), acc);
  const payouts = data.payouts.filter((p) => p.account_id === acc.id);
  const markers = payoutMarkers(points, payouts, prefix);
  return (
    <div className="grid xl:grid-cols-3 gap-3">
      <section className="panel xl:col-span-2" aria-label="Equity">
        <PanelTitle icon="ssid_chart" title={`Equity · ${acc.name}`} />
        <div className="min-h-[280px]">
          <EquityChart
            points={points}
            start={acc.starting_balance}
            prefix={prefix}
            showFloor={acc.type === 'prop'}
            markers={markers}
          />
        </div>
      </section>
      <PayoutsPanel acc={acc} />
    </div>
  );
});
