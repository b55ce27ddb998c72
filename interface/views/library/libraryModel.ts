// The library page's pure pieces: the entry draft the editor saves, filters,
// tag ranking and the link address check.
import type { LibraryCategory, LibraryEntry, LinkStatus, LinkType, QrTab } from '../../domain';
import type { IconName } from '@/kit/iconNames';

export const QR_TABS: readonly { value: QrTab; label: string }[] = [
  { value: 'quillary', label: 'My Quillary' },
  { value: 'checklists', label: 'Checklists' },
  { value: 'risk_math', label: 'Risk Math' },
  { value: 'killzones', label: 'Killzones' },
];
export const LINK_TYPES: readonly LinkType[] = ['video', 'article', 'book', 'tool'];
export const LINK_TYPE_ICONS: Record<LinkType, IconName> = {
  video: 'smart_display',
  article: 'article',
  book: 'menu_book',
  tool: 'build',
};
export const LINK_STATUSES: readonly LinkStatus[] = ['to read', 'reading', 'done'];
export const LINK_STATUS_CLASSES: Record<LinkStatus, string> = {
  'to read': 'text-outline',
  reading: 'text-warn',
  done: 'text-secondary',
};

export type CategorySelection = 'all' | 'pinned' | 'none' | string;

/** Commas split tags; each piece is trimmed and loses one leading "#"; empty pieces go. */
export function parseTags(text: string): string[] {
  return text
    .split(',')
    .map((piece) => piece.trim())
    .map((piece) => (piece.startsWith('#') ? piece.slice(1) : piece))
    .filter((piece) => piece !== '');
}

export interface EntryDraft {
  title: string;
  body_md: string;
  tags: string[];
  category_id: string | null;
}

export function entryDraft(title: string, body: string, tagsText: string, category: string): EntryDraft {
  return {
    title: title.trim() || 'Untitled',
    body_md: body,
    tags: parseTags(tagsText),
    category_id: category || null,
  };
}

/** Categories by ascending order; equal orders keep the journal's order. */
export function sortedCategories(categories: readonly LibraryCategory[]): LibraryCategory[] {
  return categories
    .map((c, i) => ({ c, i }))
    .sort((a, b) => a.c.sort_order - b.c.sort_order || a.i - b.i)
    .map(({ c }) => c);
}

export function nextSortOrder(categories: readonly LibraryCategory[]): number {
  return categories.length ? Math.max(...categories.map((c) => c.sort_order)) + 1 : 1;
}

/** The eight most used tags, most first, ties in first-seen order. */
export function topTags(entries: readonly LibraryEntry[], limit = 8): string[] {
  const counts = new Map<string, number>();
  for (const e of entries) for (const tag of e.tags ?? []) counts.set(tag, (counts.get(tag) ?? 0) + 1);
  return [...counts.entries()]
    .map(([tag, n], i) => ({ tag, n, i }))
    .sort((a, b) => b.n - a.n || a.i - b.i)
    .slice(0, limit)
    .map((x) => x.tag);
}

export function visibleEntries(
  entries: readonly LibraryEntry[],
  selection: CategorySelection,
  tag: string | null,
  search: string,
): LibraryEntry[] {
  const needle = search.trim().toLowerCase();
  return entries.filter((e) => {
    if (selection === 'pinned' && !e.pinned) return false;
    if (selection === 'none' && e.category_id != null) return false;
    if (selection !== 'all' && selection !== 'pinned' && selection !== 'none' && e.category_id !== selection)
      return false;
    if (tag && !(e.tags ?? []).includes(tag)) return false;
    if (needle && !`${e.title} ${(e.tags ?? []).join(' ')} ${e.body_md}`.toLowerCase().includes(needle)) return false;
    return true;
  });
}

export function excerpt(body: string): string {
  const text = body
    .replace(/[#>*_[\]()!`-]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim()
    .slice(0, 160);
  return text || 'Empty';
}

const WEB_ADDRESS = /^https?:\/\//i;

/** Only http and https addresses are stored, linked or opened. */
export function isLinkAddress(url: string | null | undefined): url is string {
  if (!url || !WEB_ADDRESS.test(url.trim())) return false;
  try {
    const { protocol } = new URL(url.trim());
    return protocol === 'http:' || protocol === 'https:';
  } catch {
    return false;
  }
}

/** Inserts an image line at a point of the body (the end when the point is unknown). */
export function insertImage(body: string, at: number | null, name: string, ref: string): string {
  const point = at == null ? body.length : Math.max(0, Math.min(at, body.length));
  return `${body.slice(0, point)}\n![${name}](${ref})\n${body.slice(point)}`;
}
