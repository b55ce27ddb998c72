'use client';
// The two-step set-up a journal without accounts shows: zone, checklist and setups, then the first account.
import { useEffect, useId, useRef, useState } from 'react';
import { browserTz, firmById, firmLink, firmPresets, type AccountType } from '../../domain';
import { useData } from '../../storage/DataProvider';
import { handleExternalClick } from '../../kit/externalLink';
import { classNames } from '../../kit/format';
import { useJournalActions } from '../journalActions';
import { Icon } from '../../kit/Icon';
import { SelectField, TextField } from '../../kit/TextField';
import { useToast } from '../toast';
import { useSubmit } from '../useSubmit';
import { newCreationMemo } from '../../storage/accountReset';
import { ChoiceCard } from './ChoiceCard';
import {
  ACCOUNT_KINDS,
  CHECKLIST_PRESETS,
  ZONE_SUGGESTIONS,
  knownZone,
  planWizard,
  unknownZoneMessage,
  type ChecklistPreset,
} from './wizardModel';

/** The wizard's fields: the label in the data type over the box. */
const FIELD = { look: 'data', className: 'flex flex-col gap-1.5' } as const;

export function FirstRunWizard() {
  const { data } = useData();
  const actions = useJournalActions();
  const toast = useToast();
  const [step, setStep] = useState<1 | 2>(1);
  const [timeZone, setTimeZone] = useState(() => data.settings.display_tz || browserTz());
  const [preset, setPreset] = useState<ChecklistPreset['id']>('neutral');
  const [setupsText, setSetupsText] = useState('');
  const [kind, setKind] = useState<AccountType>('prop');
  const [firmId, setFirmId] = useState(firmPresets[0]?.id ?? '');
  const [programId, setProgramId] = useState(firmPresets[0]?.programs[0]?.id ?? '');
  const [name, setName] = useState('');
  const [balanceText, setBalanceText] = useState('10000');
  const [riskText, setRiskText] = useState('100');
  const { saving: busy, run } = useSubmit({ keepSaving: true, toastFailure: true });
  // What a failed finish already created, so finishing again does not add a second account.
  const creation = useRef(newCreationMemo());
  const title = useRef<HTMLHeadingElement>(null);
  const stepChanged = useRef(false);
  const ids = useId();

  const firm = firmById(firmId);
  const program = firm?.programs.find((p) => p.id === programId) ?? null;
  const zoneKnown = knownZone(timeZone) !== null;

  useEffect(() => {
    // Keyboard users land on the new step's title, not back at the top of the page.
    if (stepChanged.current) title.current?.focus();
    stepChanged.current = true;
  }, [step]);

  const next = () => {
    if (!zoneKnown) {
      toast(unknownZoneMessage(timeZone), 'err');
      return;
    }
    setStep(2);
  };

  const chooseFirm = (id: string) => {
    setFirmId(id);
    setProgramId(firmById(id)?.programs[0]?.id ?? '');
  };

  const finish = async () => {
    const plan = planWizard({
      timeZone,
      checklistPreset: preset,
      setupsText,
      kind,
      firm,
      program,
      name,
      balanceText,
      riskText,
    });
    if (!plan.ok) {
      toast(plan.message, 'err');
      return;
    }
    await run(async () => {
      await actions.updateSettings(plan.settings);
      // An earlier attempt that created the account but failed later brings it up to the form instead.
      const created = await actions.createFirstAccount(plan.account, creation.current);
      actions.setActiveAccount(created.id);
    }, 'Your journal is ready');
  };

  const fieldId = (key: string) => `${ids}-${key}`;

  return (
    <section className="panel max-w-3xl w-full mx-auto flex flex-col gap-5 p-6" aria-labelledby={fieldId('title')}>
      <header className="flex items-start justify-between gap-4">
        <div>
          <div className="eyebrow">Set up · step {step} of 2</div>
          <h1
            ref={title}
            id={fieldId('title')}
            tabIndex={-1}
            className="mt-1 font-display text-[28px] leading-9 font-bold uppercase tracking-[0.08em] outline-none"
          >
            {step === 1 ? 'How do you trade?' : 'Your first account'}
          </h1>
        </div>
        <div className="flex gap-1.5 pt-2" aria-hidden="true">
          {[1, 2].map((n) => (
            <span
              key={n}
              className={classNames('block w-8 h-1.5', n <= step ? 'bg-primary shadow-glow-y' : 'bg-white/10')}
            />
          ))}
        </div>
      </header>

      {step === 1 ? (
        <div className="flex flex-col gap-5">
          <TextField
            {...FIELD}
            id={fieldId('zone')}
            label="Your timezone (all times are shown in it)"
            inputClass="h-9 w-72"
            list="fh-zones"
            value={timeZone}
            aria-invalid={!zoneKnown}
            onChange={setTimeZone}
            autoComplete="off"
            spellCheck={false}
            hint={
              <datalist id="fh-zones">
                {ZONE_SUGGESTIONS.map((zone) => (
                  <option key={zone} value={zone} />
                ))}
              </datalist>
            }
          />

          <fieldset className="flex flex-col gap-1.5">
            <legend className="font-label-data text-label-data text-on-surface-variant mb-1.5">
              Pre-trade checklist (you can change every item later)
            </legend>
            <div className="grid grid-cols-1 md:grid-cols-2 gap-2">
              {CHECKLIST_PRESETS.map((p) => (
                <ChoiceCard
                  key={p.id}
                  on={preset === p.id}
                  onClick={() => setPreset(p.id)}
                  title={p.title}
                  text={p.text}
                />
              ))}
            </div>
          </fieldset>

          <TextField
            {...FIELD}
            id={fieldId('setups')}
            label="Your setups (optional, comma separated)"
            inputClass="h-9"
            value={setupsText}
            placeholder="e.g. London breakout, Pullback to VWAP"
            onChange={setSetupsText}
          />

          <div className="flex justify-end">
            <button type="button" className="btn-primary" onClick={next}>
              Next
              <Icon name="arrow_forward" size={16} />
            </button>
          </div>
        </div>
      ) : (
        <div className="flex flex-col gap-5">
          <fieldset>
            <legend className="sr-only">Account kind</legend>
            <div className="grid grid-cols-1 md:grid-cols-3 gap-2">
              {ACCOUNT_KINDS.map((k) => (
                <ChoiceCard
                  key={k.id}
                  on={kind === k.id}
                  onClick={() => setKind(k.id)}
                  icon={k.icon}
                  title={k.title}
                  text={k.text}
                />
              ))}
            </div>
          </fieldset>

          {kind === 'prop' && (
            <div className="bg-black/30 cut-sm p-4 flex flex-col gap-3">
              <div className="flex flex-wrap items-end gap-3">
                <SelectField
                  {...FIELD}
                  id={fieldId('firm')}
                  label="Firm"
                  inputClass="h-9 w-56"
                  value={firmId}
                  onChange={chooseFirm}
                >
                  {firmPresets.map((f) => (
                    <option key={f.id} value={f.id}>
                      {f.name}
                    </option>
                  ))}
                  <option value="">Another firm (my own rules)</option>
                </SelectField>
                {firm && (
                  <>
                    <SelectField
                      {...FIELD}
                      id={fieldId('program')}
                      label="Program / phase"
                      inputClass="h-9 w-72"
                      value={programId}
                      onChange={setProgramId}
                    >
                      {firm.programs.map((p) => (
                        <option key={p.id} value={p.id}>
                          {p.name}
                        </option>
                      ))}
                    </SelectField>
                    <a
                      className="btn-ghost h-9"
                      href={firmLink(firm.id, firm.website).url}
                      target="_blank"
                      rel="noopener noreferrer sponsored"
                      onClick={handleExternalClick}
                    >
                      Visit {firm.name}
                      <Icon name="open_in_new" size={16} />
                    </a>
                  </>
                )}
              </div>
              <p className="font-label-micro text-label-micro text-outline">
                {firm
                  ? `Rules checked ${firm.checked}. You can review and edit every rule in Settings → Accounts.`
                  : 'You will enter the rules yourself in Settings → Accounts.'}
              </p>
            </div>
          )}

          <div className="grid grid-cols-1 md:grid-cols-3 gap-3">
            {(
              [
                ['name', 'Account name', name, setName, { placeholder: 'optional' }],
                ['balance', 'Starting balance', balanceText, setBalanceText, { inputMode: 'decimal' }],
                ['risk', 'Risk per trade ($)', riskText, setRiskText, { inputMode: 'decimal' }],
              ] as const
            ).map(([key, label, value, onChange, extra]) => (
              <TextField
                key={key}
                {...FIELD}
                {...extra}
                id={fieldId(key)}
                label={label}
                inputClass="h-9"
                value={value}
                onChange={onChange}
              />
            ))}
          </div>

          <div className="flex justify-between gap-2">
            <button type="button" className="btn-ghost" onClick={() => setStep(1)}>
              <Icon name="arrow_back" size={16} />
              Back
            </button>
            <button type="button" className="btn-go" onClick={() => void finish()} disabled={busy}>
              <Icon name="rocket_launch" size={16} />
              {busy ? 'Setting up...' : 'Start journaling'}
            </button>
          </div>
        </div>
      )}
    </section>
  );
}
