'use client';
// The setup of a trade: one of the setups of the settings, or a text of its own. The open and
// past-trade forms share it.
import { useState } from 'react';
import { useData } from '../../storage/DataProvider';
import { SelectField, TextField } from '../../kit/TextField';

const OTHER = '\u0000other';
const ROW = 'flex flex-wrap items-center gap-2';
const BOX = 'flex-1 min-w-[160px]';

export function SetupPicker({ value, onChange }: { value: string; onChange: (text: string) => void }) {
  const { data } = useData();
  const setups = data.settings.setups ?? [];
  const [textMode, setTextMode] = useState(() => setups.length === 0 || (value !== '' && !setups.includes(value)));
  if (textMode)
    return (
      <TextField
        id="fh-setup"
        className={ROW}
        label="Setup"
        inputClass={BOX}
        placeholder="e.g. Breakout retest"
        list="fh-setups"
        value={value}
        onChange={onChange}
        hint={
          <>
            <datalist id="fh-setups">
              {setups.map((s) => (
                <option key={s} value={s} />
              ))}
            </datalist>
            {setups.length > 0 && (
              <button
                type="button"
                className="font-label-micro text-label-micro text-primary underline"
                onClick={() => {
                  setTextMode(false);
                  onChange(setups[0]);
                }}
              >
                my setups
              </button>
            )}
          </>
        }
      />
    );
  return (
    <SelectField
      id="fh-setup"
      className={ROW}
      label="Setup"
      inputClass={BOX}
      value={value}
      onChange={(chosen) => {
        if (chosen === OTHER) {
          setTextMode(true);
          onChange('');
        } else onChange(chosen);
      }}
    >
      {setups.map((s) => (
        <option key={s} value={s}>
          {s}
        </option>
      ))}
      <option value={OTHER}>Other (type it)...</option>
    </SelectField>
  );
}
