// The dashboard's widget list, default layouts and the layout editor's steps.
// Pure: the page and its tests share them; the widgets' drawing lives in the registry.
import type { Account, DashboardLayoutItem, Settings, WidgetId, WidgetSpan } from '@/domain';
import type { IconName } from '@/kit/iconNames';

export interface WidgetMeta {
  id: WidgetId;
  title: string;
  icon: IconName;
  /** Tooltip of the widget's button in the "Add a widget" strip. */
  description: string;
  span: WidgetSpan;
  propOnly?: boolean;
}

/** Registry order is the order of the "Add a widget" strip. */
export const WIDGETS: readonly WidgetMeta[] = [
  {
    id: 'gate',
    title: "Today's gate",
    icon: 'traffic',
    description: 'Trades today, your stop rules, DONE FOR TODAY.',
    span: 12,
  },
  {
    id: 'positions',
    title: 'Open positions',
    icon: 'radiology',
    description: 'Live positions with risk, target and floating P&L.',
    span: 12,
  },
  {
    id: 'target',
    title: 'Profit target',
    icon: 'flag',
    description: 'Challenge progress and whether the phase is passed.',
    span: 4,
    propOnly: true,
  },
  {
    id: 'drawdown',
    title: 'Drawdown floor',
    icon: 'shield',
    description: 'Max-loss floor and how much room is left.',
    span: 4,
    propOnly: true,
  },
  {
    id: 'daily_loss',
    title: 'Daily loss',
    icon: 'today',
    description: 'How much you can still lose today.',
    span: 4,
    propOnly: true,
  },
  {
    id: 'consistency',
    title: 'Consistency',
    icon: 'balance',
    description: 'Best day vs total profit (or vs target).',
    span: 4,
    propOnly: true,
  },
  {
    id: 'ceiling',
    title: "Today's profit ceiling",
    icon: 'vertical_align_top',
    description: 'How much more today before it becomes your best day.',
    span: 6,
    propOnly: true,
  },
  {
    id: 'valid_days',
    title: 'Trading days',
    icon: 'event_available',
    description: 'Valid / minimum trading days for payout or passing.',
    span: 6,
    propOnly: true,
  },
  {
    id: 'firm_rules',
    title: 'Firm rules',
    icon: 'gavel',
    description: "Your firm's rules at a glance, with a link to the firm.",
    span: 4,
    propOnly: true,
  },
  {
    id: 'stats',
    title: 'Quick stats',
    icon: 'query_stats',
    description: 'Win rate, expectancy, profit factor, net P&L.',
    span: 4,
  },
  {
    id: 'equity',
    title: 'Equity & performance',
    icon: 'ssid_chart',
    description: 'Equity curve with the drawdown floor, stats and ledger.',
    span: 12,
  },
];

const META_BY_ID = new Map<string, WidgetMeta>(WIDGETS.map((w) => [w.id, w]));

export function widgetMeta(id: string): WidgetMeta | undefined {
  return META_BY_ID.get(id);
}

export const WIDTH_CHOICES: readonly { span: WidgetSpan; label: string }[] = [
  { span: 3, label: '¼' },
  { span: 4, label: '⅓' },
  { span: 6, label: '½' },
  { span: 8, label: '⅔' },
  { span: 12, label: 'Full' },
];

export const SPAN_CLASSES: Readonly<Record<number, string>> = {
  3: 'md:col-span-6 xl:col-span-3',
  4: 'md:col-span-6 xl:col-span-4',
  6: 'md:col-span-6 xl:col-span-6',
  8: 'md:col-span-12 xl:col-span-8',
  12: 'md:col-span-12 xl:col-span-12',
};

/** A widget cell's width classes; a span outside the five choices takes the full row everywhere. */
export function cellClasses(span: number): string {
  const extra = SPAN_CLASSES[span];
  return extra ? `col-span-12 ${extra}` : 'col-span-12';
}

type LayoutAccount = Pick<
  Account,
  'id' | 'type' | 'profit_target_pct' | 'best_day_pct' | 'consistency_basis' | 'min_valid_days'
>;

function item(id: WidgetId, span?: WidgetSpan): DashboardLayoutItem {
  return { id, span: span ?? widgetMeta(id)!.span };
}

/** The layout an account gets until one is saved for it, built from its rules so every grid row is full. */
export function defaultLayout(account: LayoutAccount): DashboardLayoutItem[] {
  if (account.type !== 'prop') return [item('gate'), item('positions'), item('stats', 12), item('equity')];
  const rowA: WidgetId[] = [];
  if (account.profit_target_pct) rowA.push('target');
  rowA.push('drawdown', 'daily_loss');
  rowA.push(account.best_day_pct != null ? 'consistency' : 'firm_rules');
  const rowB: WidgetId[] = [];
  if (account.best_day_pct != null && account.consistency_basis === 'total_profit') rowB.push('ceiling');
  if (account.min_valid_days > 0) rowB.push('valid_days');
  const spanA: WidgetSpan = rowA.length === 4 ? 3 : 4;
  return [
    item('gate'),
    item('positions'),
    ...rowA.map((id) => item(id, spanA)),
    ...rowB.map((id) => item(id, rowB.length === 1 ? 12 : undefined)),
    item('equity'),
  ];
}

/** Whether the account may show the widget at all. */
export function widgetAllowed(id: string, account: Pick<Account, 'type'>): boolean {
  const meta = widgetMeta(id);
  return !!meta && (!meta.propOnly || account.type === 'prop');
}

/** The stored layout serving the account: its own, else the "default" key, else none. */
export function savedLayout(
  settings: Pick<Settings, 'dashboard_layouts'>,
  accountId: string,
): DashboardLayoutItem[] | null {
  const layouts = settings.dashboard_layouts ?? {};
  const own = layouts[accountId];
  if (Array.isArray(own)) return own;
  const shared = layouts.default;
  return Array.isArray(shared) ? shared : null;
}

/**
 * The layout to draw: the draft while customising, else the saved one, else the default;
 * unknown widgets are skipped and prop-only ones hidden (not deleted) for other accounts.
 */
export function shownLayout(
  account: LayoutAccount,
  settings: Pick<Settings, 'dashboard_layouts'>,
  draft: readonly DashboardLayoutItem[] | null,
): DashboardLayoutItem[] {
  const base = draft ?? savedLayout(settings, account.id) ?? defaultLayout(account);
  const seen = new Set<string>();
  // A widget shows once: a hand-edited settings file could list one twice.
  return base.filter((it) => {
    if (!it || typeof it !== 'object' || !widgetAllowed(it.id, account) || seen.has(it.id)) return false;
    seen.add(it.id);
    return true;
  });
}

/** Registry widgets the account may show that are not in the layout, in registry order. */
export function addableWidgets(account: Pick<Account, 'type'>, layout: readonly DashboardLayoutItem[]): WidgetMeta[] {
  const present = new Set(layout.map((it) => it.id));
  return WIDGETS.filter((w) => widgetAllowed(w.id, account) && !present.has(w.id));
}

/** The item at `from` takes the place of the one at `to`: later targets land it after, earlier ones before. */
export function moveWidget(layout: readonly DashboardLayoutItem[], from: number, to: number): DashboardLayoutItem[] {
  if (from === to || from < 0 || from >= layout.length || to < 0 || to >= layout.length) return [...layout];
  const next = [...layout];
  const [moved] = next.splice(from, 1);
  next.splice(to, 0, moved);
  return next;
}

export function setWidgetSpan(
  layout: readonly DashboardLayoutItem[],
  index: number,
  span: WidgetSpan,
): DashboardLayoutItem[] {
  return layout.map((it, i) => (i === index ? { ...it, span } : it));
}

export function removeWidget(layout: readonly DashboardLayoutItem[], index: number): DashboardLayoutItem[] {
  return layout.filter((_, i) => i !== index);
}

export function addWidget(layout: readonly DashboardLayoutItem[], id: WidgetId): DashboardLayoutItem[] {
  return [...layout, item(id)];
}

/** The settings' layouts with this account's replaced; every other key, "default" included, stays. */
export function withAccountLayout(
  layouts: Settings['dashboard_layouts'] | undefined,
  accountId: string,
  layout: readonly DashboardLayoutItem[],
): Settings['dashboard_layouts'] {
  return { ...(layouts ?? {}), [accountId]: layout.map((it) => ({ id: it.id, span: it.span })) };
}
