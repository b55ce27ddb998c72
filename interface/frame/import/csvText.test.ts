import { describe, expect, it } from 'vitest';
import { csvText } from './csvText';

const HEADER = 'Time;Symbol;Profit\r\n04.03.2024 10:01:05;XAUUSD;50,00\r\n';

function utf16(text: string, bigEnd: boolean): Uint8Array {
  const bytes = [bigEnd ? 0xfe : 0xff, bigEnd ? 0xff : 0xfe];
  for (const char of text) {
    const code = char.charCodeAt(0);
    bytes.push(...(bigEnd ? [code >> 8, code & 0xff] : [code & 0xff, code >> 8]));
  }
  return Uint8Array.from(bytes);
}

const utf8 = (text: string) => new TextEncoder().encode(text);
const join = (...parts: Uint8Array[]) => Uint8Array.from(parts.flatMap((part) => [...part]));

describe('reading a file offered as a CSV', () => {
  it.each([
    ['a PNG image', Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d, 0x49, 0x48]), null],
    [
      'a NUL byte in the middle of UTF-8 text',
      join(utf8('Time;Symbol\r\n04.03'), Uint8Array.from([0]), utf8(';XAUUSD\r\n')),
      null,
    ],
    ['UTF-16 without its mark', utf16(HEADER, false).subarray(2), null],
    ['UTF-16, little end first, with its mark', utf16(HEADER, false), HEADER],
    ['UTF-16, big end first, with its mark', utf16(HEADER, true), HEADER],
    ['UTF-8 with its mark', join(Uint8Array.from([0xef, 0xbb, 0xbf]), utf8(HEADER)), HEADER],
    [
      'UTF-8 without a mark, accents included',
      utf8('Symbole;Bénéfice\r\nXAUUSD;1\r\n'),
      'Symbole;Bénéfice\r\nXAUUSD;1\r\n',
    ],
    ['an empty file', new Uint8Array(0), ''],
  ])('%s', (_, bytes, expected) => {
    expect(csvText(bytes)).toBe(expected);
  });
});
