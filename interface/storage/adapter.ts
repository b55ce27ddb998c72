import type { Journal } from './journal';

/**
 * An image as the store receives it. A browser `File` fits as it is; the store
 * reads its name and MIME type, and the adapter reads its bytes.
 */
export interface ImageFile {
  readonly name: string;
  readonly type: string;
  arrayBuffer(): Promise<ArrayBuffer>;
}

/** Where a back-end keeps image files, by relative path. */
export interface ImageStore {
  put(path: string, file: ImageFile): Promise<void>;
  /** A URL the web view can show, or null when no image is stored there. */
  url(path: string): Promise<string | null>;
  remove(path: string): Promise<void>;
}

/** What `makeStore` keeps the journal in. */
export interface PersistenceAdapter {
  /** Names the back-end ("local" for the journal folder); becomes the store's `kind`. */
  readonly kind: string;
  /** What `userEmail` returns ("This computer" for the journal folder). */
  readonly label: string;
  /** Gives the whole journal (a first use may create one) or fails with the text to show. */
  load(): Promise<Journal>;
  /**
   * Stores the whole journal; fails with a `UserError`. The store hands over a
   * view taken when the save starts, with fresh lists over records it never
   * changes afterwards; the adapter must not change it either.
   */
  persist(journal: Journal): Promise<void>;
  readonly images: ImageStore;
  /** What leaving this back-end means (the journal folder: forget the storage choice). */
  signOut(): Promise<void>;
}
