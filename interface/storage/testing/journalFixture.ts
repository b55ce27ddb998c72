// A small journal with one record of every kind, for the storage tests and benchmark.
import {
  accountDefaults,
  blankTrade,
  defaultSessionWindows,
  defaultSettings,
  presetInstrument,
  type Account,
  type Instrument,
  type Trade,
} from '../../domain';
import type { Journal } from '../journal';

export const T0 = '2024-03-04T09:30:00.000Z';

export function testAccount(id = 'acc-1', fields: Partial<Account> = {}): Account {
  return {
    id,
    name: 'Challenge 10k',
    type: 'prop',
    starting_balance: 10000,
    ...accountDefaults,
    created_at: T0,
    updated_at: T0,
    ...fields,
  } as Account;
}

export function testInstrument(id = 'ins-1', symbol = 'XAUUSD'): Instrument {
  return { id, ...presetInstrument('XAUUSD'), symbol };
}

export function testTrade(id: string, fields: Partial<Trade> = {}): Trade {
  return blankTrade({
    id,
    account_id: 'acc-1',
    instrument_id: 'ins-1',
    direction: 'long',
    status: 'closed',
    open_time: T0,
    close_time: '2024-03-04T10:00:00.000Z',
    entry: 2050.5,
    stop: 2045,
    take_profit: 2060,
    exit: 2058.25,
    lots: 0.1,
    fees: 0.7,
    pnl_usd: 76.8,
    r_multiple: 1.41,
    result: 'win',
    session: 'London',
    h1_bias: 'bull',
    had_sweep: true,
    setup: 'General',
    entry_reason: 'Sweep of the Asia low, then a break of structure',
    checklist: { h1_bias: 'bull', inside_session: true, sweep: true, bos: true, fvg: false },
    reflection: 'Clean, patient entry.',
    followed_rules: true,
    peak_floating_profit_usd: 90,
    created_at: T0,
    updated_at: T0,
    ...fields,
  });
}

export function testJournal(): Journal {
  return {
    accounts: [testAccount()],
    instruments: [testInstrument()],
    trades: [testTrade('tr-1'), testTrade('tr-2', { notes: ' leading blank, "quoted"\nand a second line ' })],
    notes: [
      {
        id: 'dn-1',
        account_id: 'acc-1',
        trading_day: '2024-03-04',
        pre_session_plan: 'Wait for London',
        post_session_review: null,
        updated_at: T0,
      },
    ],
    shots: [
      { id: 'sh-1', trade_id: 'tr-1', path: 'screenshots/tr-1/sh-1.png', stage: 'open', caption: null, created_at: T0 },
    ],
    settings: { ...defaultSettings(defaultSessionWindows), display_tz: 'Europe/Prague' },
    categories: [{ id: 'cat-1', name: 'Playbook', sort_order: 1 }],
    entries: [
      {
        id: 'en-1',
        title: 'My rules',
        category_id: 'cat-1',
        tags: ['rules'],
        body_md: '# Rules\n\n- One trade a day',
        pinned: true,
        qr_tab: 'quillary',
        created_at: T0,
        updated_at: T0,
      },
    ],
    links: [
      {
        id: 'ln-1',
        entry_id: 'en-1',
        url: 'https://example.com/a',
        title: null,
        type: 'article',
        status: 'to read',
        note: null,
        created_at: T0,
      },
    ],
    tradeLinks: [{ trade_id: 'tr-1', entry_id: 'en-1' }],
    payouts: [{ id: 'po-1', account_id: 'acc-1', date: '2024-03-10', amount: 800, notes: null, created_at: T0 }],
  };
}
