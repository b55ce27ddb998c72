import { describe, expect, it } from 'vitest';
import type { Trade } from '../domain';
import type { NewTradeRecord } from '../domain/import';
import type { CloseLog } from './backend';
import { closeLog, EURO, imageFile, importRecord, openFields, refusal, storeWithAccount } from './testing/storeFixture';

const LOCKED = 'entry_reason is locked after the trade is opened';

/** Makes the adapter refuse the image of that name as a full disk would; gives the paths written. */
function imagesRefusing(adapter: Awaited<ReturnType<typeof storeWithAccount>>['adapter'], name: string): string[] {
  const put = adapter.images.put;
  const written: string[] = [];
  adapter.images.put = async (path, file) => {
    if (file.name === name) throw new Error(`${path}: disk full`);
    written.push(path);
    await put(path, file);
  };
  return written;
}

describe('openTrade', () => {
  it('stores the form fields with the opening defaults, derived, at the front', async () => {
    const { store, account } = await storeWithAccount();
    const first = await store.openTrade(openFields(account.id));
    const given = { ...openFields(account.id), id: 'mine', status: 'closed', fees: 9, source: 'import' } as never;
    const trade = await store.openTrade(given);
    expect(trade).toMatchObject({
      ...openFields(account.id),
      status: 'open',
      close_time: null,
      exit: null,
      fees: 0,
      pnl_usd: null,
      result: null,
      r_multiple: null,
      reflection: null,
      followed_rules: null,
      mistake_tags: [],
      rule_break_notes: null,
      notes: null,
      peak_floating_profit_usd: null,
      current_floating_pnl_usd: null,
      max_adverse_price: null,
      max_favorable_price: null,
      source: 'manual',
      needs_reflection: false,
      reason_pending: false,
      external_id: null,
    });
    expect(trade.id).not.toBe('mine');
    expect(trade.created_at).toBe(trade.updated_at);
    expect((await store.loadAll()).trades.map((t) => t.id)).toEqual([trade.id, first.id]);
  });

  it("stores the form's screenshots with the trade, in one save after their images", async () => {
    const { store, adapter, account } = await storeWithAccount();
    const savesBefore = adapter.persisted.length;
    const trade = await store.openTrade(openFields(account.id), [
      imageFile('entry.png'),
      imageFile('zoom.JPG', 'image/jpeg', [9]),
    ]);
    expect(adapter.persisted.length - savesBefore).toBe(1);
    const saved = adapter.base.stored()!;
    expect(saved.trades.map((t) => t.id)).toEqual([trade.id]);
    expect(saved.shots.map((s) => [s.trade_id, s.stage, s.path.split('.').pop()])).toEqual([
      [trade.id, 'open', 'png'],
      [trade.id, 'open', 'jpg'],
    ]);
    expect(saved.shots.map((s) => [...(adapter.base.imageBytes(s.path) ?? [])])).toEqual([[1, 2, 3], [9]]);
  });

  it('opens nothing when an image cannot be written, and writes no image for a refused trade', async () => {
    const { store, adapter, account } = await storeWithAccount();
    const written = imagesRefusing(adapter, 'b.png');
    const files = [imageFile('a.png'), imageFile('b.png'), imageFile('c.png')];
    const failure = await refusal(store.openTrade(openFields(account.id), files));
    expect(failure.message).toMatch(
      /^Trade not opened: could not save the screenshot b\.png \(screenshots\/.+: disk full\)$/,
    );
    expect(written).toHaveLength(1); // left unused, as an interrupted save may leave one
    const refused = store.openTrade(openFields(account.id, { entry_reason: ' ' }), files);
    expect((await refusal(refused)).message).toBe('Reason for entry is required');
    expect(written).toHaveLength(1);
    const data = await store.loadAll();
    expect(data.trades).toEqual([]);
    expect(adapter.base.stored()!.shots).toEqual([]);
  });

  it.each([[''], ['   '], [undefined]])('refuses the reason %j', async (reason) => {
    const { store, account } = await storeWithAccount();
    const err = await refusal(store.openTrade(openFields(account.id, { entry_reason: reason as string })));
    expect(err.message).toBe('Reason for entry is required');
    expect((await store.loadAll()).trades).toEqual([]);
  });
});

describe('closeTrade', () => {
  it('merges the close log, derives result and R, and can replace the log of a closed trade', async () => {
    const { store, account } = await storeWithAccount();
    const open = await store.openTrade(openFields(account.id));
    const closed = await store.closeTrade(open.id, closeLog());
    expect(closed).toMatchObject({ status: 'closed', exit: 2010, pnl_usd: 1000, result: 'win', r_multiple: 2 });
    const again = await store.closeTrade(open.id, closeLog({ exit: 1995, pnl_usd: -500 }));
    expect(again).toMatchObject({ result: 'loss', r_multiple: -1 });
  });

  it("stores the form's proof screenshots with the close, in one save after their images", async () => {
    const { store, adapter, account } = await storeWithAccount();
    const open = await store.openTrade(openFields(account.id));
    const savesBefore = adapter.persisted.length;
    await store.closeTrade(open.id, closeLog(), [imageFile('exit.png')]);
    expect(adapter.persisted.length - savesBefore).toBe(1);
    const saved = adapter.base.stored()!;
    expect(saved.trades[0].status).toBe('closed');
    expect(saved.shots.map((s) => [s.trade_id, s.stage])).toEqual([[open.id, 'close']]);
    expect([...(adapter.base.imageBytes(saved.shots[0].path) ?? [])]).toEqual([1, 2, 3]);
  });

  it('leaves the trade open when an image cannot be written, and writes none for a refused close', async () => {
    const { store, adapter, account } = await storeWithAccount();
    const open = await store.openTrade(openFields(account.id));
    const written = imagesRefusing(adapter, 'b.png');
    const files = [imageFile('a.png'), imageFile('b.png')];
    const failure = await refusal(store.closeTrade(open.id, closeLog(), files));
    expect(failure.message).toMatch(
      /^Trade not closed: could not save the screenshot b\.png \(screenshots\/.+: disk full\)$/,
    );
    expect(written).toHaveLength(1);
    const refused = store.closeTrade(open.id, closeLog({ reflection: ' ' }), files);
    expect((await refusal(refused)).message).toBe('Reflection is required to close the trade');
    expect(written).toHaveLength(1);
    expect(adapter.base.stored()!.trades[0].status).toBe('open');
    expect(adapter.base.stored()!.shots).toEqual([]);
  });

  it('takes only close-log fields from the close, so the reason stays locked', async () => {
    const { store, account } = await storeWithAccount();
    const open = await store.openTrade(openFields(account.id));
    const closed = await store.closeTrade(open.id, {
      ...closeLog(),
      entry_reason: 'rewritten',
      account_id: 'x',
    } as CloseLog);
    expect(closed.entry_reason).toBe(open.entry_reason);
    expect(closed.account_id).toBe(account.id);
  });

  it.each<[string, Partial<CloseLog>, string]>([
    ['no exit', { exit: null }, 'Exit price is required'],
    ['no exit and no P&L', { exit: null, pnl_usd: null }, 'Exit price is required'],
    ['no P&L', { pnl_usd: null }, 'P&L is required'],
    ['a close before the open', { close_time: '2026-03-02T08:59:59.000Z' }, 'Close time is before open time'],
    ['a blank reflection', { reflection: '  ' }, 'Reflection is required to close the trade'],
    ['no rules answer', { followed_rules: null }, 'Answer: did you follow your rules?'],
    ['a rule break without notes', { followed_rules: false, rule_break_notes: '' }, 'Explain the rule break'],
  ])('refuses a close log with %s', async (_name, over, message) => {
    const { store, account } = await storeWithAccount();
    const open = await store.openTrade(openFields(account.id));
    expect((await refusal(store.closeTrade(open.id, closeLog(over)))).message).toBe(message);
    expect((await store.loadAll()).trades[0].status).toBe('open');
  });

  it('accepts a close at the open instant, and refuses an unknown trade', async () => {
    const { store, account } = await storeWithAccount();
    const open = await store.openTrade(openFields(account.id));
    await expect(store.closeTrade(open.id, closeLog({ close_time: open.open_time }))).resolves.toMatchObject({
      status: 'closed',
    });
    expect((await refusal(store.closeTrade('nope', closeLog()))).message).toBe('Trade not found');
  });
});

describe('logClosedTrade', () => {
  it('adds the closed trade with one save', async () => {
    const { store, adapter, account } = await storeWithAccount();
    const before = adapter.persisted.length;
    const trade = await store.logClosedTrade(openFields(account.id), closeLog());
    expect(adapter.persisted.length).toBe(before + 1);
    expect(trade).toMatchObject({ status: 'closed', source: 'manual', result: 'win', r_multiple: 2 });
    expect(adapter.base.stored()!.trades.map((t) => t.id)).toEqual([trade.id]);
  });

  it.each<[string, Parameters<typeof openFields>[1], Partial<CloseLog>, string]>([
    ['an invalid close log', {}, { reflection: '' }, 'Reflection is required to close the trade'],
    ['a close before the open', {}, { close_time: '2026-03-01T00:00:00.000Z' }, 'Close time is before open time'],
    ['a blank reason', { entry_reason: ' ' }, {}, 'Reason for entry is required'],
    ['a negative entry', { entry: -2000, stop: -2005 }, {}, 'Entry price is required'],
    ['a zero entry', { entry: 0 }, {}, 'Entry price is required'],
    ['negative lots', { lots: -1 }, {}, 'Lots must be above 0'],
    ['zero lots', { lots: 0 }, {}, 'Lots must be above 0'],
    ['a negative take profit', { take_profit: -1 }, {}, 'TP must be above 0 or empty'],
  ])('adds nothing for %s', async (_name, open, close, message) => {
    const { store, adapter, account } = await storeWithAccount();
    const before = adapter.persisted.length;
    expect((await refusal(store.logClosedTrade(openFields(account.id, open), closeLog(close)))).message).toBe(message);
    expect((await store.loadAll()).trades).toEqual([]);
    expect(adapter.persisted.length).toBe(before);
  });
});

describe('editTrade', () => {
  it('applies the corrections, derives again and validates with the stop optional only for imports', async () => {
    const { store, account } = await storeWithAccount();
    const manual = await store.logClosedTrade(openFields(account.id), closeLog());
    const edited = await store.editTrade(manual.id, { stop: 1990, exit: 2005, pnl_usd: 500 });
    expect(edited).toMatchObject({ stop: 1990, exit: 2005, pnl_usd: 500, r_multiple: 0.5, result: 'win' });
    expect((await refusal(store.editTrade(manual.id, { stop: null }))).message).toBe('Stop is required');

    await store.importTrades([importRecord(account.id)]);
    const imported = (await store.loadAll()).trades.find((t) => t.source === 'import')!;
    await expect(store.editTrade(imported.id, { stop: null, lots: 1 })).resolves.toMatchObject({
      stop: null,
      lots: 1,
      r_multiple: null,
    });
  });

  it.each<[string, Record<string, unknown>, string]>([
    ['a stop on the wrong side', { stop: 2001 }, 'Stop must be below entry for a buy'],
    ['zero lots', { lots: 0 }, 'Lots must be above 0'],
    ['an unreadable open time', { open_time: 'soon' }, 'Open time is required'],
    ['a close before the open', { close_time: '2026-03-02T08:00:00.000Z' }, 'Close time is before open time'],
  ])('refuses %s and stores nothing', async (_name, patch, message) => {
    const { store, account } = await storeWithAccount();
    const trade = await store.logClosedTrade(openFields(account.id), closeLog());
    expect((await refusal(store.editTrade(trade.id, patch))).message).toBe(message);
    expect((await store.loadAll()).trades[0]).toEqual(trade);
  });

  it('keeps the reason, checklist, ids and status out of a correction', async () => {
    const { store, account } = await storeWithAccount();
    const open = await store.openTrade(openFields(account.id));
    for (const key of ['entry_reason', 'checklist']) {
      expect((await refusal(store.editTrade(open.id, { [key]: open[key as keyof Trade] } as never))).message).toBe(
        LOCKED,
      );
    }
    const edited = await store.editTrade(open.id, {
      entry: 2001,
      id: 'other',
      account_id: 'other',
      status: 'closed',
      exit: 2020,
      pnl_usd: 50,
    } as never);
    expect(edited).toMatchObject({
      id: open.id,
      account_id: account.id,
      status: 'open',
      entry: 2001,
      exit: null,
      pnl_usd: null,
    });
  });

  it('refuses an unknown trade', async () => {
    const { store } = await storeWithAccount();
    expect((await refusal(store.editTrade('nope', { lots: 1 }))).message).toBe('Trade not found');
  });
});

describe('updateTrade', () => {
  it.each([
    ['the stored reason again', (t: Trade) => ({ entry_reason: t.entry_reason })],
    ['a checklist', () => ({ checklist: { h1_bias: 'bear' } })],
  ])('refuses %s, before looking the trade up', async (_name, patch) => {
    const { store, account } = await storeWithAccount();
    const trade = await store.openTrade(openFields(account.id));
    expect((await refusal(store.updateTrade(trade.id, patch(trade) as never))).message).toBe(LOCKED);
    expect((await refusal(store.updateTrade('nope', patch(trade) as never))).message).toBe(LOCKED);
  });

  it('merges any other field without deriving, keeping the id', async () => {
    const { store, account } = await storeWithAccount();
    const trade = await store.openTrade(openFields(account.id));
    const updated = await store.updateTrade(trade.id, { current_floating_pnl_usd: -12.5, pnl_usd: 40, id: 'x' });
    expect(updated).toMatchObject({ id: trade.id, current_floating_pnl_usd: -12.5, pnl_usd: 40, result: null });
    expect((await refusal(store.updateTrade('nope', { notes: 'x' }))).message).toBe('Trade not found');
  });
});

describe('deleteTrade', () => {
  it('removes the trade with its screenshots, their images and its library links, even when an image cannot be removed', async () => {
    const { store, adapter, account } = await storeWithAccount();
    const keep = await store.openTrade(openFields(account.id));
    const gone = await store.openTrade(openFields(account.id));
    const shot = await store.uploadScreenshot(gone.id, imageFile('a.png'), 'open');
    const kept = await store.uploadScreenshot(keep.id, imageFile('b.png'), 'open');
    await store.linkTrade(gone.id, 'e1');
    await store.linkTrade(keep.id, 'e1');
    adapter.failImageRemovals = true;
    await store.deleteTrade(gone.id);
    expect(adapter.removedImages).toEqual([shot.path]);
    const data = await store.loadAll();
    expect(data.trades.map((t) => t.id)).toEqual([keep.id]);
    expect(data.tradeLinks).toEqual([{ trade_id: keep.id, entry_id: 'e1' }]);
    expect((await store.listScreenshots([gone.id, keep.id])).map((s) => s.id)).toEqual([kept.id]);
  });
});

describe('importTrades', () => {
  it('puts the list at the front with its last item first, completed and derived', async () => {
    const { store, account } = await storeWithAccount({ breakeven_threshold_usd: 5 });
    const existing = await store.openTrade(openFields(account.id));
    const a = importRecord(account.id, { external_id: 'A', pnl_usd: 3, open_time: '2026-03-04T10:00:00.000Z' });
    const b = importRecord(account.id, {
      external_id: 'B',
      status: 'open',
      exit: null,
      close_time: null,
      pnl_usd: null,
      current_floating_pnl_usd: 12,
      open_time: '2026-03-01T10:00:00.000Z',
    });
    expect(await store.importTrades([a, b])).toBe(2);
    const stored = (await store.exportAll()).trades;
    expect(stored.map((t) => t.external_id)).toEqual(['B', 'A', null]);
    expect(stored[1]).toMatchObject({
      result: 'breakeven',
      r_multiple: null,
      reflection: null,
      mistake_tags: [],
      current_floating_pnl_usd: null,
    });
    expect(stored[0]).toMatchObject({ status: 'open', result: null, current_floating_pnl_usd: 12 });
    expect(stored[0].id).not.toBe(stored[1].id);
    const byOpenTime = (await store.loadAll()).trades.map((t) => t.external_id);
    expect(byOpenTime).toEqual(['A', null, 'B']);
    expect(existing.id).toBe(stored[2].id);
  });

  it('fills the close log, excursions, id and stamps itself, whatever the importer gave', async () => {
    const { store, account } = await storeWithAccount();
    const given = importRecord(account.id, {
      id: 'theirs',
      reflection: 'typed elsewhere',
      mistake_tags: ['revenge'],
      notes: 'n',
      max_adverse_price: 1,
      created_at: '2020-01-01T00:00:00.000Z',
    });
    await store.importTrades([given]);
    const [stored] = (await store.exportAll()).trades;
    expect(stored).toMatchObject({ reflection: null, mistake_tags: [], notes: null, max_adverse_price: null });
    expect(stored.id).not.toBe('theirs');
    expect(stored.created_at).not.toBe('2020-01-01T00:00:00.000Z');
  });

  it.each<[string, Partial<NewTradeRecord>, string]>([
    ['a zero entry', { entry: 0 }, 'Entry price is required'],
    ['a negative entry', { entry: -5 }, 'Entry price is required'],
    ['negative lots', { lots: -0.5 }, 'Lots must be above 0'],
    ['a negative take profit', { take_profit: -1 }, 'TP must be above 0 or empty'],
    ['a closed trade with a zero exit', { exit: 0 }, 'Exit price is required'],
    ['a NaN P&L', { pnl_usd: NaN }, 'Trade: pnl_usd must be a number (got NaN)'],
    ['fees as text', { fees: '3.5' as never }, 'Trade: fees must be a number (got "3.5")'],
    ['a missing flag', { needs_reflection: undefined }, 'Trade: needs_reflection is required'],
  ])('refuses the whole list for an item with %s', async (_name, over, message) => {
    const { store, adapter, account } = await storeWithAccount();
    const before = adapter.persisted.length;
    const err = await refusal(store.importTrades([importRecord(account.id), importRecord(account.id, over)]));
    expect(err.message).toBe(`Trade 2 of 2: ${message}`);
    expect((await store.loadAll()).trades).toEqual([]);
    expect(adapter.persisted.length).toBe(before);
  });

  it('accepts an open broker trade whose stop moved past the entry', async () => {
    const { store, account } = await storeWithAccount();
    const item = importRecord(account.id, {
      direction: 'long',
      status: 'open',
      exit: null,
      close_time: null,
      pnl_usd: null,
      stop: 2005,
      instrument_id: EURO.id,
    });
    await expect(store.importTrades([item])).resolves.toBe(1);
  });
});

describe('completeImport', () => {
  const completion = (t: Trade) => ({
    entry_reason: t.entry_reason,
    checklist: t.checklist,
    h1_bias: t.h1_bias,
    had_sweep: t.had_sweep,
    stop: 2010,
    reflection: 'Late entry',
    followed_rules: true,
    mistake_tags: [],
    rule_break_notes: null,
  });

  async function imported(over: Partial<NewTradeRecord> = {}) {
    const ctx = await storeWithAccount();
    await ctx.store.importTrades([importRecord(ctx.account.id, over)]);
    return { ...ctx, trade: (await ctx.store.loadAll()).trades[0] };
  }

  it('writes the log, clears both flags and derives with the new stop', async () => {
    const { store, trade } = await imported();
    const done = await store.completeImport(trade.id, { ...completion(trade), entry_reason: 'My reason' });
    expect(done).toMatchObject({
      entry_reason: 'My reason',
      needs_reflection: false,
      reason_pending: false,
      r_multiple: 1,
      result: 'win',
    });
  });

  it.each<[string, Partial<NewTradeRecord>, (t: Trade) => object]>([
    ['a trade that needs no log', { needs_reflection: false }, completion],
    ['a changed reason once fixed', { reason_pending: false }, (t) => ({ ...completion(t), entry_reason: 'Other' })],
    [
      'a changed checklist once fixed',
      { reason_pending: false },
      (t) => ({ ...completion(t), checklist: { ...t.checklist, sweep: true } }),
    ],
    [
      'the same checklist in another key order once fixed',
      { reason_pending: false },
      (t) => ({
        ...completion(t),
        checklist: { fvg: false, bos: false, sweep: false, inside_session: true, h1_bias: null },
      }),
    ],
  ])('refuses %s as locked', async (_name, over, fields) => {
    const { store, trade } = await imported(over);
    expect((await refusal(store.completeImport(trade.id, fields(trade) as never))).message).toBe(LOCKED);
  });

  it('checks the log and refuses an unknown trade', async () => {
    const { store, trade } = await imported();
    expect((await refusal(store.completeImport(trade.id, { ...completion(trade), reflection: '' }))).message).toBe(
      'Reflection is required to close the trade',
    );
    expect((await refusal(store.completeImport('nope', completion(trade)))).message).toBe('Trade not found');
  });
});

describe('addReason', () => {
  it('writes the reason once, without deriving', async () => {
    const { store, account } = await storeWithAccount();
    await store.importTrades([
      importRecord(account.id, { status: 'open', exit: null, close_time: null, pnl_usd: null }),
    ]);
    const trade = (await store.loadAll()).trades[0];
    const fields = {
      entry_reason: 'Sweep',
      checklist: { h1_bias: 'bear' as const },
      h1_bias: 'bear' as const,
      had_sweep: true,
    };
    expect((await refusal(store.addReason(trade.id, { ...fields, entry_reason: ' ' }))).message).toBe(
      'Reason for entry is required',
    );
    expect(await store.addReason(trade.id, fields)).toMatchObject({
      ...fields,
      reason_pending: false,
      needs_reflection: true,
    });
    expect((await refusal(store.addReason(trade.id, fields))).message).toBe(LOCKED);
    expect((await refusal(store.addReason('nope', fields))).message).toBe('Trade not found');
  });
});

describe('syncClose', () => {
  it('closes an open trade without a close log, clearing the floating P&L', async () => {
    const { store, account } = await storeWithAccount();
    const open = await store.openTrade(openFields(account.id));
    await store.updateTrade(open.id, { current_floating_pnl_usd: 30 });
    const close = { exit: 1995, close_time: '2026-03-02T11:00:00.000Z', pnl_usd: -500, fees: 2 };
    expect(await store.syncClose(open.id, close)).toMatchObject({
      ...close,
      status: 'closed',
      current_floating_pnl_usd: null,
      reflection: null,
      result: 'loss',
      r_multiple: -1,
    });
    expect((await refusal(store.syncClose(open.id, close))).message).toBe('Trade is already closed');
  });

  it('refuses a close before the open and an unknown trade', async () => {
    const { store, account } = await storeWithAccount();
    const open = await store.openTrade(openFields(account.id));
    const early = { exit: 1995, close_time: '2026-03-02T10:59:00+02:00', pnl_usd: -500, fees: 0 };
    expect((await refusal(store.syncClose(open.id, early))).message).toBe('Close time is before open time');
    expect((await refusal(store.syncClose('nope', early))).message).toBe('Trade not found');
  });
});
