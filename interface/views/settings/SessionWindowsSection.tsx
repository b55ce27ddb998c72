'use client';
import { useState } from 'react';
import {
  defaultSessionWindows,
  displayTz,
  isValidHhmm,
  sessionWindowToday,
  tzLabel,
  type SessionWindow,
} from '../../domain';
import { Icon } from '../../kit/Icon';
import { Switch } from '../../kit/Switch';
import { SelectInput, TextInput } from '../../kit/TextInput';
import { useSubmit } from '../../frame/useSubmit';
import { useData } from '../../storage/DataProvider';
import { SESSION_ZONES } from './accountForm';
import { SettingsSection } from './SettingsSection';
import { zonesWithCurrent } from './settingsLogic';
import { useJournalActions } from '../../frame/journalActions';

/** A window's two times, each a box in its row. */
const BOUNDS = [
  { key: 'start', label: 'Start' },
  { key: 'end', label: 'End' },
] as const;

export function windowsValid(list: readonly SessionWindow[]): boolean {
  return list.every((w) => isValidHhmm(w.start) && isValidHhmm(w.end));
}

export function SessionWindowsSection() {
  const { data } = useData();
  const actions = useJournalActions();
  const stored = data.settings.session_windows;
  const [copy, setCopy] = useState<SessionWindow[]>(() => stored.map((w) => ({ ...w })));
  const { saving, run } = useSubmit({ toastFailure: true });
  const valid = windowsValid(copy);
  const changed = JSON.stringify(copy) !== JSON.stringify(stored);
  const zone = displayTz;
  const now = new Date();
  const patch = (index: number, change: Partial<SessionWindow>) =>
    setCopy((list) => list.map((w, i) => (i === index ? { ...w, ...change } : w)));

  const save = () => run(() => actions.updateSettings({ session_windows: copy }), 'Session windows saved');

  return (
    <SettingsSection
      id="sessions"
      icon="schedule"
      title="Session windows"
      sub={`Define each window in its market's own timezone. Detection and display convert to ${tzLabel(zone)} time, DST included.`}
      right={
        <>
          <button
            type="button"
            className="btn-ghost"
            onClick={() => setCopy(defaultSessionWindows.map((w) => ({ ...w })))}
          >
            Reset to defaults
          </button>
          <button
            type="button"
            className="btn-primary"
            disabled={!changed || !valid || saving}
            onClick={() => void save()}
          >
            <Icon name="save" size={14} />
            Save windows
          </button>
        </>
      }
    >
      <div className="flex flex-col gap-2">
        {copy.map((w, index) => {
          const name = w.name === 'NY' ? 'New York' : w.name;
          const today = valid ? sessionWindowToday(w, now, zone) : null;
          const enabled = w.enabled !== false;
          return (
            <div
              key={index}
              role="group"
              aria-label={name}
              data-testid="session-row"
              className="grid grid-cols-2 md:grid-cols-6 items-center gap-2 bg-surface-container-lowest rounded px-space-sm py-1"
            >
              <span className="font-headline-sm text-headline-sm">{name}</span>
              {BOUNDS.map(({ key, label }) => (
                <label key={key} className="flex items-center gap-1">
                  <span className="eyebrow">{label}</span>
                  <TextInput
                    type="time"
                    className="h-7"
                    value={w[key]}
                    onChange={(time) => patch(index, { [key]: time })}
                  />
                </label>
              ))}
              <SelectInput
                className="h-7"
                label={`${name} timezone`}
                value={w.tz}
                options={zonesWithCurrent(w.tz, SESSION_ZONES).map((z) => [z, z])}
                onChange={(tz) => patch(index, { tz })}
              />
              <span className="font-label-data text-label-data text-primary">
                {today ? `Today ${today.start}-${today.end} ${tzLabel(zone)}` : ''}
              </span>
              <Switch
                checked={enabled}
                onChange={(on) => patch(index, { enabled: on })}
                label={enabled ? 'On' : 'Off'}
              />
            </div>
          );
        })}
      </div>
    </SettingsSection>
  );
}
