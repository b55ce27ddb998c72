// File access by relative name: the desktop host's data folder, or browser
// storage when the interface runs outside the desktop program.
import { dropEarlyRead, takeEarlyRead } from './earlyReads';
import { errorText, invokeHost as invoke, isDesktop } from './hostBridge';

export interface FileAdapter {
  readonly desktop: boolean;
  where(): Promise<string>;
  readBytes(name: string): Promise<Uint8Array | null>;
  readText(name: string): Promise<string | null>;
  /** The file's text exactly as stored, byte-order mark kept, for the journal
   *  reader; fails with `NotUtf8Error` instead of replacing bad sequences. */
  readExactText(name: string): Promise<string | null>;
  write(name: string, data: string | Uint8Array): Promise<void>;
  remove(name: string): Promise<void>;
  list(dir: string): Promise<string[]>;
  removeDir(dir: string): Promise<void>;
  openFolder(): Promise<void>;
}

/** A file whose bytes are not UTF-8 text. */
export class NotUtf8Error extends Error {
  constructor(readonly fileName: string) {
    super(`${fileName} is not valid UTF-8 text`);
  }
}

export { errorText, isDesktop };

function toBytes(reply: unknown): Uint8Array {
  if (reply instanceof Uint8Array) return reply;
  if (reply instanceof ArrayBuffer) return new Uint8Array(reply);
  if (ArrayBuffer.isView(reply)) return new Uint8Array(reply.buffer, reply.byteOffset, reply.byteLength);
  throw new Error('The host sent no file bytes');
}

const lenientUtf8 = new TextDecoder('utf-8');
const exactUtf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

// Text files (the journal's tables) may come compressed over the bridge; images,
// which do not shrink, are not offered for it.
async function readFromHost(name: string, text: boolean): Promise<Uint8Array | null> {
  try {
    const early = takeEarlyRead(name, text);
    return toBytes(await (early ?? invoke('local_read', { name }, text ? { compress: true } : undefined)));
  } catch (error) {
    if (errorText(error) === 'ENOENT') return null;
    throw error;
  }
}

export const desktopFiles: FileAdapter = {
  desktop: true,
  async where() {
    return String(await invoke('local_dir'));
  },
  async readBytes(name) {
    return readFromHost(name, false);
  },
  async readText(name) {
    const bytes = await readFromHost(name, true);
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
  async readBytes(name) {
    const value = storage().getItem(KEY_PREFIX + name + BYTES_SUFFIX);
    return value === null ? null : base64ToBytes(value);
  },
  async readText(name) {
    return storage().getItem(KEY_PREFIX + name);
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
