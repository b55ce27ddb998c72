// What the first-run wizard offers and how its answers become settings and the first account.
import {
  accountDefaults,
  defaultChecklist,
  rulesForProgram,
  smartMoneyChecklist,
  type AccountType,
  type ChecklistItem,
  type FirmPreset,
  type FirmProgram,
  type Settings,
} from '../../domain';
import { parseNumberInput } from '../../kit/format';
import type { IconName } from '../../kit/iconNames';
import type { NewAccount } from '../../storage/backend';

export interface ChecklistPreset {
  id: 'neutral' | 'smc';
  title: string;
  text: string;
  items: readonly Readonly<ChecklistItem>[];
}

export const CHECKLIST_PRESETS: readonly ChecklistPreset[] = Object.freeze([
  { id: 'neutral', title: 'Keep it simple', text: 'Bias, session, setup and risk checks.', items: defaultChecklist },
  { id: 'smc', title: 'Smart money', text: 'H1 bias, liquidity sweep, BOS, FVG.', items: smartMoneyChecklist },
]);

export interface AccountKind {
  id: AccountType;
  title: string;
  text: string;
  icon: IconName;
}

export const ACCOUNT_KINDS: readonly AccountKind[] = Object.freeze([
  {
    id: 'prop',
    title: 'Prop firm account',
    text: 'Challenge or funded: the firm’s rules are tracked live.',
    icon: 'corporate_fare',
  },
  { id: 'live', title: 'My own money', text: 'A personal broker account.', icon: 'account_balance_wallet' },
  { id: 'backtest', title: 'Backtesting', text: 'Practice and replay trades.', icon: 'science' },
]);

export const ZONE_SUGGESTIONS: readonly string[] = Object.freeze([
  'UTC',
  'Europe/London',
  'Europe/Bucharest',
  'Europe/Berlin',
  'America/New_York',
  'Asia/Dubai',
  'Asia/Singapore',
  'Asia/Tokyo',
]);

export const AMOUNTS_MISSING = 'Enter the starting balance and your risk per trade';

/**
 * The zone as the platform names it, or null when the platform does not know it. A zone the
 * platform cannot format would leave every time shown in the previous zone without a word.
 */
export function knownZone(text: string): string | null {
  const zone = text.trim();
  if (zone === '') return null;
  try {
    return new Intl.DateTimeFormat('en-US', { timeZone: zone }).resolvedOptions().timeZone;
  } catch {
    return null;
  }
}

export function unknownZoneMessage(text: string): string {
  const shown = text.trim();
  return shown === ''
    ? 'Enter your timezone, e.g. Europe/London'
    : `“${shown}” is not a timezone this computer knows. Pick one from the list, e.g. Europe/London`;
}

/** "A, , B,," → ["A", "B"]. */
export function parseSetups(text: string): string[] {
  return text
    .split(',')
    .map((piece) => piece.trim())
    .filter((piece) => piece !== '');
}

/** "2-Step · Phase 1 (10% target)" → "2-Step · Phase 1": from the first "(" to the last ")", with the blanks before it. */
export function shortProgramName(name: string): string {
  const open = name.indexOf('(');
  const close = name.lastIndexOf(')');
  if (open < 0 || close < open) return name;
  return (name.slice(0, open).replace(/\s+$/, '') + name.slice(close + 1)).trim();
}

/** Thousands rounded half up: 2500 → "3K", 400 → "0K". */
function thousands(balance: number): string {
  return `${Math.floor(balance / 1000 + 0.5)}K`;
}

export function defaultAccountName(
  kind: AccountType,
  balance: number,
  firm: Readonly<FirmPreset> | null,
  program: Readonly<FirmProgram> | null,
): string {
  if (kind === 'live') return 'My account';
  if (kind === 'backtest') return 'Backtest';
  const base = `${firm?.name ?? 'Prop'} ${thousands(balance)}`;
  return program ? `${base} · ${shortProgramName(program.name)}` : base;
}

/** What the wizard's fields hold when "Start journaling" is pressed. */
export interface WizardAnswers {
  timeZone: string;
  checklistPreset: ChecklistPreset['id'];
  setupsText: string;
  kind: AccountType;
  firm: Readonly<FirmPreset> | null;
  program: Readonly<FirmProgram> | null;
  name: string;
  balanceText: string;
  riskText: string;
}

export type WizardPlan =
  | { ok: true; settings: Pick<Settings, 'display_tz' | 'checklist_items' | 'setups'>; account: NewAccount }
  | { ok: false; message: string };

/** The settings patch and the first account, or the reason the answers cannot be saved. */
export function planWizard(answers: WizardAnswers): WizardPlan {
  const balance = parseNumberInput(answers.balanceText);
  const risk = parseNumberInput(answers.riskText);
  if (balance === null || risk === null || !(balance > 0) || !(risk > 0))
    return { ok: false, message: AMOUNTS_MISSING };
  const zone = knownZone(answers.timeZone);
  if (zone === null) return { ok: false, message: unknownZoneMessage(answers.timeZone) };
  const preset = CHECKLIST_PRESETS.find((p) => p.id === answers.checklistPreset) ?? CHECKLIST_PRESETS[0];
  const rules = answers.kind === 'prop' ? rulesForProgram(answers.firm, answers.firm ? answers.program : null) : {};
  const name =
    answers.name.trim() ||
    defaultAccountName(answers.kind, balance, answers.firm, answers.firm ? answers.program : null);
  return {
    ok: true,
    settings: {
      display_tz: zone,
      checklist_items: preset.items.map((item) => ({ ...item })),
      setups: parseSetups(answers.setupsText),
    },
    account: {
      ...accountDefaults,
      ...rules,
      name,
      type: answers.kind,
      starting_balance: balance,
      risk_per_trade_usd: risk,
    },
  };
}
