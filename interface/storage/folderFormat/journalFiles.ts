// The journal as the folder's eleven texts and back: settings.json and the
// journal.json marker, the whole journal rendered file by file, and the texts
// read at a start parsed into a journal (any failure before anything is written).
import { defaultSessionWindows, defaultSettings, type Settings } from '../../domain';
import { UserError } from '../errors';
import type { Journal } from '../journal';
import { JournalFormatError, LOCAL_TABLES, SETTINGS_FILE, dropBom, type LocalTable } from './tables';
import { readTableText } from './tableRead';
import { TableWriteError, renderTable, type RenderedTable } from './tableRender';

let settingsKeyOrder: string[] | null = null;
function defaultSettingsKeys(): string[] {
  settingsKeyOrder ??= Object.keys(defaultSettings(defaultSessionWindows));
  return settingsKeyOrder;
}

export function renderSettings(settings: Settings): string {
  const source = settings as unknown as Record<string, unknown>;
  const ordered: Record<string, unknown> = {};
  for (const key of defaultSettingsKeys()) if (key in source) ordered[key] = source[key];
  for (const key of Object.keys(source)) if (!(key in ordered)) ordered[key] = source[key];
  return JSON.stringify(ordered, null, 2) + '\n';
}

/** The settings with every key the file lacks taken from the defaults; extra keys stay. */
export function parseSettingsText(text: string | null): Settings {
  const defaults = defaultSettings(defaultSessionWindows);
  const body = text === null ? '' : dropBom(text);
  if (body.trim() === '') return defaults;
  let value: unknown;
  try {
    value = JSON.parse(body);
  } catch (error) {
    throw new JournalFormatError(`${SETTINGS_FILE}: ${(error as Error).message}`);
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) {
    throw new JournalFormatError(`${SETTINGS_FILE}: not a JSON object`);
  }
  return { ...defaults, ...(value as Partial<Settings>) };
}

export function renderMarker(createdAt: string): string {
  return JSON.stringify({ app: 'fernhollow', format: 1, created_at: createdAt }, null, 2) + '\n';
}

export type TableRender = (table: LocalTable, records: readonly object[]) => string;

/** The journal's eleven files in `JOURNAL_FILES` order, rendered lazily one at a time. */
export function* renderJournal(
  journal: Journal,
  render: TableRender = renderTable,
): Generator<[file: string, render: () => string]> {
  for (const table of LOCAL_TABLES) yield [table.file, () => render(table, journal[table.key])];
  yield [SETTINGS_FILE, () => renderSettings(journal.settings)];
}

/** The journal as the folder's eleven texts (file name → text). */
export function serializeJournal(journal: Journal): Map<string, string> {
  const texts = new Map<string, string>();
  for (const [file, render] of renderJournal(journal)) {
    try {
      texts.set(file, render());
    } catch (error) {
      if (error instanceof TableWriteError) throw new UserError(`Could not save ${file}: ${error.message}`);
      throw error;
    }
  }
  return texts;
}

export function unreadable(message: string): UserError {
  return new UserError(
    `Your journal files could not be read: ${message}. Nothing was changed. Fix that file, or copy it back from the "backups" folder.`,
  );
}

/** Parses the texts read from the folder; any failure stops the load before anything is written. */
export function parseJournalTexts(texts: ReadonlyMap<string, string>): Journal {
  return readJournalTexts(texts).journal;
}

/** As `parseJournalTexts`, with each table file already in the writer's form as its last render. */
export function readJournalTexts(texts: ReadonlyMap<string, string>): {
  journal: Journal;
  canonical: Map<string, RenderedTable>;
} {
  try {
    const journal: Record<string, unknown> = {};
    const canonical = new Map<string, RenderedTable>();
    for (const table of LOCAL_TABLES) {
      const text = texts.get(table.file);
      if (text === undefined) {
        journal[table.key] = [];
        continue;
      }
      const read = readTableText(table, text);
      journal[table.key] = read.records;
      if (read.canonical) canonical.set(table.file, read.canonical);
    }
    journal.settings = parseSettingsText(texts.get(SETTINGS_FILE) ?? null);
    return { journal: journal as unknown as Journal, canonical };
  } catch (error) {
    if (error instanceof JournalFormatError) throw unreadable(error.message);
    throw error;
  }
}
