import type { PersistenceAdapter } from './adapter';
import { UserError } from './errors';
import { copyJson, type Journal } from './journal';

/** What the store's operations share: the adapter and the journal, loaded on first need. */
export interface StoreContext {
  readonly adapter: PersistenceAdapter;
  journal(): Promise<Journal>;
  /**
   * Images of screenshot rows the operation removed: they go once the journal
   * without those rows is saved, never before, so no row is ever left without its image.
   */
  removeImagesAfterSave(paths: readonly string[]): void;
}

/** Position of the record with that id; lookups are linear, the journal keeps no index. */
export function indexOfId(list: readonly { id: string }[], id: string): number {
  for (let i = 0; i < list.length; i++) if (list[i].id === id) return i;
  return -1;
}

/** The position of the looked-up record, or the "<Kind> not found" refusal. */
export function requireFound(list: readonly { id: string }[], id: string, kind: string): number {
  const at = indexOfId(list, id);
  if (at < 0) throw new UserError(`${kind} not found`);
  return at;
}

/** A detached copy for callers, so nothing they do reaches the journal. */
export function detached<T>(value: T): T {
  return copyJson(value);
}

/** Only the named keys that the object actually has. */
export function pickPresent<T extends object, K extends keyof T>(source: T, keys: readonly K[]): Partial<Pick<T, K>> {
  const out: Partial<Pick<T, K>> = {};
  for (const key of keys) if (Object.prototype.hasOwnProperty.call(source, key)) out[key] = source[key];
  return out;
}

export function isBlank(text: unknown): boolean {
  return typeof text !== 'string' || text.trim() === '';
}
