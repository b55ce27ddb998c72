'use client';
import { memo } from 'react';
import Link from 'next/link';
import type { Trade } from '@/domain';
import { Chip, EmptyState } from '@/kit';
import { classNames, formatPct, formatR } from '@/kit/format';
import { excursionsOf } from '../figures';
import { PanelTitle, Tile } from './panelParts';

/** How far closed trades ran against and for the trader: stops and targets. */
export const ExcursionPanel = memo(function ExcursionPanel({ closed }: { closed: readonly Trade[] }) {
  const ex = excursionsOf(closed);
  const closedCount = closed.length;
  const flagged = ex.items.filter((i) => i.flags.length > 0).slice(0, 12);
  return (
    <section className="panel" aria-label="MAE / MFE">
      <PanelTitle
        icon="swap_vert"
        title="MAE / MFE: stops & targets"
        right={
          <span className="font-label-micro text-label-micro text-outline">
            {ex.covered} of {closedCount} closed trades have max adverse / favorable prices
          </span>
        }
      />
      {ex.covered === 0 ? (
        <EmptyState
          icon="swap_vert"
          title="No excursion data yet"
          text="Enter the max adverse and max favorable price on a trade (Trades → trade detail → Trade notes). They show how close winners came to the stop and how far trades ran."
        />
      ) : (
        <div className="grid lg:grid-cols-3 gap-4">
          <div className="grid grid-cols-2 gap-2 content-start">
            <Tile
              label="Tight stops"
              value={String(ex.tightStops)}
              caption="winners within 0.2R of the stop"
              tone={ex.tightStops > 0 ? 'a' : 'g'}
            />
            <Tile
              label="Greedy targets"
              value={String(ex.greedyTargets)}
              caption="reached 80% of TP, then lost"
              tone={ex.greedyTargets > 0 ? 'a' : 'g'}
            />
            <Tile label="Avg winner MAE" value={formatR(ex.avgWinnerMaeR)} caption="heat taken by winners" />
            <Tile label="Avg loser MFE" value={formatR(ex.avgLoserMfeR)} caption="profit seen by losers" />
            <Tile
              label="Avg capture"
              value={ex.avgCapture == null ? '—' : formatPct(ex.avgCapture * 100, 0)}
              caption="realized R ÷ MFE (winners)"
              tone="y"
            />
          </div>
          <ShareBars
            title="How often price reached each target (MFE)"
            rows={ex.targetHit.map((h) => ({ label: `${h.r}R`, share: h.share }))}
            bar="bg-primary"
            labelClass="text-primary"
            note="A target hit less than ~40% of the time is likely too greedy for your entries."
          />
          <div className="flex flex-col gap-2">
            <ShareBars
              title="How close winners came to the stop (MAE)"
              rows={ex.winnerMae.map((h) => ({ label: `≥${h.r}R`, share: h.share }))}
              bar="bg-tertiary-container"
              note="Many winners near 1R of heat means the stop has little room: it may be too tight."
            />
            {flagged.length > 0 && (
              <div className="flex flex-wrap gap-1">
                {flagged.map((i) => {
                  const tight = i.flags.includes('tight_stop');
                  return (
                    <Link key={i.id} href={`/trades/?id=${encodeURIComponent(i.id)}`}>
                      <Chip tone={tight ? 'amber' : 'red'}>
                        {tight ? 'TIGHT' : 'GREEDY'} · {formatR(i.realizedR)}
                      </Chip>
                    </Link>
                  );
                })}
              </div>
            )}
          </div>
        </div>
      )}
    </section>
  );
});

function ShareBars({
  title,
  rows,
  bar,
  labelClass,
  note,
}: {
  title: string;
  rows: { label: string; share: number | null }[];
  bar: string;
  labelClass?: string;
  note: string;
}) {
  return (
    <div className="flex flex-col gap-1">
      <div className="eyebrow">{title}</div>
      {rows.map((r) => (
        <div key={r.label} className="flex items-center gap-2 font-label-data text-label-data">
          <span className={classNames('w-12', labelClass)}>{r.label}</span>
          <div className="flex-1 h-2 bg-surface-container-lowest">
            <div className={classNames('h-full', bar)} style={{ width: `${(r.share ?? 0) * 100}%` }} />
          </div>
          <span className="w-10 text-right">{r.share == null ? '—' : formatPct(r.share * 100, 0)}</span>
        </div>
      ))}
      <p className="text-[12px] text-outline">{note}</p>
    </div>
  );
}
