import { describe, expect, it } from 'vitest';
import type { Backup } from '../../storage/backend';
import {
  addChecklistItem,
  addChip,
  backupStamp,
  checklistKeyOf,
  draftDirty,
  draftOf,
  FALLBACK_ZONES,
  backupSavedText,
  tradesExportedText,
  moveItem,
  restoreQuestion,
  restoreSummary,
  SETTINGS_NAV,
  timeZoneOptions,
} from './settingsLogic';
import { defaultSettings } from '../../domain';

describe('settings navigation', () => {
  it('lists the ten sections in page order', () => {
    expect(SETTINGS_NAV.map((e) => e.id)).toEqual([
      'personal',
      'accounts',
      'instruments',
      'brokers',
      'sessions',
      'categories',
      'data',
      'demo',
      'tutorials',
      'auth',
    ]);
  });
});

describe('timeZoneOptions', () => {
  it.each([
    ['a list with UTC is kept as it is', ['Europe/Paris', 'UTC'], ['Europe/Paris', 'UTC']],
    ['a list without UTC gets it first', ['Europe/Paris', 'Asia/Tokyo'], ['UTC', 'Europe/Paris', 'Asia/Tokyo']],
    ['an empty list falls back', [], FALLBACK_ZONES],
    ['no list falls back', undefined, FALLBACK_ZONES],
  ])('%s', (_name, list, expected) => {
    expect(timeZoneOptions(() => list)).toEqual(expected);
  });
  it('falls back when the platform throws', () => {
    expect(
      timeZoneOptions(() => {
        throw new Error('no');
      }),
    ).toEqual(FALLBACK_ZONES);
  });
});

describe('checklist keys and items', () => {
  it.each([
    ['Risk ok!', 'risk_ok'],
    ['risk-ok', 'risk_ok'],
    ['  Price at a key level ', 'price_at_a_key_level'],
    ['!!!', 'item'],
    ['_a_', 'a'],
    ['x'.repeat(40), 'x'.repeat(30)],
  ])('checklistKeyOf(%j) = %j', (label, key) => {
    expect(checklistKeyOf(label)).toBe(key);
  });

  it('gives a taken key "_2" suffixes until it is free', () => {
    let items = addChecklistItem([], 'Risk ok!');
    items = addChecklistItem(items, 'risk-ok');
    items = addChecklistItem(items, 'RISK OK');
    expect(items.map((i) => i.key)).toEqual(['risk_ok', 'risk_ok_2', 'risk_ok_2_2']);
    expect(items[0]).toEqual({ key: 'risk_ok', label: 'Risk ok!', kind: 'check', enabled: true });
  });

  it('adds nothing for a blank label', () => {
    expect(addChecklistItem([], '   ')).toEqual([]);
  });

  it('moves an item one place and leaves the ends alone', () => {
    expect(moveItem(['a', 'b', 'c'], 2, -1)).toEqual(['a', 'c', 'b']);
    expect(moveItem(['a', 'b', 'c'], 0, -1)).toEqual(['a', 'b', 'c']);
    expect(moveItem(['a', 'b', 'c'], 2, 1)).toEqual(['a', 'b', 'c']);
  });
});

describe('chip list', () => {
  it.each([
    [['London'], 'london', ['London']],
    [['London'], '  NY open ', ['London', 'NY open']],
    [['London'], '   ', ['London']],
  ])('%j + %j', (values, input, expected) => {
    expect(addChip(values, input)).toEqual(expected);
  });
});

describe('personal draft', () => {
  it('is clean as loaded and dirty after any change, clean again when undone', () => {
    const settings = defaultSettings();
    const draft = draftOf(settings);
    expect(draftDirty(draft, settings)).toBe(false);
    expect(draftDirty({ ...draft, display_tz: 'Asia/Tokyo' }, settings)).toBe(true);
    expect(draftDirty({ ...draft, setups: ['A'] }, settings)).toBe(true);
    expect(draftDirty({ ...draft, checklist_items: moveItem(draft.checklist_items, 1, -1) }, settings)).toBe(true);
    expect(draftDirty({ ...draft, display_tz: settings.display_tz }, settings)).toBe(false);
  });
});

describe('export names and outcomes', () => {
  it('stamps in UTC to the minute', () => {
    expect(backupStamp(new Date('2026-01-03T09:05:59Z'))).toBe('2026-01-03-09-05');
  });
  it.each([
    [
      { trades: 1, accounts: 1 },
      '/home/u/Downloads/b.json',
      'Backup saved to /home/u/Downloads/b.json: 1 trade, 1 account',
    ],
    [{ trades: 0, accounts: 2 }, 'Downloads', 'Backup saved to Downloads: 0 trades, 2 accounts'],
  ])('backup outcome %j', (counts, where, text) => {
    const backup = {
      trades: Array(counts.trades).fill({}),
      accounts: Array(counts.accounts).fill({}),
    } as unknown as Backup;
    expect(backupSavedText(where, backup)).toBe(text);
  });
  it.each([
    [1, 'Exported 1 trade to /d/My Files/t (1).csv'],
    [12, 'Exported 12 trades to /d/My Files/t (1).csv'],
  ])('trades outcome for %i', (n, text) => {
    expect(tradesExportedText('/d/My Files/t (1).csv', n)).toBe(text);
  });
});

describe('restore texts', () => {
  it('asks with the backup counts', () => {
    const backup = { accounts: [{}, {}], trades: [{}], entries: [] } as unknown as Backup;
    expect(restoreQuestion('b.json', backup)).toBe(
      'Restore "b.json"?\n\n2 accounts, 1 trades, 0 library entries.\nOnly rows that don\'t exist yet are added. Nothing is overwritten or deleted.',
    );
  });
  it('reports added rows in their order, or nothing new', () => {
    expect(restoreSummary({ instruments: 0, accounts: 1, trades: 12, daily_notes: 2, trade_links: 3 })).toEqual({
      text: 'Restored: 1 accounts, 12 trades, 2 daily notes, 3 trade links',
      kind: 'ok',
    });
    expect(restoreSummary({ accounts: 0, trades: 0 })).toEqual({
      text: 'Nothing new to restore: everything is already here',
      kind: 'info',
    });
  });
});
