// The broker link's road to the desktop host: the page's command bridge.

interface HostBridge {
  invoke(command: string, args?: unknown): Promise<unknown>;
}

/** A host command that failed; the message is the host's own text. */
export class HostCommandError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'HostCommandError';
  }
}

function failureText(failure: unknown): string {
  if (typeof failure === 'string') return failure;
  if (failure instanceof Error) return failure.message;
  if (
    typeof failure === 'object' &&
    failure !== null &&
    typeof (failure as { message?: unknown }).message === 'string'
  ) {
    return (failure as { message: string }).message;
  }
  return String(failure);
}

/** Runs one host command; a failure arrives as `HostCommandError` carrying the host's text. */
export async function invokeHost<T = unknown>(command: string, args: Record<string, unknown>): Promise<T> {
  const bridge = (globalThis as { hostBridge?: HostBridge }).hostBridge;
  if (!bridge) throw new HostCommandError('The desktop host is not available');
  try {
    return (await bridge.invoke(command, args)) as T;
  } catch (failure) {
    throw new HostCommandError(failureText(failure));
  }
}
