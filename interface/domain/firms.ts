// Rules of well-known prop firms by program and phase. A preset only fills an
// account's rule fields in one step; the account keeps its own copy, and
// `firm`, `program` and `phase` record where the values came from.

import type { Account, Phase } from './records';

/** The account fields a firm preset can set. */
export type AccountRules = Pick<
  Account,
  | 'daily_dd_pct'
  | 'daily_dd_basis'
  | 'max_dd_pct'
  | 'max_dd_type'
  | 'trailing_basis'
  | 'trailing_locks_at_start'
  | 'best_day_pct'
  | 'consistency_basis'
  | 'min_valid_days'
  | 'min_valid_day_profit_pct'
  | 'profit_target_pct'
  | 'day_reset_time'
  | 'day_reset_tz'
  | 'max_lot'
  | 'extra_rules'
>;

/** What `rulesForProgram` gives: rule fields plus where they came from. */
export type ProgramRules = AccountRules & Pick<Account, 'firm' | 'program' | 'phase'>;

export interface FirmProgram {
  /** Unique within its firm. */
  id: string;
  name: string;
  phase: Phase;
  rules: Readonly<Partial<AccountRules>>;
}

export interface FirmPreset {
  id: string;
  name: string;
  website: string;
  /** When and from what the rules were last compared. */
  checked: string;
  programs: readonly Readonly<FirmProgram>[];
}

/** Every preset starts from these; fields no preset names keep the account's own values. */
export const baseFirmRules: Readonly<AccountRules> = Object.freeze({
  daily_dd_pct: 5,
  daily_dd_basis: 'day_start',
  max_dd_pct: 10,
  max_dd_type: 'static',
  trailing_basis: 'realtime',
  trailing_locks_at_start: false,
  best_day_pct: null,
  consistency_basis: 'total_profit',
  min_valid_days: 0,
  min_valid_day_profit_pct: 0,
  profit_target_pct: null,
  day_reset_time: '00:00',
  day_reset_tz: 'UTC',
  max_lot: null,
  extra_rules: null,
});

/** The usual challenge → verification → funded set; the funded step keeps the base's 0 minimum days. */
export function twoPhasePrograms(
  target1: number,
  target2: number,
  firmRules: Partial<AccountRules>,
  minDays: number,
): FirmProgram[] {
  return [
    {
      id: 'phase1',
      name: `Phase 1 (${target1}% target)`,
      phase: 'challenge',
      rules: { ...firmRules, profit_target_pct: target1, min_valid_days: minDays },
    },
    {
      id: 'phase2',
      name: `Phase 2 (${target2}% target)`,
      phase: 'verification',
      rules: { ...firmRules, profit_target_pct: target2, min_valid_days: minDays },
    },
    { id: 'funded', name: 'Funded account', phase: 'funded', rules: { ...firmRules, profit_target_pct: null } },
  ];
}

function labelled(prefix: string, label: string, programs: FirmProgram[]): FirmProgram[] {
  return programs.map((p) => ({ ...p, id: `${prefix}-${p.id}`, name: `${label} · ${p.name}` }));
}

function twoPhaseFirmRules(
  daily_dd_basis: AccountRules['daily_dd_basis'],
  min_valid_day_profit_pct: number,
  day_reset_tz: string,
  extra_rules: string,
): Partial<AccountRules> {
  return {
    daily_dd_pct: 5,
    daily_dd_basis,
    max_dd_pct: 10,
    max_dd_type: 'static',
    best_day_pct: null,
    min_valid_day_profit_pct,
    day_reset_time: '00:00',
    day_reset_tz,
    extra_rules,
  };
}

function deepFreeze<T>(value: T): T {
  if (value && typeof value === 'object') {
    for (const inner of Object.values(value)) deepFreeze(inner);
    Object.freeze(value);
  }
  return value;
}

export const firmPresets: readonly Readonly<FirmPreset>[] = deepFreeze<FirmPreset[]>([
  {
    id: 'ftmo',
    name: 'FTMO',
    website: 'https://ftmo.com',
    checked: 'Oct 2026 (third-party summaries)',
    programs: [
      ...labelled(
        '2step',
        '2-Step',
        twoPhasePrograms(
          10,
          5,
          twoPhaseFirmRules(
            'initial',
            0,
            'Europe/Prague',
            'Daily loss counts open trades (equity), commissions and swaps. The day resets at midnight Prague time.',
          ),
          4,
        ),
      ),
      {
        id: '1step',
        name: '1-Step (10% target)',
        phase: 'challenge',
        rules: {
          daily_dd_pct: 3,
          daily_dd_basis: 'initial',
          max_dd_pct: 10,
          max_dd_type: 'trailing',
          trailing_basis: 'eod',
          trailing_locks_at_start: false,
          best_day_pct: 50,
          consistency_basis: 'total_profit',
          min_valid_days: 4,
          min_valid_day_profit_pct: 0,
          profit_target_pct: 10,
          day_reset_time: '00:00',
          day_reset_tz: 'Europe/Prague',
          extra_rules:
            'Best Day Rule: no single day may be more than 50% of the profit. Max loss trails at end of day.',
        },
      },
    ],
  },
  {
    id: 'fundednext',
    name: 'FundedNext',
    website: 'https://fundednext.com',
    checked: 'Oct 2026 (FundedNext blog)',
    programs: labelled(
      'stellar2',
      'Stellar 2-Step',
      twoPhasePrograms(
        8,
        5,
        twoPhaseFirmRules(
          'initial',
          0,
          'UTC',
          'Stellar 2-Step. Daily and overall loss are measured from the starting balance. Check the daily reset time in your dashboard.',
        ),
        5,
      ),
    ),
  },
  {
    id: 'the5ers',
    name: 'The5ers',
    website: 'https://the5ers.com',
    checked: 'Oct 2026 (third-party summaries; figures differ by size)',
    programs: labelled(
      'highstakes',
      'High Stakes',
      twoPhasePrograms(
        8,
        5,
        twoPhaseFirmRules(
          'day_start',
          0.5,
          'UTC',
          'High Stakes (Classic). Needs 3 profitable days per phase. Some sizes use 4% daily / 8% overall. Check the reset time and profitable-day definition.',
        ),
        3,
      ),
    ),
  },
  {
    id: 'fundingpips',
    name: 'FundingPips',
    website: 'https://fundingpips.com',
    checked: 'Oct 2026 (third-party summaries)',
    programs: labelled(
      '2step',
      '2-Step',
      twoPhasePrograms(
        8,
        5,
        twoPhaseFirmRules('day_start', 0, 'UTC', '2-Step Standard. Daily reset at midnight UTC.'),
        3,
      ),
    ),
  },
  {
    id: 'upcomers',
    name: 'Upcomers',
    website: 'https://upcomers.com',
    checked: 'Oct 2026 (a live account)',
    programs: [
      {
        id: 'instant',
        name: 'Instant funding',
        phase: 'funded',
        rules: {
          daily_dd_pct: 4,
          daily_dd_basis: 'day_start',
          max_dd_pct: 7,
          max_dd_type: 'trailing',
          trailing_basis: 'realtime',
          trailing_locks_at_start: true,
          best_day_pct: 20,
          consistency_basis: 'total_profit',
          min_valid_days: 6,
          min_valid_day_profit_pct: 0.5,
          profit_target_pct: null,
          day_reset_time: '00:00',
          day_reset_tz: 'UTC',
          extra_rules: 'Payout needs 6 valid days (each ≥ 0.5% profit) and the best day at most 20% of total profit.',
        },
      },
    ],
  },
]);

export function firmById(id: string | null | undefined): Readonly<FirmPreset> | null {
  return firmPresets.find((firm) => firm.id === id) ?? null;
}

/** Program ids carry their set's prefix ("2step-phase1"), so a bare "phase1" finds nothing. */
export function programOf(
  firmId: string | null | undefined,
  programId: string | null | undefined,
): Readonly<FirmProgram> | null {
  return firmById(firmId)?.programs.find((program) => program.id === programId) ?? null;
}

/**
 * The rule fields to put on an account: the base overlaid by the program's
 * rules, with the firm, program and phase they came from. Without a firm or a
 * program: the base as blank custom rules.
 */
export function rulesForProgram(
  firm: Readonly<FirmPreset> | null | undefined,
  program: Readonly<FirmProgram> | null | undefined,
): ProgramRules {
  if (!firm || !program) return { ...baseFirmRules, firm: null, program: null, phase: 'funded' };
  return { ...baseFirmRules, ...program.rules, firm: firm.id, program: program.id, phase: program.phase };
}

/** The address a firm's "Visit" button opens: the address the caller gives (the firm's `website`). */
export function firmLink(firmId: string, defaultAddress: string): { url: string } {
  void firmId;
  return { url: defaultAddress };
}
