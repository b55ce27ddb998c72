// Rows as the database returns them, turned into the journal's own shapes.
import { SETTINGS_KEYS, defaultSessionWindows, defaultSettings, type Account, type Settings } from '../../domain';

/** The settings columns of `user_settings`, in the order they are read. */
export const SETTINGS_COLUMNS = SETTINGS_KEYS;

const nonEmptyList = (v: unknown): v is unknown[] => Array.isArray(v) && v.length > 0;
const present = (v: unknown) => v !== null && v !== undefined;

/** A `Settings` of exactly the seven keys; what the row lacks comes from the defaults. */
export function normalizeSettings(row: Partial<Record<keyof Settings, unknown>> | null | undefined): Settings {
  const defaults = defaultSettings(defaultSessionWindows);
  const r = row ?? {};
  return {
    session_windows: nonEmptyList(r.session_windows)
      ? (r.session_windows as Settings['session_windows'])
      : defaults.session_windows,
    active_account_id: typeof r.active_account_id === 'string' ? r.active_account_id : null,
    display_tz: typeof r.display_tz === 'string' && r.display_tz !== '' ? r.display_tz : defaults.display_tz,
    checklist_items: nonEmptyList(r.checklist_items)
      ? (r.checklist_items as Settings['checklist_items'])
      : defaults.checklist_items,
    setups: present(r.setups) ? (r.setups as string[]) : [],
    mistake_tags: nonEmptyList(r.mistake_tags) ? (r.mistake_tags as string[]) : defaults.mistake_tags,
    dashboard_layouts: present(r.dashboard_layouts) ? (r.dashboard_layouts as Settings['dashboard_layouts']) : {},
  };
}

/** An account row with its day reset time as HH:MM (the database keeps seconds). */
export function normalizeAccountRow<T extends Partial<Account>>(row: T): T {
  if (typeof row.day_reset_time !== 'string') return row;
  return { ...row, day_reset_time: row.day_reset_time.slice(0, 5) };
}
