'use client';
import Link from 'next/link';
import { memo, useEffect, useState } from 'react';
import { roundCents, type Account, type DailyNote, type DaySummary, type Trade } from '../../domain';
import {
  DirectionBadge,
  EmptyState,
  Icon,
  Metric,
  ResultBadge,
  TextField,
  classNames,
  currencySymbol,
  formatDayLabel,
  formatHoldTime,
  formatMoney,
  formatPrice,
  formatR,
  formatTime,
  isWebAddress,
  openExternal,
  pnlClass,
} from '../../kit';
import { useSubmit } from '../../frame/useSubmit';
import { ChecklistView } from '../../frame/trade/checklist';
import { useData } from '../../storage/DataProvider';
import { useScreenshots, type NotesState } from '../../storage/journalReads';
import { sumR } from './calendarModel';
import { useJournalActions } from '../../frame/journalActions';

export interface DayDossierProps {
  acc: Account;
  day: string;
  agg: DaySummary<Trade> | null;
  openOnDay: Trade[];
  note: DailyNote | null;
  notesState: NotesState;
  onRetryNotes: () => void;
  today: string;
  onNotesSaved: () => void;
}

const HEADER_DAY: Intl.DateTimeFormatOptions = { weekday: 'long', day: '2-digit', month: 'long', year: 'numeric' };

/** Drawn again only when its own day, notes or trades change, not on a month change. */
export const DayDossier = memo(function DayDossier({
  acc,
  day,
  agg,
  openOnDay,
  note,
  notesState,
  onRetryNotes,
  today,
  onNotesSaved,
}: DayDossierProps) {
  const prefix = currencySymbol(acc);
  const closed = agg?.trades ?? [];
  const followed = closed.filter((t) => t.followed_rules === true).length;
  const fees = roundCents(closed.reduce((s, t) => s + (t.fees ?? 0), 0));
  const peak = roundCents(closed.reduce((s, t) => s + (t.peak_floating_profit_usd ?? 0), 0));
  const all = [...closed, ...openOnDay];
  const signed = (v: number) => formatMoney(v, { prefix, sign: true });

  return (
    <section data-tour="calendar-dossier" className="panel flex flex-col gap-4" aria-label="Day dossier">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div className="flex items-start gap-2">
          <Icon name="verified_user" size={20} className="text-primary mt-1" />
          <div>
            <h2 className="font-display text-[18px] font-bold uppercase tracking-wider">
              {formatDayLabel(day, HEADER_DAY)}
              {day === today ? ' · Today' : ''}
            </h2>
            <div className="eyebrow">
              Trading day {acc.day_reset_time} {acc.day_reset_tz} → next reset · {acc.name}
            </div>
          </div>
        </div>
        {agg && (
          <span
            className={classNames(
              'chip px-3 py-1 font-label-data text-label-data font-bold',
              agg.pnl >= 0 ? 'bg-secondary/15 text-secondary' : 'bg-tertiary-container/20 text-tertiary',
            )}
          >
            {signed(agg.pnl)} ({formatR(sumR(closed))})
          </span>
        )}
      </div>

      <div className="grid grid-cols-2 md:grid-cols-4 gap-3">
        <Figure
          label="Net realized"
          value={agg ? signed(agg.pnl) : '—'}
          className={agg ? pnlClass(agg.pnl) : undefined}
        />
        <Figure label="Fees" value={formatMoney(fees, { prefix })} />
        <Figure
          label="Peak floating (sum)"
          value={peak === 0 ? '—' : signed(peak)}
          className={peak === 0 ? undefined : 'text-secondary'}
        />
        <Figure
          label="Rules followed"
          value={closed.length ? `${followed}/${closed.length}` : '—'}
          className={
            closed.length ? (followed === closed.length ? 'text-secondary' : 'text-tertiary-container') : undefined
          }
        />
      </div>

      <div className="flex flex-col gap-3">
        <div className="flex items-center gap-2 eyebrow">
          <Icon name="receipt_long" /> Trades ({all.length})
        </div>
        {all.length === 0 ? (
          <EmptyState icon="event_busy" title="No trades this day" text="Nothing was closed on this trading day." />
        ) : (
          all.map((t) => <DayTradeCard key={t.id} t={t} acc={acc} />)
        )}
      </div>

      <DailyNotesEditor
        acc={acc}
        day={day}
        note={note}
        notesState={notesState}
        onRetry={onRetryNotes}
        onSaved={onNotesSaved}
      />
    </section>
  );
});

function Figure({ label, value, className }: { label: string; value: string; className?: string }) {
  return (
    <Metric
      label={label}
      value={value}
      className="bg-black/30 p-2"
      valueFont="font-label-data text-[16px]"
      valueClass={className}
    />
  );
}

export function DayTradeCard({ t, acc }: { t: Trade; acc: Account }) {
  const { data, instrumentsById } = useData();
  const ins = instrumentsById.get(t.instrument_id) ?? null;
  const prefix = currencySymbol(acc);
  const { shots } = useScreenshots([t.id]);
  const linked = data.tradeLinks
    .filter((l) => l.trade_id === t.id)
    .map((l) => data.entries.find((e) => e.id === l.entry_id))
    .filter((e): e is NonNullable<typeof e> => !!e);

  return (
    // A day of many trades runs far below the window: a card out of view is laid out and
    // painted only once it scrolls near, so opening the page does not wait for all of them.
    <article
      className="bg-black/30 p-3 flex flex-col gap-2 [content-visibility:auto] [contain-intrinsic-size:auto_240px]"
      aria-label={`${ins?.symbol ?? 'Trade'} ${t.direction}`}
    >
      <div className="flex flex-wrap items-center gap-2">
        <span className="chip px-2 bg-surface-container-highest font-label-data text-label-data">
          {ins?.symbol ?? '?'}
        </span>
        <DirectionBadge direction={t.direction} long />
        <span className="font-label-micro text-label-micro text-outline">
          {t.lots.toFixed(2)} lots · {t.session ?? 'other'}
        </span>
        <span className="ml-auto flex items-center gap-2">
          {t.status === 'closed' && <ResultBadge result={t.result} />}
          {t.status === 'open' ? (
            <span className="font-label-data text-label-data text-primary">OPEN</span>
          ) : (
            <span className={classNames('font-label-data text-label-data font-bold', pnlClass(t.pnl_usd))}>
              {formatMoney(t.pnl_usd, { prefix, sign: true })} · {formatR(t.r_multiple)}
            </span>
          )}
          <Link
            href={`/trades/?id=${encodeURIComponent(t.id)}`}
            className="font-label-micro text-label-micro text-primary hover:underline"
          >
            Open trade →
          </Link>
        </span>
      </div>
      <div className="grid grid-cols-3 gap-2 font-label-data text-label-data">
        <div>
          <div className="eyebrow">Entry</div>
          {formatPrice(t.entry, ins)} <span className="text-outline">{formatTime(t.open_time)}</span>
        </div>
        <div>
          <div className="eyebrow">Exit</div>
          {formatPrice(t.exit, ins)} {t.close_time && <span className="text-outline">{formatTime(t.close_time)}</span>}
        </div>
        <div>
          <div className="eyebrow">Duration</div>
          {formatHoldTime(t.open_time, t.close_time)}
        </div>
      </div>
      <div>
        <div className="eyebrow flex items-center gap-1">
          <Icon name="lock" size={12} /> Entry reason (locked)
        </div>
        <p className="whitespace-pre-wrap text-[13px] text-on-surface-variant">{t.entry_reason}</p>
      </div>
      <ChecklistView c={t.checklist} />
      {t.reflection && (
        <div>
          <div className="eyebrow">Reflection</div>
          <p className="whitespace-pre-wrap text-[13px] text-on-surface-variant">{t.reflection}</p>
        </div>
      )}
      {t.followed_rules === false && (
        <div className="bg-tertiary-container/10 shadow-[inset_0_0_0_1px_rgba(255,0,60,.4)] p-2 text-[13px]">
          <div className="flex items-center gap-1 text-tertiary">
            <Icon name="report" size={14} />
            Rule break: <span className="uppercase">{(t.mistake_tags ?? []).join(', ')}</span>
          </div>
          {t.rule_break_notes && <p className="whitespace-pre-wrap text-on-surface-variant">{t.rule_break_notes}</p>}
        </div>
      )}
      {linked.length > 0 && (
        <div className="flex flex-wrap gap-1">
          {linked.map((e) => (
            <span key={e.id} className="chip px-2 bg-primary/10 text-primary text-[11px]">
              {e.title}
            </span>
          ))}
        </div>
      )}
      {shots.some((s) => s.url) && (
        <div className="grid grid-cols-2 md:grid-cols-3 gap-2">
          {shots
            .filter((s) => s.url)
            .map((s) => (
              <a
                key={s.id}
                href={s.url!}
                target="_blank"
                rel="noreferrer"
                onClick={(event) => {
                  // Web addresses go to the system browser; the store's own image addresses open in a new window.
                  if (isWebAddress(s.url)) {
                    event.preventDefault();
                    openExternal(s.url);
                  }
                }}
              >
                <img src={s.url!} alt={s.caption ?? 'Trade screenshot'} className="h-32 w-full object-cover" />
              </a>
            ))}
        </div>
      )}
    </article>
  );
}

export interface DailyNotesEditorProps {
  acc: Account;
  day: string;
  note: DailyNote | null;
  notesState?: NotesState;
  onRetry?: () => void;
  onSaved: () => void;
}

export function DailyNotesEditor({ acc, day, note, notesState = 'ready', onRetry, onSaved }: DailyNotesEditorProps) {
  const actions = useJournalActions();
  const stored = { plan: note?.pre_session_plan ?? '', review: note?.post_session_review ?? '' };
  const [plan, setPlan] = useState(stored.plan);
  const [review, setReview] = useState(stored.review);
  const [editing, setEditing] = useState(false);
  const { saving, run } = useSubmit({ toastFailure: true });

  // A refresh that hands in the same texts again leaves an edit in progress, or typed texts, alone.
  useEffect(() => {
    setPlan(stored.plan);
    setReview(stored.review);
    setEditing(false);
  }, [day, stored.plan, stored.review]);

  // Until the stored notes are known, an edit could only overwrite them with blanks.
  const canEdit = notesState === 'ready';
  useEffect(() => {
    if (!canEdit) setEditing(false);
  }, [canEdit]);

  function save() {
    return run(async () => {
      await actions.saveDailyNote(acc.id, day, {
        pre_session_plan: plan.trim() || null,
        post_session_review: review.trim() || null,
      });
      setEditing(false);
      onSaved();
    }, 'Daily notes saved');
  }

  // Cancel only leaves edit mode: what was typed stays on screen (unsaved) until the day or its
  // stored note changes, so a slip of the mouse loses nothing.
  function cancel() {
    setEditing(false);
  }

  return (
    <div className="flex flex-col gap-3 bg-black/20 p-3">
      <div className="flex items-center gap-2">
        <Icon name="notes" className="text-primary" />
        <h3 className="font-display font-bold uppercase tracking-wider text-[14px]">Daily Session Notes</h3>
        <span className="ml-auto flex gap-2">
          {editing ? (
            <>
              <button type="button" className="btn-ghost" onClick={cancel} disabled={saving}>
                Cancel
              </button>
              <button type="button" className="btn-primary" onClick={() => void save()} disabled={saving}>
                <Icon name="save" /> Save notes
              </button>
            </>
          ) : (
            <button type="button" className="btn-ghost" onClick={() => setEditing(true)} disabled={!canEdit}>
              <Icon name="edit_note" /> Edit Notes
            </button>
          )}
        </span>
      </div>
      {notesState === 'error' && (
        <div role="alert" className="flex items-center gap-2 text-[13px] text-tertiary">
          <Icon name="error" size={14} />
          Could not load the daily notes, so they cannot be edited now.
          {onRetry && (
            <button type="button" className="btn-ghost" onClick={onRetry}>
              Retry
            </button>
          )}
        </div>
      )}
      {notesState === 'loading' && <div className="text-[13px] text-outline">Loading notes…</div>}
      <div className="grid md:grid-cols-2 gap-3">
        <NoteBlock
          label="Pre-session plan"
          editing={editing}
          value={plan}
          onChange={setPlan}
          placeholder="Bias, levels, which session, what you will NOT do..."
        />
        <NoteBlock
          label="Post-session review"
          editing={editing}
          value={review}
          onChange={setReview}
          placeholder="What happened vs the plan?"
        />
      </div>
    </div>
  );
}

function NoteBlock({
  label,
  editing,
  value,
  onChange,
  placeholder,
}: {
  label: string;
  editing: boolean;
  value: string;
  onChange: (v: string) => void;
  placeholder: string;
}) {
  if (editing)
    return <TextField column label={label} rows={3} value={value} placeholder={placeholder} onChange={onChange} />;
  return (
    <div className="flex flex-col gap-1">
      <span className="eyebrow">{label}</span>
      {value ? (
        <span className="whitespace-pre-wrap text-[13px] text-on-surface-variant">{value}</span>
      ) : (
        <span className="text-[13px] text-outline italic">Nothing written.</span>
      )}
    </div>
  );
}
