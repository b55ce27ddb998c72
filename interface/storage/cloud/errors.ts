// Database refusals as the texts the user sees. The database names the rule
// that refused a change; this table turns the rule's name into plain words.
import type { SupabaseClient } from '@supabase/supabase-js';
import { UserError } from '../errors';

export const NOT_SIGNED_IN = 'Not signed in';

/** Message fragment → text to show; the first rule that matches wins. */
const CONSTRAINT_TEXTS: readonly (readonly [fragment: string, text: string])[] = [
  ['trades_external_uq', 'A trade with this broker ticket is already in this account.'],
  ['instruments_user_id_symbol_key', 'You already have an instrument with this symbol.'],
  ['trades_instrument_id_fkey', 'Trades still use this instrument. Delete or move those trades first.'],
];

const STOP_SIDE_TEXT = 'Stop must be below entry for a BUY and above entry for a SELL.';
const INCOMPLETE_LOG_TEXT =
  'The trade log is incomplete (exit, P&L, reflection and the rules answer are required to close).';

/** The text to show for a database failure message. */
export function mapCloudError(message: string): string {
  const text = String(message ?? '');
  if (text.includes('locked')) return text.charAt(0).toUpperCase() + text.slice(1);
  for (const [fragment, shown] of CONSTRAINT_TEXTS) if (text.includes(fragment)) return shown;
  if (text.includes('trades_check') || text.includes('violates check constraint')) {
    return text.includes('stop_side') ? STOP_SIDE_TEXT : INCOMPLETE_LOG_TEXT;
  }
  return text;
}

/** A failure as the cloud client reports it: an object with a message, or nothing. */
export interface CloudFailure {
  message?: string;
}

/** A request's data, or a `UserError` with the mapped text when the request failed. */
export function checkCloudResult<T>(outcome: { data: T; error: CloudFailure | null }): T {
  if (outcome.error) throw new UserError(mapCloudError(outcome.error.message ?? String(outcome.error)));
  return outcome.data;
}

/** The signed-in user's id, asked from the authentication service. */
export async function requireUserId(client: SupabaseClient): Promise<string> {
  const { data, error } = await client.auth.getUser();
  const id = data?.user?.id;
  if (error || !id) throw new UserError(NOT_SIGNED_IN);
  return id;
}
