import { describe, expect, it } from 'vitest';
import { firmPresets, type Account } from '../../domain';
import { applyPreset, readAccountForm, readResetTime, startRecord, toFormValues } from './accountForm';

const newForm = (patch: Record<string, string | boolean> = {}) => ({
  ...toFormValues(startRecord(null)),
  name: 'Mine',
  ...patch,
});

describe('readAccountForm', () => {
  it('reads a new account with every default and a name', () => {
    const r = readAccountForm(newForm({ name: '  FTMO 100K  ' }));
    expect(r.ok).toBe(true);
    if (!r.ok) return;
    expect(r.values).toMatchObject({
      name: 'FTMO 100K',
      type: 'prop',
      starting_balance: 10000,
      max_trades_per_day: 3,
      best_day_pct: null,
      broker: null,
      day_reset_time: '00:00',
    });
    expect(Object.keys(r.values)).not.toContain('id');
  });

  it.each([
    [{ max_trades_per_day: '' }, 'max trades per day is required'],
    [{ starting_balance: 'abc' }, 'starting balance is required'],
    [{ name: '   ' }, 'Name is required'],
    [{ day_reset_time: '930' }, 'Day reset time must be HH:MM'],
    [{ day_reset_time: '24:00' }, 'Day reset time must be HH:MM'],
    [{ day_reset_time: '12:60' }, 'Day reset time must be HH:MM'],
  ])('refuses %j with %j', (patch, error) => {
    expect(readAccountForm(newForm(patch))).toEqual({ ok: false, error });
  });

  it.each([
    ['0', null],
    ['2.5', 3],
    ['-1', null],
    ['', null],
    ['1,000', 1000],
  ])('stop after losses %j is stored as %j', (text, stored) => {
    const r = readAccountForm(newForm({ stop_after_losses: text }));
    expect(r.ok && r.values.stop_after_losses).toBe(stored);
  });

  it('raises a negative integer field to 0 and keeps other numbers', () => {
    const r = readAccountForm(newForm({ min_valid_days: '-2', daily_dd_pct: '4.5' }));
    expect(r.ok && [r.values.min_valid_days, r.values.daily_dd_pct]).toEqual([0, 4.5]);
  });

  it('accepts a one-digit hour and writes it as HH:MM', () => {
    expect(readResetTime('9:30')).toBe('09:30');
    expect(readResetTime('23:59')).toBe('23:59');
  });

  it('sends only the form keys (a cloud user_id stays out)', () => {
    const r = readAccountForm({ ...newForm(), user_id: 'u1' });
    expect(r.ok && 'user_id' in r.values).toBe(false);
  });
});

describe('applyPreset', () => {
  const firm = firmPresets[0];
  const program = firm.programs[0];
  it('keeps the typed name and balance, sets prop and discards other edits', () => {
    const start = startRecord({
      ...(startRecord(null) as object),
      id: 'a',
      type: 'live',
      created_at: '',
      updated_at: '',
    } as unknown as Account);
    const form = { ...toFormValues(start), name: 'Typed', starting_balance: '50000', broker: 'edited', type: 'live' };
    const next = applyPreset(start, form, firm, program);
    expect(next.name).toBe('Typed');
    expect(next.starting_balance).toBe('50000');
    expect(next.type).toBe('prop');
    expect(next.broker).toBe('');
    expect(next.firm).toBe(firm.id);
    expect(next.program).toBe(program.id);
  });
  it('without a program gives the blank custom set', () => {
    const start = startRecord(null);
    const next = applyPreset(start, toFormValues(start), firm, null);
    expect(next.firm).toBe('');
    expect(next.program).toBe('');
    expect(next.phase).toBe('funded');
  });
});
