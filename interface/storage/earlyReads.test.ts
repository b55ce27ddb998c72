// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { EARLY_READS_GLOBAL } from './earlyReads';
import { EARLY_READS, earlyReadsScript } from './earlyReadsScript';
import { desktopFiles, setStorageMode } from './files';
import { JOURNAL_FILES } from './folderFormat';
import { PENDING_SAVE_FILE } from './pendingSave';

const bytes = (text: string) => new TextEncoder().encode(text);

/** The host with one file in its folder; every other file is missing. */
function installHost(files: Record<string, string>) {
  const invoke = vi.fn(async (command: string, payload?: unknown, _options?: { compress?: boolean }) => {
    if (command !== 'local_read') return null;
    const text = files[(payload as { name: string }).name];
    if (text === undefined) throw 'ENOENT';
    return bytes(text);
  });
  (window as { hostBridge?: unknown }).hostBridge = { invoke };
  return invoke;
}

/** The page's head script, run as the page runs it. */
const runScript = () => new Function(earlyReadsScript())();

afterEach(() => {
  delete (window as { hostBridge?: unknown }).hostBridge;
  delete (window as unknown as Record<string, unknown>)[EARLY_READS_GLOBAL];
  setStorageMode(null);
});

describe('the journal read before the page runs', () => {
  it('asks for every file of the first load, each read as the load reads it', () => {
    setStorageMode('local');
    const invoke = installHost({});
    runScript();
    expect(invoke.mock.calls.map(([, payload, options]) => [(payload as { name: string }).name, !!options])).toEqual(
      EARLY_READS.map(([name, compressed]) => [name, compressed]),
    );
    expect(EARLY_READS.map(([name]) => name)).toEqual(expect.arrayContaining([...JOURNAL_FILES]));
    expect(EARLY_READS.map(([name]) => name)).not.toContain(PENDING_SAVE_FILE);
  });

  it('hands each answer to the first read only; a write or removal drops it', async () => {
    setStorageMode('local');
    const invoke = installHost({ 'trades.csv': 'id\r\n', 'accounts.csv': 'id\r\n' });
    runScript();
    const asked = invoke.mock.calls.length;
    expect(await desktopFiles.readExactText('trades.csv')).toBe('id\r\n');
    expect(await desktopFiles.readExactText('settings.json')).toBeNull(); // missing, as the host said early
    expect(invoke).toHaveBeenCalledTimes(asked);
    // A second read asks the host again.
    expect(await desktopFiles.readExactText('trades.csv')).toBe('id\r\n');
    expect(invoke).toHaveBeenCalledTimes(asked + 1);
    // A file written (or removed) after the early read is read afresh.
    await desktopFiles.write('accounts.csv', 'id,name\r\n');
    expect(await desktopFiles.readExactText('accounts.csv')).toBe('id\r\n');
    expect(invoke).toHaveBeenCalledTimes(asked + 3);
    // A bounded read always asks the host, with its bound.
    expect(await desktopFiles.readBytes('journal.json', { maxBytes: 10 })).toBeNull();
    expect(invoke).toHaveBeenLastCalledWith('local_read', { name: 'journal.json', max_bytes: 10 }, undefined);
  });

  it('passes a host failure on as the host command failure the load expects', async () => {
    setStorageMode('local');
    const invoke = installHost({});
    invoke.mockImplementationOnce(async () => {
      throw 'journal.json: Permission denied (os error 13)';
    });
    runScript();
    await expect(desktopFiles.readExactText('journal.json')).rejects.toThrow(
      'journal.json: Permission denied (os error 13)',
    );
  });

  it.each([
    ['the cloud chosen', () => setStorageMode('cloud'), true],
    ['no storage chosen yet', () => setStorageMode(null), true],
    ['outside the desktop program', () => setStorageMode('local'), false],
  ])('does nothing with %s', (_case, choose, host) => {
    choose();
    const invoke = host ? installHost({}) : null;
    runScript();
    expect(invoke?.mock.calls ?? []).toEqual([]);
    expect((window as unknown as Record<string, unknown>)[EARLY_READS_GLOBAL]).toBeUndefined();
  });
});
