import {
  accountDefaults,
  addDays,
  blankTrade,
  classifyResult,
  dayKey,
  defaultSessionWindows,
  hhmmToMinutes,
  instantMs,
  parseDayKey,
  positionSize,
  rMultiple,
  roundCents,
  roundTo,
  sessionOf,
  weekdayOf,
  zonedParts,
  zonedToUtc,
  type Account,
  type DailyNote,
  type Instrument,
  type SessionWindow,
  type Trade,
  type TradeResult,
} from '../domain';

export const DEMO_REASONS: readonly string[] = Object.freeze([
  'Asia {hl} swept into H1 FVG, M5 BOS {dir}. Entry on the FVG retest, stop beyond the sweep wick.',
  'London took the {hl} of the Asian range, displacement {dir} with a clean M5 FVG. Limit at FVG edge.',
  'H1 bias {bias}. Sweep of the prior day {hl}, BOS on M5, entering the first FVG after the break.',
  'NY open swept the London {hl}, M1/M5 BOS {dir}. Entry at 50% of the FVG, stop under structure.',
  'Equal {hl}s taken, impulsive candle broke structure {dir}. FVG retest entry, target opposing liquidity.',
]);

export const DEMO_REFLECTIONS: Readonly<Record<TradeResult, readonly string[]>> = Object.freeze({
  win: [
    'Waited for the retest instead of chasing. Plan executed as written, TP at liquidity.',
    'Sweep + BOS were clean and in the session window. Patience on entry made the R.',
    'Followed the checklist, left the trade alone, target was hit without drama.',
  ],
  loss: [
    'Bias was against the H1 move; the BOS was weak and I took it anyway.',
    'Valid setup, stopped out by a deeper sweep. Nothing to fix in execution.',
    'Entered before the FVG fully formed. Need the candle close before entry.',
  ],
  breakeven: [
    'Moved to breakeven after 1R, price came back and tagged it before running.',
    'Choppy price after news, closed flat once structure broke against the trade.',
  ],
});

export const DEMO_MISTAKES: readonly { tags: readonly string[]; note: string }[] = Object.freeze([
  { tags: ['moved stop'], note: 'Moved the stop to breakeven too early out of fear.' },
  { tags: ['early entry'], note: 'Entered before the BOS candle closed.' },
  { tags: ['off-setup'], note: 'No sweep before entry, took it anyway.' },
  { tags: ['revenge', 'oversized'], note: 'Second trade right after a loss with a bigger size.' },
]);

export const DEMO_PLANS: readonly string[] = Object.freeze([
  'Bias bullish on H1. Waiting for Asia low sweep in London, only longs on XAUUSD.',
  'Range day expected after yesterday. Only trade if the London open sweeps a clean high or low.',
  'CPI at 15:30 Bucharest. No trades 15 min before; NY setups only after the release.',
  'H1 bearish. Looking for a sweep of the Asian high and a BOS down on M5.',
]);

export const DEMO_REVIEWS: readonly string[] = Object.freeze([
  'One trade, plan followed, closed the platform after. Good day.',
  'Took a setup without the sweep. Logged it. Back to the checklist tomorrow.',
  'Stopped after the second loss as the rules say. Setups were valid, just not my day.',
  'Clean execution, waited for the session window. Nothing to change.',
]);

const DEMO_ACCOUNTS: readonly Partial<Account>[] = [
  { name: 'Demo · Prop $2K', type: 'prop', starting_balance: 2000, broker: 'Upcomers (demo)' },
  { name: 'Demo · Live $500', type: 'live', starting_balance: 500, risk_per_trade_usd: 5, max_dd_pct: 10 },
  { name: 'Demo · Backtest', type: 'backtest', starting_balance: 10000, risk_per_trade_usd: 50, max_trades_per_day: 3 },
];

/** One demo set at most: a second would only double the same fake accounts. */
export const DEMO_ALREADY_LOADED = 'Demo data is already loaded. Clear it first to load a fresh set.';

/** How far before now the demo's open trade was opened (37 minutes 14 seconds). */
export const DEMO_OPEN_TRADE_AGE_MS = 2_234_000;

export interface DemoData {
  accounts: Account[];
  trades: Trade[];
  notes: DailyNote[];
}

/** The demo's seeded generator (mulberry32): draws in [0, 1), the same for the same seed. */
export function demoRandom(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** A UUID-shaped id (version 4 layout) drawn from the generator: 31 draws. */
export function demoUuid(r: () => number): string {
  const hex = (n: number) => {
    let out = '';
    for (let i = 0; i < n; i++) out += Math.floor(16 * r()).toString(16);
    return out;
  };
  const a = hex(8);
  const b = hex(4);
  const c = hex(3);
  const variant = '89ab'[Math.floor(4 * r())];
  const d = hex(3);
  const e = hex(12);
  return `${a}-${b}-4${c}-${variant}${d}-${e}`;
}

/**
 * Three demo accounts with weeks of plausible trades and daily notes. The same
 * now, instruments, windows and seed give the same records, ids included.
 */
export function makeDemoData(
  now: Date | number | string,
  instruments: readonly Instrument[],
  sessionWindows: readonly SessionWindow[],
  seed = 7,
): DemoData {
  const r = demoRandom(seed);
  const between = (a: number, b: number) => a + (b - a) * r();
  const pick = <T>(list: readonly T[]): T => list[Math.floor(r() * list.length)];

  const nowMs = instantMs(now);
  const today = dayKey(zonedParts(nowMs, 'UTC'));
  const stamp = new Date(nowMs).toISOString();
  // Without any window the demo would have no session to place trades in; the defaults stand in.
  const windows = sessionWindows.length > 0 ? sessionWindows : defaultSessionWindows;
  const gold = instruments.find((i) => i.symbol === 'XAUUSD');
  const euro = instruments.find((i) => i.symbol === 'EURUSD');

  const accounts = DEMO_ACCOUNTS.map(
    (row) =>
      ({
        ...accountDefaults,
        id: demoUuid(r),
        broker: 'Demo',
        is_demo: true,
        created_at: stamp,
        updated_at: stamp,
        ...row,
      }) as Account,
  );
  const [prop, live, backtest] = accounts;
  const trades: Trade[] = [];
  const notes: DailyNote[] = [];
  // One price walk for the whole call, running on across days and accounts.
  const prices: Record<string, number> = { XAUUSD: 2640, EURUSD: 1.085 };

  function makeDemoTrade(account: Account, day: string, lastClose: number | null, open = false): Trade | null {
    const instrument = gold && euro ? (r() < 0.75 ? gold : euro) : (gold ?? euro);
    if (!instrument) return null;
    const isGold = instrument.symbol === 'XAUUSD';
    const windowName = r() < 0.6 ? 'London' : 'NY';
    const window = windows.find((w) => w.name === windowName) ?? windows[0];

    const minutes = hhmmToMinutes(window.start) + Math.floor(between(5, 170));
    const date = parseDayKey(day);
    let openMs = zonedToUtc(
      date.year,
      date.month,
      date.day,
      Math.floor(minutes / 60),
      minutes % 60,
      window.tz,
    ).getTime();
    if (lastClose !== null && openMs <= lastClose) openMs = lastClose + Math.trunc(between(20, 90) * 60_000);
    if (open) openMs = nowMs - DEMO_OPEN_TRADE_AGE_MS;

    prices[instrument.symbol] *= 1 + between(-0.004, 0.004);
    const direction = r() < 0.55 ? 'long' : 'short';
    const sign = direction === 'long' ? 1 : -1;
    const distance = isGold ? roundTo(between(2.5, 7.5), 2) : roundTo(between(8, 18), 1) * instrument.pip_size;
    const decimals = instrument.price_decimals;
    const entry = roundTo(prices[instrument.symbol], decimals);
    const stop = roundTo(entry - sign * distance, decimals);
    const size = positionSize({ entry, stop, riskUsd: account.risk_per_trade_usd, rTarget: 2, instrument });
    if (size.lots <= 0) return null;

    const h1Bias = r() < 0.75 ? (direction === 'long' ? 'bull' : 'bear') : 'range';
    const sweep = r() < 0.78;
    const bos = r() < 0.88;
    const fvg = r() < 0.82;
    const entryReason = pick(DEMO_REASONS)
      .replace('{hl}', direction === 'long' ? 'low' : 'high')
      .replace('{dir}', direction === 'long' ? 'up' : 'down')
      .replace('{bias}', h1Bias);
    const openTime = new Date(openMs).toISOString();
    const trade = blankTrade({
      id: demoUuid(r),
      account_id: account.id,
      instrument_id: instrument.id,
      direction,
      open_time: openTime,
      entry,
      stop,
      take_profit: size.tpPrice,
      lots: size.lots,
      session: sessionOf(openMs, windows),
      h1_bias: h1Bias,
      had_sweep: sweep,
      setup: 'BOS + FVG',
      entry_reason: entryReason,
      checklist: { h1_bias: h1Bias, inside_session: true, sweep, bos, fvg },
      created_at: openTime,
      updated_at: openTime,
    });
    if (open) {
      return {
        ...trade,
        current_floating_pnl_usd: roundCents(0.42 * size.actualRiskUsd),
        peak_floating_profit_usd: roundCents(0.63 * size.actualRiskUsd),
      };
    }

    const u = r();
    const rr = u < 0.48 ? between(1.4, 3) : u < 0.86 ? between(-1.05, -0.92) : between(-0.03, 0.03);
    const exit = roundTo(entry + sign * rr * distance, decimals);
    const fees = isGold ? 0 : roundCents(7 * size.lots);
    const gross = roundCents((exit - entry) * sign * size.lots * instrument.value_per_unit_per_lot);
    const pnl = roundCents(gross - fees);
    const closeTime = new Date(openMs + Math.trunc(between(12, 170) * 60_000)).toISOString();
    const result = classifyResult(pnl, account.breakeven_threshold_usd) ?? 'breakeven';
    const mistake = r() < 0.16 ? pick(DEMO_MISTAKES) : null;
    const reflection = pick(DEMO_REFLECTIONS[result]);
    let peak: number | null;
    if (result === 'win') peak = roundCents(gross * between(1, 1.3));
    else peak = r() < 0.45 ? roundCents(between(1, 0.8 * size.actualRiskUsd)) : null;
    const maeFactor = result === 'loss' ? between(1, 1.04) : between(0.05, 0.95);
    const mae = roundTo(entry - sign * distance * maeFactor, decimals);
    const mfeFactor = result === 'win' ? rr + between(0, 0.9) : between(0.1, 1.9);
    const mfe = roundTo(entry + sign * distance * mfeFactor, decimals);
    return {
      ...trade,
      status: 'closed',
      close_time: closeTime,
      exit,
      fees,
      pnl_usd: pnl,
      result,
      r_multiple: rMultiple(direction, entry, stop, exit),
      reflection,
      followed_rules: mistake === null,
      mistake_tags: mistake ? [...mistake.tags] : [],
      rule_break_notes: mistake ? mistake.note : null,
      peak_floating_profit_usd: peak,
      max_adverse_price: mae,
      max_favorable_price: mfe,
      updated_at: closeTime,
    };
  }

  function fillDemoDays(account: Account, from: number, to: number, chance: number, withNotes: boolean): void {
    for (let n = from; n >= to; n--) {
      const day = addDays(today, -n);
      const weekday = weekdayOf(day);
      if (weekday === 0 || weekday === 6) continue;
      if (r() > chance) continue;
      const count = r() < 0.55 ? 1 : 2;
      let lastClose: number | null = null;
      let losses = 0;
      let made = 0;
      for (let i = 0; i < count; i++) {
        const trade = makeDemoTrade(account, day, lastClose);
        if (!trade) continue;
        trades.push(trade);
        made++;
        lastClose = Date.parse(trade.close_time!);
        if (trade.result === 'win') break;
        if (trade.result === 'loss' && ++losses >= 2) break;
      }
      if (withNotes && made > 0 && r() < 0.45) {
        notes.push({
          id: demoUuid(r),
          account_id: account.id,
          trading_day: day,
          pre_session_plan: pick(DEMO_PLANS),
          post_session_review: pick(DEMO_REVIEWS),
          updated_at: stamp,
        });
      }
    }
  }

  fillDemoDays(prop, 34, 1, 0.85, true);
  fillDemoDays(live, 30, 2, 0.4, false);
  fillDemoDays(backtest, 140, 60, 0.7, false);
  const weekday = weekdayOf(today);
  if (weekday !== 0 && weekday !== 6) {
    const openTrade = makeDemoTrade(prop, today, null, true);
    if (openTrade) trades.push(openTrade);
  }
  return { accounts, trades, notes };
}
