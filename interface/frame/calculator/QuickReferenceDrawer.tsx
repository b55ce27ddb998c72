'use client';
// The F1 drawer: pinned library entries by tab with a filter, and three fixed panels
// (pre-trade checklist card, lot sizes per instrument, today's session windows).
import Link from 'next/link';
import { lazy, Suspense, useEffect, useRef, useState, type ReactNode } from 'react';
import {
  currentAndNextSession,
  displayTz,
  pad2,
  roundCents,
  sessionWindowToday,
  tzLabel,
  type LibraryEntry,
  type QrTab,
} from '../../domain';
import { useData } from '../../storage/DataProvider';
import { afterJournalShown } from '../../storage/timeline';
import { useFocusTrap } from '../../kit/focusTrap';
import { classNames, currencySymbol, formatMoney } from '../../kit/format';
import { useKeydown, useNow } from '../../kit/hooks';
import { Icon } from '../../kit/Icon';
import { EscapeCloseButton } from '../../kit/Modal';
import { sessionName } from '../trade/parts';
import { useUi } from '../UiProvider';
import { riskMathRows } from './calculatorMath';
import type { IconName } from '../../kit/iconNames';

// The Markdown reader is a large part of the page's code and only the open drawer uses
// it: it loads apart, once the journal is painted, so the first view does not wait for it.
const loadMarkdownView = () => import('../MarkdownView');
const MarkdownView = lazy(() => loadMarkdownView().then((m) => ({ default: m.MarkdownView })));

export const QUICK_REFERENCE_TABS: { id: QrTab; label: string; icon: IconName }[] = [
  { id: 'quillary', label: 'My Quillary', icon: 'push_pin' },
  { id: 'checklists', label: 'Checklists', icon: 'checklist' },
  { id: 'risk_math', label: 'Risk Math', icon: 'calculate' },
  { id: 'killzones', label: 'Killzones', icon: 'schedule' },
];

export const QUICK_CHECKLIST = [
  'H1 bias set (bull / bear / range)',
  'Inside my session window',
  'Liquidity sweep happened',
  'BOS confirmed',
  'FVG present',
  'Reason for entry written before clicking Open',
];

/** Whether an entry matches the drawer's filter (title, body and tags, without regard to case). */
export function entryMatches(entry: Pick<LibraryEntry, 'title' | 'body_md' | 'tags'>, filter: string): boolean {
  const wanted = filter.trim().toLowerCase();
  if (wanted === '') return true;
  return `${entry.title} ${entry.body_md} ${(entry.tags ?? []).join(' ')}`.toLowerCase().includes(wanted);
}

export function ReferenceSection({
  n,
  title,
  tone = 'border-primary-container',
  right,
  children,
}: {
  n: string;
  title: string;
  tone?: string;
  right?: ReactNode;
  children?: ReactNode;
}) {
  return (
    <section className="flex flex-col gap-2">
      <div className={classNames('flex items-center justify-between border-l-2 pl-2', tone)}>
        <span className="font-label-data text-label-data uppercase">
          {n} // {title}
        </span>
        {right && <span className="font-label-micro text-label-micro text-outline">{right}</span>}
      </div>
      {children}
    </section>
  );
}

export function RiskMathPanel() {
  const { data, activeAccount } = useData();
  if (!activeAccount)
    return <p className="font-label-data text-label-data text-outline">Create an account to see its risk math.</p>;
  const prefix = currencySymbol(activeAccount);
  const risk = activeAccount.risk_per_trade_usd;
  const money = (value: number, sign = false) => formatMoney(value, { prefix, sign });
  return (
    <div className="flex flex-col gap-4">
      <ReferenceSection n="01" title="Lot sizing formula" right={activeAccount.name}>
        <div className="font-mono text-[12px] bg-black/40 p-2 flex flex-col gap-1">
          <span>lots = risk $ ÷ (stop distance × $ per unit per lot)</span>
          <span>
            → always <b>rounded down</b> to the lot step
          </span>
          <span>
            risk $ = <b className="text-primary">{money(risk)}</b> (account setting, not % of equity)
          </span>
        </div>
      </ReferenceSection>
      {data.instruments.map((instrument, i) => (
        <ReferenceSection
          key={instrument.id}
          n={pad2(i + 2)}
          title={`${instrument.symbol} at ${money(risk)} risk`}
          tone="border-secondary"
          right={
            instrument.distance_unit === 'usd'
              ? `$${instrument.value_per_unit_per_lot} per $1 per lot`
              : `$${roundCents(instrument.value_per_unit_per_lot * instrument.pip_size)} per pip per lot`
          }
        >
          <table className="w-full font-label-data text-label-data">
            <thead>
              <tr className="text-outline text-left">
                <th>Stop</th>
                <th>Lots</th>
                <th>Actual risk</th>
                <th>2R target</th>
              </tr>
            </thead>
            <tbody>
              {riskMathRows(instrument, risk).map((row) => (
                <tr key={row.stop}>
                  <td>{row.stop}</td>
                  <td className={row.lots > 0 ? 'text-primary' : 'text-error'}>
                    {row.lots > 0 ? row.lots.toFixed(2) : 'skip'}
                  </td>
                  <td>{money(row.actualRisk)}</td>
                  <td className="text-secondary">{money(row.reward, true)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </ReferenceSection>
      ))}
    </div>
  );
}

export function KillzonesPanel() {
  const { data } = useData();
  const now = useNow(30_000);
  const windows = data.settings.session_windows ?? [];
  const current = currentAndNextSession(now, windows, displayTz).current;
  return (
    <ReferenceSection
      n="01"
      title={`Session windows today (${tzLabel(displayTz)} time)`}
      right="DST handled per market"
    >
      {windows.map((w, i) => {
        const hours = sessionWindowToday(w, now, displayTz);
        const live = current?.name === w.name;
        const off = w.enabled === false;
        return (
          <div
            key={`${w.name}-${i}`}
            className={classNames(
              'flex items-center gap-2 p-2',
              live ? 'bg-secondary-container/15' : 'bg-surface-container-lowest',
              off && 'opacity-40',
            )}
          >
            <span
              className={classNames('w-2 h-2 rounded-full', live ? 'bg-secondary animate-pulse' : 'bg-outline')}
              aria-hidden="true"
            />
            <span className="font-bold">{sessionName(w.name)}</span>
            {live && (
              <span className="chip px-1 bg-secondary/15 text-secondary font-label-micro text-label-micro">NOW</span>
            )}
            {off && <span className="chip px-1 bg-white/5 text-outline font-label-micro text-label-micro">OFF</span>}
            <span className="ml-auto text-right">
              <span className="block font-metric-display text-metric-display">
                {hours.start} - {hours.end}
              </span>
              <span className="block font-label-micro text-label-micro text-outline">
                {w.start}-{w.end} {w.tz}
              </span>
            </span>
          </div>
        );
      })}
    </ReferenceSection>
  );
}

export function QuickReferenceDrawer() {
  const { quickRef, setQuickRef } = useUi();
  const { data } = useData();
  const [tab, setTab] = useState<QrTab>('quillary');
  const [filter, setFilter] = useState('');
  // The pinned entries' markdown is drawn from the first opening on: a closed drawer
  // shows none of it, and the journal's first view need not wait for it.
  const [opened, setOpened] = useState(quickRef);
  if (quickRef && !opened) setOpened(true);
  useEffect(() => {
    afterJournalShown()
      .then(loadMarkdownView)
      .catch(() => {}); // opening the drawer loads it then
  }, []);
  // While open the drawer holds keyboard focus above the dialogs; closing gives it back.
  const drawer = useRef<HTMLElement>(null);
  useFocusTrap(drawer, { active: quickRef });

  useKeydown((event) => {
    if (!quickRef || event.key !== 'Escape') return;
    event.preventDefault();
    // The drawer takes this Escape alone: no dialog beneath it may close as well.
    event.stopImmediatePropagation();
    setQuickRef(false);
  });

  const pinned = data.entries.filter((e) => e.pinned);
  const shown = pinned.filter((e) => e.qr_tab === tab && entryMatches(e, filter));
  const categories = new Map(data.categories.map((c) => [c.id, c.name]));
  const filtering = filter.trim() !== '';
  const close = () => setQuickRef(false);

  return (
    <aside
      ref={drawer}
      aria-label="Quick Reference"
      aria-hidden={!quickRef}
      data-drawer-open={quickRef ? 'true' : 'false'}
      inert={!quickRef ? true : undefined}
      className={classNames(
        'fixed top-14 right-0 bottom-0 z-[60] w-[640px] max-w-[calc(100vw-220px)] flex flex-col bg-[#0b0b10]/95 backdrop-blur-xl no-blur:bg-[#0b0b10] border-l border-primary/30 shadow-[-20px_0_60px_rgba(0,0,0,0.7)] transition-transform duration-300 ease-[cubic-bezier(0.2,0.8,0.2,1)]',
        quickRef ? 'translate-x-0' : 'translate-x-full pointer-events-none',
      )}
    >
      <div className="absolute left-0 top-0 w-[2px] h-40 bg-primary shadow-glow-y" aria-hidden="true" />
      <div className="flex items-center justify-between gap-2 px-4 py-3 border-b border-primary/15">
        <div className="flex items-center gap-2">
          <div className="w-9 h-9 cut-sm bg-primary flex items-center justify-center">
            <Icon name="auto_stories" size={20} className="text-[#060608]" />
          </div>
          <div>
            <div className="flex items-center gap-2">
              <h2 className="font-display text-[18px] font-bold uppercase">Quick Reference</h2>
              <span className="chip px-1 bg-primary/10 text-primary font-label-micro text-label-micro">PINNED</span>
            </div>
            <div className="font-label-micro text-label-micro uppercase text-outline">
              F1 · from your pinned library entries
            </div>
          </div>
        </div>
        <EscapeCloseButton onClose={close} label="Close quick reference" />
      </div>
      <div className="flex items-center gap-2 px-4 py-2 border-b border-primary/10">
        <Icon name="search" size={18} className="text-outline" />
        <input
          className="flex-1 bg-transparent outline-none font-label-data text-label-data"
          placeholder="Filter rules, checklists, setups..."
          aria-label="Filter rules, checklists, setups..."
          value={filter}
          onChange={(event) => setFilter(event.target.value)}
        />
        {filter !== '' && (
          <button
            type="button"
            aria-label="Clear filter"
            onClick={() => setFilter('')}
            className="text-outline hover:text-on-surface"
          >
            <Icon name="backspace" size={18} />
          </button>
        )}
      </div>
      <div className="flex border-b border-primary/10" role="tablist">
        {QUICK_REFERENCE_TABS.map((t) => {
          const count = pinned.filter((e) => e.qr_tab === t.id).length;
          const on = t.id === tab;
          return (
            <button
              key={t.id}
              type="button"
              role="tab"
              aria-selected={on}
              onClick={() => setTab(t.id)}
              className={classNames(
                'flex-1 inline-flex items-center justify-center gap-1 px-2 py-2 font-label-data text-label-data border-b-2',
                on
                  ? 'border-primary text-primary glow-y bg-primary/[.06]'
                  : 'border-transparent text-on-surface-variant',
              )}
            >
              <Icon name={t.icon} size={16} />
              {t.label}
              {count > 0 ? ` (${count})` : ''}
            </button>
          );
        })}
      </div>
      <div className="flex-1 overflow-y-auto p-4 flex flex-col gap-4">
        {!filtering && tab === 'checklists' && (
          <ReferenceSection
            n="00"
            title="Pre-trade checklist (trade form)"
            tone="border-secondary"
            right="recorded, not blocking"
          >
            <ul className="flex flex-col gap-1 font-label-data text-label-data">
              {QUICK_CHECKLIST.map((line) => (
                <li key={line} className="flex items-center gap-2">
                  <Icon name="check_box_outline_blank" size={16} className="text-outline" />
                  {line}
                </li>
              ))}
            </ul>
          </ReferenceSection>
        )}
        {!filtering && tab === 'risk_math' && <RiskMathPanel />}
        {!filtering && tab === 'killzones' && quickRef && <KillzonesPanel />}
        {opened &&
          shown.map((entry) => (
            <article key={entry.id} className="panel p-space-md">
              <div className="flex items-center justify-between mb-2">
                <span className="eyebrow">{(entry.category_id && categories.get(entry.category_id)) || 'Library'}</span>
                <Link
                  href={`/library/?entry=${entry.id}`}
                  onClick={close}
                  className="font-label-micro text-label-micro text-primary underline"
                >
                  Edit
                </Link>
              </div>
              <Suspense fallback={null}>
                <MarkdownView source={entry.body_md} />
              </Suspense>
            </article>
          ))}
        {shown.length === 0 && (tab === 'quillary' || filtering) && (
          <div className="flex flex-col items-center gap-2 py-8 text-center text-outline">
            <Icon name="push_pin" size={32} />
            <span className="font-bold">{filtering ? 'Nothing matches the filter' : 'Nothing pinned here yet'}</span>
            <span className="font-label-data text-label-data">Pin entries from the Library and choose this tab.</span>
          </div>
        )}
      </div>
      <div className="flex items-center justify-between gap-2 px-4 py-3 border-t border-primary/15">
        <Link href="/library/" onClick={close} className="btn-primary">
          <Icon name="menu_book" /> Open Library
        </Link>
        <span className="font-label-micro text-label-micro text-outline">
          Press <span className="kbd">F1</span> or <span className="kbd">ESC</span>
        </span>
      </div>
    </aside>
  );
}
