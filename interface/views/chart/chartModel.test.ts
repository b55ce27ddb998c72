import { describe, expect, it } from 'vitest';
import {
  CHART_SCRIPT,
  applyOverride,
  feedSymbolFor,
  isFeedSymbol,
  readOverrides,
  scriptSafeJson,
  widgetConfig,
  widgetDocument,
} from './chartModel';

describe('feed symbols', () => {
  it.each([
    ['xauusd.m', 'OANDA:XAUUSD'],
    ['GOLD', 'OANDA:XAUUSD'],
    ['US100', 'OANDA:NAS100USD'],
    ['XTIUSD', 'TVC:USOIL'],
    ['GER40', 'OANDA:DE30EUR'],
    ['AUD/CAD', 'AUDCAD'],
    ['XAU.USD', 'OANDA:XAUUSD'],
    ['constructor', 'CONSTRUCTOR'],
  ])('%s → %s', (symbol, feed) => expect(feedSymbolFor(symbol)).toBe(feed));

  it.each([
    ['OANDA:XAUUSD', true],
    ['BINANCE:BTCUSDT.P', true],
    ['CME_MINI:NQ1!', true],
    ['FX_IDC:EUR/USD-X', true],
    ['A'.repeat(40), true],
    ['A'.repeat(41), false],
    ['oanda:xauusd', false],
    ['OANDA XAUUSD', false],
    ['X"}</script><script>alert(1)//', false],
    ['', false],
    [42, false],
  ])('%j is a feed symbol: %s', (text, ok) => expect(isFeedSymbol(text)).toBe(ok));
});

describe('overrides', () => {
  it('typing in lower case stores capitals; the default or an empty input removes the entry', () => {
    expect(applyOverride({}, 'XAUUSD', ' oanda:xauusd ')).toEqual({});
    expect(applyOverride({}, 'XAUUSD', 'capitalcom:gold')).toEqual({ XAUUSD: 'CAPITALCOM:GOLD' });
    expect(applyOverride({ XAUUSD: 'CAPITALCOM:GOLD' }, 'XAUUSD', '')).toEqual({});
    expect(applyOverride({ XAUUSD: 'X:Y' }, 'XAU.USD', 'FX:GOLD')).toEqual({ XAUUSD: 'X:Y', 'XAU.USD': 'FX:GOLD' });
  });

  it('refuses input that is no feed symbol and changes nothing', () => {
    expect(applyOverride({ A: 'B:C' }, 'A', 'x<y>')).toBeNull();
    expect(applyOverride({}, 'A', 'A'.repeat(41))).toBeNull();
  });

  it.each([
    [null, {}],
    ['not json', {}],
    ['[1,2]', {}],
    ['{"XAUUSD":"OANDA:XAUUSD","BAD":"</script>","NUM":5}', { XAUUSD: 'OANDA:XAUUSD' }],
  ])('reads %j as %j', (stored, expected) => {
    expect(readOverrides({ getItem: () => stored })).toEqual(expected);
  });

  it('an unreadable storage counts as empty', () => {
    expect(
      readOverrides({
        getItem: () => {
          throw new Error('denied');
        },
      }),
    ).toEqual({});
  });
});

describe('widget document', () => {
  it('holds the configuration with its keys in order', () => {
    expect(Object.keys(widgetConfig('OANDA:XAUUSD', 'Europe/Prague'))).toEqual([
      'autosize',
      'symbol',
      'interval',
      'timezone',
      'theme',
      'style',
      'locale',
      'backgroundColor',
      'gridColor',
      'allow_symbol_change',
      'save_image',
      'hide_side_toolbar',
      'withdateranges',
      'details',
      'calendar',
      'support_host',
    ]);
  });

  it('escapes what could close or break the script element', () => {
    const text = scriptSafeJson({ a: '</script><b>&\u2028' });
    expect(text).not.toMatch(/[<>&\u2028]/);
    expect(JSON.parse(text)).toEqual({ a: '</script><b>&\u2028' });
  });

  it('a hostile symbol or zone cannot add markup to the frame document', () => {
    const doc = widgetDocument('X</script><img src=x onerror=alert(1)>', 'Zone"</script>');
    expect(doc.match(/<script>/g)).toHaveLength(1);
    expect(doc.match(/<\/script>/g)).toHaveLength(1);
    expect(doc).not.toContain('<img');
    expect(doc).toContain(JSON.stringify(CHART_SCRIPT));
  });
});
