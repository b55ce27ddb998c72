// Reading a buy/sell cell: whole words only, so 'Buy Limit' is a buy and
// 'buy_limit' is nothing.

export function parseImportDirection(cell: string | null | undefined): 'long' | 'short' | null {
  const words = new Set(
    String(cell ?? '')
      .toLowerCase()
      .match(/[a-z0-9_]+/g) ?? [],
  );
  if (words.has('buy') || words.has('long')) return 'long';
  if (words.has('sell') || words.has('short')) return 'short';
  return null;
}
