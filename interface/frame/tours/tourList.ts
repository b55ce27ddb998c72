// The guided tours as data. Targets name `data-tour` attributes the pages put on their own
// elements (or, starting with "#" or "[", a CSS selector), so a page can move without the tours changing.

export type TourId =
  'dashboard' | 'trade_form' | 'past_trade' | 'trades' | 'calendar' | 'chart' | 'analytics' | 'library' | 'settings';

export interface TourStep {
  target?: string;
  title: string;
  body: string;
}

export interface Tour {
  id: TourId;
  name: string;
  path: string;
  opens?: 'trade_form' | 'past_trade';
  steps: readonly TourStep[];
}

const step = (target: string | undefined, title: string, body: string): TourStep =>
  target === undefined ? { title, body } : { target, title, body };

export const tourList: readonly Tour[] = [
  {
    id: 'dashboard',
    name: 'Dashboard & the basics',
    path: '/',
    steps: [
      step(
        undefined,
        'Welcome to your journal',
        'A 1-minute tour of the important parts. Skip it any time; you can replay every tutorial from Settings → Tutorials.',
      ),
      step(
        'account-switcher',
        'Your accounts',
        'Switch between your accounts here. Each one has its own rules, stats, calendar and dashboard.',
      ),
      step(
        'new-trade',
        'Log a trade',
        'Opens the trade form: checklist and reason first, then entry, stop and size. The reason locks once saved, so you see what you really thought.',
      ),
      step('past-trade', 'Already closed?', 'Log a trade that already happened, on its real date, in one step.'),
      step('calculator', 'Lot calculator', 'Enter entry and stop: it sizes the position to your risk per trade.'),
      step(
        'widget-gate',
        "Today's gate",
        'Trades taken today against your limits. When one of your stop rules triggers, this turns into DONE FOR TODAY.',
      ),
      step(
        'widget-positions',
        'Open positions',
        'Risk, target and floating P&L for each open trade. Trades from a connected broker show LIVE and close by themselves.',
      ),
      step(
        'widget-target',
        'Profit target',
        'For challenges: how far you are from the target, and whether the phase is passed.',
      ),
      step(
        'widget-drawdown',
        'Drawdown floor',
        "Your firm's max-loss floor and how much room is left above it, updated after every trade.",
      ),
      step(
        'widget-daily_loss',
        'Daily loss',
        'How much you can still lose today before the daily limit, and when the day resets.',
      ),
      step(
        'widget-consistency',
        'Consistency',
        'Best day compared with your total profit (or the target), for firms with a consistency rule.',
      ),
      step(
        'customize',
        'Make it yours',
        'Customize lets you add, remove, move and resize widgets. Each account keeps its own layout.',
      ),
      step(
        'quickref',
        'Quick reference (F1)',
        'Your quillary, checklists and session times, one key away on any page.',
      ),
      step(
        'nav',
        'Everything else',
        'Calendar, trades, chart, analytics and your library. Each page shows its own short tour the first time you open it.',
      ),
    ],
  },
  {
    id: 'trade_form',
    name: 'The trade form',
    path: '/',
    opens: 'trade_form',
    steps: [
      step(
        'tf-order',
        'Entry, stop, target, size',
        'Type entry and stop: the suggested lot size for your risk appears here. The direction must match the stop.',
      ),
      step(
        'tf-checklist',
        'Your checklist',
        'Tick what is true before you enter. It is recorded with the trade (not blocking), and analytics shows which items pay off.',
      ),
      step(
        '#trade-thesis',
        'Reason for entry',
        'Why you take the trade, in your words. Required, and locked after saving: no rewriting history later.',
      ),
      step('tf-shots', 'Screenshots', 'Drop or paste your chart. Add more when you close the trade.'),
      step(
        'tf-risk',
        'Risk profile',
        'Risk and reward in money and R. It warns when the risk is above your plan or the size above the firm’s max lot.',
      ),
      step(
        'tf-guard',
        'Guardrails',
        'Trades left today and the daily loss buffer: you see the damage a stop-out would do before you click.',
      ),
    ],
  },
  {
    id: 'past_trade',
    name: 'Logging a past trade',
    path: '/',
    opens: 'past_trade',
    steps: [
      step(
        'pt-times',
        'Real dates',
        'Use the open and close times from your platform: days, consistency and the calendar use them.',
      ),
      step(
        'pt-pnl',
        'Net P&L',
        'The platform’s net profit, after commission. “Use … from prices” fills it from entry, exit and lots if you prefer.',
      ),
    ],
  },
  {
    id: 'trades',
    name: 'Trades page',
    path: '/trades/',
    steps: [
      step(
        'trades-filters',
        'Filters',
        'By account, instrument, outcome, session, rules or dates. Everything below follows the filters.',
      ),
      step('trades-stats', 'Summary', 'Net P&L, win rate, expectancy and rule adherence of the filtered trades.'),
      step('log-past', 'Add older trades', 'Log a past trade by hand, or…'),
      step(
        'import-csv',
        'Import from your broker',
        'Import an MT5 / TradeLocker export. Imported trades wait for your reason and reflection (NEEDS LOG).',
      ),
      step('trades-list', 'Your trades', 'Click a row to open it. The bin icon deletes a trade (after you confirm).'),
      step(
        'trade-detail',
        'Trade detail',
        'The locked reason and checklist, the post-mortem, screenshots and notes. Edit fixes typos in prices, times or P&L.',
      ),
    ],
  },
  {
    id: 'calendar',
    name: 'Calendar',
    path: '/calendar/',
    steps: [
      step(
        'calendar-stats',
        'Month at a glance',
        'Net result, best and worst day, and the consistency check for the month.',
      ),
      step(
        'calendar-month',
        'Every trading day',
        'Days are coloured by result, using your firm’s trading day. Click a day for its trades and notes.',
      ),
      step('calendar-views', 'Heatmap', 'Switch to the year heatmap to spot good and bad stretches.'),
      step(
        'calendar-dossier',
        'Day dossier',
        'Your pre-session plan and post-session review live here, next to the day’s trades.',
      ),
    ],
  },
  {
    id: 'chart',
    name: 'Chart',
    path: '/chart/',
    steps: [
      step(
        'chart-instruments',
        'Your instruments',
        'One tab per instrument; a green dot means you have a position open on it.',
      ),
      step('chart-main', 'Live chart', 'A full TradingView chart in your timezone, with indicators and drawing tools.'),
      step(
        'chart-symbol',
        'Match your broker',
        'Pick the TradingView feed closest to your broker’s prices. It is remembered per instrument.',
      ),
      step(
        'chart-positions',
        'Your levels',
        'Entry, stop and target of your open positions, to compare with the chart.',
      ),
    ],
  },
  {
    id: 'analytics',
    name: 'Analytics',
    path: '/analytics/',
    steps: [
      step('analytics-filters', 'What to analyse', 'Pick the account and period.'),
      step(
        'analytics-discipline',
        'Discipline pays',
        'Trades where you followed your rules against trades where you did not, and what breaking them cost.',
      ),
      step(
        'analytics-breakdown',
        'Breakdowns',
        'Results by session, setup, day, checklist item and more: find what actually works for you.',
      ),
    ],
  },
  {
    id: 'library',
    name: 'Library',
    path: '/library/',
    steps: [
      step(
        'library-tabs',
        'Knowledge & resources',
        'Your notes and quillary on one side, saved videos and articles on the other.',
      ),
      step(
        'library-new',
        'Capture a note',
        'Write in Markdown, add images, pin it, or show it in the F1 quick reference. Link notes to trades from the trade detail.',
      ),
    ],
  },
  {
    id: 'settings',
    name: 'Settings',
    path: '/settings/',
    steps: [
      step('#personal', 'Personal settings', 'Your timezone, checklist, setups and mistake tags.'),
      step(
        '#accounts',
        'Accounts & firm rules',
        'Start from your prop firm’s template and adjust: phase, target, daily and max loss, consistency, trading days, your stop rules.',
      ),
      step(
        '#instruments',
        'Instruments',
        'Add anything you trade (BTC, NASDAQ, …) with its contract details, for correct lot sizes.',
      ),
      step(
        '#brokers',
        'Broker connection',
        'Connect TradeLocker and trades log themselves; you only add the reason and reflection.',
      ),
      step('#data', 'Backups', 'Import broker CSVs, export everything, restore a backup.'),
      step('#tutorials', 'Tutorials', 'Replay any of these tours here, or switch the automatic tips off.'),
    ],
  },
];

export const tourById: ReadonlyMap<string, Tour> = new Map(tourList.map((tour) => [tour.id, tour]));

/**
 * How many steps a run of the tour shows: a step whose target is not on its page is skipped,
 * so a list of tours counts only the steps `present` says will find their target.
 */
export function shownStepCount(tour: Pick<Tour, 'steps'>, present: (target: string) => boolean): number {
  return tour.steps.filter((step) => !step.target || present(step.target)).length;
}

/** A selector for a step's target: the target itself when it is one, else its `data-tour` name. */
export function tourTargetSelector(target: string): string {
  if (target.startsWith('#') || target.startsWith('[')) return target;
  return `[data-tour="${target.replace(/["\\]/g, '\\$&')}"]`;
}

/** The target's element when it is on screen with a size; a hidden or missing one is null. */
export function findTourTarget(target: string): HTMLElement | null {
  if (typeof document === 'undefined') return null;
  let element: Element | null;
  try {
    element = document.querySelector(tourTargetSelector(target));
  } catch {
    return null;
  }
  if (!(element instanceof HTMLElement)) return null;
  const box = element.getBoundingClientRect();
  return box.width > 0 && box.height > 0 ? element : null;
}

/** "/trades" and "/trades/" are the same page. */
export function normalizePath(path: string | null | undefined): string {
  if (!path) return '/';
  return path.endsWith('/') ? path : `${path}/`;
}
