'use client';
import { memo } from 'react';
import type { Trade } from '@/domain';
import { formatMoney, formatR } from '@/kit/format';
import { holdText, streakText } from '../analyticsModel';
import { streaksOf } from '../figures';
import { PanelTitle, signed, Tile } from './panelParts';

/** Streaks, the largest win and loss and hold times. */
export const RecordsPanel = memo(function RecordsPanel({
  trades,
  prefix,
}: {
  trades: readonly Trade[];
  prefix: string;
}) {
  const streaks = streaksOf(trades);
  return (
    <section className="panel xl:col-span-3" data-tour="analytics-breakdown" aria-label="Records">
      <PanelTitle icon="military_tech" title="Records" />
      <div className="grid grid-cols-2 md:grid-cols-4 gap-2">
        <Tile label="Win streak" value={String(streaks.maxWinStreak)} caption="max in a row" tone="g" />
        <Tile label="Loss streak" value={String(streaks.maxLossStreak)} caption="max in a row" tone="r" />
        <Tile
          label="Current"
          value={streakText(streaks.current)}
          caption="latest streak"
          tone={streaks.current?.kind === 'win' ? 'g' : streaks.current?.kind === 'loss' ? 'r' : undefined}
        />
        <Tile
          label="Largest loss"
          value={formatR(streaks.largestLossR)}
          caption={formatMoney(streaks.largestLossUsd, { prefix })}
          tone="r"
        />
        <Tile
          label="Largest win"
          value={formatR(streaks.largestWinR)}
          caption={signed(streaks.largestWinUsd, prefix)}
          tone="g"
        />
        <Tile
          label="Avg hold"
          value={holdText(streaks.avgHoldMin)}
          caption={`longest ${holdText(streaks.longestHoldMin)}`}
        />
        <Tile label="Avg hold · wins" value={holdText(streaks.avgHoldWinMin)} caption="winners" tone="g" />
        <Tile label="Avg hold · losses" value={holdText(streaks.avgHoldLossMin)} caption="losers" tone="r" />
      </div>
    </section>
  );
});
