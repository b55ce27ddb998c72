import { describe, expect, it } from 'vitest';
import { SETTINGS_KEYS, defaultChecklist, defaultMistakeTags, defaultSessionWindows, type Account } from '../../domain';
import { normalizeAccountRow, normalizeSettings } from './settings';

const windows = [{ name: 'Mine', start: '07:00', end: '09:00', tz: 'UTC', enabled: true }];
const checklist = [{ key: 'k', label: 'K', kind: 'check', enabled: true }];

describe('normalizeSettings', () => {
  it.each([
    ['no row', null],
    ['an empty row', {}],
    [
      'a row of nulls',
      {
        session_windows: null,
        active_account_id: null,
        display_tz: null,
        checklist_items: null,
        setups: null,
        mistake_tags: null,
        dashboard_layouts: null,
      },
    ],
    ['empty lists and text', { session_windows: [], checklist_items: [], mistake_tags: [], display_tz: '' }],
  ])('%s gives all defaults', (_, row) => {
    const s = normalizeSettings(row);
    expect(Object.keys(s)).toEqual(SETTINGS_KEYS);
    expect(s.session_windows).toEqual(defaultSessionWindows);
    expect(s.checklist_items).toEqual(defaultChecklist);
    expect(s.mistake_tags).toEqual(defaultMistakeTags);
    expect(s.active_account_id).toBeNull();
    expect(typeof s.display_tz).toBe('string');
    expect(s.display_tz).not.toBe('');
    expect(s.setups).toEqual([]);
    expect(s.dashboard_layouts).toEqual({});
  });

  it('keeps what the row holds, and drops keys that are not settings', () => {
    const row = {
      session_windows: windows,
      active_account_id: 'acc-1',
      display_tz: 'Asia/Tokyo',
      checklist_items: checklist,
      setups: [],
      mistake_tags: ['fomo'],
      dashboard_layouts: { default: [{ id: 'gate', span: 12 }] },
      user_id: 'someone',
    } as Record<string, unknown>;
    expect(normalizeSettings(row)).toEqual({
      session_windows: windows,
      active_account_id: 'acc-1',
      display_tz: 'Asia/Tokyo',
      checklist_items: checklist,
      setups: [],
      mistake_tags: ['fomo'],
      dashboard_layouts: { default: [{ id: 'gate', span: 12 }] },
    });
  });

  it('gives fresh default lists, so changing one result leaves the next alone', () => {
    normalizeSettings(null).session_windows.push(windows[0]);
    expect(normalizeSettings(null).session_windows).toHaveLength(defaultSessionWindows.length);
  });
});

describe('normalizeAccountRow', () => {
  it.each([
    ['08:30:00', '08:30'],
    ['08:30', '08:30'],
    ['00:00:00', '00:00'],
  ])('day_reset_time %s → %s', (stored, shown) => {
    const row = { id: 'a', name: 'A', day_reset_time: stored } as Partial<Account>;
    expect(normalizeAccountRow(row)).toEqual({ id: 'a', name: 'A', day_reset_time: shown });
  });

  it('leaves a row without the time as it is', () => {
    const row = { id: 'a' } as Partial<Account>;
    expect(normalizeAccountRow(row)).toBe(row);
  });
});
