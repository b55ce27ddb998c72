import type {
  Account,
  DailyNote,
  Instrument,
  LibraryCategory,
  LibraryEntry,
  LibraryLink,
  Payout,
  Screenshot,
  Settings,
} from '../domain';
import type { ImageFile } from './adapter';
import {
  NOTE_FIELDS,
  type DailyNoteFields,
  type JournalBackend,
  type ScreenshotStage,
  type ScreenshotWithUrl,
} from './backend';
import { deriveTradeFields } from './derive';
import { imageExtension } from './mime';
import { UserError } from './errors';
import { newId, nowIso } from './ids';
import type { Journal } from './journal';
import { checkRecord } from './recordCheck';
import { detached, indexOfId, pickPresent, requireFound, type StoreContext } from './storeContext';

export const DUPLICATE_SYMBOL = 'You already have an instrument with this symbol.';
export const INSTRUMENT_IN_USE = 'Trades still use this instrument. Delete or move those trades first.';
/** Prefix of a library image reference; what follows it is the image's stored path. */
export const LIBRARY_IMAGE_PREFIX = 'sb://library/';

function sameSymbol(a: unknown, b: unknown): boolean {
  return typeof a === 'string' && typeof b === 'string' && a.toUpperCase() === b.toUpperCase();
}

/** Deletes an account with everything that belongs to it; unknown ids change nothing. */
export function removeAccount(ctx: StoreContext, j: Journal, id: string): void {
  if (indexOfId(j.accounts, id) < 0) return;
  const tradeIds = new Set(j.trades.filter((t) => t.account_id === id).map((t) => t.id));
  ctx.removeImagesAfterSave(j.shots.filter((s) => tradeIds.has(s.trade_id)).map((s) => s.path));
  j.accounts = j.accounts.filter((a) => a.id !== id);
  j.trades = j.trades.filter((t) => !tradeIds.has(t.id));
  j.shots = j.shots.filter((s) => !tradeIds.has(s.trade_id));
  j.tradeLinks = j.tradeLinks.filter((l) => !tradeIds.has(l.trade_id));
  j.notes = j.notes.filter((n) => n.account_id !== id);
  j.payouts = j.payouts.filter((p) => p.account_id !== id);
}

/**
 * A screenshot's image written, and the row that will name it (not yet in the
 * journal): the image goes first, so no saved row is ever without its image.
 */
export async function storeScreenshotImage(
  adapter: StoreContext['adapter'],
  tradeId: string,
  file: ImageFile,
  stage: ScreenshotStage,
): Promise<Screenshot> {
  const id = newId();
  const path = `screenshots/${tradeId}/${id}.${imageExtension(file)}`;
  const shot = checkRecord('screenshots', {
    id,
    trade_id: tradeId,
    path,
    stage,
    caption: null,
    created_at: nowIso(),
  });
  await adapter.images.put(path, file);
  return shot;
}

/** Accounts, instruments, settings, screenshots, daily notes, the library and payouts. */
export function recordOperations(ctx: StoreContext) {
  const { adapter } = ctx;

  // Accounts, instruments, settings

  async function createAccount(fields: Parameters<JournalBackend['createAccount']>[0]): Promise<Account> {
    const j = await ctx.journal();
    const now = nowIso();
    const account = checkRecord('accounts', {
      ...detached(fields),
      id: newId(),
      created_at: now,
      updated_at: now,
    } as Account);
    j.accounts.push(account);
    return detached(account);
  }

  async function updateAccount(id: string, patch: Partial<Account>): Promise<Account> {
    const j = await ctx.journal();
    const at = requireFound(j.accounts, id, 'Account');
    const account = checkRecord('accounts', { ...j.accounts[at], ...detached(patch), id, updated_at: nowIso() });
    j.accounts[at] = account;
    // A new breakeven band re-classifies the account's trades at once.
    for (let i = 0; i < j.trades.length; i++) {
      if (j.trades[i].account_id === id) j.trades[i] = deriveTradeFields(j.trades[i], account);
    }
    return detached(account);
  }

  async function deleteAccount(id: string): Promise<void> {
    removeAccount(ctx, await ctx.journal(), id);
  }

  async function createInstrument(fields: Parameters<JournalBackend['createInstrument']>[0]): Promise<Instrument> {
    const j = await ctx.journal();
    if (j.instruments.some((i) => sameSymbol(i.symbol, fields.symbol))) throw new UserError(DUPLICATE_SYMBOL);
    const instrument = checkRecord('instruments', { ...detached(fields), id: newId() } as Instrument);
    j.instruments.push(instrument);
    return detached(instrument);
  }

  async function updateInstrument(id: string, patch: Partial<Instrument>): Promise<Instrument> {
    const j = await ctx.journal();
    const at = requireFound(j.instruments, id, 'Instrument');
    const instrument = checkRecord('instruments', { ...j.instruments[at], ...detached(patch), id });
    // Symbols stay unique on renames too, as when creating.
    if (j.instruments.some((i) => i.id !== id && sameSymbol(i.symbol, instrument.symbol))) {
      throw new UserError(DUPLICATE_SYMBOL);
    }
    j.instruments[at] = instrument;
    return detached(instrument);
  }

  async function deleteInstrument(id: string): Promise<void> {
    const j = await ctx.journal();
    if (j.trades.some((t) => t.instrument_id === id)) throw new UserError(INSTRUMENT_IN_USE);
    j.instruments = j.instruments.filter((i) => i.id !== id);
  }

  async function updateSettings(patch: Partial<Settings>): Promise<void> {
    const j = await ctx.journal();
    j.settings = { ...j.settings, ...detached(patch) };
  }

  // Screenshots and daily notes

  async function withUrl(shot: Screenshot): Promise<ScreenshotWithUrl> {
    return { ...detached(shot), url: await adapter.images.url(shot.path) };
  }

  async function listScreenshots(tradeIds: string[]): Promise<ScreenshotWithUrl[]> {
    const j = await ctx.journal();
    const wanted = new Set(tradeIds);
    return Promise.all(j.shots.filter((s) => wanted.has(s.trade_id)).map(withUrl));
  }

  async function uploadScreenshot(
    tradeId: string,
    file: ImageFile,
    stage: ScreenshotStage,
  ): Promise<ScreenshotWithUrl> {
    const j = await ctx.journal();
    const shot = await storeScreenshotImage(adapter, tradeId, file, stage);
    j.shots.push(shot);
    return withUrl(shot);
  }

  async function deleteScreenshot(shot: Screenshot): Promise<void> {
    const j = await ctx.journal();
    // The image the journal records for that screenshot, not whatever path the caller holds.
    const stored = j.shots.find((s) => s.id === shot.id);
    if (stored === undefined) return;
    j.shots = j.shots.filter((s) => s.id !== shot.id);
    ctx.removeImagesAfterSave([stored.path]);
  }

  async function listDailyNotes(accountId: string): Promise<DailyNote[]> {
    const j = await ctx.journal();
    return detached(j.notes.filter((n) => n.account_id === accountId));
  }

  async function upsertDailyNote(accountId: string, day: string, fields: DailyNoteFields): Promise<DailyNote> {
    const j = await ctx.journal();
    const given = detached(pickPresent(fields, NOTE_FIELDS));
    const at = j.notes.findIndex((n) => n.account_id === accountId && n.trading_day === day);
    if (at >= 0) {
      const note = checkRecord('daily_notes', { ...j.notes[at], ...given, updated_at: nowIso() });
      j.notes[at] = note;
      return detached(note);
    }
    const note = checkRecord('daily_notes', {
      id: newId(),
      account_id: accountId,
      trading_day: day,
      updated_at: nowIso(),
      ...given,
    } as DailyNote);
    j.notes.push(note);
    return detached(note);
  }

  // Library

  async function createCategory(name: string, sortOrder: number): Promise<LibraryCategory> {
    const j = await ctx.journal();
    const category = checkRecord('library_categories', { id: newId(), name, sort_order: sortOrder });
    j.categories.push(category);
    return detached(category);
  }

  async function updateCategory(id: string, patch: Partial<LibraryCategory>): Promise<void> {
    const j = await ctx.journal();
    const at = indexOfId(j.categories, id);
    if (at >= 0) j.categories[at] = checkRecord('library_categories', { ...j.categories[at], ...detached(patch), id });
  }

  async function deleteCategory(id: string): Promise<void> {
    const j = await ctx.journal();
    j.categories = j.categories.filter((c) => c.id !== id);
    j.entries = j.entries.map((e) => (e.category_id === id ? { ...e, category_id: null } : e));
  }

  async function createEntry(fields: Parameters<JournalBackend['createEntry']>[0]): Promise<LibraryEntry> {
    const j = await ctx.journal();
    const now = nowIso();
    const entry = checkRecord('library_entries', {
      category_id: null,
      tags: [],
      body_md: '',
      pinned: false,
      qr_tab: 'quillary',
      ...detached(fields),
      id: newId(),
      created_at: now,
      updated_at: now,
    } as LibraryEntry);
    j.entries.unshift(entry);
    return detached(entry);
  }

  async function updateEntry(id: string, patch: Partial<LibraryEntry>): Promise<LibraryEntry> {
    const j = await ctx.journal();
    const at = requireFound(j.entries, id, 'Entry');
    const entry = checkRecord('library_entries', { ...j.entries[at], ...detached(patch), id, updated_at: nowIso() });
    j.entries[at] = entry;
    return detached(entry);
  }

  async function deleteEntry(id: string): Promise<void> {
    const j = await ctx.journal();
    j.entries = j.entries.filter((e) => e.id !== id);
    j.tradeLinks = j.tradeLinks.filter((l) => l.entry_id !== id);
    j.links = j.links.map((l) => (l.entry_id === id ? { ...l, entry_id: null } : l));
  }

  async function createLink(fields: Parameters<JournalBackend['createLink']>[0]): Promise<LibraryLink> {
    const j = await ctx.journal();
    const link = checkRecord('library_links', {
      ...detached(fields),
      id: newId(),
      created_at: nowIso(),
    } as LibraryLink);
    j.links.unshift(link);
    return detached(link);
  }

  async function updateLink(id: string, patch: Partial<LibraryLink>): Promise<void> {
    const j = await ctx.journal();
    const at = indexOfId(j.links, id);
    if (at >= 0) j.links[at] = checkRecord('library_links', { ...j.links[at], ...detached(patch), id });
  }

  async function deleteLink(id: string): Promise<void> {
    const j = await ctx.journal();
    j.links = j.links.filter((l) => l.id !== id);
  }

  async function linkTrade(tradeId: string, entryId: string): Promise<void> {
    const j = await ctx.journal();
    if (j.tradeLinks.some((l) => l.trade_id === tradeId && l.entry_id === entryId)) return;
    j.tradeLinks.push(checkRecord('trade_library_links', { trade_id: tradeId, entry_id: entryId }));
  }

  async function unlinkTrade(tradeId: string, entryId: string): Promise<void> {
    const j = await ctx.journal();
    j.tradeLinks = j.tradeLinks.filter((l) => !(l.trade_id === tradeId && l.entry_id === entryId));
  }

  async function uploadLibraryImage(file: ImageFile): Promise<string> {
    const path = `library/${newId()}.${imageExtension(file)}`;
    await adapter.images.put(path, file);
    return LIBRARY_IMAGE_PREFIX + path;
  }

  async function resolveImage(ref: string): Promise<string | null> {
    if (!ref.startsWith(LIBRARY_IMAGE_PREFIX)) return ref;
    return adapter.images.url(ref.slice(LIBRARY_IMAGE_PREFIX.length));
  }

  // Payouts

  async function createPayout(fields: Parameters<JournalBackend['createPayout']>[0]): Promise<Payout> {
    const j = await ctx.journal();
    const payout = checkRecord('payouts', { ...detached(fields), id: newId(), created_at: nowIso() } as Payout);
    j.payouts.push(payout);
    return detached(payout);
  }

  async function deletePayout(id: string): Promise<void> {
    const j = await ctx.journal();
    j.payouts = j.payouts.filter((p) => p.id !== id);
  }

  return {
    createAccount,
    updateAccount,
    deleteAccount,
    createInstrument,
    updateInstrument,
    deleteInstrument,
    updateSettings,
    listScreenshots,
    uploadScreenshot,
    deleteScreenshot,
    listDailyNotes,
    upsertDailyNote,
    createCategory,
    updateCategory,
    deleteCategory,
    createEntry,
    updateEntry,
    deleteEntry,
    createLink,
    updateLink,
    deleteLink,
    linkTrade,
    unlinkTrade,
    uploadLibraryImage,
    resolveImage,
    createPayout,
    deletePayout,
  };
}
