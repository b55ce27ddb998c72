'use client';
import { useEffect, useMemo, useRef, useState } from 'react';
import { summarizeTrades, type LibraryEntry, type Trade } from '../../domain';
import { EmptyState, Icon, classNames, formatDayLabel } from '../../kit';
import { useToast } from '../../frame';
import { useTourAutoStart } from '../../frame/tours/TourProvider';
import { useData } from '../../storage/DataProvider';
import { errorMessage } from '../../storage/errors';
import { CuratedResources } from './CuratedResources';
import { EntryEditor } from './EntryEditor';
import {
  excerpt,
  nextSortOrder,
  sortedCategories,
  topTags,
  visibleEntries,
  type CategorySelection,
} from './libraryModel';
import type { IconName } from '@/kit/iconNames';
import { useJournalActions } from '@/frame/journalActions';

const SHORT_DAY: Intl.DateTimeFormatOptions = { day: '2-digit', month: 'short' };

/** Win rate of the closed trades linked to each entry, for entries with any. */
export function useEntryWinRates(): Map<string, { wr: number; n: number }> {
  const { data } = useData();
  return useMemo(() => {
    const tradesById = new Map(data.trades.map((t) => [t.id, t]));
    const byEntry = new Map<string, Trade[]>();
    for (const link of data.tradeLinks) {
      const trade = tradesById.get(link.trade_id);
      if (!trade) continue;
      const list = byEntry.get(link.entry_id) ?? [];
      list.push(trade);
      byEntry.set(link.entry_id, list);
    }
    const out = new Map<string, { wr: number; n: number }>();
    for (const [id, trades] of byEntry) {
      const s = summarizeTrades(trades);
      if (s.total > 0) out.set(id, { wr: (s.winRate ?? 0) * 100, n: s.total });
    }
    return out;
  }, [data.entries, data.tradeLinks, data.trades]); // eslint-disable-line react-hooks/exhaustive-deps
}

export function LibraryView({ initialEntry }: { initialEntry: string | null }) {
  useTourAutoStart('library');
  const { data } = useData();
  const actions = useJournalActions();
  const toast = useToast();
  const [tab, setTab] = useState<'kb' | 'res'>('kb');
  const [sel, setSel] = useState<CategorySelection>('all');
  const [search, setSearch] = useState('');
  const [tag, setTag] = useState<string | null>(null);
  const [selected, setSelected] = useState<string | null>(initialEntry);
  const winRates = useEntryWinRates();

  useEffect(() => {
    if (initialEntry) {
      setSelected(initialEntry);
      setTab('kb');
    }
  }, [initialEntry]);

  const tags = useMemo(() => topTags(data.entries), [data.entries]);
  const visible = visibleEntries(data.entries, sel, tag, search);
  const categoryName = new Map(data.categories.map((c) => [c.id, c.name]));
  const entry = selected ? (data.entries.find((e) => e.id === selected) ?? null) : null;

  async function capture() {
    const category = sel !== 'all' && sel !== 'pinned' && sel !== 'none' ? sel : null;
    try {
      const created = await actions.createEntry({
        title: 'Untitled entry',
        category_id: category,
        body_md: '# Untitled entry\n\n',
      });
      setSelected(created.id);
    } catch (error) {
      toast(errorMessage(error), 'err');
    }
  }

  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-3">
        <div className="seg" role="tablist" data-tour="library-tabs">
          <button
            type="button"
            role="tab"
            aria-selected={tab === 'kb'}
            className={classNames('seg-btn', tab === 'kb' && 'seg-btn-on')}
            onClick={() => setTab('kb')}
          >
            <Icon name="menu_book" /> Playbook &amp; Knowledge Base{' '}
            <span className="chip px-1 bg-primary/15 text-primary">{data.entries.length}</span>
          </button>
          <button
            type="button"
            role="tab"
            aria-selected={tab === 'res'}
            className={classNames('seg-btn', tab === 'res' && 'seg-btn-on')}
            onClick={() => setTab('res')}
          >
            <Icon name="collections_bookmark" /> Curated Resources{' '}
            <span className="chip px-1 bg-white/10 text-outline">{data.links.length}</span>
          </button>
        </div>
        {tab === 'kb' && (
          <button type="button" className="btn-primary ml-auto" data-tour="library-new" onClick={() => void capture()}>
            <Icon name="add" /> Capture Note
          </button>
        )}
      </div>

      {tab === 'res' ? (
        <CuratedResources />
      ) : (
        <div className="grid gap-3 lg:grid-cols-[220px_340px_minmax(0,1fr)]">
          <CategoryList sel={sel} setSel={setSel} />
          <div className="flex flex-col gap-2">
            <div className="panel flex flex-col gap-2">
              <label className="flex items-center gap-2">
                <Icon name="search" className="text-outline" />
                <input
                  className="field"
                  aria-label="Search entries"
                  placeholder="Search titles, tags, bodies"
                  value={search}
                  onChange={(e) => setSearch(e.target.value)}
                />
              </label>
              <div className="flex flex-wrap gap-1" aria-label="Tags">
                <button
                  type="button"
                  aria-pressed={tag == null}
                  className={classNames(
                    'chip px-2',
                    tag == null ? 'bg-primary text-on-primary' : 'bg-white/5 text-outline',
                  )}
                  onClick={() => setTag(null)}
                >
                  All
                </button>
                {tags.map((t) => (
                  <button
                    key={t}
                    type="button"
                    aria-pressed={tag === t}
                    className={classNames(
                      'chip px-2 normal-case',
                      tag === t ? 'bg-primary text-on-primary' : 'bg-white/5 text-primary',
                    )}
                    onClick={() => setTag(tag === t ? null : t)}
                  >
                    #{t}
                  </button>
                ))}
              </div>
            </div>
            {visible.length === 0 ? (
              data.entries.length ? (
                <EmptyState icon="note_stack" title="No entries match" text="Try another search, tag or category." />
              ) : (
                <EmptyState icon="note_stack" title="Library is empty" text="Capture your first note." />
              )
            ) : (
              <ul className="flex flex-col gap-2" aria-label="Entries">
                {visible.map((e) => (
                  <li key={e.id}>
                    <EntryCard
                      entry={e}
                      category={e.category_id ? (categoryName.get(e.category_id) ?? 'Uncategorized') : 'Uncategorized'}
                      selected={e.id === selected}
                      onSelect={() => setSelected(e.id)}
                      winRate={winRates.get(e.id)}
                    />
                  </li>
                ))}
              </ul>
            )}
          </div>
          {entry ? (
            <EntryEditor key={entry.id} entry={entry} onDeleted={() => setSelected(null)} />
          ) : (
            <EmptyState
              className="min-h-[400px] justify-center"
              icon="description"
              title="Select or capture a note"
              text="Markdown with live preview. Pin entries to the Quick Reference drawer (F1)."
            />
          )}
        </div>
      )}
    </div>
  );
}

function EntryCard({
  entry,
  category,
  selected,
  onSelect,
  winRate,
}: {
  entry: LibraryEntry;
  category: string;
  selected: boolean;
  onSelect: () => void;
  winRate?: { wr: number; n: number };
}) {
  return (
    <button
      type="button"
      onClick={onSelect}
      aria-current={selected ? 'true' : undefined}
      className={classNames(
        'relative w-full text-left p-3 flex flex-col gap-1 bg-surface-container-low hover:bg-surface-container',
        selected && 'bg-black/50 shadow-[inset_3px_0_0_0_#fcee0a]',
      )}
    >
      <div className="flex items-center gap-2">
        <span className="chip px-1.5 bg-white/5 text-outline text-[10px] uppercase">{category}</span>
        <span className="ml-auto font-label-micro text-label-micro text-outline">
          {formatDayLabel(entry.updated_at.slice(0, 10), SHORT_DAY)}
        </span>
      </div>
      <span className="font-bold text-[14px] flex items-center gap-1">
        {entry.pinned && <Icon name="star" fill size={14} className="text-primary" />}
        {entry.title}
      </span>
      <span className="text-[12px] text-outline line-clamp-2">{excerpt(entry.body_md)}</span>
      <div className="flex flex-wrap items-center gap-1">
        {(entry.tags ?? []).slice(0, 4).map((t) => (
          <span key={t} className="text-[11px] text-primary">
            #{t}
          </span>
        ))}
        {winRate && (
          <span
            className="ml-auto chip px-1.5 bg-secondary/10 text-secondary text-[10px]"
            title={`From ${winRate.n} linked closed trades`}
          >
            {winRate.wr.toFixed(1)}% WR · {winRate.n}
          </span>
        )}
      </div>
    </button>
  );
}

export function CategoryList({ sel, setSel }: { sel: CategorySelection; setSel: (s: CategorySelection) => void }) {
  const { data } = useData();
  const actions = useJournalActions();
  const toast = useToast();
  const [adding, setAdding] = useState(false);
  const [name, setName] = useState('');
  const input = useRef<HTMLInputElement>(null);
  const busy = useRef(false);
  const cancelled = useRef(false);
  const categories = useMemo(() => sortedCategories(data.categories), [data.categories]);
  const count = (test: (e: LibraryEntry) => boolean) => data.entries.filter(test).length;
  const uncategorized = count((e) => e.category_id == null);

  useEffect(() => {
    if (adding) input.current?.focus();
  }, [adding]);

  async function submit() {
    if (busy.current) return;
    const trimmed = name.trim();
    if (!trimmed) {
      setAdding(false);
      return;
    }
    busy.current = true;
    try {
      await actions.createCategory(trimmed, nextSortOrder(data.categories));
      setName('');
      setAdding(false);
    } catch (error) {
      toast(errorMessage(error), 'err');
    } finally {
      busy.current = false;
    }
  }

  const row = (value: CategorySelection, label: string, icon: IconName, n: number) => {
    const on = sel === value;
    return (
      <button
        key={value}
        type="button"
        aria-pressed={on}
        onClick={() => setSel(value)}
        className={classNames(
          'w-full flex items-center gap-2 px-2 py-1.5 text-left text-[13px]',
          on ? 'bg-black/50 text-on-surface shadow-[inset_2px_0_0_0_#fcee0a]' : 'text-outline hover:text-on-surface',
        )}
      >
        <Icon name={icon} size={15} />
        <span className="flex-1 truncate">{label}</span>
        <span className={classNames('chip px-1 text-[10px]', on ? 'bg-primary text-on-primary' : 'bg-white/5')}>
          {n}
        </span>
      </button>
    );
  };

  return (
    <nav className="panel flex flex-col gap-1" aria-label="Categories">
      <div className="flex items-center justify-between mb-1">
        <span className="eyebrow">{categories.length} Categories</span>
        <button type="button" className="text-primary text-[12px] flex items-center" onClick={() => setAdding(true)}>
          <Icon name="add" size={14} /> New
        </button>
      </div>
      {adding && (
        <input
          ref={input}
          className="field"
          aria-label="Category name"
          placeholder="Category name"
          value={name}
          onChange={(e) => setName(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              void submit();
            } else if (e.key === 'Escape') {
              e.preventDefault();
              // Escape only closes: the blur that follows must not submit.
              cancelled.current = true;
              setAdding(false);
            }
          }}
          onBlur={() => {
            if (cancelled.current) cancelled.current = false;
            else void submit();
          }}
        />
      )}
      {row('all', 'All entries', 'library_books', data.entries.length)}
      {row(
        'pinned',
        'Pinned (Quick Ref)',
        'push_pin',
        count((e) => e.pinned),
      )}
      <hr className="border-white/5 my-1" />
      {categories.map((c) =>
        row(
          c.id,
          c.name,
          'folder',
          count((e) => e.category_id === c.id),
        ),
      )}
      {uncategorized > 0 && row('none', 'Uncategorized', 'folder_off', uncategorized)}
    </nav>
  );
}
