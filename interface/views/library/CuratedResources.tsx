'use client';
import { useState } from 'react';
import type { LibraryLink, LinkStatus, LinkType } from '../../domain';
import { EmptyState, Icon, classNames, handleExternalClick } from '../../kit';
import { useToast } from '../../frame';
import { useData } from '../../storage/DataProvider';
import { errorMessage } from '../../storage/errors';
import { LINK_STATUSES, LINK_STATUS_CLASSES, LINK_TYPES, LINK_TYPE_ICONS, isLinkAddress } from './libraryModel';
import { useConfirm } from '../../frame/confirm';
import { useJournalActions } from '../../frame/journalActions';

export function CuratedResources() {
  const { data } = useData();
  const actions = useJournalActions();
  const toast = useToast();
  const { ask } = useConfirm();
  const [status, setStatus] = useState<'all' | LinkStatus>('all');
  const [type, setType] = useState<LinkType>('article');
  const [url, setUrl] = useState('');
  const [title, setTitle] = useState('');
  const [note, setNote] = useState('');

  const rows = data.links.filter((l) => status === 'all' || l.status === status);
  const count = (s: 'all' | LinkStatus) =>
    s === 'all' ? data.links.length : data.links.filter((l) => l.status === s).length;

  async function add() {
    const trimmed = url.trim();
    if (!isLinkAddress(trimmed)) {
      toast('Enter a full URL (https://...)', 'err');
      return;
    }
    try {
      await actions.createLink({
        url: trimmed,
        title: title.trim() || null,
        type,
        status: 'to read',
        note: note.trim() || null,
        entry_id: null,
      });
      setUrl('');
      setTitle('');
      setNote('');
      setType('article');
    } catch (error) {
      toast(errorMessage(error), 'err');
    }
  }

  async function change(link: LibraryLink, patch: Partial<LibraryLink>) {
    try {
      await actions.updateLink(link.id, patch);
    } catch (error) {
      toast(errorMessage(error), 'err');
    }
  }

  async function remove(id: string) {
    if (!(await ask('Delete this resource?'))) return;
    try {
      await actions.deleteLink(id);
    } catch (error) {
      toast(errorMessage(error), 'err');
    }
  }

  return (
    <section className="panel flex flex-col gap-3" aria-label="Curated Resources">
      <div className="flex flex-wrap items-center gap-3">
        <Icon name="collections_bookmark" className="text-secondary" />
        <h2 className="font-display font-bold uppercase tracking-wider text-[14px]">Curated Resources</h2>
        <div className="seg ml-auto uppercase" role="tablist" aria-label="Reading status">
          {(['all', ...LINK_STATUSES] as const).map((s) => (
            <button
              key={s}
              type="button"
              role="tab"
              aria-selected={status === s}
              className={classNames('seg-btn', status === s && 'seg-btn-on')}
              onClick={() => setStatus(s)}
            >
              {s} ({count(s)})
            </button>
          ))}
        </div>
      </div>

      <form
        className="grid gap-2 md:grid-cols-[120px_minmax(0,2fr)_minmax(0,1.5fr)_minmax(0,1.5fr)_auto]"
        onSubmit={(e) => {
          e.preventDefault();
          void add();
        }}
      >
        <select className="field" aria-label="Type" value={type} onChange={(e) => setType(e.target.value as LinkType)}>
          {LINK_TYPES.map((t) => (
            <option key={t} value={t}>
              {t}
            </option>
          ))}
        </select>
        <input
          className="field"
          aria-label="URL"
          placeholder="https://..."
          value={url}
          onChange={(e) => setUrl(e.target.value)}
        />
        <input
          className="field"
          aria-label="Resource title"
          placeholder="Title"
          value={title}
          onChange={(e) => setTitle(e.target.value)}
        />
        <input
          className="field"
          aria-label="Why it matters"
          placeholder="Why it matters"
          value={note}
          onChange={(e) => setNote(e.target.value)}
        />
        <button type="submit" className="btn-primary">
          <Icon name="add" /> Add
        </button>
      </form>

      {rows.length === 0 ? (
        <EmptyState
          icon="bookmark_add"
          title={data.links.length ? 'Nothing with this status' : 'No resources saved yet'}
          text="Save videos, articles, books and tools you want to study. Track to read / reading / done."
        />
      ) : (
        <div className="overflow-x-auto">
          <table className="w-full text-[13px]" aria-label="Resources">
            <thead>
              <tr className="text-left">
                {['Type', 'Resource', 'Status', 'Linked entry', 'Notes', ''].map((h, i) => (
                  <th key={i} className="eyebrow py-1 pr-2 font-normal">
                    {h}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {rows.map((l) => (
                <LinkRow key={l.id} link={l} onChange={change} onDelete={remove} />
              ))}
            </tbody>
          </table>
        </div>
      )}
    </section>
  );
}

function LinkRow({
  link,
  onChange,
  onDelete,
}: {
  link: LibraryLink;
  onChange: (link: LibraryLink, patch: Partial<LibraryLink>) => Promise<void>;
  onDelete: (id: string) => Promise<void>;
}) {
  const { data } = useData();
  const [note, setNote] = useState(link.note ?? '');
  // A stored address that is not http(s) (from an old backup or another program) is shown, never linked.
  const safe = isLinkAddress(link.url);
  const label = link.title || link.url;
  return (
    <tr className="border-t border-white/5">
      <td className="py-1 pr-2">
        <span className="flex items-center gap-1">
          <Icon name={LINK_TYPE_ICONS[link.type] ?? 'link'} className="text-outline" />
          <select
            className="field w-auto"
            aria-label="Link type"
            value={link.type}
            onChange={(e) => void onChange(link, { type: e.target.value as LinkType })}
          >
            {LINK_TYPES.map((t) => (
              <option key={t} value={t}>
                {t}
              </option>
            ))}
          </select>
        </span>
      </td>
      <td className="py-1 pr-2 max-w-[380px]">
        {safe ? (
          <a
            href={link.url}
            target="_blank"
            rel="noreferrer"
            onClick={handleExternalClick}
            className="block truncate max-w-[380px] text-on-surface hover:text-primary"
          >
            {label}
          </a>
        ) : (
          <span className="block truncate max-w-[380px] text-on-surface" title="Not a web address: not opened">
            {label}
          </span>
        )}
        <span className="block truncate max-w-[380px] text-outline text-[11px]">{link.url}</span>
      </td>
      <td className="py-1 pr-2">
        <select
          className={classNames('field w-auto', LINK_STATUS_CLASSES[link.status])}
          aria-label="Reading status"
          value={link.status}
          onChange={(e) => void onChange(link, { status: e.target.value as LinkStatus })}
        >
          {LINK_STATUSES.map((s) => (
            <option key={s} value={s}>
              {s}
            </option>
          ))}
        </select>
      </td>
      <td className="py-1 pr-2">
        <select
          className="field w-auto max-w-[200px]"
          aria-label="Linked entry"
          value={link.entry_id ?? ''}
          onChange={(e) => void onChange(link, { entry_id: e.target.value || null })}
        >
          <option value="">—</option>
          {data.entries.map((e) => (
            <option key={e.id} value={e.id}>
              {e.title}
            </option>
          ))}
        </select>
      </td>
      <td className="py-1 pr-2">
        <input
          className="field"
          aria-label="Note"
          placeholder="add note"
          value={note}
          onChange={(e) => setNote(e.target.value)}
          onBlur={() => {
            const next = note.trim() === '' ? null : note;
            if ((next ?? '') !== (link.note ?? '')) void onChange(link, { note: next });
          }}
        />
      </td>
      <td className="py-1">
        <button
          type="button"
          title="Delete"
          aria-label="Delete"
          className="text-outline hover:text-tertiary"
          onClick={() => void onDelete(link.id)}
        >
          <Icon name="delete" />
        </button>
      </td>
    </tr>
  );
}
