// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DOWNLOAD_WAIT_MS, saveDownload } from './download';

type Handler = (e: { event: string; payload: unknown }) => void;

/** A bridge whose host reports downloads through `emit`; `clicked` lists the names the page downloaded. */
function installBridge() {
  const listeners = new Map<string, Set<Handler>>();
  const bridge = {
    invoke: vi.fn(),
    listen: (event: string, handler: Handler) => {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event)!.add(handler);
      return () => listeners.get(event)!.delete(handler);
    },
  };
  (globalThis as { hostBridge?: unknown }).hostBridge = bridge;
  const emit = (event: string, payload: unknown) =>
    [...(listeners.get(event) ?? [])].forEach((h) => h({ event, payload }));
  const heard = () => [...listeners.values()].reduce((n, s) => n + s.size, 0);
  return { emit, heard };
}

let clicked: string[];
beforeEach(() => {
  clicked = [];
  Object.assign(URL, { createObjectURL: () => 'blob:quillary/1', revokeObjectURL: () => {} });
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    clicked.push(this.download);
  });
});
afterEach(() => {
  delete (globalThis as { hostBridge?: unknown }).hostBridge;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('saveDownload', () => {
  it('in a browser hands the file to the browser and names the Downloads folder', async () => {
    expect(await saveDownload('t.csv', 'a', 'text/csv')).toBe('Downloads');
    expect(clicked).toEqual(['t.csv']);
  });

  it('in the desktop program resolves to the path the host wrote for this name only', async () => {
    const host = installBridge();
    const saved = saveDownload('t.csv', 'a', 'text/csv');
    expect(clicked).toEqual(['t.csv']);
    host.emit('download-finished', { name: 'other.json', path: '/home/u/Downloads/other.json' });
    host.emit('download-finished', { name: 't.csv', path: '/home/u/Downloads/t (1).csv' });
    expect(await saved).toBe('/home/u/Downloads/t (1).csv');
    expect(host.heard()).toBe(0); // stops listening once it knows
  });

  it("rejects with the host's reason when the download failed", async () => {
    const host = installBridge();
    const saved = saveDownload('t.csv', 'a', 'text/csv');
    host.emit('download-failed', { name: 't.csv', error: 'Permission denied' });
    await expect(saved).rejects.toThrow('t.csv: Permission denied');
    expect(host.heard()).toBe(0);
  });

  it('rejects when the host never reports an end, instead of waiting for ever', async () => {
    vi.useFakeTimers();
    const host = installBridge();
    const saved = saveDownload('t.csv', 'a', 'text/csv');
    const outcome = expect(saved).rejects.toThrow('The download of t.csv did not finish');
    vi.advanceTimersByTime(DOWNLOAD_WAIT_MS);
    await outcome;
    expect(host.heard()).toBe(0);
  });
});
