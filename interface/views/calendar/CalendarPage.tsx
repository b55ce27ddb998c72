'use client';
import { memo, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import {
  consistencyRule,
  dayKey,
  evaluateConsistency,
  mergePriorConsistency,
  priorHistory,
  tradingDayOf,
  zonedParts,
  type Account,
  type Instrument,
} from '../../domain';
import { Icon, SelectInput, classNames, useNow } from '../../kit';
import { NoAccountOnboarding } from '../../frame/NoAccountOnboarding';
import { useTourAutoStart } from '../../frame/tours/TourProvider';
import { useAccountTrades, useData } from '../../storage/DataProvider';
import { useDailyNotes } from '../../storage/journalReads';
import { MONTH_NAMES, dayMapOf, shiftMonth, ymOfKey, type YearMonth } from './calendarModel';
import { DayDossier } from './DayDossier';
import { MonthView } from './MonthView';
import { YearHeatmap } from './YearHeatmap';

/** Today's trading day of the account; an account whose reset cannot be read falls back to the UTC date. */
export function accountToday(acc: Account | null, now: Date): string {
  if (acc) {
    try {
      return tradingDayOf(now, acc.day_reset_time, acc.day_reset_tz);
    } catch {
      // fall through
    }
  }
  return dayKey(zonedParts(now, 'UTC'));
}

export function CalendarPage() {
  const { activeAccount } = useData();
  useTourAutoStart('calendar');
  if (!activeAccount) return <NoAccountOnboarding />;
  return <CalendarView acc={activeAccount} />;
}

function CalendarView({ acc }: { acc: Account }) {
  const { data } = useData();
  // The page has no timer of its own; "today" is read again on every render.
  const now = useNow(60_000);
  const today = accountToday(acc, now);
  const [asset, setAsset] = useState('all');
  const [ym, setYm] = useState<YearMonth>(() => ymOfKey(today));
  const [selected, setSelected] = useState<string | null>(today);
  const [view, setView] = useState<'month' | 'year'>('month');

  const accountTrades = useAccountTrades(acc.id);
  const trades = useMemo(
    () => (asset === 'all' ? accountTrades : accountTrades.filter((t) => t.instrument_id === asset)),
    [accountTrades, asset],
  );
  const days = useMemo(
    () => dayMapOf(trades, acc.day_reset_time, acc.day_reset_tz),
    [trades, acc.day_reset_time, acc.day_reset_tz],
  );
  const consistency = useMemo(() => {
    const rule = consistencyRule(acc);
    // The day map already holds each day's P&L (`dayPnl` of the same trades); it is not summed twice.
    const daily = new Map([...days].map(([day, summary]) => [day, summary.pnl]));
    return mergePriorConsistency(evaluateConsistency(daily, rule, today), priorHistory(acc), rule);
  }, [days, acc, today]);

  // Notes: loaded on mount, after every journal reload, on an account change and after a save.
  const { notes, state: notesState, refresh: refreshNotes } = useDailyNotes(acc.id);

  // A change of account selects that account's today; the shown month stays.
  const lastAccount = useRef(acc.id);
  useEffect(() => {
    if (lastAccount.current !== acc.id) {
      lastAccount.current = acc.id;
      setSelected(today);
    }
  }, [acc.id, today]);

  const notesByDay = useMemo(() => new Map(notes.map((n) => [n.trading_day, n])), [notes]);
  // Kept while the noted days stay the same, so a notes refresh does not redraw the month.
  const notedList = notes
    .filter((n) => (n.pre_session_plan ?? '') !== '' || (n.post_session_review ?? '') !== '')
    .map((n) => n.trading_day)
    .sort()
    .join(' ');
  const notedDays = useMemo(() => new Set(notedList ? notedList.split(' ') : []), [notedList]);
  const openOnDay = useMemo(() => {
    if (!selected) return [];
    return trades.filter((t) => {
      if (t.status !== 'open') return false;
      try {
        return tradingDayOf(t.open_time, acc.day_reset_time, acc.day_reset_tz) === selected;
      } catch {
        return false;
      }
    });
  }, [trades, selected, acc]);

  const stepMonth = useCallback((by: number) => setYm((m) => shiftMonth(m, by)), []);

  function goToday() {
    setYm(ymOfKey(today));
    setSelected(today);
  }

  return (
    <div className="flex flex-col gap-3 stagger">
      <div className="panel flex flex-wrap items-center justify-between gap-3">
        <div className="flex flex-wrap items-center gap-2">
          <button type="button" className="btn-ghost px-2" aria-label="Previous month" onClick={() => stepMonth(-1)}>
            <Icon name="chevron_left" />
          </button>
          <h1 className="font-display text-[22px] font-bold tracking-wider min-w-[200px] text-center">
            {MONTH_NAMES[ym.month - 1]} <span className="text-primary">{ym.year}</span>
          </h1>
          <button type="button" className="btn-ghost px-2" aria-label="Next month" onClick={() => stepMonth(1)}>
            <Icon name="chevron_right" />
          </button>
          <button
            type="button"
            className="chip px-2 py-1 bg-white/5 text-on-surface flex items-center gap-1"
            onClick={goToday}
          >
            <span className="inline-block w-1.5 h-1.5 rounded-full bg-secondary" aria-hidden="true" />
            TODAY
          </button>
          <div className="seg" data-tour="calendar-views" role="tablist" aria-label="Calendar view">
            <button
              type="button"
              role="tab"
              aria-selected={view === 'month'}
              className={classNames('seg-btn', view === 'month' && 'seg-btn-on')}
              onClick={() => setView('month')}
            >
              <Icon name="calendar_month" /> Calendar
            </button>
            <button
              type="button"
              role="tab"
              aria-selected={view === 'year'}
              className={classNames('seg-btn', view === 'year' && 'seg-btn-on')}
              onClick={() => setView('year')}
            >
              <Icon name="grid_view" /> Heatmap
            </button>
          </div>
        </div>
        <AssetFilter
          asset={asset}
          setAsset={setAsset}
          instruments={data.instruments}
          resetTime={acc.day_reset_time}
          resetZone={acc.day_reset_tz}
        />
      </div>

      {view === 'year' ? (
        <YearHeatmap
          acc={acc}
          days={days}
          year={ym.year}
          setYear={(year) => setYm((m) => ({ ...m, year }))}
          today={today}
          onPick={(day) => {
            setYm(ymOfKey(day));
            setSelected(day);
            setView('month');
          }}
        />
      ) : (
        <MonthView
          acc={acc}
          trades={trades}
          days={days}
          ym={ym}
          today={today}
          selected={selected}
          onSelect={setSelected}
          notedDays={notedDays}
          consistency={consistency}
          onMonthStep={stepMonth}
        />
      )}

      {selected ? (
        <DayDossier
          acc={acc}
          day={selected}
          agg={days.get(selected) ?? null}
          openOnDay={openOnDay}
          note={notesByDay.get(selected) ?? null}
          notesState={notesState}
          onRetryNotes={refreshNotes}
          today={today}
          onNotesSaved={refreshNotes}
        />
      ) : (
        <div data-tour="calendar-dossier" className="panel text-outline">
          Click a day to open its dossier.
        </div>
      )}
    </div>
  );
}

/**
 * The instrument filter and the day cut. Kept out of month changes: React writes a select's
 * choice again on every render of it, and the browser answers each write with a restyle.
 */
const AssetFilter = memo(function AssetFilter({
  asset,
  setAsset,
  instruments,
  resetTime,
  resetZone,
}: {
  asset: string;
  setAsset: (asset: string) => void;
  instruments: readonly Instrument[];
  resetTime: string;
  resetZone: string;
}) {
  return (
    <div className="flex flex-wrap items-center gap-3">
      <label className="flex items-center gap-2 font-label-data text-label-data">
        Asset:
        <SelectInput
          className="w-auto"
          value={asset}
          options={instruments.map((i) => [i.id, i.symbol])}
          onChange={setAsset}
        >
          <option value="all">All instruments</option>
        </SelectInput>
      </label>
      <span className="eyebrow">
        Days cut at {resetTime} {resetZone}
      </span>
    </div>
  );
});
