// A stand-in for the desktop host's command bridge: the HTTPS relay's host
// rule in front of a fake broker, and an in-memory credential vault.
import type { FakeBroker, FakeReply } from './fakeBroker';

export const RELAY_SUFFIX = '.tradelocker.com';

export interface BridgeCall {
  command: string;
  args: Record<string, unknown>;
}

export class FakeHostBridge {
  readonly vault = new Map<string, string>();
  readonly calls: BridgeCall[] = [];
  /** Failure texts for commands that should fail (the host rejects with plain text). */
  readonly failures = new Map<string, string>();
  /** Resolves each relay call only when the test releases it (see `held`). */
  holdFetches = false;
  readonly held: (() => void)[] = [];

  constructor(
    readonly broker: FakeBroker,
    readonly suffix: string = RELAY_SUFFIX,
  ) {}

  install(): this {
    (globalThis as { hostBridge?: unknown }).hostBridge = this;
    return this;
  }

  static uninstall(): void {
    delete (globalThis as { hostBridge?: unknown }).hostBridge;
  }

  count(command: string): number {
    return this.calls.filter((c) => c.command === command).length;
  }

  releaseAll(): void {
    for (const release of this.held.splice(0)) release();
  }

  async invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
    this.calls.push({ command, args: structuredClone(args) });
    const failure = this.failures.get(command);
    if (failure != null) throw failure;
    switch (command) {
      case 'http_fetch':
        return this.fetch(args);
      case 'secret_get':
        return this.vault.get(String(args.key)) ?? null;
      case 'secret_set':
        this.vault.set(String(args.key), String(args.value));
        return null;
      case 'secret_delete':
        this.vault.delete(String(args.key));
        return null;
      default:
        throw `Command ${command} not found`;
    }
  }

  private async fetch(args: Record<string, unknown>): Promise<FakeReply> {
    const url = new URL(String(args.url));
    const host = url.hostname.toLowerCase();
    if (url.protocol !== 'https:' || host.length < this.suffix.length || !host.endsWith(this.suffix)) {
      throw `host not allowed: ${host}`;
    }
    if (this.holdFetches) await new Promise<void>((resolve) => this.held.push(resolve));
    return this.broker.handle({
      method: String(args.method),
      url: String(args.url),
      headers: (args.headers ?? {}) as Record<string, string>,
      body: (args.body ?? null) as string | null,
    });
  }
}
