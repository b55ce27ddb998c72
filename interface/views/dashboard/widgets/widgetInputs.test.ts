import { describe, expect, it } from 'vitest';
import { testInstrument, testTrade } from '@/storage/testing/journalFixture';
import { defaultSessionWindows, setDisplayTz } from '@/domain';
import { floatingSave, isBrokerSynced, positionMoney, sessionHint } from './OpenPositionsWidget';
import { ledgerRows, rulesCell } from './TradeLedger';
import { readOverride } from './DrawdownWidget';

describe('floating P&L entry', () => {
  const stored = (current: number | null, peak: number | null) => ({
    current_floating_pnl_usd: current,
    peak_floating_profit_usd: peak,
  });

  it.each([
    ['1,250.5 raises a lower peak', '1,250.5', stored(null, 200), { kind: 'save', patch: stored(1250.5, 1250.5) }],
    ['1,250.5 raises an empty peak', '1,250.5', stored(null, null), { kind: 'save', patch: stored(1250.5, 1250.5) }],
    ['a loss leaves the peak', '-300', stored(50, 120), { kind: 'save', patch: stored(-300, 120) }],
    [
      'the peak is rounded to cents, the figure is kept as typed',
      '10.456',
      stored(null, null),
      { kind: 'save', patch: stored(10.456, 10.46) },
    ],
    ['a figure under the peak leaves it', '80', stored(null, 120), { kind: 'save', patch: stored(80, 120) }],
    ['clearing stores none and keeps the peak', '  ', stored(75, 120), { kind: 'save', patch: stored(null, 120) }],
    ['no change writes nothing', '75', stored(75, 120), { kind: 'none' }],
    ['blank over none writes nothing', '', stored(null, 120), { kind: 'none' }],
    ['text that is no number is refused', 'abc', stored(75, 120), { kind: 'refused' }],
    ['a stray comma alone is refused', ',', stored(75, 120), { kind: 'refused' }],
  ])('%s', (_name, text, trade, expected) => {
    expect(floatingSave(text, trade)).toEqual(expected);
  });
});

describe('peak override entry', () => {
  it.each([
    ['10,250.75', { ok: true, value: 10250.75 }],
    ['', { ok: true, value: null }],
    ['   ', { ok: true, value: null }],
    ['ten', { ok: false }],
    ['12abc', { ok: false }],
  ])('%j', (text, expected) => {
    expect(readOverride(text)).toEqual(expected);
  });
});

describe('open position money', () => {
  const gold = testInstrument();
  it.each([
    ['stop and target', { entry: 2050.5, stop: 2045, take_profit: 2060, lots: 0.1 }, gold, { risk: 55, reward: 95 }],
    ['no stop', { entry: 2050.5, stop: null, take_profit: 2060, lots: 0.1 }, gold, { risk: 0, reward: 95 }],
    ['no target', { entry: 2050.5, stop: 2045, take_profit: null, lots: 0.1 }, gold, { risk: 55, reward: null }],
    [
      'missing instrument',
      { entry: 2050.5, stop: 2045, take_profit: 2060, lots: 0.1 },
      undefined,
      { risk: 0, reward: 0 },
    ],
  ])('%s', (_name, t, instrument, expected) => {
    expect(positionMoney(t, instrument)).toEqual(expected);
  });

  it('knows broker-synced trades by their id prefix', () => {
    expect([
      isBrokerSynced({ external_id: 'tl:1:2' }),
      isBrokerSynced({ external_id: '123' }),
      isBrokerSynced({ external_id: null }),
    ]).toEqual([true, false, false]);
  });

  it('names the open or the next session in the display zone', () => {
    setDisplayTz('Europe/Bucharest');
    const windows = defaultSessionWindows.map((w) => ({ ...w }));
    // Saturday noon: nothing opens before Monday.
    const weekend = sessionHint(new Date('2024-03-09T12:00:00Z'), windows);
    expect(weekend).toMatch(/^Next session: .+ at \d\d:\d\d Bucharest\.$/);
    expect(sessionHint(new Date('2024-03-09T12:00:00Z'), [])).toBe('Waiting for a setup.');
  });
});

describe('trade ledger', () => {
  const trades = [
    testTrade('a', { open_time: '2024-03-01T10:00:00Z', result: 'win', followed_rules: true }),
    testTrade('b', { open_time: '2024-03-03T10:00:00Z', result: 'loss', followed_rules: false }),
    testTrade('c', {
      open_time: '2024-03-02T10:00:00Z',
      result: 'loss',
      followed_rules: null,
      needs_reflection: true,
      source: 'import',
    }),
  ];

  it.each([
    ['all', ['b', 'c', 'a']],
    ['wins', ['a']],
    ['losses', ['b', 'c']],
    ['breaks', ['b']],
  ] as const)('filter %s', (filter, ids) => {
    expect(ledgerRows(trades, filter).map((t) => t.id)).toEqual(ids);
  });

  it('keeps a newest-first list as it is, ties in list order, and sorts one out of order at the end', () => {
    const at = (id: string, day: string) => testTrade(id, { open_time: `2024-03-0${day}T10:00:00Z` });
    expect(ledgerRows([at('x', '3'), at('y', '2'), at('z', '2')], 'all').map((t) => t.id)).toEqual(['x', 'y', 'z']);
    expect(ledgerRows([at('x', '3'), at('y', '2'), at('z', '4')], 'all').map((t) => t.id)).toEqual(['z', 'x', 'y']);
  });

  it('shows "Broken" only for trades answered no; an imported trade waiting for its log is not broken', () => {
    expect(trades.map((t) => rulesCell(t).text)).toEqual(['Followed', 'Broken', 'Needs log']);
    expect(rulesCell(testTrade('o', { status: 'open', followed_rules: null })).text).toBe('—');
    expect(rulesCell(testTrade('n', { followed_rules: null, needs_reflection: false })).text).toBe('—');
  });
});
