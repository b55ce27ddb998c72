import { afterEach, describe, expect, it, vi } from 'vitest';
import { HOST_UNAVAILABLE, HostCommandError, errorText, invokeHost, isDesktop } from './hostBridge';

type Invoke = (command: string, payload?: unknown, options?: { headers?: Record<string, string> }) => Promise<unknown>;

function installBridge(invoke: Invoke) {
  const spy = vi.fn(invoke);
  (globalThis as { hostBridge?: unknown }).hostBridge = { invoke: spy };
  return spy;
}

afterEach(() => {
  delete (globalThis as { hostBridge?: unknown }).hostBridge;
});

describe('invokeHost', () => {
  it('passes JSON arguments, raw bytes and headers through and returns the reply as sent', async () => {
    const reply = new ArrayBuffer(3);
    const invoke = installBridge(async (command) => (command === 'local_read' ? reply : null));
    expect(await invokeHost('local_read', { name: 'trades.csv' })).toBe(reply);
    const body = new Uint8Array([1, 2, 3]);
    expect(await invokeHost('local_write', body, { headers: { 'x-name': 'a.png' } })).toBeNull();
    expect(invoke.mock.calls).toEqual([
      ['local_read', { name: 'trades.csv' }, undefined],
      ['local_write', body, { headers: { 'x-name': 'a.png' } }],
    ]);
    // Bytes are handed on as they are, never copied or encoded.
    expect(invoke.mock.calls[1][1]).toBe(body);
  });

  // What the bridge rejects with → the text the interface tests and the user sees.
  it.each([
    ['a host failure text', 'ENOENT', 'ENOENT'],
    ['a path refusal', 'invalid path: ../x', 'invalid path: ../x'],
    ['an empty text', '', ''],
    ['an Error (a failed request)', new TypeError('Load failed'), 'Load failed'],
    ['a number', 5, '5'],
    ['null', null, 'null'],
    ['a plain object', { code: 1 }, '[object Object]'],
  ])('maps %s to a HostCommandError with the failure text', async (_case, failure, text) => {
    installBridge(async () => {
      throw failure;
    });
    const error = await invokeHost('local_remove', { name: 'x' }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(HostCommandError);
    expect(error).toMatchObject({ command: 'local_remove', message: text });
    expect(errorText(error)).toBe(text);
  });

  it('fails every command with one text while no host is present', async () => {
    expect(isDesktop()).toBe(false);
    const error = await invokeHost('secret_get', { key: 'k' }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(HostCommandError);
    expect(error).toMatchObject({ command: 'secret_get', message: HOST_UNAVAILABLE });
  });
});
