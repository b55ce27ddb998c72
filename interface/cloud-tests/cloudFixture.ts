// Set-up shared by the cloud store's tests: the loopback service, one signed-in
// client per test user, and small record builders.
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { expect } from 'vitest';
import type { OpenTradeFields, CloseLog } from '../storage/backend';
import { makeCloudStore } from '../storage/cloud/cloudStore';
import type { JournalBackend } from '../storage/backend';
import type { Account, Instrument } from '../domain';
import { startCloudService, type CloudService } from './service/server';

export interface TestUser {
  email: string;
  client: SupabaseClient;
  store: JournalBackend;
  userId: string;
}

let counter = 0;

export async function startService(): Promise<CloudService> {
  return startCloudService();
}

export function plainClient(svc: CloudService): SupabaseClient {
  return createClient(svc.url, svc.apiKey, { auth: { persistSession: false, autoRefreshToken: false } });
}

/** A new user, signed in, with the journal prepared as at the first start. */
export async function newUser(svc: CloudService, name = 'user', seed = true): Promise<TestUser> {
  const email = `${name}-${++counter}-${Date.now()}@example.test`;
  await svc.auth.createUser(email, 'secret-pass');
  const client = plainClient(svc);
  const { data, error } = await client.auth.signInWithPassword({ email, password: 'secret-pass' });
  expect(error).toBeNull();
  const store = makeCloudStore(() => client);
  if (seed) await store.ensureSeed();
  return { email, client, store, userId: data.user!.id };
}

/** A prop account with the fields the forms send. */
export async function newAccount(store: JournalBackend, patch: Partial<Account> = {}): Promise<Account> {
  return store.createAccount({ name: 'Main', type: 'prop', starting_balance: 2000, ...patch } as Parameters<
    JournalBackend['createAccount']
  >[0]);
}

export async function instrument(store: JournalBackend, symbol = 'XAUUSD'): Promise<Instrument> {
  const found = (await store.loadAll()).instruments.find((i) => i.symbol === symbol);
  if (!found) throw new Error(`no instrument ${symbol}`);
  return found;
}

export function openFields(
  accountId: string,
  instrumentId: string,
  patch: Partial<OpenTradeFields> = {},
): OpenTradeFields {
  return {
    account_id: accountId,
    instrument_id: instrumentId,
    direction: 'long',
    open_time: '2026-12-01T08:30:00.000Z',
    entry: 2650,
    stop: 2645,
    take_profit: 2660,
    lots: 0.03,
    session: 'London',
    h1_bias: 'bull',
    had_sweep: true,
    setup: 'BOS + FVG',
    entry_reason: 'Sweep of the Asian low, BOS on M5.',
    checklist: { h1_bias: 'bull', inside_session: true, sweep: true },
    ...patch,
  };
}

export function closeLog(patch: Partial<CloseLog> = {}): CloseLog {
  return {
    exit: 2660,
    close_time: '2026-12-01T10:00:00.000Z',
    pnl_usd: 30,
    fees: 0,
    peak_floating_profit_usd: 32,
    reflection: 'Plan followed.',
    followed_rules: true,
    mistake_tags: [],
    rule_break_notes: null,
    ...patch,
  };
}

/** The requests to one table that the service saw since `from`. */
export function tableRequests(svc: CloudService, table: string, method: string, from = 0) {
  return svc.requests.slice(from).filter((r) => r.method === method && r.path.startsWith(`/rest/v1/${table}`));
}

/** An image file as the store receives one. */
export function imageFile(bytes: number[], name = 'shot.png', type = 'image/png') {
  const data = new Uint8Array(bytes);
  return { name, type, arrayBuffer: async () => data.buffer.slice(0) as ArrayBuffer };
}

/** A closed trade from a broker import that still waits for its log. */
export function importRecord(accountId: string, instrumentId: string, i: number, patch: Record<string, unknown> = {}) {
  const open = new Date(Date.UTC(2026, 0, 1) + i * 60_000);
  return {
    ...openFields(accountId, instrumentId, { open_time: open.toISOString(), entry_reason: '', checklist: null }),
    status: 'closed' as const,
    close_time: new Date(open.getTime() + 30_000).toISOString(),
    exit: 2655,
    fees: 0,
    pnl_usd: 15,
    source: 'import' as const,
    needs_reflection: true,
    reason_pending: true,
    external_id: `T-${i}`,
    ...patch,
  };
}
