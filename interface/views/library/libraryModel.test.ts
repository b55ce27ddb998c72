import { describe, expect, it } from 'vitest';
import type { LibraryEntry } from '../../domain';
import {
  entryDraft,
  excerpt,
  insertImage,
  isLinkAddress,
  nextSortOrder,
  parseTags,
  sortedCategories,
  topTags,
  visibleEntries,
} from './libraryModel';

const entry = (id: string, fields: Partial<LibraryEntry> = {}): LibraryEntry => ({
  id,
  title: id,
  category_id: null,
  tags: [],
  body_md: '',
  pinned: false,
  qr_tab: 'quillary',
  created_at: '2024-03-01T00:00:00.000Z',
  updated_at: '2024-03-01T00:00:00.000Z',
  ...fields,
});

describe('entry draft', () => {
  it.each([
    ['#fvg, ob, , ##x', ['fvg', 'ob', '#x']],
    ['  a ,b,', ['a', 'b']],
    ['', []],
    ['#', []],
  ])('tags %j', (text, tags) => expect(parseTags(text)).toEqual(tags));

  it('a blank title is stored as Untitled; an empty category as none', () => {
    expect(entryDraft('   ', 'body', '', '')).toEqual({
      title: 'Untitled',
      body_md: 'body',
      tags: [],
      category_id: null,
    });
    expect(entryDraft(' Plan ', 'b', 'x', 'cat-1')).toMatchObject({ title: 'Plan', category_id: 'cat-1' });
  });
});

describe('lists', () => {
  const entries = [
    entry('a', { category_id: 'c1', tags: ['fvg', 'ob'], pinned: true, body_md: 'Sweep then BOS' }),
    entry('b', { category_id: null, tags: ['ob'] }),
    entry('c', { category_id: 'c2', tags: ['x', 'ob', 'fvg'], title: 'Killzones' }),
  ];
  it.each([
    ['all', null, '', ['a', 'b', 'c']],
    ['pinned', null, '', ['a']],
    ['none', null, '', ['b']],
    ['c2', null, '', ['c']],
    ['all', 'fvg', '', ['a', 'c']],
    ['all', null, '  SWEEP ', ['a']],
    ['all', null, 'killz', ['c']],
    ['c1', 'x', '', []],
  ])('selection %s, tag %s, search %j', (sel, tag, search, ids) => {
    expect(visibleEntries(entries, sel, tag, search).map((e) => e.id)).toEqual(ids);
  });

  it('ranks tags by use, ties in first-seen order', () => {
    expect(topTags(entries)).toEqual(['ob', 'fvg', 'x']);
    expect(topTags([entry('z', { tags: 'abcdefghij'.split('') })])).toHaveLength(8);
  });

  it('orders categories by sort order, equal orders in journal order; new ones go after the highest', () => {
    const cats = [
      { id: 'x', name: 'X', sort_order: 3 },
      { id: 'y', name: 'Y', sort_order: 1 },
      { id: 'z', name: 'Z', sort_order: 3 },
    ];
    expect(sortedCategories(cats).map((c) => c.id)).toEqual(['y', 'x', 'z']);
    expect(nextSortOrder(cats)).toBe(4);
    expect(nextSortOrder([])).toBe(1);
  });

  it('excerpts strip Markdown marks and cut at 160', () => {
    expect(excerpt('# Title\n\n- [link](http://x) `code` **b**')).toBe('Title link http://x code b');
    expect(excerpt('##  \n')).toBe('Empty');
    expect(excerpt('word '.repeat(60))).toHaveLength(160);
  });
});

describe('link addresses', () => {
  it.each([
    ['https://example.com/a', true],
    ['HTTPS://EXAMPLE.COM', true],
    ['http://x.y', true],
    ['example.com', false],
    ['javascript:alert(1)', false],
    ['data:text/html,hi', false],
    ['ftp://x.y', false],
    ['https://', false],
    ['', false],
  ])('%s → %s', (url, ok) => expect(isLinkAddress(url)).toBe(ok));
});

describe('image insertion', () => {
  it('goes in at the cursor, or at the end without one', () => {
    expect(insertImage('ab', 1, 'c.png', 'sb://library/c.png')).toBe('a\n![c.png](sb://library/c.png)\nb');
    expect(insertImage('ab', null, 'c.png', 'sb://x')).toBe('ab\n![c.png](sb://x)\n');
  });
});
