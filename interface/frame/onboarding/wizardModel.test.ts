import { describe, expect, it } from 'vitest';
import { accountDefaults, baseFirmRules, defaultChecklist, firmById, smartMoneyChecklist } from '../../domain';
import {
  AMOUNTS_MISSING,
  defaultAccountName,
  knownZone,
  parseSetups,
  planWizard,
  shortProgramName,
  type WizardAnswers,
} from './wizardModel';

const ftmo = firmById('ftmo')!;

function answers(over: Partial<WizardAnswers> = {}): WizardAnswers {
  return {
    timeZone: 'Europe/Bucharest',
    checklistPreset: 'neutral',
    setupsText: '',
    kind: 'prop',
    firm: ftmo,
    program: ftmo.programs[0],
    name: '',
    balanceText: '10000',
    riskText: '100',
    ...over,
  };
}

function planned(over: Partial<WizardAnswers> = {}) {
  const plan = planWizard(answers(over));
  if (!plan.ok) throw new Error(plan.message);
  return plan;
}

describe('amounts', () => {
  it.each([
    ['balance 0', { balanceText: '0' }],
    ['balance -5', { balanceText: '-5' }],
    ['balance empty', { balanceText: '' }],
    ['balance abc', { balanceText: 'abc' }],
    ['risk 0', { riskText: '0' }],
    ['risk -5', { riskText: '-5' }],
    ['risk empty', { riskText: '  ' }],
    ['risk abc', { riskText: 'abc' }],
  ])('refuses %s', (_case, over) => {
    expect(planWizard(answers(over))).toEqual({ ok: false, message: AMOUNTS_MISSING });
  });

  it('reads thousands commas', () => {
    const { account } = planned({ balanceText: '10,000', riskText: '1,250.5' });
    expect(account.starting_balance).toBe(10000);
    expect(account.risk_per_trade_usd).toBe(1250.5);
  });
});

describe('time zone', () => {
  it.each([
    ['UTC', 'UTC'],
    ['Europe/London', 'Europe/London'],
    ['  Asia/Tokyo ', 'Asia/Tokyo'],
    ['america/new_york', 'America/New_York'],
    ['Mars/Olympus', null],
    ['', null],
    ['Europe/', null],
  ])('%j → %j', (text, zone) => {
    expect(knownZone(text)).toBe(zone);
  });

  it('stores the zone as the platform names it and refuses an unknown one', () => {
    expect(planned({ timeZone: 'america/new_york' }).settings.display_tz).toBe('America/New_York');
    const refused = planWizard(answers({ timeZone: 'Mars/Olympus' }));
    expect(refused.ok).toBe(false);
    expect(!refused.ok && refused.message).toContain('Mars/Olympus');
  });
});

describe('settings patch', () => {
  it('keeps only the named setups, trimmed', () => {
    expect(parseSetups(' A , , B,,')).toEqual(['A', 'B']);
    expect(parseSetups('')).toEqual([]);
    expect(planned({ setupsText: 'London breakout,  Pullback to VWAP ' }).settings.setups).toEqual([
      'London breakout',
      'Pullback to VWAP',
    ]);
  });

  it('writes the chosen checklist as copies', () => {
    const neutral = planned().settings.checklist_items;
    expect(neutral).toEqual(defaultChecklist);
    expect(neutral[0]).not.toBe(defaultChecklist[0]);
    expect(planned({ checklistPreset: 'smc' }).settings.checklist_items).toEqual(smartMoneyChecklist);
  });
});

describe('default account name', () => {
  it.each([
    ['prop', 100000, 'ftmo', 0, 'FTMO 100K · 2-Step · Phase 1'],
    ['prop', 2500, 'ftmo', 3, 'FTMO 3K · 1-Step'],
    ['prop', 400, 'ftmo', null, 'FTMO 0K'],
    ['prop', 50000, null, null, 'Prop 50K'],
    ['prop', 1499.99, 'upcomers', 0, 'Upcomers 1K · Instant funding'],
    ['live', 5000, 'ftmo', 0, 'My account'],
    ['backtest', 5000, null, null, 'Backtest'],
  ] as const)('%s %d %s program %s → %s', (kind, balance, firmId, programAt, name) => {
    const firm = firmById(firmId);
    const program = firm && programAt !== null ? firm.programs[programAt] : null;
    expect(defaultAccountName(kind, balance, firm, program)).toBe(name);
  });

  it('cuts the first parenthesised part through the last closing parenthesis', () => {
    expect(shortProgramName('A (x) B (y) C')).toBe('A C');
    expect(shortProgramName('No brackets')).toBe('No brackets');
  });

  it('uses the typed name, trimmed, when there is one', () => {
    expect(planned({ name: '  Main challenge ' }).account.name).toBe('Main challenge');
    expect(planned({ name: '   ', balanceText: '100000' }).account.name).toBe('FTMO 100K · 2-Step · Phase 1');
  });
});

describe('the account', () => {
  it('takes the program’s rules for a prop firm', () => {
    const { account } = planned();
    expect(account).toMatchObject({
      type: 'prop',
      starting_balance: 10000,
      risk_per_trade_usd: 100,
      firm: 'ftmo',
      program: ftmo.programs[0].id,
      phase: 'challenge',
      profit_target_pct: 10,
      daily_dd_basis: 'initial',
      day_reset_tz: 'Europe/Prague',
      archived: false,
    });
  });

  it('takes the base rules without firm for "Another firm"', () => {
    const { account } = planned({ firm: null, program: ftmo.programs[0] });
    expect(account).toMatchObject({ ...baseFirmRules, firm: null, program: null, phase: 'funded' });
    expect(account.name).toBe('Prop 10K');
  });

  it.each(['live', 'backtest'] as const)('gives a %s account only the defaults', (kind) => {
    const { account } = planned({ kind });
    const { name, type, starting_balance, risk_per_trade_usd, ...rest } = account;
    expect({ name, type, starting_balance, risk_per_trade_usd }).toEqual({
      name: kind === 'live' ? 'My account' : 'Backtest',
      type: kind,
      starting_balance: 10000,
      risk_per_trade_usd: 100,
    });
    const { risk_per_trade_usd: _risk, ...defaults } = accountDefaults;
    expect(rest).toEqual(defaults);
  });
});
