'use client';
// The trades page's search box, its buttons and the filter row.
//
// Every control is drawn again only when its own value changes: React writes an input's `type`
// again each time it draws it, and WebKit rebuilds the field for that.
import { memo, useCallback, useState } from 'react';
import { useUiActions } from '@/frame/UiProvider';
import { Icon, Segmented } from '@/kit';
import { classNames } from '@/kit/format';
import { SearchBox } from './SearchBox';
import { filtersChanged, plural, rangePreset, type RangePreset, type TradeFilters } from './tradeFilters';

type FilterPatch = Partial<TradeFilters>;
type Options = ReadonlyArray<readonly [string, string]>;

export interface TradeFilterPanelProps {
  filters: TradeFilters;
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
  accountOptions,
  instrumentOptions,
  waiting,
  onFilter,
  onReset,
}: TradeFilterPanelProps) {
  // Bumped when the search is emptied (its clear button, "Reset filters"): the box starts afresh.
  const [cleared, setCleared] = useState(0);
  const clearSearch = useCallback(() => {
    setCleared((n) => n + 1);
    onFilter({ q: '' });
  }, [onFilter]);

  return (
    <div className="panel flex flex-col gap-space-md">
      {/* Search row */}
      <div className="flex flex-wrap items-center gap-space-md">
        <div className="flex items-center gap-2 flex-1 min-w-[16rem] relative">
          <Icon name="search" size={18} className="text-outline absolute left-2 pointer-events-none" />
          <SearchBox key={cleared} onFilter={onFilter} onClear={clearSearch} />
        </div>
        <PageButtons />
      </div>

      {waiting > 0 && filters.rules !== 'needs' && (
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
        {(
          [
            ['Account', 'account', accountOptions],
            ['Pair', 'instrument', instrumentOptions],
            ['Outcome', 'outcome', OUTCOME_OPTIONS],
            ['Session', 'session', SESSION_OPTIONS],
            ['Rules', 'rules', RULES_OPTIONS],
          ] as const
        ).map(([label, field, options]) => (
          <FilterSelect
            key={field}
            label={label}
            field={field}
            value={filters[field]}
            onFilter={onFilter}
            options={options}
          />
        ))}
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
        {filtersChanged(filters) && (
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
