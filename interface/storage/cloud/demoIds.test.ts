import { describe, expect, it } from 'vitest';
import { defaultSessionWindows, presetInstrument, type Instrument } from '../../domain';
import { makeDemoData } from '../demo';
import { demoForUser, userScopedId } from './demoIds';

const instruments: Instrument[] = [
  { id: 'x', ...presetInstrument('XAUUSD') },
  { id: 'e', ...presetInstrument('EURUSD') },
];
const NOW = Date.parse('2026-12-14T10:00:00Z');
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-8[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe('demo ids per user', () => {
  it('is the same for one user and differs between users', async () => {
    const a1 = await userScopedId('user-a', 'demo-1');
    expect(a1).toMatch(UUID);
    expect(await userScopedId('user-a', 'demo-1')).toBe(a1);
    expect(await userScopedId('user-b', 'demo-1')).not.toBe(a1);
    expect(await userScopedId('user-a', 'demo-2')).not.toBe(a1);
  });

  it('moves every record and reference of the demo to the user copy', async () => {
    const demo = makeDemoData(NOW, instruments, defaultSessionWindows);
    const mine = await demoForUser(demo, 'user-a');
    const theirs = await demoForUser(demo, 'user-b');

    const idsOf = (d: typeof demo) => [...d.accounts, ...d.trades, ...d.notes].map((r) => r.id);
    const original = new Set(idsOf(demo));
    expect(idsOf(mine).some((id) => original.has(id) || !UUID.test(id))).toBe(false);
    expect(new Set(idsOf(mine)).size).toBe(idsOf(demo).length);
    expect(idsOf(theirs).filter((id) => idsOf(mine).includes(id))).toEqual([]);

    const accountIds = new Set(mine.accounts.map((a) => a.id));
    expect(mine.trades.every((t) => accountIds.has(t.account_id))).toBe(true);
    expect(mine.notes.every((n) => accountIds.has(n.account_id))).toBe(true);
    // Each record still belongs to the same demo account as before.
    const position = (d: typeof demo, id: string) => d.accounts.findIndex((a) => a.id === id);
    expect(mine.trades.map((t) => position(mine, t.account_id))).toEqual(
      demo.trades.map((t) => position(demo, t.account_id)),
    );
    expect(mine.trades.map((t) => t.instrument_id)).toEqual(demo.trades.map((t) => t.instrument_id));
    expect(await demoForUser(demo, 'user-a')).toEqual(mine);
  });
});
