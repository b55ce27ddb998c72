'use client';
import { memo, useEffect, useMemo, useRef, type KeyboardEvent, type ReactNode } from 'react';
import { weekdayOf, type Account, type ConsistencyResult, type DaySummary, type Trade } from '../../domain';
import {
  Icon,
  Metric,
  ProgressBar,
  classNames,
  currencySymbol,
  formatDayLabel,
  formatMoney,
  formatPct,
  formatR,
  type MetricProps,
} from '../../kit';
import {
  WEEKDAY_HEADERS,
  monthEntries,
  monthFigures,
  monthHeatColour,
  monthPrefix,
  monthWeeks,
  moveDay,
  plural,
  showsWeekend,
  sumR,
  weekTotal,
  type DayMap,
  type YearMonth,
} from './calendarModel';

/** A month figure: the kit tile on a panel of its own, with an optional bar under the value. */
export function CalendarStatTile({ bar, ...figure }: MetricProps & { bar?: ReactNode }) {
  return (
    <Metric {...figure} className="panel gap-1" valueFont="font-metric-large text-metric-large">
      {bar}
    </Metric>
  );
}

export interface MonthViewProps {
  acc: Account;
  trades: readonly Trade[];
  days: DayMap;
  ym: YearMonth;
  today: string;
  selected: string | null;
  onSelect: (day: string) => void;
  notedDays: ReadonlySet<string>;
  consistency: ConsistencyResult;
  /** Arrow keys that leave the shown month move it. */
  onMonthStep?: (by: number) => void;
}

const signed = (value: number, prefix: string) => formatMoney(value, { prefix, sign: true });
const LONG_DAY: Intl.DateTimeFormatOptions = { weekday: 'short', day: '2-digit', month: 'short', year: 'numeric' };

/** Drawn again when the month, its days or the selection change; the day dossier's notes leave it alone. */
export const MonthView = memo(function MonthView({
  acc,
  days,
  ym,
  today,
  selected,
  onSelect,
  notedDays,
  consistency,
  onMonthStep,
}: MonthViewProps) {
  const prefix = currencySymbol(acc);
  const isProp = acc.type === 'prop';
  const entries = useMemo(() => monthEntries(ym, days), [ym, days]);
  const weekend = showsWeekend(entries);
  const columns = weekend ? 7 : 5;
  const weeks = useMemo(() => monthWeeks(ym), [ym]);
  const fig = monthFigures(entries, acc.breakeven_threshold_usd);
  const inMonth = monthPrefix(ym);
  const gridRef = useRef<HTMLDivElement>(null);

  // One day cell takes part in tab order: the selected one, else today, else the 1st.
  const focusKey = [selected, today, `${inMonth}01`].find(
    (k) => k && k.startsWith(inMonth) && (weekend || isWeekday(k)),
  );
  const tabKey = focusKey ?? weeks.flat().find((k) => k.startsWith(inMonth) && isWeekday(k));

  function onGridKey(event: KeyboardEvent<HTMLDivElement>) {
    const from = (event.target as HTMLElement).closest<HTMLElement>('[data-day]')?.dataset.day;
    if (!from) return;
    let next = moveDay(from, event.key, columns);
    if (!next) return;
    event.preventDefault();
    // Hidden weekend columns are stepped over in the direction of travel.
    const step = event.key === 'ArrowLeft' ? -1 : 1;
    while (!weekend && !isWeekday(next)) next = moveDay(next, step < 0 ? 'ArrowLeft' : 'ArrowRight', columns)!;
    if (!next.startsWith(inMonth)) {
      onMonthStep?.(next < inMonth ? -1 : 1);
      pendingFocus.current = next;
      return;
    }
    focusDay(next);
  }
  const pendingFocus = useRef<string | null>(null);
  function focusDay(key: string) {
    gridRef.current?.querySelector<HTMLElement>(`[data-day="${key}"]`)?.focus();
  }
  useEffect(() => {
    const key = pendingFocus.current;
    if (key && key.startsWith(inMonth)) {
      pendingFocus.current = null;
      focusDay(key);
    }
  }, [inMonth]);

  const template = `repeat(${columns}, minmax(0, 1fr)) minmax(150px, 0.9fr)`;
  const bestStar = isProp && consistency.bestDayKey;
  const pctOfProfit = (pnl: number) => `${formatPct((pnl / consistency.totalProfit) * 100, 1)} of total profit`;
  const tdays = entries.length;
  const consistencyOn = isProp && acc.best_day_pct != null;

  return (
    <div data-tour="calendar-month" className="flex flex-col gap-3">
      <div data-tour="calendar-stats" className="grid grid-cols-2 md:grid-cols-3 xl:grid-cols-6 gap-3">
        <CalendarStatTile
          label="Month net P&L"
          right={
            <span
              className={classNames(
                'font-label-data text-label-data',
                fig.net >= 0 ? 'text-secondary' : 'text-tertiary-container',
              )}
            >
              {formatPct(acc.starting_balance ? (fig.net / acc.starting_balance) * 100 : null, 2)}
            </span>
          }
          value={signed(fig.net, prefix)}
          valueClass={fig.net >= 0 ? 'text-secondary' : 'text-tertiary-container'}
          sub={`${fig.trades} trades · ${tdays} trading days`}
        />
        <CalendarStatTile
          label="Trading days"
          right={
            tdays > 0 ? (
              <span className="font-label-data text-label-data text-secondary">{`${formatPct((fig.green / tdays) * 100, 0)} win`}</span>
            ) : undefined
          }
          value={`${fig.green}W / ${fig.red}L`}
          bar={
            tdays > 0 ? (
              <div className="flex h-1 w-full overflow-hidden" aria-hidden="true">
                <div className="bg-secondary" style={{ width: `${(fig.green / tdays) * 100}%` }} />
                <div className="bg-outline" style={{ width: `${(fig.breakeven / tdays) * 100}%` }} />
                <div className="bg-tertiary-container" style={{ width: `${(fig.red / tdays) * 100}%` }} />
              </div>
            ) : undefined
          }
          sub={`${plural(fig.breakeven, 'breakeven day')}`}
        />
        <CalendarStatTile
          label="Best day"
          right={<Icon name="star" fill className="text-primary" />}
          value={fig.best ? signed(fig.best.pnl, prefix) : '—'}
          valueClass={fig.best ? 'text-secondary' : undefined}
          sub={
            fig.best
              ? `${formatDayLabel(fig.best.day)}${isProp && consistency.totalProfit > 0 ? ` · ${pctOfProfit(fig.best.pnl)}` : ''}`
              : 'No winning day'
          }
        />
        <CalendarStatTile
          label="Worst day"
          right={<Icon name="arrow_downward" className="text-tertiary-container" />}
          value={fig.worst ? formatMoney(fig.worst.pnl, { prefix }) : '—'}
          valueClass={fig.worst ? 'text-tertiary-container' : undefined}
          sub={fig.worst ? formatDayLabel(fig.worst.day) : 'No losing day'}
        />
        <CalendarStatTile
          label="Avg per trading day"
          value={tdays ? signed(fig.net / tdays, prefix) : '—'}
          sub={plural(fig.ruleBreakDays, 'day') + ' with a rule break'}
        />
        {consistencyOn ? (
          <CalendarStatTile
            label="Best-day consistency"
            right={
              consistency.bestDayPctOfTotal == null ? (
                <span className="text-outline">—</span>
              ) : consistency.ok ? (
                <span className="font-label-data text-label-data text-secondary">PASS</span>
              ) : (
                <span className="font-label-data text-label-data text-tertiary-container">OVER</span>
              )
            }
            value={formatPct(consistency.bestDayPctOfTotal, 1)}
            suffix={`/ ${acc.best_day_pct}% max`}
            sub={
              <ProgressBar
                value={
                  consistency.bestDayPctOfTotal == null
                    ? 0
                    : consistency.bestDayPctOfTotal / Math.max(acc.best_day_pct!, consistency.bestDayPctOfTotal)
                }
                tone={consistency.ok ? 'bg-primary' : 'bg-tertiary-container'}
                h="h-1.5"
              />
            }
          />
        ) : (
          <CalendarStatTile label="Account" value={acc.type.toUpperCase()} sub={acc.name} />
        )}
      </div>

      <div className="panel overflow-x-auto">
        <div
          ref={gridRef}
          role="grid"
          aria-label="Month of trading days"
          onKeyDown={onGridKey}
          className="grid gap-1 min-w-[720px]"
          style={{ gridTemplateColumns: template }}
        >
          <div role="row" className="contents">
            {WEEKDAY_HEADERS.slice(0, columns).map((h) => (
              <div key={h} role="columnheader" className="eyebrow text-center py-1">
                {h}
              </div>
            ))}
            <div role="columnheader" className="eyebrow text-center py-1 text-primary font-bold">
              WEEK TOTAL
            </div>
          </div>
          {/*
            Rows and cells are keyed by their place in the grid, not by date: a month change
            rewrites the texts and colours of the same elements instead of building a new grid.
          */}
          {weeks.map((row, wi) => {
            const wt = weekTotal(row, ym, days, today, fig.net);
            return (
              <div role="row" key={wi} className="contents">
                {row.slice(0, columns).map((key, ci) => {
                  if (!key.startsWith(inMonth)) {
                    return (
                      <div role="gridcell" key={ci} className="min-h-[92px] p-2 opacity-30" aria-hidden="true">
                        <span className="font-label-data text-label-data">{key.slice(8)}</span>
                      </div>
                    );
                  }
                  const entry = days.get(key);
                  const star = bestStar === key && (entry?.pnl ?? 0) > 0;
                  return (
                    <DayCell
                      key={ci}
                      day={key}
                      entry={entry}
                      isToday={key === today}
                      isSel={key === selected}
                      future={key > today}
                      tabbable={key === tabKey}
                      star={star}
                      noted={notedDays.has(key)}
                      heat={entry ? monthHeatColour(entry.pnl, fig.max) : undefined}
                      prefix={prefix}
                      share={star && entry && consistency.totalProfit > 0 ? pctOfProfit(entry.pnl) : null}
                      ok={consistency.ok}
                      onSelect={onSelect}
                    />
                  );
                })}
                <div role="gridcell" className="min-h-[92px] p-2 flex flex-col gap-1 bg-black/30" data-week={wi + 1}>
                  <div className="flex items-center justify-between gap-1">
                    <span className="font-label-micro text-label-micro text-outline">W{wi + 1} NET</span>
                    <span className="font-label-micro text-label-micro text-primary">{plural(wt.trades, 'trade')}</span>
                  </div>
                  <span
                    className={classNames(
                      'font-label-data text-[15px] font-bold',
                      wt.net > 0 ? 'text-secondary' : wt.net < 0 ? 'text-tertiary-container' : 'text-outline',
                    )}
                  >
                    {wt.trades ? signed(wt.net, prefix) : formatMoney(0, { prefix })}
                  </span>
                  <span className="font-label-micro text-label-micro text-outline">{formatR(wt.r)} cumulative</span>
                  {wt.pending ? (
                    <span className="font-label-micro text-label-micro text-outline">Pending</span>
                  ) : wt.shareOfMonth != null ? (
                    <span className="font-label-micro text-label-micro text-outline">
                      {formatPct(wt.shareOfMonth, 1)} of mo.
                    </span>
                  ) : null}
                </div>
              </div>
            );
          })}
        </div>
        <div className="flex flex-wrap items-center justify-between gap-3 mt-3 font-label-micro text-label-micro text-outline">
          <div className="flex items-center gap-2">
            <span>HEATMAP SCALE:</span>
            {[-1, -0.25, 0, 0.25, 1].map((v) => (
              <span key={v} className="flex items-center gap-1">
                <span
                  className="inline-block w-4 h-3"
                  style={{ background: v === 0 ? '#16161d' : monthHeatColour(v, 1) }}
                  aria-hidden="true"
                />
                {v === 0 ? 'BE' : signed(v * fig.max, prefix)}
              </span>
            ))}
          </div>
          <div className="flex items-center gap-3">
            {consistencyOn && (
              <span className="flex items-center gap-1">
                <Icon name="star" fill size={13} className="text-primary" />
                Best day (≤{acc.best_day_pct}% of{' '}
                {acc.consistency_basis === 'profit_target' ? 'profit target' : 'total profit'})
              </span>
            )}
            <span className="flex items-center gap-1">
              <Icon name="warning" size={13} className="text-tertiary-container" />
              Rule break
            </span>
            <span className="flex items-center gap-1">
              <Icon name="sticky_note_2" size={13} />
              Daily note
            </span>
          </div>
        </div>
      </div>
    </div>
  );
});

interface DayCellProps {
  day: string;
  entry: DaySummary<Trade> | undefined;
  isToday: boolean;
  isSel: boolean;
  /** After today: an empty day is upcoming. */
  future: boolean;
  tabbable: boolean;
  /** The consistency's best day, in profit. */
  star: boolean;
  noted: boolean;
  heat: string | undefined;
  prefix: string;
  /** The day's share of total profit, shown on the star day. */
  share: string | null;
  ok: boolean;
  onSelect: (day: string) => void;
}

/**
 * A day of the shown month: a button that selects the day, drawn with its results. It has no
 * colour transition: the same button shows another day after a month change, and fading every
 * cell's heat into the next month's would redraw the whole grid for frames after the change.
 */
const DayCell = memo(function DayCell({
  day,
  entry,
  isToday,
  isSel,
  future,
  tabbable,
  star,
  noted,
  heat,
  prefix,
  share,
  ok,
  onSelect,
}: DayCellProps) {
  const breach = entry?.trades.some((t) => t.followed_rules === false) ?? false;
  const pnl = entry?.pnl ?? 0;
  const label = [
    formatDayLabel(day, LONG_DAY),
    entry ? signed(entry.pnl, prefix) : null,
    entry ? plural(entry.count, 'trade') : null,
    breach ? 'rule break' : null,
    noted ? 'daily note' : null,
  ]
    .filter(Boolean)
    .join(' · ');
  return (
    // The cell, not the button, is the grid's item: with the buttons themselves as items,
    // WebKit took twice as long to lay out the grid after a month change.
    <div role="gridcell">
      <button
        type="button"
        data-day={day}
        aria-pressed={isSel}
        tabIndex={tabbable ? 0 : -1}
        onClick={() => onSelect(day)}
        className={classNames(
          'w-full h-full min-h-[92px] p-2 text-left flex flex-col gap-1 bg-surface-container-low focus-visible:outline focus-visible:outline-2 focus-visible:outline-primary',
          isSel
            ? 'border border-primary ring-2 ring-primary/40'
            : isToday
              ? 'border border-secondary'
              : 'border border-transparent',
        )}
        style={heat === undefined ? undefined : { background: heat }}
      >
        {/* Named by its full day line; what the cell draws is the same told in short. */}
        <span className="sr-only">{label}</span>
        <span aria-hidden="true" className="contents">
          <div className="flex items-center gap-1">
            <span className={classNames('font-label-data text-label-data font-bold', isToday && 'text-secondary')}>
              {day.slice(8)}
            </span>
            {star && <Icon name="star" fill size={13} className="text-primary" />}
            {noted && <Icon name="sticky_note_2" size={13} className="text-outline" />}
            <span className="ml-auto">
              {isToday ? (
                <span className="chip px-1 text-[10px] bg-secondary/10 text-secondary">TODAY</span>
              ) : breach ? (
                <span className="chip px-1 text-[10px] bg-tertiary-container/15 text-tertiary">
                  <Icon name="warning" size={11} /> BREACH
                </span>
              ) : entry ? (
                <span
                  className={classNames(
                    'chip px-1 text-[10px]',
                    pnl >= 0 ? 'bg-secondary/10 text-secondary' : 'bg-tertiary-container/15 text-tertiary',
                  )}
                >
                  {plural(entry.count, 'trade')}
                </span>
              ) : null}
            </span>
          </div>
          {entry ? (
            <>
              <span
                className={classNames(
                  'font-label-data text-[15px] font-bold',
                  pnl > 0 ? 'text-secondary' : pnl < 0 ? 'text-tertiary-container' : 'text-on-surface',
                )}
              >
                {signed(entry.pnl, prefix)}
              </span>
              <span className="font-label-micro text-label-micro text-outline">
                {formatR(sumR(entry.trades))} · {entry.wins}W - {entry.losses}L
                {entry.breakevens > 0 ? ` - ${entry.breakevens}BE` : ''}
              </span>
              {share && (
                <span
                  className={classNames(
                    'chip px-1 text-[10px] self-start',
                    ok ? 'bg-primary/10 text-primary' : 'bg-tertiary-container/15 text-tertiary',
                  )}
                >
                  <Icon name="star" fill size={10} /> {share}
                </span>
              )}
            </>
          ) : (
            <span className="font-label-micro text-label-micro text-outline mt-auto">
              {future ? 'Upcoming' : isWeekday(day) ? 'No trades' : 'Weekend'}
            </span>
          )}
        </span>
      </button>
    </div>
  );
});

function isWeekday(key: string): boolean {
  const w = weekdayOf(key);
  return w !== 0 && w !== 6;
}
