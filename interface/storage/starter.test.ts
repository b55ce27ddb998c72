import { describe, expect, it } from 'vitest';
import { defaultSessionWindows, defaultSettings } from '../domain';
import { JOURNAL_LIST_KEYS } from './journal';
import { checkRecord } from './recordCheck';
import { STARTER_CATEGORIES, STARTER_ENTRY_BODY, starterJournal } from './starter';

const TABLE_OF = {
  accounts: 'accounts',
  instruments: 'instruments',
  trades: 'trades',
  notes: 'daily_notes',
  payouts: 'payouts',
  categories: 'library_categories',
  entries: 'library_entries',
  links: 'library_links',
  tradeLinks: 'trade_library_links',
  shots: 'screenshots',
} as const;

describe('starterJournal', () => {
  const counter = () => {
    let n = 0;
    return () => `id-${++n}`;
  };

  it('holds the two instruments, the seven categories and the template entry, ids from makeId in that order', () => {
    const j = starterJournal(counter());
    expect(j.instruments.map((i) => [i.id, i.symbol, i.value_per_unit_per_lot, i.distance_unit])).toEqual([
      ['id-1', 'XAUUSD', 100, 'usd'],
      ['id-2', 'EURUSD', 100000, 'pips'],
    ]);
    expect(j.categories.map((c) => [c.id, c.name, c.sort_order])).toEqual(
      STARTER_CATEGORIES.map((name, i) => [`id-${i + 3}`, name, i + 1]),
    );
    expect(j.categories.at(-1)!.name).toBe('Prop firm rules');
    expect(j.entries).toEqual([
      expect.objectContaining({
        id: 'id-10',
        title: 'My Quillary',
        category_id: 'id-9',
        tags: ['rules'],
        pinned: true,
        qr_tab: 'quillary',
      }),
    ]);
    expect(j.entries[0].created_at).toBe(j.entries[0].updated_at);
    for (const key of ['accounts', 'trades', 'notes', 'shots', 'links', 'tradeLinks', 'payouts'] as const)
      expect(j[key]).toEqual([]);
    expect({ ...j.settings, display_tz: '' }).toEqual({ ...defaultSettings(defaultSessionWindows), display_tz: '' });
  });

  it('writes the template body as 21 lines, each ended by a line feed', () => {
    const lines = STARTER_ENTRY_BODY.split('\n');
    expect(lines).toHaveLength(22);
    expect(lines.at(-1)).toBe('');
    expect(lines[0]).toBe('# My Quillary');
    expect(lines[18]).toBe('- **H1 bias:** _must the entry align with H1?_');
    expect(lines[20]).toBe('- **Sweep required:** y / n');
    expect(lines.filter((l) => l.startsWith('## '))).toHaveLength(6);
  });

  it('gives records that the journal files can hold', () => {
    const j = starterJournal(counter());
    for (const key of JOURNAL_LIST_KEYS) {
      for (const record of j[key]) expect(checkRecord(TABLE_OF[key], record)).toEqual(record);
    }
  });
});
