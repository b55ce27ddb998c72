// File access by relative name: the desktop host's data folder, or browser
// storage when the interface runs outside the desktop program.
import { dropEarlyRead, takeEarlyRead } from './earlyReads';
import { errorText, invokeHost as invoke, isDesktop } from './hostBridge';
import { planPatch, type FileStamp, type TextPatch } from './filePatch';
import { utf8Length } from './utf8';

/** How much of a file a read may bring into the page. */
export interface ReadOptions {
  /** A file holding more bytes than this is not read: the read fails with `FileTooLargeError`. */
  maxBytes?: number;
}

export interface FileAdapter {
  readonly desktop: boolean;
  where(): Promise<string>;
  readBytes(name: string, options?: ReadOptions): Promise<Uint8Array | null>;
  readText(name: string, options?: ReadOptions): Promise<string | null>;
  /** The file's text exactly as stored, byte-order mark kept, for the journal
   *  reader; fails with `NotUtf8Error` instead of replacing bad sequences. */
  readExactText(name: string): Promise<string | null>;
  write(name: string, data: string | Uint8Array): Promise<void>;
  /**
   * Writes a text and gives the stamp of the file as it now is (desktop only). Given
   * the text last read from or written to the file and its stamp, only the bytes that
   * changed travel; a file changed on disk since then is written whole. A caller that
   * knows what changed passes the `patch` from the base's bytes to the text; without
   * one, it is found by comparing the two texts.
   */
  replaceText?(name: string, text: string, base?: StampedText, patch?: TextPatch | null): Promise<FileStamp>;
  remove(name: string): Promise<void>;
  list(dir: string): Promise<string[]>;
  removeDir(dir: string): Promise<void>;
  openFolder(): Promise<void>;
}

/** A text as it is on disk, with the stamp of its bytes there. */
export interface StampedText {
  readonly text: string;
  readonly stamp: FileStamp;
}

/** A file whose bytes are not UTF-8 text. */
export class NotUtf8Error extends Error {
  constructor(readonly fileName: string) {
    super(`${fileName} is not valid UTF-8 text`);
  }
}

/** A file larger than a read's bound; none of it reached the page. `size` is its size when known. */
export class FileTooLargeError extends Error {
  constructor(
    readonly fileName: string,
    readonly maxBytes: number,
    readonly size: number | null,
  ) {
    super(`${fileName}: larger than ${maxBytes} bytes`);
    this.name = 'FileTooLargeError';
  }
}

/** The host's refusal of a read over its bound ("<name>: larger than <n> bytes", its size after it when known). */
export function tooLargeFromHost(text: string, name: string, maxBytes: number): FileTooLargeError | null {
  const refusal = `${name}: larger than ${maxBytes} bytes`;
  if (text === refusal) return new FileTooLargeError(name, maxBytes, null);
  if (!text.startsWith(refusal)) return null;
  const size = /^ \((\d+) bytes\)$/.exec(text.slice(refusal.length));
  return size ? new FileTooLargeError(name, maxBytes, Number(size[1])) : null;
}

/** Fails the way a bounded read does when `size` is over the bound. */
export function checkReadBound(name: string, size: number, options: ReadOptions | undefined): void {
  const maxBytes = options?.maxBytes;
  if (maxBytes !== undefined && size > maxBytes) throw new FileTooLargeError(name, maxBytes, size);
}

export { errorText, isDesktop };

function toBytes(reply: unknown): Uint8Array {
  if (reply instanceof Uint8Array) return reply;
  if (reply instanceof ArrayBuffer) return new Uint8Array(reply);
  if (ArrayBuffer.isView(reply)) return new Uint8Array(reply.buffer, reply.byteOffset, reply.byteLength);
  throw new Error('The host sent no file bytes');
}

function stampFromHost(reply: unknown): FileStamp {
  const { size, hash } = (reply ?? {}) as { size?: unknown; hash?: unknown };
  if (typeof size !== 'number' || typeof hash !== 'number') throw new Error('The host sent no file stamp');
  return { size, hash };
}

const lenientUtf8 = new TextDecoder('utf-8');
const exactUtf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

// Text files (the journal's tables) may come compressed over the bridge; images,
// which do not shrink, are not offered for it.
async function readFromHost(name: string, text: boolean, options?: ReadOptions): Promise<Uint8Array | null> {
  const maxBytes = options?.maxBytes;
  const args = maxBytes === undefined ? { name } : { name, max_bytes: maxBytes };
  try {
    // A bounded read (the record of an interrupted save) always asks the host with its bound.
    const early = maxBytes === undefined ? takeEarlyRead(name, text) : null;
    return toBytes(await (early ?? invoke('local_read', args, text ? { compress: true } : undefined)));
  } catch (error) {
    const failure = errorText(error);
    if (failure === 'ENOENT') return null;
    if (maxBytes !== undefined) throw tooLargeFromHost(failure, name, maxBytes) ?? error;
    throw error;
  }
}

export const desktopFiles: FileAdapter = {
  desktop: true,
  async where() {
    return String(await invoke('local_dir'));
  },
  async readBytes(name, options) {
    return readFromHost(name, false, options);
  },
  async readText(name, options) {
    const bytes = await readFromHost(name, true, options);
    return bytes === null ? null : lenientUtf8.decode(bytes);
  },
  async readExactText(name) {
    const bytes = await readFromHost(name, true);
    if (bytes === null) return null;
    try {
      return exactUtf8.decode(bytes);
    } catch {
      throw new NotUtf8Error(name);
    }
  },
  async write(name, data) {
    dropEarlyRead(name);
    // A text goes as it is: the bridge sends its UTF-8 bytes without a copy in the page.
    await invoke('local_write', data, { headers: { 'x-name': name } });
  },
  async replaceText(name, text, base, planned) {
    dropEarlyRead(name);
    const patch = base && (planned ?? planPatch(base.text, base.stamp.size, text));
    if (base && patch) {
      const how = { head: patch.head, tail: patch.tail, size: base.stamp.size, hash: base.stamp.hash };
      try {
        const stamp = stampFromHost(
          await invoke('local_patch', patch.middle, { headers: { 'x-name': name, 'x-patch': JSON.stringify(how) } }),
        );
        if (stamp.size === patch.size) return stamp;
        // Not the size the text has: whatever happened, the whole text puts it right.
      } catch (error) {
        if (errorText(error) !== 'ESTALE') throw error;
        // Changed on disk since it was read or written: written whole, as any save is.
      }
    }
    return stampFromHost(await invoke('local_patch', text, { headers: { 'x-name': name, 'x-patch': '{}' } }));
  },
  async remove(name) {
    dropEarlyRead(name);
    await invoke('local_remove', { name });
  },
  async list(dir) {
    const names = await invoke('local_list', { dir });
    return Array.isArray(names) ? names.map(String) : [];
  },
  async removeDir(dir) {
    await invoke('local_remove_dir', { dir });
  },
  async openFolder() {
    await invoke('local_open_dir');
  },
};

const KEY_PREFIX = 'fh_local:';
const BYTES_SUFFIX = ':b64';

function bytesToBase64(bytes: Uint8Array): string {
  let binary = '';
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  }
  return btoa(binary);
}

function base64ToBytes(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** The number of bytes a padded base64 text holds, without decoding it. */
function base64Length(text: string): number {
  const padding = text.endsWith('==') ? 2 : text.endsWith('=') ? 1 : 0;
  return Math.floor((text.length * 3) / 4) - padding;
}

function storage(): Storage {
  return globalThis.localStorage;
}

function folderPrefix(dir: string): string {
  return KEY_PREFIX + (dir.endsWith('/') ? dir : `${dir}/`);
}

function storageKeys(): string[] {
  const store = storage();
  const keys: string[] = [];
  for (let i = 0; i < store.length; i += 1) {
    const key = store.key(i);
    if (key !== null) keys.push(key);
  }
  return keys;
}

function storeItem(name: string, key: string, value: string): void {
  try {
    storage().setItem(key, value);
  } catch (error) {
    throw new Error(`${name}: browser storage is full (${errorText(error)})`);
  }
}

export const browserFiles: FileAdapter = {
  desktop: false,
  async where() {
    return 'this browser (local storage)';
  },
  async readBytes(name, options) {
    const value = storage().getItem(KEY_PREFIX + name + BYTES_SUFFIX);
    if (value === null) return null;
    checkReadBound(name, base64Length(value), options);
    return base64ToBytes(value);
  },
  async readText(name, options) {
    const value = storage().getItem(KEY_PREFIX + name);
    if (value !== null) checkReadBound(name, utf8Length(value), options);
    return value;
  },
  async readExactText(name) {
    return storage().getItem(KEY_PREFIX + name);
  },
  async write(name, data) {
    if (typeof data === 'string') storeItem(name, KEY_PREFIX + name, data);
    else storeItem(name, KEY_PREFIX + name + BYTES_SUFFIX, bytesToBase64(data));
  },
  async remove(name) {
    storage().removeItem(KEY_PREFIX + name);
    storage().removeItem(KEY_PREFIX + name + BYTES_SUFFIX);
  },
  async list(dir) {
    const prefix = folderPrefix(dir);
    const names = new Set<string>();
    for (const key of storageKeys()) {
      if (!key.startsWith(prefix)) continue;
      let name = key.slice(prefix.length).split('/')[0];
      if (name.endsWith(BYTES_SUFFIX)) name = name.slice(0, -BYTES_SUFFIX.length);
      names.add(name);
    }
    return [...names];
  },
  async removeDir(dir) {
    const prefix = folderPrefix(dir);
    for (const key of storageKeys()) if (key.startsWith(prefix)) storage().removeItem(key);
  },
  async openFolder() {},
};

export function getFiles(): FileAdapter {
  return isDesktop() ? desktopFiles : browserFiles;
}

export type StorageMode = 'local' | 'cloud';
export const STORAGE_MODE_KEY = 'fh_storage';

export function getStorageMode(): StorageMode | null {
  try {
    const value = globalThis.localStorage?.getItem(STORAGE_MODE_KEY);
    return value === 'local' || value === 'cloud' ? value : null;
  } catch {
    return null;
  }
}

export function setStorageMode(mode: StorageMode | null | ''): void {
  try {
    if (mode) globalThis.localStorage.setItem(STORAGE_MODE_KEY, mode);
    else globalThis.localStorage.removeItem(STORAGE_MODE_KEY);
  } catch {
    // Browser storage that cannot be written leaves no choice made.
  }
}
