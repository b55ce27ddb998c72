'use client';
import Link from 'next/link';
import { firmById, firmLink, programOf, type Account } from '@/domain';
import { CardHeader, Icon, KeyValue } from '@/kit';
import { handleExternalClick } from '@/kit/externalLink';

export function FirmRulesWidget({ acc }: { acc: Account }) {
  const firm = firmById(acc.firm);
  const program = programOf(acc.firm, acc.program);
  const link = firm ? firmLink(firm.id, firm.website) : null;
  const eyebrow = firm ? (program ? `${firm.name} · ${program.name}` : firm.name) : 'Custom rules';
  const rows: [string, string][] = [
    [
      'Daily loss',
      acc.daily_dd_basis === 'initial'
        ? `${acc.daily_dd_pct}% of starting balance`
        : `${acc.daily_dd_pct}% of day-start balance`,
    ],
    [
      'Max loss',
      `${acc.max_dd_pct}% ${acc.max_dd_type}${acc.max_dd_type === 'trailing' ? (acc.trailing_basis === 'eod' ? ' (end of day)' : ' (real-time)') : ''}`,
    ],
  ];
  if (acc.profit_target_pct) rows.push(['Profit target', `${acc.profit_target_pct}%`]);
  if (acc.best_day_pct != null)
    rows.push([
      'Best day',
      acc.consistency_basis === 'profit_target'
        ? `≤ ${acc.best_day_pct}% of target`
        : `≤ ${acc.best_day_pct}% of total profit`,
    ]);
  if (acc.min_valid_days)
    rows.push([
      'Trading days',
      `${acc.min_valid_days}${acc.min_valid_day_profit_pct ? ` (≥ ${acc.min_valid_day_profit_pct}% each)` : ''}`,
    ]);
  if (acc.max_lot) rows.push(['Max lot', String(acc.max_lot)]);
  rows.push(['Day resets', `${acc.day_reset_time} ${acc.day_reset_tz}`]);
  return (
    <div className="panel p-space-md flex flex-col gap-space-md" data-testid="card-firm_rules">
      <CardHeader
        eyebrow={eyebrow}
        title="Firm Rules"
        right={
          <Link href="/settings/#accounts" className="font-label-data text-label-data text-primary hover:underline">
            Edit
          </Link>
        }
      />
      <div className="flex flex-col gap-1">
        {rows.map(([label, value]) => (
          <KeyValue key={label} k={`${label}:`} v={value} />
        ))}
      </div>
      {acc.extra_rules && (
        <div className="bg-surface-container-lowest p-space-sm rounded whitespace-pre-line font-body-dense text-body-dense text-on-surface-variant">
          {acc.extra_rules}
        </div>
      )}
      {firm && link && (
        <a
          href={link.url}
          target="_blank"
          rel="noopener noreferrer sponsored"
          className="btn-ghost self-start"
          onClick={handleExternalClick}
        >
          <Icon name="open_in_new" size={16} />
          {firm.name} website
        </a>
      )}
    </div>
  );
}
