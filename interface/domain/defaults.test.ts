import { describe, expect, it } from 'vitest';
import { browserTz, defaultChecklist, defaultSessionWindows, defaultSettings } from './defaults';
import { SETTINGS_KEYS } from './records';

describe('defaults', () => {
  it('builds settings in file key order with fresh copies of the shared lists', () => {
    const settings = defaultSettings(defaultSessionWindows);
    expect(SETTINGS_KEYS).toEqual([
      'session_windows',
      'active_account_id',
      'display_tz',
      'checklist_items',
      'setups',
      'mistake_tags',
      'dashboard_layouts',
    ]);
    expect(Object.keys(settings)).toEqual(SETTINGS_KEYS);
    expect(settings.display_tz).toBe(browserTz());
    expect(settings.session_windows.map((w) => [w.name, w.start, w.end, w.tz])).toEqual([
      ['Asia', '09:00', '15:00', 'Asia/Tokyo'],
      ['London', '08:00', '12:00', 'Europe/London'],
      ['NY', '08:00', '12:00', 'America/New_York'],
    ]);
    expect(settings.mistake_tags).toEqual(['oversized', 'off-setup', 'moved stop', 'revenge', 'early entry', 'other']);

    settings.session_windows[0].start = '01:00';
    settings.checklist_items[0].enabled = false;
    settings.mistake_tags.push('x');
    expect(defaultSessionWindows[0].start).toBe('09:00');
    expect(defaultChecklist[0].enabled).toBe(true);
    expect(defaultSettings().mistake_tags).toHaveLength(6);
  });

  it('uses the session windows it is given', () => {
    const windows = [{ name: 'NY', start: '09:30', end: '16:00', tz: 'America/New_York', enabled: false }];
    expect(defaultSettings(windows).session_windows).toEqual(windows);
  });

  it('reports a zone name for the machine', () => {
    expect(browserTz()).toMatch(/^[A-Za-z_+\-/0-9]+$/);
  });
});
