import { describe, expect, it } from 'vitest';
import { accountDefaults } from './defaults';
import { baseFirmRules, firmById, firmLink, firmPresets, programOf, rulesForProgram, twoPhasePrograms } from './firms';

describe('firmPresets', () => {
  it('lists the firms and their programs in display order', () => {
    expect(firmPresets.map((f) => [f.id, f.name, f.programs.map((p) => `${p.id} | ${p.name} | ${p.phase}`)])).toEqual([
      [
        'ftmo',
        'FTMO',
        [
          '2step-phase1 | 2-Step · Phase 1 (10% target) | challenge',
          '2step-phase2 | 2-Step · Phase 2 (5% target) | verification',
          '2step-funded | 2-Step · Funded account | funded',
          '1step | 1-Step (10% target) | challenge',
        ],
      ],
      [
        'fundednext',
        'FundedNext',
        [
          'stellar2-phase1 | Stellar 2-Step · Phase 1 (8% target) | challenge',
          'stellar2-phase2 | Stellar 2-Step · Phase 2 (5% target) | verification',
          'stellar2-funded | Stellar 2-Step · Funded account | funded',
        ],
      ],
      [
        'the5ers',
        'The5ers',
        [
          'highstakes-phase1 | High Stakes · Phase 1 (8% target) | challenge',
          'highstakes-phase2 | High Stakes · Phase 2 (5% target) | verification',
          'highstakes-funded | High Stakes · Funded account | funded',
        ],
      ],
      [
        'fundingpips',
        'FundingPips',
        [
          '2step-phase1 | 2-Step · Phase 1 (8% target) | challenge',
          '2step-phase2 | 2-Step · Phase 2 (5% target) | verification',
          '2step-funded | 2-Step · Funded account | funded',
        ],
      ],
      ['upcomers', 'Upcomers', ['instant | Instant funding | funded']],
    ]);
  });

  it('gives every firm an https web site and a checked note', () => {
    for (const firm of firmPresets) {
      expect(new URL(firm.website).protocol, firm.id).toBe('https:');
      expect(firm.checked, firm.id).toMatch(/^Oct 2026 \(.+\)$/);
    }
  });

  it('only names account rule fields whose values fit the account columns', () => {
    for (const firm of firmPresets) {
      for (const program of firm.programs) {
        for (const [field, value] of Object.entries(program.rules)) {
          expect(field in baseFirmRules, `${program.id}.${field}`).toBe(true);
          const base = accountDefaults[field as keyof typeof accountDefaults];
          if (value !== null && base !== null) expect(typeof value, `${program.id}.${field}`).toBe(typeof base);
        }
      }
    }
  });

  it('cannot be changed at run time', () => {
    expect(Object.isFrozen(firmPresets)).toBe(true);
    expect(Object.isFrozen(firmPresets[0].programs[0].rules)).toBe(true);
    expect(Object.isFrozen(baseFirmRules)).toBe(true);
  });
});

describe('twoPhasePrograms', () => {
  it('sets targets and minimum days on the two phases and clears the target when funded', () => {
    const [one, two, funded] = twoPhasePrograms(10, 5, { daily_dd_pct: 4 }, 3);
    expect(one).toEqual({
      id: 'phase1',
      name: 'Phase 1 (10% target)',
      phase: 'challenge',
      rules: { daily_dd_pct: 4, profit_target_pct: 10, min_valid_days: 3 },
    });
    expect(two.rules).toEqual({ daily_dd_pct: 4, profit_target_pct: 5, min_valid_days: 3 });
    expect(funded.rules).toEqual({ daily_dd_pct: 4, profit_target_pct: null });
  });
});

describe('lookups', () => {
  it.each([
    ['ftmo', '2step-phase1', '2-Step · Phase 1 (10% target)'],
    ['fundingpips', '2step-funded', '2-Step · Funded account'],
    ['ftmo', 'phase1', null],
    ['nope', '2step-phase1', null],
    ['upcomers', 'instant', 'Instant funding'],
    [null, null, null],
  ])('programOf(%j, %j) → %j', (firmId, programId, name) => {
    expect(programOf(firmId, programId)?.name ?? null).toBe(name);
  });

  it('finds a firm by id or gives null', () => {
    expect(firmById('the5ers')?.name).toBe('The5ers');
    expect(firmById('FTMO')).toBeNull();
    expect(firmById(undefined)).toBeNull();
  });

  it('opens the address the caller gives', () => {
    expect(firmLink('ftmo', 'https://ftmo.com')).toEqual({ url: 'https://ftmo.com' });
  });
});

describe('rulesForProgram', () => {
  it.each([
    [
      'ftmo',
      '1step',
      {
        max_dd_type: 'trailing',
        trailing_basis: 'eod',
        best_day_pct: 50,
        profit_target_pct: 10,
        day_reset_tz: 'Europe/Prague',
        max_lot: null,
        firm: 'ftmo',
        program: '1step',
        phase: 'challenge',
      },
    ],
    [
      'fundednext',
      'stellar2-funded',
      { profit_target_pct: null, min_valid_days: 0, daily_dd_basis: 'initial', phase: 'funded', firm: 'fundednext' },
    ],
    [
      'the5ers',
      'highstakes-phase2',
      {
        profit_target_pct: 5,
        min_valid_days: 3,
        min_valid_day_profit_pct: 0.5,
        daily_dd_basis: 'day_start',
        phase: 'verification',
      },
    ],
    [
      'upcomers',
      'instant',
      { max_dd_pct: 7, trailing_locks_at_start: true, best_day_pct: 20, min_valid_days: 6, phase: 'funded' },
    ],
  ])('%s / %s', (firmId, programId, expected) => {
    expect(rulesForProgram(firmById(firmId), programOf(firmId, programId))).toMatchObject(expected);
  });

  it('gives every rule field in the base order, then where they came from', () => {
    const rules = rulesForProgram(firmById('ftmo'), programOf('ftmo', '2step-phase1'));
    expect(Object.keys(rules)).toEqual([...Object.keys(baseFirmRules), 'firm', 'program', 'phase']);
  });

  it.each([
    ['no program', firmById('ftmo'), null],
    ['no firm', null, programOf('ftmo', '1step')],
    ['neither', undefined, undefined],
  ])('gives the blank custom rules with %s', (_, firm, program) => {
    expect(rulesForProgram(firm, program)).toEqual({ ...baseFirmRules, firm: null, program: null, phase: 'funded' });
  });

  it('returns a fresh object each time', () => {
    const rules = rulesForProgram(firmById('ftmo'), programOf('ftmo', '1step'));
    rules.daily_dd_pct = 99;
    expect(rulesForProgram(firmById('ftmo'), programOf('ftmo', '1step')).daily_dd_pct).toBe(3);
  });
});
