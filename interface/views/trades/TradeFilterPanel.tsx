'use client';
// The trades page's search box, its buttons and the filter row.
//
// Every control is drawn again only when its own value changes: React writes an input's `type`
// again each time it draws it, and WebKit rebuilds the field for that.
import { memo, useEffect, useRef, useState } from 'react';
import { useUiActions } from '@/frame/UiProvider';
import { Icon, Segmented } from '@/frame/kit';
import { classNames } from '@/frame/format';
import { filtersChanged, plural, rangePreset, type RangePreset, type TradeFilters } from './tradeFilters';

type FilterPatch = Partial<TradeFilters>;
type Options = ReadonlyArray<readonly [string, string]>;

export interface TradeFilterPanelProps {
  filters: TradeFilters;
  /** What the list shows now (it follows `filters` after a frame). */
  shownFilters: TradeFilters;
  accountOptions: Options;
  instrumentOptions: Options;
  /** Imported trades of the shown account still waiting for their log. */
  waiting: number;
  onFilter: (patch: FilterPatch) => void;
  onReset: () => void;
}

interface FilterSelectProps {
  label: string;
  field: keyof TradeFilters;
  value: string;
  onFilter: (patch: FilterPatch) => void;
  options: Options;
}

const FilterSelect = memo(function FilterSelect({ label, field, value, onFilter, options }: FilterSelectProps) {
  return (
    <label className="flex items-center gap-1 h-8 px-2 bg-black/40 shadow-[inset_0_0_0_1px_#2a2a35] cut-sm">
      <span className="eyebrow">{label}:</span>
      <select
        aria-label={label}
        className="bg-transparent border-0 font-mono text-[12px] text-on-surface focus:outline-none focus-visible:outline focus-visible:outline-1 focus-visible:outline-primary max-w-[11rem]"
        value={value}
        onChange={(e) => onFilter({ [field]: e.target.value })}
      >
        {options.map(([v, text]) => (
          <option key={v} value={v}>
            {text}
          </option>
        ))}
      </select>
    </label>
  );
});

const OUTCOME_OPTIONS: Options = [
  ['all', 'All'],
  ['win', 'Wins'],
  ['loss', 'Losses'],
  ['breakeven', 'Breakeven'],
  ['open', 'Open'],
];
const SESSION_OPTIONS: Options = [
  ['all', 'All'],
  ['Asia', 'Asia'],
  ['London', 'London'],
  ['NY', 'New York'],
  ['other', 'Other'],
];
const RULES_OPTIONS: Options = [
  ['all', 'All'],
  ['followed', 'Followed'],
  ['broken', 'Broken'],
  ['needs', 'Needs log'],
];
const RANGE_OPTIONS = [
  { value: '7D' as RangePreset, label: '7D' },
  { value: '30D' as RangePreset, label: '30D' },
  { value: 'MTD' as RangePreset, label: 'MTD' },
  { value: 'ALL' as RangePreset, label: 'ALL' },
];

// An empty date box shows its format (or, in some engines, today's date) as a placeholder: drawn
// dim, so that only a date the trader set reads as an active filter.
const dateInputClass = (value: string) =>
  classNames(
    'bg-transparent font-mono text-[12px] [color-scheme:dark] focus:outline-none focus-visible:outline focus-visible:outline-1 focus-visible:outline-primary',
    value ? 'text-on-surface' : 'text-outline',
  );

const DateFilter = memo(function DateFilter({
  label,
  field,
  value,
  onFilter,
}: {
  label: string;
  field: 'from' | 'to';
  value: string;
  onFilter: (patch: FilterPatch) => void;
}) {
  return (
    <input
      type="date"
      aria-label={label}
      className={dateInputClass(value)}
      value={value}
      onChange={(e) => onFilter({ [field]: e.target.value })}
    />
  );
});

/**
 * The search box keeps its own text: typing draws the box alone. A search cleared from outside
 * (its clear button, "Reset filters") starts a fresh box. It listens to the native input event
 * and keeps it to itself: React answers each change event by writing the field's `type` again,
 * which WebKit takes for a new field, tens of milliseconds for each letter typed here.
 */
const SearchBox = memo(function SearchBox({
  cleared,
  onFilter,
}: {
  cleared: number;
  onFilter: (patch: FilterPatch) => void;
}) {
  const box = useRef<HTMLInputElement>(null);
  useEffect(() => {
    const input = box.current;
    if (!input) return;
    // Kept from React's own listener, which would write the field's type again after each key.
    const typed = (event: Event) => {
      event.stopPropagation();
      if (event.type === 'input') onFilter({ q: input.value });
    };
    input.addEventListener('input', typed);
    input.addEventListener('change', typed);
    return () => {
      input.removeEventListener('input', typed);
      input.removeEventListener('change', typed);
    };
  }, [onFilter, cleared]);
  return (
    <input
      key={cleared}
      ref={box}
      type="search"
      className="field pl-8 pr-8"
      aria-label="Search trades"
      placeholder="Search entry reasons, reflections, notes, mistake tags..."
      defaultValue=""
    />
  );
});

const PageButtons = memo(function PageButtons() {
  const { openDialog } = useUiActions();
  return (
    <>
      <button type="button" className="btn-ghost" data-tour="log-past" onClick={() => openDialog('logPast')}>
        <Icon name="history" size={16} />
        Log past trade
      </button>
      <button type="button" className="btn-ghost" data-tour="import-csv" onClick={() => openDialog('importTrades')}>
        <Icon name="upload_file" size={16} />
        Import CSV
      </button>
    </>
  );
});

export function TradeFilterPanel({
  filters,
  shownFilters,
  accountOptions,
  instrumentOptions,
  waiting,
  onFilter,
  onReset,
}: TradeFilterPanelProps) {
  // Bumped when the search is emptied from outside the box, which then starts afresh.
  const [cleared, setCleared] = useState(0);
  const clearSearch = () => {
    setCleared((n) => n + 1);
    onFilter({ q: '' });
  };

  return (
    <div className="panel flex flex-col gap-space-md">
      {/* Search row */}
      <div className="flex flex-wrap items-center gap-space-md">
        <div className="flex items-center gap-2 flex-1 min-w-[16rem] relative">
          <Icon name="search" size={18} className="text-outline absolute left-2 pointer-events-none" />
          <SearchBox cleared={cleared} onFilter={onFilter} />
          {filters.q && (
            <button
              type="button"
              className="absolute right-2 text-outline hover:text-on-surface"
              aria-label="Clear search"
              title="Clear search"
              onClick={clearSearch}
            >
              <Icon name="close" size={16} />
            </button>
          )}
        </div>
        <PageButtons />
      </div>

      {waiting > 0 && shownFilters.rules !== 'needs' && (
        <button
          type="button"
          className="chip self-start px-space-md py-1 bg-warn/10 text-warn shadow-[inset_0_0_0_1px_rgba(255,157,0,.45)] hover:bg-warn/20"
          onClick={() => onFilter({ rules: 'needs' })}
        >
          <Icon name="edit_note" size={16} />
          {`${plural(waiting, 'imported trade')} waiting for a log: show them`}
        </button>
      )}

      {/* Filter row */}
      <div className="flex flex-wrap items-center gap-space-sm" data-tour="trades-filters">
        <FilterSelect
          label="Account"
          field="account"
          value={filters.account}
          onFilter={onFilter}
          options={accountOptions}
        />
        <FilterSelect
          label="Pair"
          field="instrument"
          value={filters.instrument}
          onFilter={onFilter}
          options={instrumentOptions}
        />
        <FilterSelect
          label="Outcome"
          field="outcome"
          value={filters.outcome}
          onFilter={onFilter}
          options={OUTCOME_OPTIONS}
        />
        <FilterSelect
          label="Session"
          field="session"
          value={filters.session}
          onFilter={onFilter}
          options={SESSION_OPTIONS}
        />
        <FilterSelect label="Rules" field="rules" value={filters.rules} onFilter={onFilter} options={RULES_OPTIONS} />
        <div className="flex items-center gap-1 h-8 px-2 bg-black/40 shadow-[inset_0_0_0_1px_#2a2a35] cut-sm">
          <Icon name="date_range" size={16} className="text-outline" />
          <DateFilter label="From date" field="from" value={filters.from} onFilter={onFilter} />
          <span className="text-outline">-</span>
          <DateFilter label="To date" field="to" value={filters.to} onFilter={onFilter} />
        </div>
        <Segmented<RangePreset | null>
          options={RANGE_OPTIONS}
          value={null}
          onChange={(preset) => preset && onFilter(rangePreset(preset, new Date()))}
        />
        {filtersChanged(shownFilters) && (
          <button
            type="button"
            className="font-mono text-[11px] text-primary underline underline-offset-2 hover:text-on-surface"
            onClick={() => {
              if (filters.q) setCleared((n) => n + 1);
              onReset();
            }}
          >
            Reset filters
          </button>
        )}
      </div>
    </div>
  );
}
