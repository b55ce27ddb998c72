'use client';
import { useMemo } from 'react';
import { roundCents, type Account, type DaySummary, type Trade } from '../../domain';
import { Icon, classNames, currencySymbol, formatDayLabel, formatMoney } from '../../kit';
import { HEATMAP_ROW_LABELS, MONTH_SHORT, plural, yearHeatColour, yearWeeks, type DayMap } from './calendarModel';

export interface YearHeatmapProps {
  acc: Account;
  days: DayMap;
  year: number;
  setYear: (year: number) => void;
  today: string;
  onPick: (day: string) => void;
}

const TIP_DAY: Intl.DateTimeFormatOptions = { weekday: 'short', day: '2-digit', month: 'short', year: 'numeric' };

export function YearHeatmap({ acc, days, year, setYear, today, onPick }: YearHeatmapProps) {
  const prefix = currencySymbol(acc);
  const weeks = useMemo(() => yearWeeks(year), [year]);
  const yearKey = `${String(year).padStart(4, '0')}-`;
  const entries = useMemo(() => [...days.values()].filter((e) => e.day.startsWith(yearKey)), [days, yearKey]);
  const max = entries.reduce((m, e) => Math.max(m, Math.abs(e.pnl)), 0);
  const net = roundCents(entries.reduce((s, e) => s + e.pnl, 0));
  const threshold = acc.breakeven_threshold_usd;
  const green = entries.filter((e) => e.pnl > threshold).length;
  const red = entries.filter((e) => e.pnl < -threshold).length;
  // `days` keeps the order in which the trade list first met each day; a strict
  // comparison therefore keeps that day on a tie.
  let best: DaySummary<Trade> | null = null;
  for (const e of entries) if (!best || e.pnl > best.pnl) best = e;
  const signed = (v: number) => formatMoney(v, { prefix, sign: true });

  const monthTiles = MONTH_SHORT.map((name, i) => {
    const mk = `${yearKey}${String(i + 1).padStart(2, '0')}-`;
    const list = entries.filter((e) => e.day.startsWith(mk));
    return { name, net: list.length ? roundCents(list.reduce((s, e) => s + e.pnl, 0)) : null };
  });

  return (
    <div className="panel flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-4">
        <div className="flex items-center gap-2">
          <button type="button" className="btn-ghost px-2" aria-label="Previous year" onClick={() => setYear(year - 1)}>
            <Icon name="chevron_left" />
          </button>
          <span className="font-display text-[20px] font-bold text-primary">{year}</span>
          <button type="button" className="btn-ghost px-2" aria-label="Next year" onClick={() => setYear(year + 1)}>
            <Icon name="chevron_right" />
          </button>
        </div>
        <span className="font-label-data text-label-data">
          Net <b className={net >= 0 ? 'text-secondary glow-g' : 'text-tertiary-container glow-r'}>{signed(net)}</b>
        </span>
        <span className="font-label-data text-label-data">Trading days {entries.length}</span>
        <span className="font-label-data text-label-data text-secondary">{green} green</span>
        <span className="font-label-data text-label-data text-tertiary-container">{red} red</span>
        {best && best.pnl > 0 && (
          <span className="font-label-data text-label-data">
            Best <b className="text-primary">{signed(best.pnl)}</b>{' '}
            {formatDayLabel(best.day, { day: '2-digit', month: 'short' })}
          </span>
        )}
      </div>

      <div className="overflow-x-auto">
        <div className="inline-flex flex-col gap-1">
          <div className="flex gap-[3px] pl-10">
            {weeks.map((col) => {
              const first = col.find((k) => k.startsWith(yearKey) && k.endsWith('-01'));
              return (
                <span
                  key={col[0]}
                  className="w-[15px] font-label-micro text-[9px] text-outline overflow-visible whitespace-nowrap"
                >
                  {first ? MONTH_SHORT[Number(first.slice(5, 7)) - 1] : ''}
                </span>
              );
            })}
          </div>
          <div className="flex gap-[3px]">
            <div className="flex flex-col gap-[3px] w-[37px]">
              {HEATMAP_ROW_LABELS.map((label, i) => (
                <span key={i} className="h-[15px] font-label-micro text-[9px] leading-[15px] text-outline">
                  {label}
                </span>
              ))}
            </div>
            {weeks.map((col) => (
              <div key={col[0]} className="flex flex-col gap-[3px]">
                {col.map((key) => {
                  const inYear = key.startsWith(yearKey);
                  const entry = days.get(key);
                  const tip =
                    formatDayLabel(key, TIP_DAY) +
                    (entry ? ` · ${signed(entry.pnl)} · ${plural(entry.count, 'trade')}` : '');
                  if (!inYear) return <span key={key} className="w-[15px] h-[15px] invisible" aria-hidden="true" />;
                  return (
                    <button
                      key={key}
                      type="button"
                      title={tip}
                      aria-label={tip}
                      disabled={!entry}
                      onClick={() => entry && onPick(key)}
                      className={classNames(
                        'w-[15px] h-[15px] transition-transform',
                        entry ? 'hover:scale-125 cursor-pointer' : 'bg-white/5 cursor-default',
                        key === today && 'ring-1 ring-primary',
                      )}
                      style={entry ? { background: yearHeatColour(entry.pnl, max) } : undefined}
                    />
                  );
                })}
              </div>
            ))}
          </div>
        </div>
      </div>

      <div className="grid grid-cols-6 lg:grid-cols-12 gap-2">
        {monthTiles.map((m) => (
          <div key={m.name} className="bg-black/30 p-2 flex flex-col">
            <span className="eyebrow">{m.name}</span>
            <span
              className={classNames(
                'font-label-data text-label-data font-bold',
                m.net == null || m.net === 0
                  ? 'text-outline'
                  : m.net > 0
                    ? 'text-secondary'
                    : 'text-tertiary-container',
              )}
            >
              {m.net == null ? '—' : signed(m.net)}
            </span>
          </div>
        ))}
      </div>

      <div className="flex items-center gap-2 font-label-micro text-label-micro text-outline">
        <span>Less</span>
        {[-1, -0.4, 0.4, 1].map((v) => (
          <span
            key={v}
            className="inline-block w-[15px] h-[15px]"
            style={{ background: yearHeatColour(v, 1) }}
            aria-hidden="true"
          />
        ))}
        <span>More · click a day to open it in the month view</span>
      </div>
    </div>
  );
}
