import { describe, expect, it } from 'vitest';
import {
  SETTINGS_KEYS,
  TABLE_COLUMNS,
  accountDefaults,
  blankTrade,
  browserTz,
  defaultChecklist,
  defaultSessionWindows,
  defaultSettings,
  instrumentPresets,
  presetInstrument,
  roundCents,
  roundTo,
  validateInstrument,
  type InstrumentFields,
} from './records';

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

describe('column schemas', () => {
  it.each([
    ['accounts', 39],
    ['instruments', 10],
    ['trades', 37],
    ['daily_notes', 6],
    ['payouts', 6],
    ['library_categories', 3],
    ['library_entries', 9],
    ['library_links', 8],
    ['trade_library_links', 2],
    ['screenshots', 6],
  ] as const)('%s has %i distinct columns', (table, count) => {
    const fields = TABLE_COLUMNS[table].map(([field]) => field);
    expect(fields).toHaveLength(count);
    expect(new Set(fields).size).toBe(count);
  });

  it('lists the tables in storage order', () => {
    expect(Object.keys(TABLE_COLUMNS)).toEqual([
      'accounts',
      'instruments',
      'trades',
      'daily_notes',
      'payouts',
      'library_categories',
      'library_entries',
      'library_links',
      'trade_library_links',
      'screenshots',
    ]);
  });

  it('gives every account default a column whose type admits it', () => {
    const codes = new Map(TABLE_COLUMNS.accounts.map(([field, code]) => [field, code]));
    for (const [field, value] of Object.entries(accountDefaults)) {
      const code = codes.get(field as never);
      expect(code, field).toBeDefined();
      if (value === null) expect(code!.endsWith('?'), field).toBe(true);
      else expect(code![0], field).toBe({ string: 's', number: 'n', boolean: 'b' }[typeof value as string]);
    }
  });

  it('marks the few special columns with their codes', () => {
    const code = (table: keyof typeof TABLE_COLUMNS, field: string) =>
      TABLE_COLUMNS[table].find(([name]) => name === field)?.[1];
    expect(code('trades', 'reason_pending')).toBe('b0');
    expect(code('trades', 'checklist')).toBe('j');
    expect(code('trades', 'mistake_tags')).toBe('j');
    expect(code('library_entries', 'tags')).toBe('j');
    expect(code('trades', 'had_sweep')).toBe('b?');
  });

  it('cannot be changed at run time', () => {
    expect(Object.isFrozen(TABLE_COLUMNS.trades)).toBe(true);
    expect(Object.isFrozen(TABLE_COLUMNS.trades[0])).toBe(true);
  });
});

describe('defaults', () => {
  it('keeps the account defaults in storage order without identity fields', () => {
    const columnOrder = TABLE_COLUMNS.accounts
      .map(([field]) => field as string)
      .filter((f) => !['id', 'name', 'type', 'starting_balance', 'created_at', 'updated_at'].includes(f));
    expect(Object.keys(accountDefaults)).toEqual(columnOrder);
    expect(accountDefaults).toMatchObject({ max_dd_type: 'trailing', phase: 'funded', breakeven_threshold_usd: 0.5 });
  });

  it('builds settings in file key order with fresh copies of the shared lists', () => {
    const settings = defaultSettings(defaultSessionWindows);
    expect(SETTINGS_KEYS).toEqual([
      'session_windows',
      'active_account_id',
      'display_tz',
      'checklist_items',
      'setups',
      'mistake_tags',
      'dashboard_layouts',
    ]);
    expect(Object.keys(settings)).toEqual(SETTINGS_KEYS);
    expect(settings.display_tz).toBe(browserTz());
    expect(settings.session_windows.map((w) => [w.name, w.start, w.end, w.tz])).toEqual([
      ['Asia', '09:00', '15:00', 'Asia/Tokyo'],
      ['London', '08:00', '12:00', 'Europe/London'],
      ['NY', '08:00', '12:00', 'America/New_York'],
    ]);
    expect(settings.mistake_tags).toEqual(['oversized', 'off-setup', 'moved stop', 'revenge', 'early entry', 'other']);

    settings.session_windows[0].start = '01:00';
    settings.checklist_items[0].enabled = false;
    settings.mistake_tags.push('x');
    expect(defaultSessionWindows[0].start).toBe('09:00');
    expect(defaultChecklist[0].enabled).toBe(true);
    expect(defaultSettings().mistake_tags).toHaveLength(6);
  });

  it('uses the session windows it is given', () => {
    const windows = [{ name: 'NY', start: '09:30', end: '16:00', tz: 'America/New_York', enabled: false }];
    expect(defaultSettings(windows).session_windows).toEqual(windows);
  });

  it('reports a zone name for the machine', () => {
    expect(browserTz()).toMatch(/^[A-Za-z_+\-/0-9]+$/);
  });

  it('offers the ten instrument presets in order, each a valid instrument', () => {
    expect(instrumentPresets.map((p) => p.symbol)).toEqual([
      'BTCUSD',
      'ETHUSD',
      'NAS100',
      'US30',
      'SPX500',
      'XAGUSD',
      'USOIL',
      'XAUUSD',
      'EURUSD',
      'GBPUSD',
    ]);
    for (const preset of instrumentPresets) expect(validateInstrument(preset).errors, preset.name).toEqual({});
    expect(presetInstrument('EURUSD')).toEqual({ ...instrumentPresets[8], name: undefined });
    expect(presetInstrument('EURUSD')).not.toHaveProperty('name');
    expect(() => presetInstrument('DOGEUSD')).toThrow('No instrument preset for DOGEUSD');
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
    expect(Object.keys(trade).sort()).toEqual(TABLE_COLUMNS.trades.map(([field]) => field as string).sort());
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

describe('validateInstrument', () => {
  const gold: InstrumentFields = {
    symbol: 'XAUUSD',
    contract_size: 100,
    lot_step: 0.01,
    min_lot: 0.01,
    value_per_unit_per_lot: 100,
    typical_spread: 0.2,
    pip_size: 0.1,
    price_decimals: 2,
    distance_unit: 'usd',
  };

  it('accepts a complete instrument, a zero spread and zero decimals', () => {
    expect(validateInstrument(gold)).toEqual({ ok: true, errors: {} });
    expect(validateInstrument({ ...gold, typical_spread: 0, price_decimals: 0 }).ok).toBe(true);
  });

  it('refuses a symbol that exists in another case or with blanks around it', () => {
    expect(validateInstrument({ ...gold, symbol: '  xauusd ' }, ['EURUSD', 'XAUUSD']).errors).toEqual({
      symbol: 'XAUUSD already exists',
    });
    expect(validateInstrument({ ...gold, symbol: 'XAUUSD' }, ['xauusd']).errors.symbol).toBe('XAUUSD already exists');
  });

  it.each([['X'], ['XAU USD'], [''], ['A'.repeat(21)], ['EUR+USD']])(
    'refuses the symbol %j by its format',
    (symbol) => {
      expect(validateInstrument({ ...gold, symbol }).errors).toEqual({
        symbol: 'Symbol: 2-20 letters/digits (e.g. BTCUSD)',
      });
    },
  );

  it.each([['es.mini'], ['EUR/USD'], ['BRK_B-2']])('accepts the symbol %j', (symbol) => {
    expect(validateInstrument({ ...gold, symbol }).ok).toBe(true);
  });

  it.each([
    ['contract_size', 0, 'contract size must be above 0'],
    ['value_per_unit_per_lot', 0, 'value per unit per lot must be above 0'],
    ['lot_step', 0, 'lot step must be above 0'],
    ['min_lot', -0.01, 'min lot must be above 0'],
    ['pip_size', 0, 'pip size must be above 0'],
    ['pip_size', NaN, 'pip size must be above 0'],
    ['lot_step', Infinity, 'lot step must be above 0'],
    ['contract_size', '100', 'contract size must be above 0'],
    ['contract_size', null, 'contract size must be above 0'],
    ['typical_spread', -0.1, 'spread must be 0 or more'],
    ['typical_spread', undefined, 'spread must be 0 or more'],
    ['price_decimals', 2.5, 'decimals must be 0-8'],
    ['price_decimals', 9, 'decimals must be 0-8'],
    ['price_decimals', -1, 'decimals must be 0-8'],
  ])('refuses %s = %j with "%s"', (field, value, message) => {
    const check = validateInstrument({ ...gold, [field]: value });
    expect(check).toEqual({ ok: false, errors: { [field]: message } });
  });

  it('reports every failing field at once, one message each, in checking order', () => {
    const check = validateInstrument({ symbol: 'x' });
    expect(Object.keys(check.errors)).toEqual([
      'symbol',
      'contract_size',
      'value_per_unit_per_lot',
      'lot_step',
      'min_lot',
      'pip_size',
      'typical_spread',
      'price_decimals',
    ]);
  });
});
