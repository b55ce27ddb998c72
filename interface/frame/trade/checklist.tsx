'use client';
// A trade's pre-trade checklist: the enabled items, a fresh answer object, its score,
// the editor the trade forms use and the read-only view of a stored checklist.
import { useMemo } from 'react';
import type { Bias, ChecklistItem, Trade, TradeChecklist } from '../../domain';
import { useData } from '../../storage/DataProvider';
import { classNames } from '../../kit/format';
import { Icon } from '../../kit/Icon';

export type ChecklistValue = Record<string, unknown>;

/** The checklist items the settings have switched on, in settings order. */
export function useEnabledChecklist(): ChecklistItem[] {
  const { data } = useData();
  const items = data.settings.checklist_items;
  return useMemo(() => (items ?? []).filter((item) => item.enabled), [items]);
}

/** A new answer object: no bias, the session answer as given, every check unticked. */
export function emptyChecklist(items: readonly ChecklistItem[], insideSession = false): TradeChecklist {
  const value: TradeChecklist = { h1_bias: null, inside_session: insideSession };
  for (const item of items) if (item.kind === 'check') value[item.key] = false;
  return value;
}

/** How many of the items hold a truthy answer (a chosen bias counts). */
export function checklistScore(
  value: ChecklistValue | null | undefined,
  items: readonly ChecklistItem[],
): { ticked: number; total: number } {
  const answers = value ?? {};
  return { ticked: items.filter((item) => Boolean(answers[item.key])).length, total: items.length };
}

/** "setup_valid" → "Setup valid": the label of a key no longer configured. */
export function checklistKeyLabel(key: string): string {
  const text = key.replace(/_/g, ' ');
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export interface ChecklistRow {
  key: string;
  label: string;
  ticked: boolean;
}

/** The rows a stored checklist shows: configured items first, then keys no longer configured. */
export function checklistRows(
  c: ChecklistValue | null | undefined,
  configured: readonly ChecklistItem[],
): ChecklistRow[] {
  const value = c ?? {};
  const rows: ChecklistRow[] = [];
  const known = new Set<string>();
  for (const item of configured) {
    known.add(item.key);
    const present = Object.prototype.hasOwnProperty.call(value, item.key);
    if (!item.enabled && !present) continue;
    const answer = value[item.key];
    if (item.kind === 'bias') {
      const label = answer ? `${item.label}: ${String(answer).toUpperCase()}` : `${item.label}: not set`;
      rows.push({ key: item.key, label, ticked: Boolean(answer) });
    } else {
      rows.push({ key: item.key, label: item.label, ticked: Boolean(answer) });
    }
  }
  for (const [key, answer] of Object.entries(value)) {
    if (known.has(key) || typeof answer !== 'boolean') continue;
    rows.push({ key, label: checklistKeyLabel(key), ticked: answer });
  }
  return rows;
}

const BIASES: Bias[] = ['bull', 'bear', 'range'];

const BIAS_ON: Record<Bias, string> = {
  bull: 'bg-secondary text-[#00140c] shadow-glow-g',
  bear: 'bg-danger-fill text-white shadow-glow-r',
  range: 'bg-outline-variant text-on-surface',
};

export interface ChecklistEditorProps {
  items: ChecklistItem[];
  value: ChecklistValue;
  onChange: (next: ChecklistValue) => void;
  sessionHint?: string;
  dense?: boolean;
}

export function ChecklistEditor({ items, value, onChange, sessionHint, dense }: ChecklistEditorProps) {
  const set = (key: string, answer: unknown) => onChange({ ...value, [key]: answer });
  return (
    <div className={classNames('grid gap-2', dense ? 'grid-cols-1' : 'grid-cols-1 md:grid-cols-2')}>
      {items.map((item) => {
        if (item.kind === 'bias') {
          const chosen = value[item.key];
          return (
            <div key={item.key} className={classNames('flex flex-wrap items-center gap-2', !dense && 'md:col-span-2')}>
              <span className="font-label-data text-label-data text-on-surface-variant" id={`cl-${item.key}`}>
                {item.label}
              </span>
              <div className="inline-flex gap-1" role="group" aria-labelledby={`cl-${item.key}`}>
                {BIASES.map((bias) => (
                  <button
                    key={bias}
                    type="button"
                    aria-pressed={chosen === bias}
                    onClick={() => set(item.key, chosen === bias ? null : bias)}
                    className={classNames(
                      'cut-sm px-2 py-[2px] font-label-micro text-label-micro uppercase',
                      chosen === bias
                        ? BIAS_ON[bias]
                        : 'bg-surface-container-high text-on-surface-variant hover:text-on-surface',
                    )}
                  >
                    {bias}
                  </button>
                ))}
              </div>
            </div>
          );
        }
        return (
          <label key={item.key} className="flex items-start gap-2 cursor-pointer font-label-data text-label-data">
            <input
              type="checkbox"
              className="mt-[3px] accent-[#fcee0a]"
              checked={Boolean(value[item.key])}
              onChange={(event) => set(item.key, event.target.checked)}
            />
            <span>
              {item.label}
              {item.kind === 'session' && sessionHint && (
                <span className="block font-label-micro text-label-micro text-outline">{sessionHint}</span>
              )}
            </span>
          </label>
        );
      })}
    </div>
  );
}

export function ChecklistView({ c }: { c: Trade['checklist'] | ChecklistValue | null | undefined }) {
  const { data } = useData();
  const rows = checklistRows(c as ChecklistValue | null | undefined, data.settings.checklist_items ?? []);
  return (
    <ul className="grid grid-cols-1 sm:grid-cols-2 gap-x-3 gap-y-1">
      {rows.map((row) => (
        <li
          key={row.key}
          className={classNames(
            'flex items-center gap-1 font-label-data text-label-data',
            row.ticked ? 'text-on-surface' : 'text-outline line-through',
          )}
        >
          <Icon
            name={row.ticked ? 'check_box' : 'check_box_outline_blank'}
            fill={row.ticked}
            className={row.ticked ? 'text-secondary' : 'text-outline'}
          />
          {row.label}
        </li>
      ))}
    </ul>
  );
}
