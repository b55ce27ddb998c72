// Reading a money, price or size cell as the trading platforms of many locales
// write it: thousands groups, decimal commas, currency signs, parentheses.

const THOUSANDS_COMMAS = /^[+-]?[1-9]\d{0,2}(,\d{3})+$/;
const DECIMAL_NUMERAL = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

/**
 * Reads a money, price or size cell as written by trading platforms in
 * various locales. Where both "," and "." appear, the later one is the
 * decimal mark; a lone comma groups thousands only in the form 1,234 or
 * 12,345,678 (so "0,123" is a decimal).
 */
export function parseImportNumber(cell: string | null | undefined): number | null {
  if (cell == null) return null;
  // The typographic minus sign is a minus, not a character to drop.
  let text = String(cell)
    .trim()
    .replace(/\u2212/g, '-');
  if (text === '') return null;
  let negative = false;
  if (text.startsWith('(') && text.endsWith(')')) {
    negative = true;
    text = text.slice(1, -1);
  }
  // Drop words such as currency codes, keeping a lone "e" that is an exponent.
  text = text.replace(/[A-Za-z]+/g, (word, offset: number, whole: string) => {
    const isExponent =
      word.length === 1 && /[\d.]$/.test(whole.slice(0, offset)) && /^[+-]?\d/.test(whole.slice(offset + 1));
    return isExponent ? word : ' ';
  });
  text = text.replace(/[^0-9.,+\-eE\s]/g, '').replace(/\s+/g, '');
  if (text === '') return null;

  const lastComma = text.lastIndexOf(',');
  const lastDot = text.lastIndexOf('.');
  if (lastComma >= 0 && lastDot >= 0) {
    text = lastDot > lastComma ? text.replace(/,/g, '') : text.replace(/\./g, '').replace(/,/g, '.');
  } else if (lastComma >= 0) {
    text = THOUSANDS_COMMAS.test(text) ? text.replace(/,/g, '') : text.replace(',', '.');
  }
  if (!DECIMAL_NUMERAL.test(text)) return null;
  const value = Number(text);
  if (!Number.isFinite(value)) return null;
  return negative ? -Math.abs(value) : value;
}
