// A journal that fills every screen: the demo accounts with their trades and notes.
/**
 * The starter journal with the demo accounts, their trades and notes, on the prop account made a
 * large one with a long name, so that figures run to thousands and the switcher has a name to cut.
 */
export function screensJournal(kit, now) {
  let n = 0;
  const journal = kit.starterJournal(() => `id-${++n}`);
  const demo = kit.makeDemoData(now, journal.instruments, journal.settings.session_windows ?? []);
  const SCALE = 75;
  const prop = demo.accounts.find((a) => a.type === 'prop');
  const accounts = demo.accounts.map((a) =>
    a === prop
      ? {
          ...a,
          name: 'Demo · Prop $150K Evaluation, phase one of two',
          starting_balance: 150_000,
          // Every rule widget on the dashboard, four of them in a row of quarter-width cells.
          profit_target_pct: 8,
          best_day_pct: 40,
          consistency_basis: 'total_profit',
          min_valid_days: 5,
        }
      : a,
  );
  const money = (v) => (v === null ? null : Math.round(v * SCALE * 100) / 100);
  const trades = demo.trades.map((t) =>
    t.account_id === prop.id ? { ...t, lots: t.lots * 50, pnl_usd: money(t.pnl_usd), fees: money(t.fees ?? 0) } : t,
  );
  return {
    ...journal,
    accounts,
    trades,
    notes: demo.notes,
    settings: { ...journal.settings, active_account_id: prop.id },
  };
}
