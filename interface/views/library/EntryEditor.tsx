'use client';
import { useEffect, useMemo, useRef, useState } from 'react';
import type { LibraryEntry, QrTab } from '../../domain';
import { Icon, Segmented, classNames, formatDayLabel, useAutosave } from '../../kit';
import { MarkdownView, useToast } from '../../frame';
import { useData } from '../../storage/DataProvider';
import { errorMessage } from '../../storage/errors';
import { QR_TABS, entryDraft, insertImage, sortedCategories, type EntryDraft } from './libraryModel';
import { SourcePane } from './SourcePane';
import { useConfirm } from '../../frame/confirm';
import { useJournalActions } from '../../frame/journalActions';

type ViewMode = 'split' | 'edit' | 'preview';
const VIEW_OPTIONS: { value: ViewMode; label: string }[] = [
  { value: 'split', label: 'Split (Edit + Preview)' },
  { value: 'edit', label: 'Raw' },
  { value: 'preview', label: 'Preview' },
];
const SHORT_DAY: Intl.DateTimeFormatOptions = { day: '2-digit', month: 'short' };

export function EntryEditor({ entry, onDeleted }: { entry: LibraryEntry; onDeleted: () => void }) {
  const { data } = useData();
  const actions = useJournalActions();
  const toast = useToast();
  const { ask } = useConfirm();
  const [title, setTitle] = useState(entry.title);
  const [body, setBody] = useState(entry.body_md);
  const [tagsText, setTagsText] = useState((entry.tags ?? []).join(', '));
  const [category, setCategory] = useState(entry.category_id ?? '');
  const [view, setView] = useState<ViewMode>('split');
  const source = useRef<HTMLTextAreaElement>(null);
  const picker = useRef<HTMLInputElement>(null);
  const categories = useMemo(() => sortedCategories(data.categories), [data.categories]);
  // The stored entry as the journal has it now (pins and saves patch it in place).
  const stored = data.entries.find((e) => e.id === entry.id) ?? entry;

  const draft = useMemo(() => entryDraft(title, body, tagsText, category), [title, body, tagsText, category]);

  const lastSaved = useRef(JSON.stringify(draft));
  const latestDraft = useRef(draft);
  latestDraft.current = draft;

  async function saveDraft(value: EntryDraft) {
    const text = JSON.stringify(value);
    await actions.updateEntry(entry.id, value);
    lastSaved.current = text;
  }
  const status = useAutosave(draft, saveDraft, 800);

  // Leaving the entry (another one chosen, the page left, the window closed) saves what the timer had not yet.
  const flush = useRef(() => {});
  flush.current = () => {
    const value = latestDraft.current;
    if (JSON.stringify(value) === lastSaved.current) return;
    lastSaved.current = JSON.stringify(value);
    actions.updateEntry(entry.id, value).catch((error: unknown) => toast(errorMessage(error), 'err'));
  };
  useEffect(() => {
    const onLeave = () => flush.current();
    window.addEventListener('pagehide', onLeave);
    return () => {
      window.removeEventListener('pagehide', onLeave);
      flush.current();
    };
  }, []);

  async function patchNow(patch: Partial<LibraryEntry>) {
    try {
      await actions.updateEntry(entry.id, patch);
    } catch (error) {
      toast(errorMessage(error), 'err');
    }
  }

  async function onImage(file: File | undefined) {
    if (!file) return;
    try {
      const ref = await actions.uploadLibraryImage(file);
      const at = view === 'preview' ? null : (source.current?.selectionStart ?? null);
      setBody((current) => insertImage(current, at, file.name, ref));
    } catch (error) {
      toast(errorMessage(error), 'err');
    }
  }

  async function remove() {
    if (!(await ask(`Delete "${stored.title}"?`))) return;
    try {
      // Nothing pending may be written back after the entry is gone.
      lastSaved.current = JSON.stringify(latestDraft.current);
      await actions.deleteEntry(entry.id);
      onDeleted();
    } catch (error) {
      toast(errorMessage(error), 'err');
    }
  }

  const categoryName = categories.find((c) => c.id === category)?.name ?? 'Uncategorized';
  const pinned = stored.pinned;
  const tabLabel = QR_TABS.find((t) => t.value === stored.qr_tab)?.label ?? stored.qr_tab;

  return (
    <section className="panel p-0 flex flex-col min-h-[calc(100vh-150px)]" aria-label="Entry editor">
      <div className="flex flex-wrap items-center gap-2 p-3 border-b border-white/5">
        <Icon name="folder_open" className="text-primary" />
        <span className="text-outline font-label-data text-label-data">{categoryName} /</span>
        <input
          className="field flex-1 min-w-[160px]"
          aria-label="Title"
          value={title}
          onChange={(e) => setTitle(e.target.value)}
        />
        <button
          type="button"
          title={pinned ? 'Unpin from Quick Reference' : 'Pin to Quick Reference'}
          aria-label={pinned ? 'Unpin from Quick Reference' : 'Pin to Quick Reference'}
          aria-pressed={pinned}
          onClick={() => void patchNow({ pinned: !pinned })}
          className={pinned ? 'text-primary' : 'text-outline'}
        >
          <Icon name="star" fill={pinned} />
        </button>
        <span className="ml-auto font-label-micro text-label-micro text-outline" role="status">
          {status === 'saving'
            ? 'Saving...'
            : status === 'error'
              ? 'Save failed'
              : `Saved · ${formatDayLabel(stored.updated_at.slice(0, 10), SHORT_DAY)}`}
        </span>
        <Segmented options={VIEW_OPTIONS} value={view} onChange={setView} />
      </div>

      <div className="flex flex-wrap items-center gap-2 p-3 border-b border-white/5">
        <select
          className="field w-auto"
          aria-label="Category"
          value={category}
          onChange={(e) => setCategory(e.target.value)}
        >
          <option value="">Uncategorized</option>
          {categories.map((c) => (
            <option key={c.id} value={c.id}>
              {c.name}
            </option>
          ))}
        </select>
        <label className="flex items-center gap-1 flex-1 min-w-[180px]">
          <Icon name="sell" className="text-outline" />
          <input
            className="field"
            aria-label="Tags"
            placeholder="tags, comma, separated"
            value={tagsText}
            onChange={(e) => setTagsText(e.target.value)}
          />
        </label>
        <button type="button" className="btn-ghost" onClick={() => picker.current?.click()}>
          <Icon name="image" /> Image
        </button>
        <input
          ref={picker}
          type="file"
          accept="image/*"
          hidden
          aria-label="Image file"
          onChange={(e) => {
            const file = e.target.files?.[0];
            e.target.value = '';
            void onImage(file);
          }}
        />
        <div className={classNames('flex items-center gap-2 px-2 py-1', pinned && 'bg-primary/10')}>
          <button
            type="button"
            className={classNames('flex items-center gap-1 text-[12px]', pinned ? 'text-primary' : 'text-outline')}
            onClick={() => void patchNow({ pinned: !pinned })}
          >
            <Icon name="push_pin" fill={pinned} /> {pinned ? 'Pinned to Quick Reference' : 'Pin to Quick Reference'}
          </button>
          {pinned && (
            <select
              className="field w-auto"
              aria-label="Quick Reference tab"
              value={stored.qr_tab}
              onChange={(e) => void patchNow({ qr_tab: e.target.value as QrTab })}
            >
              {QR_TABS.map((t) => (
                <option key={t.value} value={t.value}>
                  {t.label}
                </option>
              ))}
            </select>
          )}
        </div>
        <button
          type="button"
          title="Delete entry"
          aria-label="Delete entry"
          className="text-outline hover:text-tertiary"
          onClick={() => void remove()}
        >
          <Icon name="delete" />
        </button>
      </div>

      <div className={classNames('flex-1 grid', view === 'split' ? 'lg:grid-cols-2' : 'grid-cols-1')}>
        {view !== 'preview' && (
          <div className="flex flex-col min-w-0 border-r border-white/5">
            <div className="flex justify-between px-3 py-1 eyebrow">
              <span>Markdown source</span>
              <span>{body.length} chars</span>
            </div>
            <SourcePane ref={source} body={body} onChange={setBody} />
          </div>
        )}
        {view !== 'edit' && (
          <div className="flex flex-col min-w-0">
            <div className="flex items-center gap-2 px-3 py-1 eyebrow">
              <span>Live preview</span>
              <span className="inline-block w-1.5 h-1.5 rounded-full bg-secondary" aria-hidden="true" />
              <span>rendered</span>
            </div>
            <div className="px-4 py-2 flex flex-col gap-2 overflow-auto" data-testid="entry-preview">
              {(pinned || draft.tags.length > 0) && (
                <div className="flex flex-wrap gap-1">
                  {pinned && (
                    <span className="chip px-2 bg-primary/10 text-primary text-[11px]">PINNED · {tabLabel}</span>
                  )}
                  {draft.tags.map((t) => (
                    <span key={t} className="chip px-2 bg-white/5 text-primary text-[11px]">
                      #{t}
                    </span>
                  ))}
                </div>
              )}
              {body.trim() ? (
                <MarkdownView source={body} />
              ) : (
                <p className="text-outline italic">Nothing written yet.</p>
              )}
            </div>
          </div>
        )}
      </div>
    </section>
  );
}
