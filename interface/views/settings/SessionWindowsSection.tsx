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
import { useToast } from '../../frame/toast';
import { useData } from '../../storage/DataProvider';
import { errorMessage } from '../../storage/errors';
import { SESSION_ZONES } from './accountForm';
import { SettingsSection } from './SettingsSection';
import { zonesWithCurrent } from './settingsLogic';
import { useJournalActions } from '../../frame/journalActions';

export function windowsValid(list: readonly SessionWindow[]): boolean {
  return list.every((w) => isValidHhmm(w.start) && isValidHhmm(w.end));
}

export function SessionWindowsSection() {
  const { data } = useData();
  const actions = useJournalActions();
  const toast = useToast();
  const stored = data.settings.session_windows;
  const [copy, setCopy] = useState<SessionWindow[]>(() => stored.map((w) => ({ ...w })));
  const [saving, setSaving] = useState(false);
  const valid = windowsValid(copy);
  const changed = JSON.stringify(copy) !== JSON.stringify(stored);
  const zone = displayTz;
  const now = new Date();
  const patch = (index: number, change: Partial<SessionWindow>) =>
    setCopy((list) => list.map((w, i) => (i === index ? { ...w, ...change } : w)));

  const save = async () => {
    setSaving(true);
    try {
      await actions.updateSettings({ session_windows: copy });
      toast('Session windows saved');
    } catch (failure) {
      toast(errorMessage(failure), 'err');
    } finally {
      setSaving(false);
    }
  };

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
              <label className="flex items-center gap-1">
                <span className="eyebrow">Start</span>
                <input
                  type="time"
                  className="field h-7"
                  value={w.start}
                  onChange={(e) => patch(index, { start: e.target.value })}
                />
              </label>
              <label className="flex items-center gap-1">
                <span className="eyebrow">End</span>
                <input
                  type="time"
                  className="field h-7"
                  value={w.end}
                  onChange={(e) => patch(index, { end: e.target.value })}
                />
              </label>
              <select
                className="field h-7"
                aria-label={`${name} timezone`}
                value={w.tz}
                onChange={(e) => patch(index, { tz: e.target.value })}
              >
                {zonesWithCurrent(w.tz, SESSION_ZONES).map((z) => (
                  <option key={z} value={z}>
                    {z}
                  </option>
                ))}
              </select>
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
