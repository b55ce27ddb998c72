'use client';
import { useMemo, useState } from 'react';
import { browserTz, defaultChecklist, defaultMistakeTags, smartMoneyChecklist, type ChecklistItem } from '../../domain';
import { Icon } from '../../kit/Icon';
import { Switch } from '../../kit/Switch';
import { classNames, formatTime } from '../../kit/format';
import { useToast } from '../../frame/toast';
import { useData } from '../../storage/DataProvider';
import { errorMessage } from '../../storage/errors';
import { SettingsSection } from './SettingsSection';
import {
  addChecklistItem,
  addChip,
  draftDirty,
  draftOf,
  moveItem,
  timeZoneOptions,
  zonesWithCurrent,
  type PersonalDraft,
} from './settingsLogic';
import { useJournalActions } from '../../frame/journalActions';

export function ChipListEditor({
  values,
  onChange,
  placeholder,
  label,
}: {
  values: string[];
  onChange: (list: string[]) => void;
  placeholder: string;
  label?: string;
}) {
  const [input, setInput] = useState('');
  const add = () => {
    onChange(addChip(values, input));
    setInput('');
  };
  return (
    <div className="flex flex-wrap items-center gap-1.5">
      {values.map((value) => (
        <span key={value} className="chip bg-black/40 text-on-surface flex items-center gap-1">
          {value}
          <button
            type="button"
            aria-label={`Remove ${value}`}
            className="hover:text-tertiary"
            onClick={() => onChange(values.filter((v) => v !== value))}
          >
            <Icon name="close" size={12} />
          </button>
        </span>
      ))}
      <input
        className="field h-7 w-44"
        placeholder={placeholder}
        aria-label={label ?? placeholder}
        value={input}
        onChange={(e) => setInput(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') {
            e.preventDefault();
            add();
          }
        }}
      />
      <button type="button" className="btn-ghost h-7" disabled={input.trim() === ''} onClick={add}>
        <Icon name="add" size={13} />
        Add
      </button>
    </div>
  );
}

const KIND_TAG: Record<string, string> = { bias: 'bias', session: 'auto', check: 'tick' };

export function ChecklistItemsEditor({
  items,
  onChange,
}: {
  items: ChecklistItem[];
  onChange: (list: ChecklistItem[]) => void;
}) {
  const [input, setInput] = useState('');
  const add = () => {
    if (input.trim() === '') return;
    onChange(addChecklistItem(items, input));
    setInput('');
  };
  const patch = (index: number, change: Partial<ChecklistItem>) =>
    onChange(items.map((item, i) => (i === index ? { ...item, ...change } : item)));
  return (
    <div className="flex flex-col gap-1.5">
      {items.map((item, index) => (
        <div
          key={item.key}
          className={classNames(
            'flex items-center gap-space-sm bg-black/30 cut-sm px-space-sm py-1',
            !item.enabled && 'opacity-50',
          )}
        >
          <span className="font-label-micro text-label-micro text-outline w-16 uppercase">
            {KIND_TAG[item.kind] ?? item.kind}
          </span>
          <input
            className="field h-7 flex-1"
            aria-label={`Checklist item ${index + 1}`}
            value={item.label}
            onChange={(e) => patch(index, { label: e.target.value })}
          />
          <Switch
            checked={item.enabled}
            onChange={(enabled) => patch(index, { enabled })}
            label={<span className="sr-only">Use {item.label}</span>}
          />
          <button
            type="button"
            aria-label="Move up"
            disabled={index === 0}
            className="disabled:opacity-30"
            onClick={() => onChange(moveItem(items, index, -1))}
          >
            <Icon name="arrow_upward" size={15} />
          </button>
          <button
            type="button"
            aria-label="Move down"
            disabled={index === items.length - 1}
            className="disabled:opacity-30"
            onClick={() => onChange(moveItem(items, index, 1))}
          >
            <Icon name="arrow_downward" size={15} />
          </button>
          <button
            type="button"
            aria-label={`Remove ${item.label}`}
            title={item.kind === 'check' ? 'Remove' : 'Built-in item: switch it off instead'}
            disabled={item.kind !== 'check'}
            className="hover:text-tertiary disabled:opacity-30"
            onClick={() => onChange(items.filter((_, i) => i !== index))}
          >
            <Icon name="close" size={15} />
          </button>
        </div>
      ))}
      <div className="flex items-center gap-space-sm">
        <input
          className="field h-8 flex-1"
          placeholder="New item, e.g. Price at a key level"
          aria-label="New checklist item"
          value={input}
          onChange={(e) => setInput(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              add();
            }
          }}
        />
        <button type="button" className="btn-ghost h-8" disabled={input.trim() === ''} onClick={add}>
          <Icon name="add" size={14} />
          Add item
        </button>
      </div>
      <p className="font-label-micro text-label-micro text-outline">
        &quot;bias&quot; = a bull / bear / range pick, &quot;auto&quot; = ticked by itself when the trade is inside one
        of your session windows. Trades you already logged keep their own checklist.
      </p>
    </div>
  );
}

export function PersonalSettingsSection() {
  const { data } = useData();
  const actions = useJournalActions();
  const toast = useToast();
  const [draft, setDraft] = useState<PersonalDraft>(() => draftOf(data.settings));
  const [saving, setSaving] = useState(false);
  const zones = useMemo(() => timeZoneOptions(), []);
  const dirty = draftDirty(draft, data.settings);
  const set = (change: Partial<PersonalDraft>) => setDraft((d) => ({ ...d, ...change }));
  const here = browserTz();

  const save = async () => {
    if (draft.checklist_items.some((item) => item.label.trim() === '')) {
      toast('Every checklist item needs a name', 'err');
      return;
    }
    setSaving(true);
    try {
      await actions.updateSettings({
        display_tz: draft.display_tz,
        checklist_items: draft.checklist_items.map((item) => ({ ...item, label: item.label.trim() })),
        setups: draft.setups,
        mistake_tags: draft.mistake_tags.length > 0 ? draft.mistake_tags : [...defaultMistakeTags],
      });
      toast('Personal settings saved');
    } catch (failure) {
      toast(errorMessage(failure), 'err');
    } finally {
      setSaving(false);
    }
  };

  return (
    <SettingsSection
      id="personal"
      icon="person"
      title="Personal settings"
      sub="How the journal fits your trading: your timezone, your checklist, your setups and your mistake tags."
      right={
        <button type="button" className="btn-primary" disabled={!dirty || saving} onClick={() => void save()}>
          <Icon name="save" size={14} />
          Save
        </button>
      }
    >
      <div className="grid grid-cols-1 xl:grid-cols-2 gap-space-lg">
        <div className="flex flex-col gap-space-md">
          <div className="flex flex-col gap-1">
            <label className="eyebrow" htmlFor="personal-zone">
              Show all times in
            </label>
            <div className="flex flex-wrap items-center gap-2">
              <select
                id="personal-zone"
                className="field h-8 w-64"
                value={draft.display_tz}
                onChange={(e) => set({ display_tz: e.target.value })}
              >
                {zonesWithCurrent(draft.display_tz, zones).map((z) => (
                  <option key={z} value={z}>
                    {z}
                  </option>
                ))}
              </select>
              <button type="button" className="btn-ghost h-8" onClick={() => set({ display_tz: here })}>
                Use this computer&apos;s ({here})
              </button>
            </div>
            <p className="font-label-micro text-label-micro text-outline">
              Now: {formatTime(new Date().toISOString(), draft.display_tz)} in {draft.display_tz}. Trades are stored in
              UTC, so changing this never changes your data.
            </p>
          </div>
          <div className="flex flex-col gap-1">
            <span className="eyebrow">My setups (picked on the trade form)</span>
            <ChipListEditor
              values={draft.setups}
              onChange={(setups) => set({ setups })}
              placeholder="e.g. London breakout"
              label="New setup"
            />
          </div>
          <div className="flex flex-col gap-1">
            <span className="eyebrow">Mistake tags</span>
            <ChipListEditor
              values={draft.mistake_tags}
              onChange={(mistake_tags) => set({ mistake_tags })}
              placeholder="e.g. FOMO entry"
              label="New mistake tag"
            />
          </div>
        </div>
        <div className="flex flex-col gap-space-sm">
          <div className="flex flex-wrap items-center justify-between gap-2">
            <span className="eyebrow">Pre-trade checklist</span>
            <div className="flex items-center gap-1">
              <span className="font-label-micro text-label-micro text-outline">Presets:</span>
              <button
                type="button"
                className="btn-ghost h-6"
                onClick={() => set({ checklist_items: defaultChecklist.map((i) => ({ ...i })) })}
              >
                Neutral
              </button>
              <button
                type="button"
                className="btn-ghost h-6"
                onClick={() => set({ checklist_items: smartMoneyChecklist.map((i) => ({ ...i })) })}
              >
                Smart-money (sweep / BOS / FVG)
              </button>
            </div>
          </div>
          <ChecklistItemsEditor
            items={draft.checklist_items}
            onChange={(checklist_items) => set({ checklist_items })}
          />
        </div>
      </div>
    </SettingsSection>
  );
}
