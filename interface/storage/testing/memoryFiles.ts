import { NotUtf8Error, checkReadBound, type FileAdapter, type StampedText } from '../files';
import { applyPatch, contentHash, planPatch, stampOf, type TextPatch } from '../filePatch';
import { utf8Length } from '../utf8';

/** A FileAdapter over a map of name → text or bytes, for tests and benchmarks. */
export interface MemoryFiles extends FileAdapter {
  readonly entries: Map<string, string | Uint8Array>;
}

const sizeOf = (value: string | Uint8Array) => (typeof value === 'string' ? utf8Length(value) : value.length);

export function memoryFiles(initial: Record<string, string | Uint8Array> = {}, desktop = true): MemoryFiles {
  const entries = new Map<string, string | Uint8Array>(Object.entries(initial));
  const under = (dir: string) => (dir.endsWith('/') ? dir : `${dir}/`);
  return {
    desktop,
    entries,
    async where() {
      return 'memory';
    },
    async readBytes(name, options) {
      const value = entries.get(name);
      if (value === undefined) return null;
      checkReadBound(name, sizeOf(value), options);
      return typeof value === 'string' ? new TextEncoder().encode(value) : value;
    },
    async readText(name, options) {
      const value = entries.get(name);
      if (value === undefined) return null;
      checkReadBound(name, sizeOf(value), options);
      return typeof value === 'string' ? value : new TextDecoder('utf-8').decode(value);
    },
    async readExactText(name) {
      const value = entries.get(name);
      if (value === undefined || typeof value === 'string') return value ?? null;
      try {
        return new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(value);
      } catch {
        throw new NotUtf8Error(name);
      }
    },
    async write(name, data) {
      entries.set(name, data);
    },
    async remove(name) {
      entries.delete(name);
    },
    async list(dir) {
      const prefix = under(dir);
      const names = new Set<string>();
      for (const key of entries.keys()) if (key.startsWith(prefix)) names.add(key.slice(prefix.length).split('/')[0]);
      return [...names];
    },
    async removeDir(dir) {
      const prefix = under(dir);
      for (const key of [...entries.keys()]) if (key.startsWith(prefix)) entries.delete(key);
    },
    async openFolder() {},
  };
}

/**
 * Memory files that take patches as the desktop host does; `patches` lists those applied,
 * `planned` those of them the caller gave (rather than found by comparing texts).
 */
export function patchingFiles(
  files: MemoryFiles = memoryFiles(),
): MemoryFiles & { readonly patches: TextPatch[]; readonly planned: TextPatch[] } {
  const patches: TextPatch[] = [];
  const planned: TextPatch[] = [];
  const { entries } = files;
  return {
    ...files,
    patches,
    planned,
    // Applied only to the bytes the base describes, else the text is written whole.
    async replaceText(name: string, text: string, base?: StampedText, given?: TextPatch | null) {
      const value = entries.get(name);
      const bytes = typeof value === 'string' ? new TextEncoder().encode(value) : value;
      const patch = base === undefined ? null : (given ?? planPatch(base.text, base.stamp.size, text));
      const seen =
        bytes !== undefined &&
        base !== undefined &&
        bytes.length === base.stamp.size &&
        contentHash(bytes) === base.stamp.hash;
      if (patch !== null && bytes !== undefined && seen) {
        patches.push(patch);
        if (patch === given) planned.push(patch);
        entries.set(name, new TextDecoder().decode(applyPatch(bytes, patch)));
      } else entries.set(name, text);
      return stampOf(entries.get(name) as string);
    },
  };
}
