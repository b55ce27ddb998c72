// The keys under which a trade is known for duplicate detection: the account's
// trades and the rows of the file read so far, looked up by each new row.

export interface KeyedTrade {
  open_time?: string | null;
  lots?: number | null;
  entry?: number | null;
  external_id?: string | null;
}

/** The broker synchronisation's ids are not file tickets. */
function rowTicketOf(trade: KeyedTrade): string | null {
  const id = (trade.external_id ?? '').trim();
  return id !== '' && !id.startsWith('tl:') ? id : null;
}

function shapeKey(trade: KeyedTrade, symbol: string): string | null {
  const openMs = trade.open_time ? Date.parse(trade.open_time) : NaN;
  if (!Number.isFinite(openMs) || trade.lots == null || trade.entry == null) return null;
  const minute = new Date(openMs).toISOString().slice(0, 16);
  return `${symbol}|${minute}|${Number(trade.lots).toFixed(2)}|${String(Number(trade.entry))}`;
}

/**
 * The keys under which a trade is remembered for duplicate detection:
 * "id:<external id>" when it has one, and its shape (symbol, open minute,
 * lots, entry). A trade that carries a file ticket keeps its shape under
 * "kt:" so that rows with two different tickets never collide on shape alone.
 */
export function duplicateKeys(trade: KeyedTrade, symbol: string): string[] {
  const keys: string[] = [];
  const shape = shapeKey(trade, symbol);
  if (shape != null) keys.push(rowTicketOf(trade) != null ? `kt:${shape}` : `k:${shape}`);
  const id = (trade.external_id ?? '').trim();
  if (id !== '') keys.push(`id:${id}`);
  return keys;
}

/** The keys a new row is looked up by (see `duplicateKeys`). */
export function duplicateProbes(trade: KeyedTrade, symbol: string): string[] {
  const probes: string[] = [];
  const shape = shapeKey(trade, symbol);
  if (shape != null) {
    probes.push(`k:${shape}`);
    // Without a ticket of its own, a row may be any ticketed trade of that shape.
    if (rowTicketOf(trade) == null) probes.push(`kt:${shape}`);
  }
  const id = (trade.external_id ?? '').trim();
  if (id !== '') probes.push(`id:${id}`);
  return probes;
}
