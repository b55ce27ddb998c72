// A journal back-end that keeps everything in memory, for tests and benchmarks.
import type { ImageFile, PersistenceAdapter } from '../adapter';
import { newId } from '../ids';
import { copyJson, type Journal } from '../journal';
import { imageMimeType } from '../mime';
import { starterJournal } from '../starter';

export interface MemoryAdapterOptions {
  /** The journal already stored; without one, the first load creates the starter journal. */
  journal?: Journal;
  kind?: string;
  label?: string;
}

/** A `PersistenceAdapter` that keeps the journal and its images in memory. */
export interface MemoryAdapter extends PersistenceAdapter {
  /** A copy of the journal as last stored, or null before the first load or save. */
  stored(): Journal | null;
  /** How many times the journal was stored. */
  readonly persistCount: number;
  /** The bytes stored under an image path. */
  imageBytes(path: string): Uint8Array | undefined;
  /** Whether `signOut` was called. */
  readonly signedOut: boolean;
}

export function makeMemoryAdapter(options: MemoryAdapterOptions = {}): MemoryAdapter {
  let stored: Journal | null = options.journal ? copyJson(options.journal) : null;
  let persistCount = 0;
  let signedOut = false;
  const images = new Map<string, Uint8Array>();

  return {
    kind: options.kind ?? 'memory',
    label: options.label ?? 'This computer',
    async load() {
      stored ??= starterJournal(newId);
      return copyJson(stored);
    },
    async persist(journal: Journal) {
      // The store's view has lists of its own over records it never changes, so
      // keeping it is keeping the journal as it stood; no copy needed.
      stored = journal;
      persistCount++;
    },
    images: {
      async put(path: string, file: ImageFile) {
        images.set(path, new Uint8Array(await file.arrayBuffer()));
      },
      async url(path: string) {
        const bytes = images.get(path);
        if (!bytes) return null;
        return `data:${imageMimeType(path)};base64,${Buffer.from(bytes).toString('base64')}`;
      },
      async remove(path: string) {
        images.delete(path);
      },
    },
    async signOut() {
      signedOut = true;
    },
    stored: () => (stored ? copyJson(stored) : null),
    get persistCount() {
      return persistCount;
    },
    imageBytes: (path: string) => images.get(path),
    get signedOut() {
      return signedOut;
    },
  };
}
