// Which chart-service symbol each journal instrument is charted with, the
// per-device overrides, and the document the chart service's script runs in.
import { normalizeSymbol, symbolAliasGroups } from '../../domain';

export const DEFAULT_FEED_SYMBOLS: Readonly<Record<string, string>> = Object.freeze({
  XAUUSD: 'OANDA:XAUUSD',
  XAGUSD: 'OANDA:XAGUSD',
  EURUSD: 'OANDA:EURUSD',
  GBPUSD: 'OANDA:GBPUSD',
  USDJPY: 'OANDA:USDJPY',
  BTCUSD: 'BITSTAMP:BTCUSD',
  ETHUSD: 'BITSTAMP:ETHUSD',
  XRPUSD: 'BITSTAMP:XRPUSD',
  NAS100: 'OANDA:NAS100USD',
  US30: 'OANDA:US30USD',
  SPX500: 'OANDA:SPX500USD',
  USOIL: 'TVC:USOIL',
  GER40: 'OANDA:DE30EUR',
});

const has = (map: object, key: string) => Object.prototype.hasOwnProperty.call(map, key);

export function feedSymbolFor(symbol: string): string {
  const n = normalizeSymbol(symbol);
  const group = symbolAliasGroups.find((aliases) => aliases.some((alias) => n.startsWith(alias)));
  if (group && has(DEFAULT_FEED_SYMBOLS, group[0])) return DEFAULT_FEED_SYMBOLS[group[0]];
  if (has(DEFAULT_FEED_SYMBOLS, n)) return DEFAULT_FEED_SYMBOLS[n];
  return n;
}

const FEED_SYMBOL = /^[A-Z0-9:._!/-]{1,40}$/;

/** A feed symbol the chart may be given: capitals, digits and : . _ ! / -, at most 40 characters. */
export function isFeedSymbol(text: unknown): text is string {
  return typeof text === 'string' && FEED_SYMBOL.test(text);
}

export const OVERRIDES_KEY = 'fh_tv_symbols';
export type Overrides = Record<string, string>;

/** The device's overrides; anything unreadable, or a value that is no feed symbol, is left out. */
export function readOverrides(storage: Pick<Storage, 'getItem'> | null | undefined): Overrides {
  try {
    const parsed: unknown = JSON.parse(storage?.getItem(OVERRIDES_KEY) ?? '{}');
    if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return {};
    const out: Overrides = {};
    for (const [symbol, feed] of Object.entries(parsed)) if (isFeedSymbol(feed)) out[symbol] = feed;
    return out;
  } catch {
    return {};
  }
}

export function writeOverrides(storage: Pick<Storage, 'setItem'> | null | undefined, overrides: Overrides): void {
  try {
    storage?.setItem(OVERRIDES_KEY, JSON.stringify(overrides));
  } catch {
    // The override still holds for this visit.
  }
}

/**
 * The overrides after the input was used for an instrument: an empty input or the
 * default feed returns the instrument to its default. Null when the input is no feed symbol.
 */
export function applyOverride(overrides: Overrides, symbol: string, input: string): Overrides | null {
  const v = input.trim().toUpperCase();
  if (v !== '' && !isFeedSymbol(v)) return null;
  const next = { ...overrides };
  if (v !== '' && v !== feedSymbolFor(symbol)) next[symbol] = v;
  else delete next[symbol];
  return next;
}

export const CHART_SCRIPT = 'https://s3.tradingview.com/external-embedding/embed-widget-advanced-chart.js';
export const CHART_SUPPORT_HOST = 'https://www.tradingview.com';

export function widgetConfig(symbol: string, timezone: string) {
  return {
    autosize: true,
    symbol,
    interval: '15',
    timezone,
    theme: 'dark',
    style: '1',
    locale: 'en',
    backgroundColor: 'rgba(7, 7, 9, 1)',
    gridColor: 'rgba(252, 238, 10, 0.06)',
    allow_symbol_change: true,
    save_image: true,
    hide_side_toolbar: false,
    withdateranges: true,
    details: false,
    calendar: false,
    support_host: CHART_SUPPORT_HOST,
  };
}

/** JSON that cannot end the script element it is written into, nor break its line. */
export function scriptSafeJson(value: unknown): string {
  return JSON.stringify(value)
    .replace(/</g, '\\u003c')
    .replace(/>/g, '\\u003e')
    .replace(/&/g, '\\u0026')
    .replace(/\u2028/g, '\\u2028')
    .replace(/\u2029/g, '\\u2029');
}

/** Message the chart frame posts to the page once the service's script has loaded or failed. */
export const FRAME_MESSAGE = 'quillary-chart';

/**
 * The whole document of the chart frame. The frame is sandboxed without same-origin
 * rights, so the outside script runs in an opaque origin: no access to the page, its
 * storage or the host. It reports only whether the script loaded.
 */
export function widgetDocument(symbol: string, timezone: string): string {
  const config = scriptSafeJson(widgetConfig(symbol, timezone));
  const tag = scriptSafeJson(FRAME_MESSAGE);
  return `<!doctype html>
<html><head><meta charset="utf-8"><meta name="referrer" content="no-referrer">
<style>html,body{margin:0;height:100%;background:#070709;overflow:hidden}.tradingview-widget-container{height:100%;width:100%}</style>
</head><body>
<div class="tradingview-widget-container"><div class="tradingview-widget-container__widget" style="height:100%;width:100%"></div></div>
<script>
(function () {
  var tell = function (state) { try { parent.postMessage({ source: ${tag}, state: state }, '*'); } catch (e) {} };
  var s = document.createElement('script');
  s.type = 'text/javascript';
  s.async = true;
  s.src = ${scriptSafeJson(CHART_SCRIPT)};
  s.text = ${scriptSafeJson(config)};
  s.onload = function () { tell('loaded'); };
  s.onerror = function () { tell('error'); };
  document.querySelector('.tradingview-widget-container').appendChild(s);
})();
</script>
</body></html>`;
}
