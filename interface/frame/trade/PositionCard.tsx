'use client';
// The position a close or completion is about, as stored: symbol, side and size, three of its
// prices, and whatever the dialog adds under them (times, result).
import type { ReactNode } from 'react';
import type { Instrument, Trade } from '../../domain';
import { formatFixed2 } from '../../kit/format';
import { DirectionBadge } from '../../kit/Chip';

export interface PositionFigure {
  label: string;
  value: ReactNode;
  /** A colour class for the value. */
  tone?: string;
}

export interface PositionCardProps {
  eyebrow: string;
  /** At the head's right: what kind of record this is. */
  badge: ReactNode;
  trade: Pick<Trade, 'direction' | 'lots'>;
  instrument: Pick<Instrument, 'symbol'> | null;
  /** "Lots" or "lots", after the size. */
  lotsWord: string;
  figures: readonly [PositionFigure, PositionFigure, PositionFigure];
  children?: ReactNode;
}

export function PositionCard({ eyebrow, badge, trade, instrument, lotsWord, figures, children }: PositionCardProps) {
  return (
    <section className="panel p-space-md flex flex-col gap-2">
      <div className="flex items-center justify-between">
        <span className="eyebrow">{eyebrow}</span>
        {badge}
      </div>
      <div className="flex items-center gap-2">
        <span className="font-display text-xl font-bold">{instrument?.symbol ?? '—'}</span>
        <DirectionBadge direction={trade.direction} long />
        <span className="font-label-data text-label-data">
          {formatFixed2(trade.lots)} {lotsWord}
        </span>
      </div>
      <div className="grid grid-cols-3 gap-2 font-label-data text-label-data">
        {figures.map((figure) => (
          <div key={figure.label}>
            <div className="text-outline">{figure.label}</div>
            <span className={figure.tone}>{figure.value}</span>
          </div>
        ))}
      </div>
      {children}
    </section>
  );
}
