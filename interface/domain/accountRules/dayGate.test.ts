import { describe, expect, it, test } from 'vitest';
import { account, win, openTrade } from '../testing/accountFixture';
import { dayDiscipline, rulesSummary, stopReasonText } from '.';

describe('day gate', () => {
  const day = '2024-03-05';
  const rules = account({ max_trades_per_day: 3, stop_after_losses: 2, stop_after_wins: 1 });

  it('closes at once with a limit of 0 trades', () => {
    expect(dayDiscipline([], account({ max_trades_per_day: 0 }), day)).toMatchObject({
      done: true,
      reasons: ['max_trades'],
      slotsLeft: 0,
    });
  });

  it('counts trades opened in the trading day and wins and losses closed in it', () => {
    const trades = [
      openTrade('2024-03-05T08:00:00.000Z'),
      win('2024-03-05T09:30:00.000Z', -40, { open_time: '2024-03-04T23:00:00.000Z' }), // opened the day before
      win('2024-03-05T10:30:00.000Z', -30, { open_time: '2024-03-05T10:00:00.000Z', result: null }), // result derived
      win('2024-03-04T10:30:00.000Z', 90, { open_time: '2024-03-04T10:00:00.000Z' }),
      openTrade('2024-03-05T01:00:00+02:00'), // 23:00 the day before in UTC
      openTrade('2024-03-06T01:00:00+02:00'), // 23:00 today in UTC
      openTrade('Tue, 05 Mar 2024 10:00:00 GMT'), // another readable form
      openTrade('not a time'),
    ];
    expect(dayDiscipline(trades, rules, day)).toEqual({
      tradesToday: 4,
      maxTrades: 3,
      slotsLeft: 0,
      winsToday: 0,
      lossesToday: 2,
      stopAfterLosses: 2,
      stopAfterWins: 1,
      done: true,
      reasons: ['max_trades', 'losses'],
    });
  });

  it('lists every reason in order', () => {
    const trades = [
      win('2024-03-05T09:00:00.000Z', 50),
      win('2024-03-05T10:00:00.000Z', -50),
      win('2024-03-05T11:00:00.000Z', -50),
    ];
    expect(dayDiscipline(trades, rules, day).reasons).toEqual(['max_trades', 'losses', 'wins']);
    expect(
      dayDiscipline(trades, account({ stop_after_losses: 0, stop_after_wins: null, max_trades_per_day: 5 }), day),
    ).toMatchObject({
      done: false,
      reasons: [],
    });
  });

  it('follows the account reset: a 17:00 New York day runs from 22:00 UTC the evening before', () => {
    const ny = account({ day_reset_time: '17:00', day_reset_tz: 'America/New_York', max_trades_per_day: 1 });
    const trades = [openTrade('2024-03-05T22:30:00.000Z')];
    expect(dayDiscipline(trades, ny, '2024-03-06').tradesToday).toBe(1);
    expect(dayDiscipline(trades, ny, '2024-03-05').tradesToday).toBe(0);
  });

  test.each([
    ['max_trades', {}, 'Max trades for today reached'],
    ['losses', { stop_after_losses: 1 }, '1 loss logged today'],
    ['losses', { stop_after_losses: 3 }, '3 losses logged today'],
    ['wins', { stop_after_wins: 1 }, 'A win is already logged today'],
    ['wins', { stop_after_wins: 2 }, '2 wins logged today'],
    ['wins', { stop_after_wins: null }, '0 wins logged today'],
  ])('stopReasonText(%s) with %j', (reason, patch, text) => {
    expect(stopReasonText(reason, account(patch))).toBe(text);
  });

  test.each([
    [{ max_trades_per_day: 3, stop_after_wins: 1, stop_after_losses: 2 }, 'Max 3 / day · stop after a win or 2 losses'],
    [{ max_trades_per_day: 3 }, 'Max 3 / day'],
    [{ max_trades_per_day: 2, stop_after_losses: 1 }, 'Max 2 / day · stop after 1 loss'],
    [{ max_trades_per_day: 5, stop_after_wins: 2, stop_after_losses: 0 }, 'Max 5 / day · stop after 2 wins'],
  ])('rulesSummary(%j)', (patch, text) => {
    expect(rulesSummary(account(patch))).toBe(text);
  });
});
