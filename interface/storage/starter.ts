import {
  defaultSessionWindows,
  defaultSettings,
  presetInstrument,
  type Instrument,
  type LibraryCategory,
  type LibraryEntry,
} from '../domain';
import { nowIso } from './ids';
import type { Journal } from './journal';

/** The two instruments a new journal starts with. */
export const STARTER_INSTRUMENTS: readonly Readonly<Omit<Instrument, 'id'>>[] = Object.freeze(
  ['XAUUSD', 'EURUSD'].map((symbol) => Object.freeze(presetInstrument(symbol))),
);

/** The library's categories, in their sort order 1 to 7. */
export const STARTER_CATEGORIES: readonly string[] = Object.freeze([
  'Chart reading',
  'Market structure',
  'FVG / imbalances',
  'Liquidity',
  'Risk',
  'Psychology',
  'Prop firm rules',
]);

export const STARTER_ENTRY_TITLE = 'My Quillary';

/** The pinned template the trader fills in with their own rules. */
export const STARTER_ENTRY_BODY = [
  '# My Quillary',
  '',
  '## BOS definition',
  '_What counts as a break of structure (body close? wick? which swing)?_',
  '',
  '## FVG definition',
  '_Which 3-candle gap qualifies, minimum size, which timeframe?_',
  '',
  '## Entry point',
  '_Where exactly do I enter (FVG edge, 50%, limit vs market)?_',
  '',
  '## Stop placement',
  '_Where does the stop go, and the buffer?_',
  '',
  '## TP',
  '_Fixed R, liquidity target, partials?_',
  '',
  '## Filters',
  '- **H1 bias:** _must the entry align with H1?_',
  '- **Session windows:** _which hours (Bucharest time) do I trade?_',
  '- **Sweep required:** y / n',
]
  .map((line) => `${line}\n`)
  .join('');

/** The journal a first start creates: instruments, library categories and the template entry, no account. */
export function starterJournal(makeId: () => string): Journal {
  const instruments: Instrument[] = STARTER_INSTRUMENTS.map((fields) => ({ id: makeId(), ...fields }));
  const categories: LibraryCategory[] = STARTER_CATEGORIES.map((name, i) => ({
    id: makeId(),
    name,
    sort_order: i + 1,
  }));
  const now = nowIso();
  const template: LibraryEntry = {
    id: makeId(),
    title: STARTER_ENTRY_TITLE,
    category_id: categories[categories.length - 1].id,
    tags: ['rules'],
    body_md: STARTER_ENTRY_BODY,
    pinned: true,
    qr_tab: 'quillary',
    created_at: now,
    updated_at: now,
  };
  return {
    accounts: [],
    instruments,
    trades: [],
    notes: [],
    shots: [],
    settings: defaultSettings(defaultSessionWindows),
    categories,
    entries: [template],
    links: [],
    tradeLinks: [],
    payouts: [],
  };
}
