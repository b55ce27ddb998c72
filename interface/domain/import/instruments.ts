// Which journal instrument a broker's or a file's symbol stands for.
import type { Instrument } from '../records';
import { normalizeSymbol, symbolAliasGroups } from '../symbols';

/**
 * The journal instrument a broker's or a file's symbol stands for: the first
 * instrument whose symbol begins the text, else one of the text's alias group.
 */
export function matchInstrument<T extends Pick<Instrument, 'symbol'>>(
  symbol: string | null | undefined,
  instruments: readonly T[],
): T | null {
  const wanted = normalizeSymbol(String(symbol ?? ''));
  if (!wanted) return null;
  const normalized = instruments.map((i) => normalizeSymbol(String(i.symbol ?? '')));
  const direct = normalized.findIndex((s) => s !== '' && wanted.startsWith(s));
  if (direct >= 0) return instruments[direct];
  const group = symbolAliasGroups.find((aliases) => aliases.some((a) => wanted.startsWith(a)));
  if (!group) return null;
  const viaAlias = normalized.findIndex((s) => group.some((a) => s.startsWith(a)));
  return viaAlias >= 0 ? instruments[viaAlias] : null;
}
