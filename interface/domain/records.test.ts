import { describe, expect, it } from 'vitest';
import { blankTrade, roundCents, roundTo } from './records';

describe('roundCents', () => {
  it.each([
    [1.005, 1.01],
    [-1.005, -1.01],
    [2.675, 2.68],
    [0.125, 0.13],
    [-0.125, -0.13],
    [0.1 + 0.2, 0.3],
    [123456.785, 123456.79],
    [-1234.5, -1234.5],
  ])('%d → %d', (x, expected) => {
    expect(roundCents(x)).toBe(expected);
  });

  it.each([[-0.001], [-0.004], [-0]])('never returns negative zero (%d)', (x) => {
    expect(Object.is(roundCents(x), 0)).toBe(true);
  });

  it('passes NaN through', () => {
    expect(roundCents(NaN)).toBeNaN();
  });
});

describe('roundTo', () => {
  it.each([
    [2.5, 0, 3],
    [-2.5, 0, -3],
    [1.23456, 2, 1.23],
    [0.00008, 5, 0.00008],
    [1.25, 1, 1.3],
    [1.005, 2, 1], // stored just below the half: the exact value decides
  ])('roundTo(%d, %d) → %d', (x, d, expected) => {
    expect(roundTo(x, d)).toBe(expected);
  });

  it('never returns negative zero', () => {
    expect(Object.is(roundTo(-0.0001, 2), 0)).toBe(true);
  });

  it('passes NaN through', () => {
    expect(roundTo(NaN, 2)).toBeNaN();
  });
});

describe('blankTrade', () => {
  const basics = {
    id: 't1',
    account_id: 'a1',
    instrument_id: 'i1',
    direction: 'short',
    open_time: '2024-03-04T09:30:00.000Z',
    entry: 2050,
    lots: 0.5,
    created_at: '2024-03-04T09:31:00.000Z',
    updated_at: '2024-03-04T09:31:00.000Z',
  } as const;

  it('is an opened manual trade with every column, the given fields winning', () => {
    const trade = blankTrade({ ...basics, stop: 2055, source: 'import', needs_reflection: true });
    expect(trade).toMatchObject({
      ...basics,
      status: 'open',
      stop: 2055,
      close_time: null,
      exit: null,
      pnl_usd: null,
      fees: 0,
      mistake_tags: [],
      source: 'import',
      needs_reflection: true,
      reason_pending: false,
      setup: '',
      entry_reason: '',
      checklist: null,
    });
  });

  it('gives each trade its own mistake tag list', () => {
    const first = blankTrade(basics);
    first.mistake_tags!.push('revenge');
    expect(blankTrade(basics).mistake_tags).toEqual([]);
  });
});
