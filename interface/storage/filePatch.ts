// Saving a large table by its changed bytes only. The page keeps the size and a
// hash of each journal file as it last read or wrote it; a save sends the bytes
// between the unchanged start and the unchanged end, and the host applies them only
// if the file on disk still has that size and hash (else the whole text is written).
// The hash is MurmurHash3 (x86, 32-bit, seed 0), the host's too.
import { utf8Length } from './utf8';

/** What the page knows of a file on disk: its size in bytes and the hash of those bytes. */
export interface FileStamp {
  readonly size: number;
  readonly hash: number;
}

/** A file's new bytes as a change of its old ones: keep `head` bytes, then `middle`, then the last `tail` bytes. */
export interface TextPatch {
  readonly head: number;
  readonly tail: number;
  readonly middle: string;
  /** The file's size in bytes once patched. */
  readonly size: number;
}

export function contentHash(bytes: Uint8Array): number {
  const c1 = 0xcc9e2d51;
  const c2 = 0x1b873593;
  const blocks = bytes.length >>> 2;
  let h = 0;
  for (let i = 0; i < blocks; i += 1) {
    const at = i << 2;
    let k = bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24);
    k = Math.imul(k, c1);
    k = (k << 15) | (k >>> 17);
    k = Math.imul(k, c2);
    h ^= k;
    h = (h << 13) | (h >>> 19);
    h = (Math.imul(h, 5) + 0xe6546b64) | 0;
  }
  const at = blocks << 2;
  const rest = bytes.length & 3;
  if (rest > 0) {
    let k = bytes[at];
    if (rest > 1) k |= bytes[at + 1] << 8;
    if (rest > 2) k |= bytes[at + 2] << 16;
    k = Math.imul(k, c1);
    k = (k << 15) | (k >>> 17);
    k = Math.imul(k, c2);
    h ^= k;
  }
  h ^= bytes.length;
  h ^= h >>> 16;
  h = Math.imul(h, 0x85ebca6b);
  h ^= h >>> 13;
  h = Math.imul(h, 0xc2b2ae35);
  h ^= h >>> 16;
  return h >>> 0;
}

const encoder = new TextEncoder();

/** The stamp of a text's UTF-8 bytes. */
export function stampOf(text: string): FileStamp {
  const bytes = encoder.encode(text);
  return { size: bytes.length, hash: contentHash(bytes) };
}

const CHUNK = 1024;
const isHigh = (unit: number) => unit >= 0xd800 && unit < 0xdc00;
const isLow = (unit: number) => unit >= 0xdc00 && unit < 0xe000;

function commonPrefix(a: string, b: string, limit: number): number {
  let n = 0;
  // Whole chunks first: comparing two slices is far cheaper than a loop over their characters.
  while (n + CHUNK <= limit && a.slice(n, n + CHUNK) === b.slice(n, n + CHUNK)) n += CHUNK;
  while (n < limit && a.charCodeAt(n) === b.charCodeAt(n)) n += 1;
  return n;
}

function commonSuffix(a: string, b: string, limit: number): number {
  let n = 0;
  while (
    n + CHUNK <= limit &&
    a.slice(a.length - n - CHUNK, a.length - n) === b.slice(b.length - n - CHUNK, b.length - n)
  )
    n += CHUNK;
  while (n < limit && a.charCodeAt(a.length - 1 - n) === b.charCodeAt(b.length - 1 - n)) n += 1;
  return n;
}

/**
 * The patch that turns `before` (whose UTF-8 bytes number `beforeSize`) into `after`,
 * or null when `beforeSize` cannot be its size. A cut never falls inside a surrogate
 * pair, so each side's bytes are the UTF-8 of its characters.
 */
export function planPatch(before: string, beforeSize: number, after: string): TextPatch | null {
  const shorter = Math.min(before.length, after.length);
  let head = commonPrefix(before, after, shorter);
  if (head > 0 && isHigh(before.charCodeAt(head - 1))) head -= 1;
  let tail = commonSuffix(before, after, shorter - head);
  if (tail > 0 && isLow(before.charCodeAt(before.length - tail))) tail -= 1;
  const oldMiddle = utf8Length(before, head, before.length - tail);
  // Only the shorter of the two kept parts is measured; the other is what remains.
  let headBytes: number;
  let tailBytes: number;
  if (head <= tail) {
    headBytes = utf8Length(before, 0, head);
    tailBytes = beforeSize - headBytes - oldMiddle;
  } else {
    tailBytes = utf8Length(before, before.length - tail, before.length);
    headBytes = beforeSize - tailBytes - oldMiddle;
  }
  if (headBytes < 0 || tailBytes < 0) return null;
  const middle = after.slice(head, after.length - tail);
  return { head: headBytes, tail: tailBytes, middle, size: headBytes + utf8Length(middle) + tailBytes };
}

/** The bytes a patch makes of a file's bytes (what the host does), for adapters that keep files in memory. */
export function applyPatch(bytes: Uint8Array, patch: TextPatch): Uint8Array {
  const middle = encoder.encode(patch.middle);
  const out = new Uint8Array(patch.head + middle.length + patch.tail);
  out.set(bytes.subarray(0, patch.head), 0);
  out.set(middle, patch.head);
  out.set(bytes.subarray(bytes.length - patch.tail), patch.head + middle.length);
  return out;
}
