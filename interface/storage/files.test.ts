import { afterEach, beforeEach, describe, expect, it, test, vi } from 'vitest';
import {
  FileTooLargeError,
  NotUtf8Error,
  browserFiles,
  desktopFiles,
  getFiles,
  getStorageMode,
  isDesktop,
  setStorageMode,
} from './files';
import { stampOf } from './filePatch';

type Invoke = (
  command: string,
  payload?: unknown,
  options?: { headers?: Record<string, string>; compress?: boolean },
) => Promise<unknown>;

function installBridge(invoke: Invoke) {
  const spy = vi.fn(invoke);
  (globalThis as { hostBridge?: unknown }).hostBridge = { invoke: spy };
  return spy;
}

function memoryStorage(failure?: () => Error) {
  const items = new Map<string, string>();
  return {
    get length() {
      return items.size;
    },
    key: (i: number) => [...items.keys()][i] ?? null,
    getItem: (k: string) => items.get(k) ?? null,
    setItem: (k: string, v: string) => {
      if (failure) throw failure();
      items.set(k, v);
    },
    removeItem: (k: string) => void items.delete(k),
    clear: () => items.clear(),
  };
}

afterEach(() => {
  delete (globalThis as { hostBridge?: unknown }).hostBridge;
});

describe('desktopFiles over the host bridge', () => {
  const bytes = (text: string) => new TextEncoder().encode(text).buffer;

  it('is chosen only while the host bridge is present', () => {
    expect(isDesktop()).toBe(false);
    expect(getFiles()).toBe(browserFiles);
    installBridge(async () => null);
    expect(isDesktop()).toBe(true);
    expect(getFiles()).toBe(desktopFiles);
  });

  it('reads raw bytes, a missing file as null, and fails with any other host text', async () => {
    const invoke = installBridge(async (command, payload) => {
      const name = (payload as { name: string }).name;
      if (name === 'trades.csv') return bytes('id\r\n');
      if (name === 'missing.csv') throw 'ENOENT';
      throw 'locked.csv: The process cannot access the file (os error 32)';
    });
    expect(await desktopFiles.readBytes('trades.csv')).toEqual(new Uint8Array(bytes('id\r\n')));
    expect(invoke).toHaveBeenCalledWith('local_read', { name: 'trades.csv' }, undefined);
    expect(await desktopFiles.readText('missing.csv')).toBeNull();
    await expect(desktopFiles.readText('locked.csv')).rejects.toThrow(
      'locked.csv: The process cannot access the file (os error 32)',
    );
  });

  test.each([
    ['readBytes (images)', (name: string) => desktopFiles.readBytes(name), undefined],
    ['readText', (name: string) => desktopFiles.readText(name), { compress: true }],
    ['readExactText (the journal)', (name: string) => desktopFiles.readExactText(name), { compress: true }],
  ])('%s offers the reply for compression only where the bytes are text', async (_name, read, options) => {
    const invoke = installBridge(async () => bytes('id\r\n'));
    await read('trades.csv');
    expect(invoke).toHaveBeenCalledWith('local_read', { name: 'trades.csv' }, options);
  });

  it('drops a byte-order mark and replaces bad bytes in readText, but keeps the mark and refuses bad bytes for the journal reader', async () => {
    const withBom = new Uint8Array([0xef, 0xbb, 0xbf, 0x61]);
    const broken = new Uint8Array([0x61, 0xff, 0x62]);
    installBridge(async (_c, payload) =>
      (payload as { name: string }).name === 'bom.csv' ? withBom.buffer : broken.buffer,
    );
    expect(await desktopFiles.readText('bom.csv')).toBe('a');
    expect(await desktopFiles.readExactText('bom.csv')).toBe('\uFEFFa');
    expect(await desktopFiles.readText('bad.csv')).toBe('a\uFFFDb');
    await expect(desktopFiles.readExactText('bad.csv')).rejects.toBeInstanceOf(NotUtf8Error);
  });

  it('writes a text as the raw body (the bridge sends its UTF-8 bytes) with the name in x-name', async () => {
    const invoke = installBridge(async () => null);
    await desktopFiles.write('notes/é.csv', 'é\r\n');
    const [command, body, options] = invoke.mock.calls[0];
    expect(command).toBe('local_write');
    // The text itself: the bridge sends its UTF-8 bytes.
    expect(body).toBe('é\r\n');
    expect(options).toEqual({ headers: { 'x-name': 'notes/é.csv' } });
    await desktopFiles.write('a.png', new Uint8Array([1, 2]));
    expect(invoke.mock.calls[1][1]).toEqual(new Uint8Array([1, 2]));
  });

  test.each([
    ['where', () => desktopFiles.where(), 'local_dir', undefined],
    ['remove', () => desktopFiles.remove('a.csv'), 'local_remove', { name: 'a.csv' }],
    ['list', () => desktopFiles.list('backups'), 'local_list', { dir: 'backups' }],
    [
      'removeDir',
      () => desktopFiles.removeDir('backups/2024-01-01'),
      'local_remove_dir',
      { dir: 'backups/2024-01-01' },
    ],
    ['openFolder', () => desktopFiles.openFolder(), 'local_open_dir', undefined],
  ])('%s calls its host command', async (_name, call, command, payload) => {
    const invoke = installBridge(async (c) =>
      c === 'local_list' ? ['2024-01-01', 'old'] : c === 'local_dir' ? '/home/u/Documents/Quillary' : null,
    );
    await call();
    expect(invoke.mock.calls[0].slice(0, 2)).toEqual([command, payload]);
  });

  it('sends a read bound to the host and turns its refusal into FileTooLargeError, any other failure unchanged', async () => {
    const invoke = installBridge(async (_c, payload) => {
      const { name, max_bytes: bound } = payload as { name: string; max_bytes?: number };
      if (name === 'grown.json') throw `grown.json: larger than ${bound} bytes`;
      if (name === 'big.json') throw `big.json: larger than ${bound} bytes (734003200 bytes)`;
      if (name === 'small.json') return bytes('{}');
      throw 'other.json: Permission denied (os error 13)';
    });
    expect(await desktopFiles.readBytes('small.json', { maxBytes: 10 })).toEqual(new Uint8Array(bytes('{}')));
    expect(invoke).toHaveBeenCalledWith('local_read', { name: 'small.json', max_bytes: 10 }, undefined);
    for (const [read, name, size] of [
      [desktopFiles.readBytes, 'big.json', 734003200],
      [desktopFiles.readText, 'big.json', 734003200],
      [desktopFiles.readBytes, 'grown.json', null],
    ] as const) {
      const refusal = await read(name, { maxBytes: 64 }).catch((error: unknown) => error);
      expect(refusal).toBeInstanceOf(FileTooLargeError);
      expect(refusal).toMatchObject({ fileName: name, maxBytes: 64, size });
    }
    await expect(desktopFiles.readBytes('other.json', { maxBytes: 64 })).rejects.not.toBeInstanceOf(FileTooLargeError);
    // Without a bound, a text that merely looks like the refusal stays a plain failure.
    await expect(desktopFiles.readBytes('big.json')).rejects.not.toBeInstanceOf(FileTooLargeError);
  });

  describe('replaceText', () => {
    const before = 'id,note\r\nt-1,a\r\nt-2,b\r\n';
    const after = before.replace('t-2,b', 't-2,closé');
    const base = { text: before, stamp: stampOf(before) };
    const patchHeader = (call: unknown[]) =>
      JSON.parse((call[2] as { headers: Record<string, string> }).headers['x-patch']) as Record<string, number>;

    it('sends the changed bytes with what it expects on disk, and takes the stamp the host gives', async () => {
      const invoke = installBridge(async () => stampOf(after));
      expect(await desktopFiles.replaceText!('trades.csv', after, base)).toEqual(stampOf(after));
      const [command, body, options] = invoke.mock.calls[0];
      expect([command, body]).toEqual(['local_patch', 'closé']);
      expect(options?.headers?.['x-name']).toBe('trades.csv');
      expect(patchHeader(invoke.mock.calls[0])).toEqual({ head: 20, tail: 2, ...stampOf(before) });
    });

    it.each([
      ['the file changed on disk', () => Promise.reject('ESTALE')],
      ['the host made a file of another size', async () => ({ size: 3, hash: 1 })],
    ])('writes the whole text when %s', async (_, firstReply) => {
      const invoke = installBridge(async (_c, _p, options) =>
        options?.headers?.['x-patch'] === '{}' ? stampOf(after) : firstReply(),
      );
      expect(await desktopFiles.replaceText!('trades.csv', after, base)).toEqual(stampOf(after));
      expect(invoke.mock.calls.map((call) => call[1])).toEqual(['closé', after]);
    });

    it('writes whole without a base, and passes any other failure on', async () => {
      const invoke = installBridge(async () => {
        throw 'trades.csv: No space left on device (os error 28)';
      });
      await expect(desktopFiles.replaceText!('trades.csv', after, base)).rejects.toThrow('No space left on device');
      expect(invoke).toHaveBeenCalledTimes(1);
      installBridge(async () => stampOf(after));
      await desktopFiles.replaceText!('trades.csv', after);
    });
  });

  it('passes the host failure text of a write unchanged', async () => {
    installBridge(async () => {
      throw 'trades.csv: Permission denied (os error 13)';
    });
    await expect(desktopFiles.write('trades.csv', 'x')).rejects.toThrow('trades.csv: Permission denied (os error 13)');
  });
});

describe('browserFiles', () => {
  beforeEach(() => {
    Object.defineProperty(globalThis, 'localStorage', { value: memoryStorage(), configurable: true });
  });

  it('keeps files under fh_local: keys and names its place', async () => {
    await browserFiles.write('trades.csv', 'id\r\n');
    expect(localStorage.getItem('fh_local:trades.csv')).toBe('id\r\n');
    expect(await browserFiles.readText('trades.csv')).toBe('id\r\n');
    expect(await browserFiles.readBytes('trades.csv')).toBeNull();
    await browserFiles.remove('trades.csv');
    expect(await browserFiles.readText('trades.csv')).toBeNull();
    expect(await browserFiles.where()).toBe('this browser (local storage)');
  });

  it('applies a read bound to the bytes a file holds', async () => {
    await browserFiles.write('pending-save.json', 'ééé'); // 6 bytes as UTF-8
    await browserFiles.write('a.png', new Uint8Array([1, 2, 3, 4]));
    expect(await browserFiles.readText('pending-save.json', { maxBytes: 6 })).toBe('ééé');
    await expect(browserFiles.readText('pending-save.json', { maxBytes: 5 })).rejects.toMatchObject({
      name: 'FileTooLargeError',
      size: 6,
    });
    expect(await browserFiles.readBytes('a.png', { maxBytes: 4 })).toEqual(new Uint8Array([1, 2, 3, 4]));
    await expect(browserFiles.readBytes('a.png', { maxBytes: 3 })).rejects.toBeInstanceOf(FileTooLargeError);
    expect(await browserFiles.readText('missing.json', { maxBytes: 0 })).toBeNull();
  });

  it('reports full storage with the file name and the storage text', async () => {
    Object.defineProperty(globalThis, 'localStorage', {
      value: memoryStorage(() => new Error('The quota has been exceeded.')),
      configurable: true,
    });
    await expect(browserFiles.write('trades.csv', 'x')).rejects.toThrow(
      'trades.csv: browser storage is full (The quota has been exceeded.)',
    );
  });
});

describe('storage mode', () => {
  it('reads only "local" or "cloud", and clears the key for null', () => {
    Object.defineProperty(globalThis, 'localStorage', { value: memoryStorage(), configurable: true });
    expect(getStorageMode()).toBeNull();
    setStorageMode('local');
    expect(getStorageMode()).toBe('local');
    localStorage.setItem('fh_storage', 'Local');
    expect(getStorageMode()).toBeNull();
    setStorageMode('cloud');
    setStorageMode(null);
    expect(localStorage.getItem('fh_storage')).toBeNull();
  });

  it('gives no choice when browser storage cannot be read, and ignores failed writes', () => {
    const broken = {
      getItem: () => {
        throw new Error('SecurityError');
      },
      setItem: () => {
        throw new Error('SecurityError');
      },
      removeItem: () => {
        throw new Error('SecurityError');
      },
    };
    Object.defineProperty(globalThis, 'localStorage', { value: broken, configurable: true });
    expect(getStorageMode()).toBeNull();
    expect(() => setStorageMode('local')).not.toThrow();
  });
});
