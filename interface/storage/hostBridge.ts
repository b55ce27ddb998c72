// The one road from the page to the desktop host: the bridge object the host
// places in the page. Every host command (file commands and the broker's relay
// and vault alike) goes through `invokeHost`, and every failure arrives as
// `HostCommandError`.
import { errorMessage } from './errors';
import type { HostCommand } from './hostCommands';

export interface HostCallOptions {
  /** Request headers for a command that takes a raw body (`local_write`'s `x-name`). */
  headers?: Record<string, string>;
  /** The raw reply compresses well (text): the host may send a large one
   *  compressed, and the bridge hands back the bytes as stored. */
  compress?: boolean;
}

/** JSON arguments, or the raw body of a command that takes one: bytes, or a text sent as its UTF-8 bytes. */
export type HostPayload = Record<string, unknown> | Uint8Array | ArrayBuffer | string;

interface HostBridge {
  invoke(command: string, payload?: unknown, options?: HostCallOptions): Promise<unknown>;
  listen?(event: string, handler: (e: { event: string; payload: unknown }) => void): () => void;
}

export const HOST_UNAVAILABLE = 'The desktop host is not available';

/**
 * A host command that failed. The host answers failures with plain texts, so
 * the text is both what the interface tests (`ENOENT`) and what the user is
 * shown; `message` holds it unchanged.
 */
export class HostCommandError extends Error {
  constructor(
    readonly command: HostCommand,
    message: string,
  ) {
    super(message);
    this.name = 'HostCommandError';
  }
}

/** A failure's text as the user should see it: the one rule of `errorMessage`. */
export const errorText = errorMessage;

function hostBridge(): HostBridge | undefined {
  return (globalThis as { hostBridge?: HostBridge }).hostBridge;
}

/** True inside the desktop program: the host has placed its bridge in the page. */
export function isDesktop(): boolean {
  return hostBridge() !== undefined;
}

/** Runs one host command and resolves to its JSON value or raw bytes. */
export async function invokeHost<T = unknown>(
  command: HostCommand,
  payload?: HostPayload,
  options?: HostCallOptions,
): Promise<T> {
  const bridge = hostBridge();
  if (!bridge) throw new HostCommandError(command, HOST_UNAVAILABLE);
  try {
    return (await bridge.invoke(command, payload, options)) as T;
  } catch (failure) {
    throw new HostCommandError(command, errorText(failure));
  }
}

/**
 * Hears one host event (the host tells the page of things it started, such as a
 * download's end); returns the function that stops listening. Outside the desktop
 * program nothing is ever heard.
 */
export function listenHost<T = unknown>(event: string, handler: (payload: T) => void): () => void {
  const listen = hostBridge()?.listen;
  if (!listen) return () => {};
  return listen(event, (e) => handler(e.payload as T));
}
