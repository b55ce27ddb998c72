// The keys under which a trade is known for duplicate detection: the account's
// trades and the rows of the file read so far, looked up by each new row.
//
// A trade is what it was opened as — its ticket when it has one, else its shape
// (symbol, open minute, lots, entry) — together with its close (close minute and
// exit price). Partial closes of one position and grid positions opened in the
// same second share their opening but not their close, so each is a trade of its
// own; an open trade of the account has no close yet and stands for any.
//
// The account's trades that did not come from a file are known by their shape
// alone: a close typed by hand, or timed by the broker's synchronisation, never
// equals a statement's to the minute and the cent, and matching on it would bring
// the same trade in twice.

export interface KeyedTrade {
  open_time?: string | null;
  lots?: number | null;
  entry?: number | null;
  external_id?: string | null;
  close_time?: string | null;
  exit?: number | null;
  source?: string | null;
}

/** What stands in a key for any close: an open trade's, or one logged by hand or synchronised. */
const ANY_CLOSE = '*';

const BROKER_ID_PREFIX = 'tl:';

/** The broker synchronisation's ids are not file tickets. */
function rowTicketOf(trade: KeyedTrade): string | null {
  const id = (trade.external_id ?? '').trim();
  return id !== '' && !id.startsWith(BROKER_ID_PREFIX) ? id : null;
}

/** Logged by hand or synchronised from the broker: its close is not a file's. */
function closedOutsideAFile(trade: KeyedTrade): boolean {
  return trade.source === 'manual' || (trade.external_id ?? '').trim().startsWith(BROKER_ID_PREFIX);
}

function minuteOf(instant: string | null | undefined): string | null {
  const ms = instant ? Date.parse(instant) : NaN;
  return Number.isFinite(ms) ? new Date(ms).toISOString().slice(0, 16) : null;
}

function shapeKey(trade: KeyedTrade, symbol: string): string | null {
  const minute = minuteOf(trade.open_time);
  if (minute === null || trade.lots == null || trade.entry == null) return null;
  return `${symbol}|${minute}|${Number(trade.lots).toFixed(2)}|${String(Number(trade.entry))}`;
}

/** The close minute and exit price, or null for a trade that is not closed. */
function closeKey(trade: KeyedTrade): string | null {
  const minute = minuteOf(trade.close_time);
  if (minute === null || trade.exit == null) return null;
  return `${minute}|${String(Number(trade.exit))}`;
}

/**
 * The keys under which a trade is remembered for duplicate detection: its
 * shape with its close, and "id:<external id>" with its close when it has an
 * external id. A trade that carries a file ticket keeps its shape under "kt:",
 * so that rows with two different tickets never collide on shape alone.
 */
export function duplicateKeys(trade: KeyedTrade, symbol: string): string[] {
  return keysWith(trade, symbol, closeKey(trade) ?? ANY_CLOSE, rowTicketOf(trade) != null ? 'kt' : 'k');
}

/**
 * The keys of a trade the account holds: those of a file's row (`duplicateKeys`)
 * for a trade imported from a file; for one logged by hand or synchronised from
 * the broker, its shape and id with any close, so that a row of that shape is
 * that trade whatever its close and its ticket.
 */
export function accountKeys(trade: KeyedTrade, symbol: string): string[] {
  return closedOutsideAFile(trade) ? keysWith(trade, symbol, ANY_CLOSE, 'k') : duplicateKeys(trade, symbol);
}

function keysWith(trade: KeyedTrade, symbol: string, close: string, shapeKind: 'k' | 'kt'): string[] {
  const keys: string[] = [];
  const shape = shapeKey(trade, symbol);
  if (shape != null) keys.push(`${shapeKind}:${shape}@${close}`);
  const id = (trade.external_id ?? '').trim();
  if (id !== '') keys.push(`id:${id}@${close}`);
  return keys;
}

/**
 * The keys a new row is looked up by (see `duplicateKeys`): its own close, and
 * the open trade's "any close", under its shape and its ticket.
 */
export function duplicateProbes(trade: KeyedTrade, symbol: string): string[] {
  const closes = [closeKey(trade) ?? ANY_CLOSE, ANY_CLOSE].filter((c, i, all) => all.indexOf(c) === i);
  const probes: string[] = [];
  const shape = shapeKey(trade, symbol);
  if (shape != null) {
    // Without a ticket of its own, a row may be any ticketed trade of that shape.
    const kinds = rowTicketOf(trade) == null ? ['k', 'kt'] : ['k'];
    for (const kind of kinds) for (const close of closes) probes.push(`${kind}:${shape}@${close}`);
  }
  const id = (trade.external_id ?? '').trim();
  if (id !== '') for (const close of closes) probes.push(`id:${id}@${close}`);
  return probes;
}
