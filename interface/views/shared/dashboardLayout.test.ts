import { describe, expect, it } from 'vitest';
import { type Account, type DashboardLayoutItem } from '@/domain';
import { testAccount } from '@/storage/testing/journalFixture';
import {
  addableWidgets,
  addWidget,
  cellClasses,
  defaultLayout,
  moveWidget,
  removeWidget,
  setWidgetSpan,
  shownLayout,
  withAccountLayout,
} from './dashboardLayout';

const account = (fields: Partial<Account> = {}) => testAccount('a1', fields);

const compact = (layout: DashboardLayoutItem[]) => layout.map((it) => `${it.id}·${it.span}`);

describe('defaultLayout', () => {
  it.each([
    [
      'prop with target, total-profit best day and 5 valid days',
      { profit_target_pct: 8, best_day_pct: 30, consistency_basis: 'total_profit', min_valid_days: 5 },
      [
        'gate·12',
        'positions·12',
        'target·3',
        'drawdown·3',
        'daily_loss·3',
        'consistency·3',
        'ceiling·6',
        'valid_days·6',
        'equity·12',
      ],
    ],
    [
      'prop without target, best day or valid days',
      { profit_target_pct: null, best_day_pct: null, min_valid_days: 0 },
      ['gate·12', 'positions·12', 'drawdown·4', 'daily_loss·4', 'firm_rules·4', 'equity·12'],
    ],
    [
      'prop with a target-basis best day and 3 valid days',
      { profit_target_pct: null, best_day_pct: 40, consistency_basis: 'profit_target', min_valid_days: 3 },
      ['gate·12', 'positions·12', 'drawdown·4', 'daily_loss·4', 'consistency·4', 'valid_days·12', 'equity·12'],
    ],
    [
      'prop with target 0 counts as no target',
      { profit_target_pct: 0, best_day_pct: 30, consistency_basis: 'total_profit', min_valid_days: 0 },
      ['gate·12', 'positions·12', 'drawdown·4', 'daily_loss·4', 'consistency·4', 'ceiling·12', 'equity·12'],
    ],
    [
      'live',
      { type: 'live', profit_target_pct: 8, best_day_pct: 30 },
      ['gate·12', 'positions·12', 'stats·12', 'equity·12'],
    ],
    ['backtest', { type: 'backtest' }, ['gate·12', 'positions·12', 'stats·12', 'equity·12']],
  ] as const)('%s', (_name, fields, expected) => {
    expect(compact(defaultLayout(account(fields as Partial<Account>)))).toEqual(expected);
  });
});

describe('shownLayout', () => {
  const prop = account({ profit_target_pct: null, best_day_pct: null, min_valid_days: 0 });
  const live = account({ type: 'live' });
  const saved: DashboardLayoutItem[] = [
    { id: 'drawdown', span: 6 },
    { id: 'stats', span: 3 },
    { id: 'nonsense' as never, span: 4 },
    { id: 'stats', span: 4 },
  ];

  it('follows the rules until a layout is saved', () => {
    expect(compact(shownLayout(prop, { dashboard_layouts: {} }, null))).toEqual(compact(defaultLayout(prop)));
    expect(compact(shownLayout(prop, { dashboard_layouts: { a1: saved } }, null))).toEqual(['drawdown·6', 'stats·3']);
  });

  it('uses the "default" key for accounts without their own and hides prop-only widgets of other accounts', () => {
    expect(compact(shownLayout(live, { dashboard_layouts: { default: saved } }, null))).toEqual(['stats·3']);
    expect(compact(shownLayout(live, { dashboard_layouts: { default: saved, a1: [] } }, null))).toEqual([]);
  });

  it('shows the draft while customising', () => {
    expect(compact(shownLayout(prop, { dashboard_layouts: { a1: saved } }, [{ id: 'gate', span: 12 }]))).toEqual([
      'gate·12',
    ]);
  });

  it('offers only allowed widgets that are not shown, in registry order', () => {
    expect(addableWidgets(live, defaultLayout(live)).map((w) => w.id)).toEqual([]);
    expect(addableWidgets(live, [{ id: 'equity', span: 12 }]).map((w) => w.id)).toEqual(['gate', 'positions', 'stats']);
    expect(addableWidgets(prop, defaultLayout(prop)).map((w) => w.id)).toEqual([
      'target',
      'consistency',
      'ceiling',
      'valid_days',
      'stats',
    ]);
  });
});

describe('layout editing', () => {
  const base: DashboardLayoutItem[] = ['gate', 'positions', 'stats', 'equity'].map(
    (id) => ({ id, span: 12 }) as DashboardLayoutItem,
  );
  const ids = (layout: DashboardLayoutItem[]) => layout.map((it) => it.id);

  it.each([
    [0, 2, ['positions', 'stats', 'gate', 'equity']],
    [3, 1, ['gate', 'equity', 'positions', 'stats']],
    [1, 0, ['positions', 'gate', 'stats', 'equity']],
    [2, 2, ['gate', 'positions', 'stats', 'equity']],
    [0, 9, ['gate', 'positions', 'stats', 'equity']],
  ])('moveWidget(%i, %i)', (from, to, expected) => {
    expect(ids(moveWidget(base, from, to))).toEqual(expected);
  });

  it('sets widths, adds and removes without touching the other items', () => {
    const wide = setWidgetSpan(base, 2, 4);
    expect(compact(wide)).toEqual(['gate·12', 'positions·12', 'stats·4', 'equity·12']);
    expect(compact(addWidget(removeWidget(wide, 0), 'gate'))).toEqual([
      'positions·12',
      'stats·4',
      'equity·12',
      'gate·12',
    ]);
    expect(base[2].span).toBe(12);
  });

  it('saves one account layout and keeps every other key', () => {
    const layouts = { default: base, other: [] };
    expect(withAccountLayout(layouts, 'a1', [])).toEqual({ default: base, other: [], a1: [] });
  });

  it.each([
    [3, 'col-span-12 md:col-span-6 xl:col-span-3'],
    [8, 'col-span-12 md:col-span-12 xl:col-span-8'],
    [5, 'col-span-12'],
  ])('span %i draws as %s', (span, classes) => {
    expect(cellClasses(span)).toBe(classes);
  });
});
