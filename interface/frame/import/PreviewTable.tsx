'use client';
// The import preview's table: every row of the file in one scrolling box, of which only the rows
// in view (and a few either side) are drawn, so a file of thousands of rows opens at once and
// scrolls smoothly. The columns keep fixed widths, so they do not jump as other rows come into view.
import { useVirtualizer } from '@tanstack/react-virtual';
import { memo, useEffect, useRef } from 'react';
import type { ImportCandidate } from '../../domain/import';
import { displayTz, tzLabel, type Instrument } from '../../domain';
import { classNames, formatMoney, formatPrice, formatShortDateTime } from '../../kit/format';

export const STATUS_CLASSES: Record<ImportCandidate['status'], string> = {
  ok: 'text-secondary bg-secondary/15',
  duplicate: 'text-on-surface-variant bg-white/10',
  skipped: 'text-on-surface-variant shadow-[inset_0_0_0_1px_rgba(255,255,255,.2)]',
  error: 'text-tertiary bg-tertiary-container/20',
};

export function StatusChip({ status, children }: { status: ImportCandidate['status']; children: React.ReactNode }) {
  return <span className={classNames('chip font-bold uppercase', STATUS_CLASSES[status])}>{children}</span>;
}

// Every row is at least this tall, and a row on one line is exactly this tall, so the estimate
// holds for nearly every row: the box does not shift under a scroll (an End key's glide
// included) when rows come into view and are measured.
const ROW_HEIGHT = 28;
const OVERSCAN = 8;
const COLUMNS = 9;

const CELL = 'px-2.5 py-1 align-top';
const NUMBER_CELL = `${CELL} text-right whitespace-nowrap`;

export function PreviewTable({
  candidates,
  total,
  instrumentsById,
  prefix,
}: {
  candidates: readonly ImportCandidate[];
  /** The number of rows in the file; more than the candidates while they are still being checked. */
  total: number;
  instrumentsById: ReadonlyMap<string, Instrument>;
  prefix: string;
}) {
  const box = useRef<HTMLDivElement>(null);
  const rows = useVirtualizer({
    count: candidates.length,
    getScrollElement: () => box.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: OVERSCAN,
    getItemKey: (index) => candidates[index].line,
  });
  // Keep the scroll where the trader put it: a row measured above the view does not move the
  // rows in view (WebKit's animated End and Page Down would otherwise stop short).
  useEffect(() => {
    rows.shouldAdjustScrollPositionOnItemSizeChange = () => false;
  }, [rows]);
  const items = rows.getVirtualItems();
  const before = items.length > 0 ? items[0].start : 0;
  const after = items.length > 0 ? rows.getTotalSize() - items[items.length - 1].end : 0;
  const headers = [
    'Line',
    'Status',
    'Symbol',
    'Dir',
    `Open (${tzLabel(displayTz)})`,
    'Lots',
    'Entry → Exit',
    'Net P&L',
    'Notes',
  ];
  return (
    <div
      ref={box}
      className="max-h-[46vh] overflow-auto"
      tabIndex={0}
      role="region"
      aria-label="Rows of the file"
      data-testid="import-preview"
    >
      <table className="w-full min-w-[840px] table-fixed font-label-data text-label-data" aria-rowcount={total + 1}>
        <colgroup>
          <col className="w-[52px]" />
          <col className="w-[100px]" />
          <col className="w-[92px]" />
          <col className="w-[52px]" />
          <col className="w-[118px]" />
          <col className="w-[60px]" />
          <col className="w-[172px]" />
          <col className="w-[108px]" />
          <col />
        </colgroup>
        <thead className="sticky top-0 z-10 bg-surface-container-lowest">
          <tr aria-rowindex={1}>
            {headers.map((h, i) => (
              <th key={h} className={classNames('th py-1 align-bottom', i >= 5 && i <= 7 && 'text-right')}>
                {h}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {before > 0 && (
            <tr aria-hidden="true" style={{ height: before }}>
              <td colSpan={COLUMNS} />
            </tr>
          )}
          {items.map((item) => (
            <PreviewRow
              key={item.key}
              index={item.index}
              measure={rows.measureElement}
              candidate={candidates[item.index]}
              instrumentsById={instrumentsById}
              prefix={prefix}
            />
          ))}
          {after > 0 && (
            <tr aria-hidden="true" style={{ height: after }}>
              <td colSpan={COLUMNS} />
            </tr>
          )}
        </tbody>
      </table>
    </div>
  );
}

// A row already on screen is not drawn again as the window moves past it.
const PreviewRow = memo(function PreviewRow({
  index,
  measure,
  candidate: c,
  instrumentsById,
  prefix,
}: {
  index: number;
  measure: (row: HTMLTableRowElement | null) => void;
  candidate: ImportCandidate;
  instrumentsById: ReadonlyMap<string, Instrument>;
  prefix: string;
}) {
  const t = c.trade;
  const instrument = t ? instrumentsById.get(t.instrument_id) : undefined;
  const notes = [c.message, ...c.warnings].filter((x) => x).join(' · ');
  // Rows that will not be imported read quieter, yet stay readable.
  return (
    <tr
      ref={measure}
      data-index={index}
      aria-rowindex={index + 2}
      className={classNames(
        'border-b border-white/5',
        c.status === 'ok' ? 'text-on-surface' : 'text-on-surface-variant',
      )}
    >
      <td className={`${CELL} whitespace-nowrap`}>{c.line}</td>
      <td className={CELL}>
        <StatusChip status={c.status}>{c.status}</StatusChip>
      </td>
      <td className={`${CELL} break-words`}>{c.symbol ?? '—'}</td>
      <td className={CELL}>{t ? (t.direction === 'long' ? 'BUY' : 'SELL') : '—'}</td>
      <td className={`${CELL} whitespace-nowrap`}>{t ? formatShortDateTime(t.open_time) : '—'}</td>
      <td className={NUMBER_CELL}>{t ? t.lots.toFixed(2) : '—'}</td>
      <td className={NUMBER_CELL}>
        {t ? `${formatPrice(t.entry, instrument)} → ${formatPrice(t.exit, instrument)}` : '—'}
      </td>
      <td className={classNames(NUMBER_CELL, t && ((t.pnl_usd ?? 0) >= 0 ? 'text-secondary' : 'text-tertiary'))}>
        {t ? formatMoney(t.pnl_usd, { prefix, sign: true }) : '—'}
      </td>
      <td className={`${CELL} pl-5 break-words text-on-surface-variant`}>{notes}</td>
    </tr>
  );
});
