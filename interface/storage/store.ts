export { UserError, errorMessage } from './errors';
export { newId, nowIso } from './ids';
export type { Journal, JournalData } from './journal';
export type { ImageFile, ImageStore, PersistenceAdapter } from './adapter';
export type * from './backend';
