// Pure pieces of the settings page: navigation, the personal-settings editors'
// rules, download names, the exports' outcomes and the restore's question and summary.
import type { Backup, RestoreCounts } from '../../storage/backend';
import type { ChecklistItem, Settings } from '../../domain';
import type { IconName } from '@/kit/iconNames';

export interface SettingsNavEntry {
  id: string;
  label: string;
  icon: IconName;
}

export const SETTINGS_NAV: readonly SettingsNavEntry[] = [
  { id: 'personal', label: 'Personal settings', icon: 'person' },
  { id: 'accounts', label: 'Accounts & rules', icon: 'account_balance' },
  { id: 'instruments', label: 'Instruments', icon: 'candlestick_chart' },
  { id: 'brokers', label: 'Broker connections', icon: 'sync_alt' },
  { id: 'sessions', label: 'Session windows', icon: 'schedule' },
  { id: 'categories', label: 'Library categories', icon: 'folder' },
  { id: 'data', label: 'Import / export', icon: 'database' },
  { id: 'demo', label: 'Demo data', icon: 'science' },
  { id: 'tutorials', label: 'Tutorials', icon: 'school' },
  { id: 'auth', label: 'Sign in / out', icon: 'lock' },
];

export const FALLBACK_ZONES = [
  'UTC',
  'Europe/London',
  'Europe/Bucharest',
  'Europe/Berlin',
  'America/New_York',
  'America/Chicago',
  'Asia/Dubai',
  'Asia/Singapore',
  'Asia/Tokyo',
  'Australia/Sydney',
];

/** The zones the display-zone select offers: the web view's list with UTC in it, else a fixed list. */
export function timeZoneOptions(
  supported: () => readonly string[] | undefined = () =>
    (Intl as unknown as { supportedValuesOf?: (key: string) => string[] }).supportedValuesOf?.('timeZone'),
): string[] {
  let list: readonly string[] | undefined;
  try {
    list = supported();
  } catch {
    list = undefined;
  }
  if (!list || list.length === 0) return [...FALLBACK_ZONES];
  return list.includes('UTC') ? [...list] : ['UTC', ...list];
}

/** A select's zones: the current one first, then the list's others. */
export function zonesWithCurrent(current: string, list: readonly string[]): string[] {
  return current ? [current, ...list.filter((z) => z !== current)] : [...list];
}

export function checklistKeyOf(label: string): string {
  let key = label.toLowerCase().replace(/[^a-z0-9]+/g, '_');
  if (key.startsWith('_')) key = key.slice(1);
  if (key.endsWith('_')) key = key.slice(0, -1);
  key = key.slice(0, 30);
  return key === '' ? 'item' : key;
}

/** The list with a new "check" item for the typed label; unchanged when the label is blank. */
export function addChecklistItem(items: readonly ChecklistItem[], input: string): ChecklistItem[] {
  const label = input.trim();
  if (label === '') return [...items];
  let key = checklistKeyOf(label);
  while (items.some((item) => item.key === key)) key += '_2';
  return [...items, { key, label, kind: 'check', enabled: true }];
}

export function moveItem<T>(list: readonly T[], index: number, by: -1 | 1): T[] {
  const to = index + by;
  if (to < 0 || to >= list.length) return [...list];
  const next = [...list];
  const [item] = next.splice(index, 1);
  next.splice(to, 0, item);
  return next;
}

/** The list with the typed value added, unless it is blank or already there in any letter case. */
export function addChip(values: readonly string[], input: string): string[] {
  const value = input.trim();
  if (value === '' || values.some((v) => v.toLowerCase() === value.toLowerCase())) return [...values];
  return [...values, value];
}

export interface PersonalDraft {
  display_tz: string;
  checklist_items: ChecklistItem[];
  setups: string[];
  mistake_tags: string[];
}

export function draftOf(settings: Settings): PersonalDraft {
  return {
    display_tz: settings.display_tz,
    checklist_items: settings.checklist_items.map((item) => ({ ...item })),
    setups: [...settings.setups],
    mistake_tags: [...settings.mistake_tags],
  };
}

export function draftDirty(draft: PersonalDraft, settings: Settings): boolean {
  return (
    draft.display_tz !== settings.display_tz ||
    JSON.stringify(draft.checklist_items) !== JSON.stringify(settings.checklist_items) ||
    JSON.stringify(draft.setups) !== JSON.stringify(settings.setups) ||
    JSON.stringify(draft.mistake_tags) !== JSON.stringify(settings.mistake_tags)
  );
}

/** UTC year, month, day, hour and minute joined by hyphens. */
export function backupStamp(now: Date = new Date()): string {
  return now.toISOString().slice(0, 16).replace(/[:T]/g, '-');
}

/** "1 trade", "2 trades", "0 trades". */
export function countOf(count: number, noun: string): string {
  return `${count} ${noun}${count === 1 ? '' : 's'}`;
}

/** The outcome of a backup export; `where` is the file's path (or "Downloads"), as written. */
export function backupSavedText(where: string, backup: Pick<Backup, 'trades' | 'accounts'>): string {
  return `Backup saved to ${where}: ${countOf(backup.trades.length, 'trade')}, ${countOf(backup.accounts.length, 'account')}`;
}

/** The outcome of a trades CSV export. */
export function tradesExportedText(where: string, trades: number): string {
  return `Exported ${countOf(trades, 'trade')} to ${where}`;
}

export function restoreQuestion(fileName: string, backup: Backup): string {
  return (
    `Restore "${fileName}"?\n\n` +
    `${backup.accounts.length} accounts, ${backup.trades.length} trades, ${backup.entries.length} library entries.\n` +
    "Only rows that don't exist yet are added. Nothing is overwritten or deleted."
  );
}

export function restoreSummary(counts: RestoreCounts): { text: string; kind: 'ok' | 'info' } {
  const parts = Object.entries(counts)
    .filter(([, n]) => n > 0)
    .map(([name, n]) => `${n} ${name.replace('_', ' ')}`);
  if (parts.length === 0) return { text: 'Nothing new to restore: everything is already here', kind: 'info' };
  return { text: `Restored: ${parts.join(', ')}`, kind: 'ok' };
}
