// @vitest-environment jsdom
import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { consistencyRule, evaluateConsistency, type Trade } from '../../domain';
import { testAccount, testTrade } from '../../storage/testing/journalFixture';
import { dayMapOf, type YearMonth } from './calendarModel';
import { MonthView, type MonthViewProps } from './MonthView';

afterEach(cleanup);

const acc = testAccount('acc-1', { day_reset_time: '00:00', day_reset_tz: 'UTC', best_day_pct: 40 });

const closed = (id: string, close: string, pnl: number, fields: Partial<Trade> = {}) =>
  testTrade(id, { status: 'closed', open_time: close, close_time: close, pnl_usd: pnl, r_multiple: 1, ...fields });

// March 2024: a weekday month (five columns) with the best day, a rule break, a breakeven day
// and a noted day. April 2024: a Saturday result (seven columns). February 2024: nothing.
const trades = [
  closed('t1', '2024-03-05T10:00:00Z', 900),
  closed('t2', '2024-03-06T10:00:00Z', -120, { followed_rules: false }),
  closed('t3', '2024-03-07T10:00:00Z', 0.3),
  closed('t4', '2024-03-29T10:00:00Z', 40),
  closed('t5', '2024-04-06T10:00:00Z', 75),
  closed('t6', '2024-04-15T10:00:00Z', -60),
];
const days = dayMapOf(trades, '00:00', 'UTC');
const daily = new Map([...days].map(([day, summary]) => [day, summary.pnl]));
const consistency = evaluateConsistency(daily, consistencyRule(acc), '2024-04-20');

function props(ym: YearMonth): MonthViewProps {
  return {
    acc,
    trades,
    days,
    ym,
    today: '2024-04-20',
    selected: '2024-03-06',
    onSelect: () => {},
    notedDays: new Set(['2024-03-07', '2024-04-15']),
    consistency,
  };
}

const month = (year: number, m: number): YearMonth => ({ year, month: m });

describe('MonthView after a month change', () => {
  // The grid keeps its elements from month to month; what it then shows must be exactly what
  // a grid drawn afresh for the new month shows: no day, chip, icon or colour left behind.
  it.each([
    ['a full weekday month to a weekend month', month(2024, 3), month(2024, 4)],
    ['a weekend month to a full weekday month', month(2024, 4), month(2024, 3)],
    ['a month with results to an empty one', month(2024, 3), month(2024, 2)],
    ['an empty month to one with results', month(2024, 2), month(2024, 3)],
    ['five rows to six', month(2024, 4), month(2024, 6)],
    ['six rows to five', month(2024, 6), month(2024, 4)],
  ])('%s draws the same as a fresh grid', (_name, from, to) => {
    const fresh = render(<MonthView {...props(to)} />);
    const expected = fresh.container.innerHTML;
    fresh.unmount();

    const moved = render(<MonthView {...props(from)} />);
    moved.rerender(<MonthView {...props(to)} />);
    // A day that loses its heat keeps an empty style attribute, which draws nothing.
    expect(moved.container.innerHTML.replaceAll(' style=""', '')).toBe(expected);
  });

  it('reuses the day buttons rather than drawing new ones', () => {
    const view = render(<MonthView {...props(month(2024, 3))} />);
    const firstOfWeek2 = () => view.container.querySelector('[role="grid"] [role="row"]:nth-child(3) button');
    const before = firstOfWeek2();
    expect(before?.getAttribute('data-day')).toBe('2024-03-04');
    view.rerender(<MonthView {...props(month(2024, 4))} />);
    expect(firstOfWeek2()).toBe(before);
    expect(before?.getAttribute('data-day')).toBe('2024-04-08');
  });
});
