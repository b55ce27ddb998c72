'use client';
import { useState, type ReactNode } from 'react';
import { accountStatus, firmById, firmLink, firmPresets, programOf, type Account } from '../../domain';
import { Icon } from '../../kit/Icon';
import { Switch } from '../../kit/Switch';
import { classNames, parseNumberInput } from '../../kit/format';
import { Field, SelectField, TextField } from '../../kit/TextField';
import { useToast } from '../../frame/toast';
import { useSubmit } from '../../frame/useSubmit';
import { useAccountTrades } from '../../storage/DataProvider';
import { FIELD, FormButtons, FormGroupHeading } from './SettingsSection';
import {
  applyPreset,
  readAccountForm,
  RESET_ZONES,
  startRecord,
  toFormValues,
  type AccountFormValues,
} from './accountForm';
import { zonesWithCurrent } from './settingsLogic';
import type { IconName } from '../../kit/iconNames';
import { useJournalActions } from '../../frame/journalActions';

type Opt = [value: string, label: string];

function LivePreview({ account, form }: { account: Account; form: AccountFormValues }) {
  const trades = useAccountTrades(account.id);
  const num = (key: string) => parseNumberInput(String(form[key] ?? ''));
  const minDays = num('min_valid_days');
  const status = accountStatus(
    {
      ...account,
      best_day_pct: num('best_day_pct'),
      min_valid_days: minDays ?? account.min_valid_days,
      consistency_basis: (form.consistency_basis as Account['consistency_basis']) ?? account.consistency_basis,
      profit_target_pct: num('profit_target_pct'),
      prior_best_day_usd: num('prior_best_day_usd'),
      prior_profit_usd: num('prior_profit_usd'),
      prior_valid_days: num('prior_valid_days'),
    },
    trades,
    new Date(),
  );
  const { consistency, valid, target } = status;
  return (
    <div
      className="bg-black/30 cut-sm p-space-sm font-label-data text-label-data flex flex-col gap-1"
      data-testid="live-preview"
    >
      <span className="eyebrow">Dashboard will show</span>
      {consistency.enabled && (
        <span>
          Consistency{' '}
          <b className={consistency.ok ? 'text-secondary' : 'text-tertiary'}>
            {consistency.bestDayPctOfTotal == null ? '—' : `${consistency.bestDayPctOfTotal.toFixed(1)}%`}
          </b>
        </span>
      )}
      {valid.required > 0 && (
        <span>
          Trading days{' '}
          <b className="text-primary">
            {Math.min(valid.count, valid.required)}/{valid.required}
          </b>{' '}
          · {valid.remaining} left
        </span>
      )}
      {target.enabled && (
        <span>
          Target <b className="text-primary">{Math.round(target.progress * 100)}%</b>
        </span>
      )}
    </div>
  );
}

export function AccountForm({ account, onDone }: { account: Account | null; onDone: () => void }) {
  const actions = useJournalActions();
  const toast = useToast();
  const [start] = useState(() => startRecord(account));
  const [form, setForm] = useState<AccountFormValues>(() => toFormValues(start));
  const [firmId, setFirmId] = useState(() => (firmById(String(form.firm || '')) ? String(form.firm) : ''));
  const [programId, setProgramId] = useState(() => String(form.program || ''));
  const { saving, run } = useSubmit({ toastFailure: true });
  const firm = firmById(firmId);

  const set = (key: string, value: string | boolean) => setForm((f) => ({ ...f, [key]: value }));
  const text = (key: string) => String(form[key] ?? '');

  const input = (
    key: string,
    label: string,
    opts: { hint?: string; placeholder?: string; className?: string; numeric?: boolean } = {},
  ) => (
    <TextField
      {...FIELD}
      label={label}
      note={opts.hint}
      className={classNames(FIELD.className, opts.className)}
      inputMode={opts.numeric ? 'decimal' : undefined}
      placeholder={opts.placeholder}
      value={text(key)}
      onChange={(value) => set(key, value)}
    />
  );
  const select = (key: string, label: string, options: Opt[], extra: { disabled?: boolean } = {}) => (
    <SelectField
      {...FIELD}
      label={label}
      value={text(key)}
      disabled={extra.disabled}
      options={options}
      onChange={(value) => set(key, value)}
    />
  );

  const fillPreset = () => {
    const program = firm ? programOf(firm.id, programId) : null;
    setForm(applyPreset(start, form, firm, program));
    if (firm && program)
      toast(`${firm.name} · ${program.name} rules filled in. Check them against your firm, then save.`, 'info');
    else toast('Rules reset to a blank custom set.', 'info');
  };

  const save = async () => {
    const reading = readAccountForm(form);
    if (!reading.ok) {
      toast(reading.error, 'err');
      return;
    }
    await run(async () => {
      if (account) {
        await actions.updateAccount(account.id, reading.values as Partial<Account>);
        toast('Account rules saved');
      } else {
        const created = await actions.createAccount(reading.values as Parameters<typeof actions.createAccount>[0]);
        actions.setActiveAccount(created.id);
        toast('Account created');
      }
      onDone();
    });
  };

  const consistencyOn = text('best_day_pct').trim() !== '';
  const firmShown = (() => {
    const f = text('firm');
    const p = text('program');
    if (!f && !p) return 'custom';
    return [firmById(f)?.name ?? f, p].filter(Boolean).join(' · ');
  })();
  const checked = firm?.checked;

  return (
    <div
      className="bg-surface-container rounded-lg p-[10px] flex flex-col gap-[14px]"
      role="group"
      aria-label={account ? `Rules of ${account.name}` : 'New account'}
    >
      <div className="bg-black/30 cut-sm p-space-sm flex flex-col gap-2">
        <FormGroupHeading icon="corporate_fare">Start from your prop firm</FormGroupHeading>
        <div className="flex flex-wrap items-end gap-2">
          <SelectField
            {...FIELD}
            label="Firm"
            inputClass="w-48"
            value={firmId}
            options={firmPresets.map((f) => [f.id, f.name])}
            onChange={(id) => {
              setFirmId(id);
              setProgramId(firmById(id)?.programs[0]?.id ?? '');
            }}
          >
            <option value="">Custom / my own rules</option>
          </SelectField>
          {firm && (
            <SelectField
              {...FIELD}
              label="Program / phase"
              inputClass="w-72"
              value={programId}
              options={firm.programs.map((p) => [p.id, p.name])}
              onChange={setProgramId}
            >
              {!firm.programs.some((p) => p.id === programId) && <option value={programId}>{programId || '—'}</option>}
            </SelectField>
          )}
          <button type="button" className="btn-primary h-9" onClick={fillPreset}>
            <Icon name="auto_fix_high" size={14} />
            {firm ? 'Fill in these rules' : 'Blank custom rules'}
          </button>
          {firm && (
            <a
              className="btn-ghost h-9"
              href={firmLink(firm.id, firm.website).url}
              target="_blank"
              rel="noopener noreferrer sponsored"
            >
              <Icon name="open_in_new" size={14} />
              Visit {firm.name}
            </a>
          )}
        </div>
        {firm && (
          <p className="font-label-micro text-label-micro text-outline">
            Rules checked {checked}. Firms change their rules: compare with your firm&apos;s dashboard before you rely
            on them.
          </p>
        )}
      </div>

      <Group icon="account_balance" title="Account">
        <div className="grid grid-cols-2 md:grid-cols-4 gap-2">
          {input('name', 'Name', { placeholder: 'e.g. FTMO 100K Phase 1', className: 'md:col-span-2' })}
          {select('type', 'Type', [
            ['prop', 'Prop firm'],
            ['live', 'Live (own money)'],
            ['backtest', 'Backtest'],
          ])}
          {input('broker', 'Broker / platform', { placeholder: 'optional' })}
          {input('starting_balance', 'Starting balance', { numeric: true })}
          {select('currency', 'Currency', [
            ['USD', 'USD'],
            ['EUR', 'EUR'],
            ['GBP', 'GBP'],
            ['USC', 'USC (cent)'],
          ])}
          {input('risk_per_trade_usd', 'Risk per trade', {
            numeric: true,
            hint: 'Fixed $ risk, prefills the calculator',
          })}
          {input('breakeven_threshold_usd', 'Breakeven threshold', { numeric: true, hint: '|P&L| ≤ this = breakeven' })}
          {input('leverage', 'Leverage (1:x)', { numeric: true, hint: 'Only for the margin note' })}
          {input('day_reset_time', 'Day reset time', {
            placeholder: '00:00',
            hint: "When the firm's trading day starts",
          })}
          {select(
            'day_reset_tz',
            'Day reset timezone',
            zonesWithCurrent(text('day_reset_tz'), RESET_ZONES).map((z) => [z, z]),
          )}
          <div className="flex items-end">
            <Switch
              checked={form.is_cent_account === true}
              onChange={(v) => set('is_cent_account', v)}
              label="Cent account"
            />
          </div>
        </div>
      </Group>

      <Group icon="block" title="Your stop rules">
        <p className="font-label-micro text-label-micro text-outline">
          Your own discipline rules: the dashboard shows DONE FOR TODAY when one triggers. Leave blank to turn a rule
          off.
        </p>
        <div className="grid grid-cols-2 md:grid-cols-4 gap-2">
          {input('max_trades_per_day', 'Max trades / day', { numeric: true })}
          {input('stop_after_losses', 'Stop after N losses', {
            numeric: true,
            placeholder: 'off',
            hint: 'blank = off',
          })}
          {input('stop_after_wins', 'Stop after N wins', { numeric: true, placeholder: 'off', hint: 'blank = off' })}
        </div>
      </Group>

      <div className={classNames('flex flex-col gap-2', text('type') !== 'prop' && 'opacity-60')}>
        <FormGroupHeading icon="gavel">
          Firm rules <span className="text-outline">(used only on prop accounts)</span>
        </FormGroupHeading>
        <div className="grid grid-cols-2 md:grid-cols-4 gap-2">
          {select('phase', 'Phase', [
            ['challenge', 'Challenge / phase 1'],
            ['verification', 'Verification / phase 2'],
            ['funded', 'Funded'],
          ])}
          {input('profit_target_pct', 'Profit target %', {
            numeric: true,
            placeholder: 'none',
            hint: 'of starting balance · blank = none',
          })}
          {input('max_lot', 'Max lot size', {
            numeric: true,
            placeholder: 'none',
            hint: 'warning only · blank = none',
          })}
          <div />
          {input('daily_dd_pct', 'Daily loss %', { numeric: true })}
          {select('daily_dd_basis', 'Daily loss measured on', [
            ['day_start', 'Balance at day start'],
            ['initial', 'Starting balance'],
          ])}
          {input('max_dd_pct', 'Max loss %', { numeric: true, hint: 'of starting balance' })}
          {select('max_dd_type', 'Max loss type', [
            ['static', 'Static'],
            ['trailing', 'Trailing'],
          ])}
          {select(
            'trailing_basis',
            'Trailing basis',
            [
              ['realtime', 'Real-time (incl. floating)'],
              ['eod', 'End of day'],
            ],
            { disabled: text('max_dd_type') !== 'trailing' },
          )}
          <div className="md:col-span-3 flex items-end">
            <Switch
              checked={form.trailing_locks_at_start === true}
              onChange={(v) => set('trailing_locks_at_start', v)}
              label="Trailing floor locks at the starting balance once the peak reaches start + max loss"
            />
          </div>
          <div className="col-span-2 md:col-span-4 border-t border-white/5 pt-2 grid grid-cols-2 md:grid-cols-4 gap-2">
            <div className="flex items-end">
              <Switch
                checked={consistencyOn}
                onChange={(on) => set('best_day_pct', on ? '20' : '')}
                label="Consistency rule (best day limit)"
              />
            </div>
            {consistencyOn && (
              <>
                {input('best_day_pct', 'Best day max %', { numeric: true })}
                {select('consistency_basis', '… of', [
                  ['total_profit', 'Total profit'],
                  ['profit_target', 'The profit target'],
                ])}
              </>
            )}
          </div>
          {input('min_valid_days', 'Min trading days', { numeric: true, hint: '0 = no minimum' })}
          {input('min_valid_day_profit_pct', 'A day counts with profit ≥ %', {
            numeric: true,
            hint: 'of start · 0 = any day with a trade',
          })}
          {input('peak_equity_usd', 'Peak equity override', {
            numeric: true,
            placeholder: 'auto',
            hint: 'Blank = computed from trades',
          })}
          <Field
            {...FIELD}
            label="Firm / program"
            note="from the template, informational"
            className={classNames(FIELD.className, 'opacity-70')}
          >
            {(control) => (
              <span {...control} className="field flex items-center">
                {firmShown}
              </span>
            )}
          </Field>
          <TextField
            {...FIELD}
            label="Other firm rules (news, weekends, ...) · shown on the dashboard"
            className={classNames(FIELD.className, 'col-span-2 md:col-span-4')}
            rows={2}
            placeholder="e.g. No trading 2 minutes around high-impact news. Close everything before the weekend."
            value={text('extra_rules')}
            onChange={(value) => set('extra_rules', value)}
          />
        </div>
        <FormGroupHeading icon="history">Before this journal</FormGroupHeading>
        <p className="font-label-micro text-label-micro text-outline">
          Only if the account already traded before you started logging here. Every trade you log is added on top. Leave
          blank otherwise.
        </p>
        <div className="grid grid-cols-2 md:grid-cols-4 gap-2">
          {input('prior_best_day_usd', 'Best day ($)', {
            numeric: true,
            placeholder: 'none',
            hint: 'Biggest profit day so far',
          })}
          {input('prior_profit_usd', 'Total profit ($)', {
            numeric: true,
            placeholder: 'none',
            hint: 'Profit made before the journal',
          })}
          {input('prior_valid_days', 'Valid days done', {
            numeric: true,
            placeholder: 'none',
            hint: 'Trading days already counted',
          })}
          {account && <LivePreview account={account} form={form} />}
        </div>
      </div>

      <FormButtons
        onCancel={onDone}
        onSave={save}
        disabled={saving}
        icon="save"
        label={account ? 'Save rules' : 'Create account'}
      />
    </div>
  );
}

function Group({ icon, title, children }: { icon: IconName; title: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-2">
      <FormGroupHeading icon={icon}>{title}</FormGroupHeading>
      {children}
    </div>
  );
}
