'use client';
import { useMemo, useState, type KeyboardEvent } from 'react';
import Link from 'next/link';
import { useRouter } from 'next/navigation';
import { tzLabel, type Trade } from '@/domain';
import { DirectionBadge, EmptyState, Icon, ResultBadge, Segmented, Chip } from '@/kit';
import {
  classNames,
  currencySymbol,
  formatFixed2,
  formatMoney,
  formatPrice,
  formatR,
  formatShortDateTime,
  pnlClass,
} from '@/kit/format';
import { useData } from '@/storage/DataProvider';

export type LedgerFilter = 'all' | 'wins' | 'losses' | 'breaks';

/** Newest opened first, narrowed by the filter; "breaks" means answered "no" to the rules question. */
export function ledgerRows<T extends Pick<Trade, 'open_time' | 'result' | 'followed_rules'>>(
  trades: readonly T[],
  filter: LedgerFilter,
): T[] {
  // The journal's lists come newest first already; only a list out of order is sorted.
  let ordered = true;
  for (let i = 1; i < trades.length && ordered; i++) ordered = trades[i - 1].open_time >= trades[i].open_time;
  const sorted = ordered
    ? [...trades]
    : [...trades].sort((a, b) => (a.open_time < b.open_time ? 1 : a.open_time > b.open_time ? -1 : 0));
  if (filter === 'wins') return sorted.filter((t) => t.result === 'win');
  if (filter === 'losses') return sorted.filter((t) => t.result === 'loss');
  if (filter === 'breaks') return sorted.filter((t) => t.followed_rules === false);
  return sorted;
}

/**
 * The rules answer of a row. A closed trade not yet answered (an imported one waiting for its
 * log) has broken nothing, so it reads as waiting rather than "Broken".
 */
export function rulesCell(t: Pick<Trade, 'status' | 'followed_rules' | 'needs_reflection'>): {
  text: string;
  cls: string;
} {
  if (t.status === 'open') return { text: '—', cls: 'text-outline' };
  if (t.followed_rules === true) return { text: 'Followed', cls: 'text-secondary' };
  if (t.followed_rules === false) return { text: 'Broken', cls: 'text-tertiary-container' };
  return t.needs_reflection ? { text: 'Needs log', cls: 'text-warn' } : { text: '—', cls: 'text-outline' };
}

export interface TradeLedgerProps {
  trades: readonly Trade[];
  title?: string;
  limit?: number;
}

export function TradeLedger({ trades, title = 'Trade Ledger', limit = 8 }: TradeLedgerProps) {
  const { instrumentsById, accountsById } = useData();
  const router = useRouter();
  const [filter, setFilter] = useState<LedgerFilter>('all');
  // Both walk every trade in the range: taken again only when the trades or the filter change.
  const rows = useMemo(() => ledgerRows(trades, filter).slice(0, limit), [trades, filter, limit]);
  const breaks = useMemo(() => trades.filter((t) => t.followed_rules === false).length, [trades]);
  const open = (id: string) => router.push(`/trades/?id=${encodeURIComponent(id)}`);
  const onKey = (event: KeyboardEvent, id: string) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      open(id);
    }
  };

  return (
    <section className="flex flex-col gap-space-md" aria-label={title} data-testid="trade-ledger">
      <div className="flex flex-wrap items-center justify-between gap-space-md">
        <div className="flex items-center gap-space-md">
          <h4 className="font-headline-sm text-headline-sm uppercase">{title}</h4>
          <Chip tone="muted">
            Last {Math.min(limit, trades.length)} of {trades.length}
          </Chip>
        </div>
        <div className="flex flex-wrap items-center gap-space-md">
          <span className="eyebrow">Filter:</span>
          <Segmented<LedgerFilter>
            options={[
              { value: 'all', label: 'All' },
              { value: 'wins', label: 'Wins only' },
              { value: 'losses', label: 'Losses' },
              { value: 'breaks', label: `Rule breaks (${breaks})` },
            ]}
            value={filter}
            onChange={setFilter}
          />
          <Link
            href="/trades/"
            className="inline-flex items-center gap-1 font-label-data text-label-data text-primary hover:underline"
          >
            All trades
            <Icon name="chevron_right" size={14} />
          </Link>
        </div>
      </div>
      {rows.length === 0 ? (
        filter === 'all' ? (
          <EmptyState icon="receipt_long" title="No trades yet" text="Your logged trades will show up here." />
        ) : (
          <EmptyState icon="receipt_long" title="Nothing matches this filter" />
        )
      ) : (
        <div className="overflow-x-auto">
          <table className="w-full border-collapse">
            <thead>
              <tr>
                <th className="th text-left">Date ({tzLabel()})</th>
                <th className="th text-left">Pair</th>
                <th className="th text-left">Type</th>
                <th className="th text-right">Lots</th>
                <th className="th text-right">Entry</th>
                <th className="th text-right">Exit</th>
                <th className="th text-right">Net P&amp;L</th>
                <th className="th text-right">R</th>
                <th className="th text-left">Result</th>
                <th className="th text-left">Session</th>
                <th className="th text-left">Rules</th>
              </tr>
            </thead>
            <tbody className="font-label-data text-label-data">
              {rows.map((t) => {
                const instrument = instrumentsById.get(t.instrument_id);
                const prefix = currencySymbol(accountsById.get(t.account_id));
                const rules = rulesCell(t);
                return (
                  <tr
                    key={t.id}
                    tabIndex={0}
                    className="cursor-pointer border-t border-white/5 hover:bg-surface-container-high focus-visible:outline focus-visible:outline-1 focus-visible:outline-primary"
                    onClick={() => open(t.id)}
                    onKeyDown={(event) => onKey(event, t.id)}
                  >
                    <td className="py-1.5 pr-space-md whitespace-nowrap">{formatShortDateTime(t.open_time)}</td>
                    <td className="py-1.5 pr-space-md font-bold">{instrument?.symbol ?? ''}</td>
                    <td className="py-1.5 pr-space-md">
                      <DirectionBadge direction={t.direction} />
                    </td>
                    <td className="py-1.5 pr-space-md text-right">{formatFixed2(t.lots)}</td>
                    <td className="py-1.5 pr-space-md text-right">{formatPrice(t.entry, instrument)}</td>
                    <td className="py-1.5 pr-space-md text-right">{formatPrice(t.exit, instrument)}</td>
                    <td
                      className={classNames(
                        'py-1.5 pr-space-md text-right font-bold',
                        t.status !== 'open' && pnlClass(t.pnl_usd),
                      )}
                    >
                      {t.status === 'open' ? '—' : formatMoney(t.pnl_usd, { prefix, sign: true })}
                    </td>
                    <td className={classNames('py-1.5 pr-space-md text-right', pnlClass(t.r_multiple))}>
                      {formatR(t.r_multiple)}
                    </td>
                    <td className="py-1.5 pr-space-md">
                      <ResultBadge result={t.result} />
                    </td>
                    <td className="py-1.5 pr-space-md">{t.session || '—'}</td>
                    <td className={classNames('py-1.5', rules.cls)}>{rules.text}</td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
    </section>
  );
}
