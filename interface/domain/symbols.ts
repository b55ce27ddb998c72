// Symbol spelling: brokers decorate the same market differently (xau/usd.m,
// US100cash, GOLD), so matching goes through a normal form and alias groups.

/** Upper case with everything but A–Z and 0–9 dropped: "xau/usd.m" → "XAUUSDM". */
export function normalizeSymbol(text: string): string {
  return String(text ?? '')
    .toUpperCase()
    .replace(/[^A-Z0-9]/g, '');
}

/** Common names of the preset markets, canonical symbol first. */
export const symbolAliasGroups: readonly (readonly string[])[] = Object.freeze([
  Object.freeze(['XAUUSD', 'GOLD', 'XAU']),
  Object.freeze(['XAGUSD', 'SILVER', 'XAG']),
  Object.freeze(['BTCUSD', 'BTC', 'BITCOIN', 'XBT']),
  Object.freeze(['ETHUSD', 'ETH', 'ETHEREUM']),
  Object.freeze(['NAS100', 'US100', 'USTEC', 'USTECH', 'NDX', 'NASDAQ', 'NAS']),
  Object.freeze(['US30', 'DJ30', 'WS30', 'DOW', 'DJI']),
  Object.freeze(['SPX500', 'US500', 'SP500', 'SPX']),
  Object.freeze(['USOIL', 'WTI', 'XTIUSD', 'OIL']),
]);

const NICKNAMES: Readonly<Record<string, string>> = Object.freeze({
  XAUUSD: 'GOLD',
  XAGUSD: 'SILVER',
  EURUSD: 'FIBER',
  GBPUSD: 'CABLE',
  BTCUSD: 'BITCOIN',
  ETHUSD: 'ETHER',
  NAS100: 'NASDAQ',
  US30: 'DOW',
  SPX500: 'S&P',
  USOIL: 'OIL',
});

/** Trader's nickname of a market ("GOLD" for XAUUSD.pro, "CABLE" for GBPUSD), or "". */
export function symbolNickname(symbol: string): string {
  const norm = normalizeSymbol(symbol);
  const group = symbolAliasGroups.find((aliases) => aliases.some((alias) => norm.startsWith(alias)));
  if (group) {
    const byGroup = NICKNAMES[group[0]];
    if (byGroup) return byGroup;
  }
  return Object.prototype.hasOwnProperty.call(NICKNAMES, norm) ? NICKNAMES[norm] : '';
}
