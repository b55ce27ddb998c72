// Demo records come with ids drawn from a fixed seed, the same for everyone.
// Ids are unique across the whole cloud database, so each user's demo gets ids
// of its own: derived from the user id and the drawn id. The same user still
// gets the same ids every time, so loading the demo twice is refused as before.
import type { DemoData } from '../demo';
import { newId } from '../ids';

const encoder = new TextEncoder();

function formatUuid(bytes: Uint8Array): string {
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20, 32)}`;
}

/** A UUID (version 8, name-based over SHA-256) for one user's copy of a demo id. */
export async function userScopedId(userId: string, demoId: string): Promise<string> {
  const subtle = (globalThis as { crypto?: Crypto }).crypto?.subtle;
  // Without a hash function a random id still keeps users apart.
  if (!subtle) return newId();
  const digest = await subtle.digest('SHA-256', encoder.encode(`quillary-demo\n${userId}\n${demoId}`));
  const bytes = new Uint8Array(digest).slice(0, 16);
  bytes[6] = (bytes[6] & 0x0f) | 0x80;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  return formatUuid(bytes);
}

/** The demo with every id of its own records replaced by the user's copy, references included. */
export async function demoForUser(demo: DemoData, userId: string): Promise<DemoData> {
  const ids = new Map<string, string>();
  const own = async (id: string) => {
    let mapped = ids.get(id);
    if (!mapped) ids.set(id, (mapped = await userScopedId(userId, id)));
    return mapped;
  };
  const accounts = await Promise.all(demo.accounts.map(async (a) => ({ ...a, id: await own(a.id) })));
  const trades = await Promise.all(
    demo.trades.map(async (t) => ({ ...t, id: await own(t.id), account_id: await own(t.account_id) })),
  );
  const notes = await Promise.all(
    demo.notes.map(async (n) => ({ ...n, id: await own(n.id), account_id: await own(n.account_id) })),
  );
  return { accounts, trades, notes };
}
