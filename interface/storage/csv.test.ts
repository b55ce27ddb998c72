import { describe, expect, it, test } from 'vitest';
import { CellError, decodeCell, encodeCell, parseCsv, quoteCsvCell, splitRecords, toCsv } from './csv';
import type { TypeCode } from './folderFormat';

describe('splitRecords', () => {
  test.each([
    [
      'plain cells and CR LF',
      'a,b\r\nc,d\r\n',
      [
        ['a', 'b'],
        ['c', 'd'],
      ],
    ],
    ['LF and lone CR end records', 'a\nb\rc', [['a'], ['b'], ['c']]],
    ['quoted comma, doubled quote, line break', '"x,y","say ""hi""","l1\r\nl2"\r\n', [['x,y', 'say "hi"', 'l1\r\nl2']]],
    ['a quote in the middle of a cell starts a quoted part', 'ab"c,d"e,f', [['abc,de', 'f']]],
    ['a trailing comma gives a last empty cell', 'a,\r\n', [['a', '']]],
    ['blank lines stay as one empty cell', 'a\r\n\r\nb', [['a'], [''], ['b']]],
    ['no text, no records', '', []],
  ])('%s', (_name, text, expected) => {
    expect(splitRecords(text, ',', true)).toEqual(expected);
  });

  it('refuses an unterminated quote when strict and keeps the rest otherwise', () => {
    expect(() => splitRecords('a,"b\r\nc', ',', true)).toThrow('unterminated quote');
    expect(splitRecords('a,"b\r\nc', ',', false)).toEqual([['a', 'b\r\nc']]);
  });
});

/** The splitting rules written as plainly as possible, to check the fast reader against. */
function referenceSplit(text: string, delimiter: string, strict: boolean): string[][] {
  const records: string[][] = [];
  let record: string[] = [];
  let cell = '';
  let quoted = false;
  for (let i = 0; i < text.length; i += 1) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') {
        cell += '"';
        i += 1;
      } else if (c === '"') quoted = false;
      else cell += c;
    } else if (c === '"') quoted = true;
    else if (c === delimiter) {
      record.push(cell);
      cell = '';
    } else if (c === '\n' || c === '\r') {
      record.push(cell);
      records.push(record);
      record = [];
      cell = '';
      if (c === '\r' && text[i + 1] === '\n') i += 1;
    } else cell += c;
  }
  if (quoted && strict) throw new Error('unterminated quote');
  if (cell !== '' || record.length > 0) {
    record.push(cell);
    records.push(record);
  }
  return records;
}

describe('splitRecords against the plain rules', () => {
  it.each([',', ';', '\t'])('agrees on random texts with delimiter %j', (delimiter) => {
    // A small seeded generator keeps failures reproducible.
    let seed = 7;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
    const alphabet = ['a', 'b', ' ', delimiter, ',', '"', '"', '\r', '\n', '\r\n', 'é'];
    for (let n = 0; n < 3000; n += 1) {
      let text = '';
      const length = Math.floor(random() * 24);
      for (let k = 0; k < length; k += 1) text += alphabet[Math.floor(random() * alphabet.length)];
      for (const strict of [true, false]) {
        let expected: string[][] | string;
        try {
          expected = referenceSplit(text, delimiter, strict);
        } catch (error) {
          expected = (error as Error).message;
        }
        let actual: string[][] | string;
        try {
          actual = splitRecords(text, delimiter, strict);
        } catch (error) {
          actual = (error as Error).message;
        }
        expect([text, strict, actual]).toEqual([text, strict, expected]);
      }
    }
  });
});

describe('parseCsv', () => {
  test.each([
    ['two semicolons beat one comma', 'a;b,c;d\r\n1;2,3;4', ';', ['a', 'b,c', 'd']],
    ['tab wins with most', 'a\tb\tc\n1\t2\t3', '\t', ['a', 'b', 'c']],
    ['a tie goes to the comma', 'a,b;c\n', ',', ['a', 'b;c']],
    ['delimiters inside quotes do not count', '"a;b;c",d\n', ',', ['a;b;c', 'd']],
    ['sniffs on the first non-blank line', '\r\n   \r\na;b\r\n', ';', ['a', 'b']],
  ])('%s', (_name, text, delimiter, headers) => {
    const parsed = parseCsv(text);
    expect(parsed.delimiter).toBe(delimiter);
    expect(parsed.headers).toEqual(headers);
  });

  it('numbers repeated header names ignoring case', () => {
    expect(parseCsv('Price,price,PRICE,Other\n1,2,3,4').headers).toEqual(['Price', 'price 2', 'PRICE 3', 'Other']);
  });

  it('trims cells, drops empty records and a byte-order mark', () => {
    const parsed = parseCsv('\uFEFF Ticket , Profit \r\n , \r\n 1 , 2.5 \r\n3\r\n');
    expect(parsed.headers).toEqual(['Ticket', 'Profit']);
    expect(parsed.rows).toEqual([['1', '2.5'], ['3']]);
  });

  it('gives nothing for a text of blank lines', () => {
    expect(parseCsv('\r\n\n  \n')).toEqual({ headers: [], rows: [], delimiter: ',' });
  });

  test.each([
    ['empty text', '', [], [], ','],
    ['only a byte-order mark', '\uFEFF', [], [], ','],
    ['one mark dropped, a second is blank space', '\uFEFF\uFEFFa;b\n1;2', ['a', 'b'], [['1', '2']], ';'],
    ['no line break at the end', 'a,b\n1,2', ['a', 'b'], [['1', '2']], ','],
    [
      'lone CR ends a record',
      'a;b\r1;2\r3;4',
      ['a', 'b'],
      [
        ['1', '2'],
        ['3', '4'],
      ],
      ';',
    ],
    ['CR LF, LF and CR mixed', 'a\r\n1\n2\r3\r\n', ['a'], [['1'], ['2'], ['3']], ','],
    ['a lone CR does not end the sniffed line', 'a,b\rc;d;e\n', ['a,b'], [['c', 'd', 'e']], ';'],
    ['sniffs past lines of blanks and tabs', ' \t \r\n\na\tb\n1\t2', ['a', 'b'], [['1', '2']], '\t'],
    ['a quoted line break splits the sniffed line', '"x\ny;z;w",v\n', ['x\ny;z;w', 'v'], [], ','],
    ['trims inside and outside quotes', ' " a " , b \n', ['a', 'b'], [], ','],
    ['unicode blanks are trimmed', '\u00A0a\u2003,b\n1,\u3000', ['a', 'b'], [['1', '']], ','],
    ['records of blank or empty cells are dropped', 'a,b\n,\n " " , \n1', ['a', 'b'], [['1']], ','],
    ['rows keep their own length', 'a,b,c\n1\n1,2,3,4', ['a', 'b', 'c'], [['1'], ['1', '2', '3', '4']], ','],
    ['an unterminated quote takes the rest of the text', 'a,b\n1,"x\r\ny,z', ['a', 'b'], [['1', 'x\r\ny,z']], ','],
    ['a doubled quote inside quoting is one quote', 'a\n"say ""hi"""', ['a'], [['say "hi"']], ','],
    ['repeated headers after trimming', ' Time ;Time; time \n', ['Time', 'Time 2', 'time 3'], [], ';'],
  ])('%s', (_name, text, headers, rows, delimiter) => {
    expect(parseCsv(text)).toEqual({ headers, rows, delimiter });
  });

  it('agrees with the rules written plainly on random texts', () => {
    let seed = 11;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
    const alphabet = ['a', 'B', ' ', '\t', ',', ';', '"', '"', '\r', '\n', '\r\n', '\u00A0', '\uFEFF', 'é'];
    for (let n = 0; n < 3000; n += 1) {
      let text = random() < 0.2 ? '\uFEFF' : '';
      const length = Math.floor(random() * 30);
      for (let k = 0; k < length; k += 1) text += alphabet[Math.floor(random() * alphabet.length)];
      expect([text, parseCsv(text)]).toEqual([text, referenceParseCsv(text)]);
    }
  });
});

/** The lenient reader's rules written plainly: the whole text split into lines to
 *  sniff the delimiter, then a trimming pass and a filtering pass. */
function referenceParseCsv(text: string) {
  const body = text.startsWith('\uFEFF') ? text.slice(1) : text;
  const first = body.split(/\r?\n/).find((line) => line.trim() !== '');
  let delimiter = ',';
  let bestCount = 0;
  for (const candidate of [',', ';', '\t']) {
    let count = 0;
    let quoted = false;
    for (const c of first ?? '') {
      if (c === '"') quoted = !quoted;
      else if (!quoted && c === candidate) count += 1;
    }
    if (count > bestCount) {
      delimiter = candidate;
      bestCount = count;
    }
  }
  const records = referenceSplit(body, delimiter, false)
    .map((cells) => cells.map((cell) => cell.trim()))
    .filter((cells) => cells.some((cell) => cell !== ''));
  if (records.length === 0) return { headers: [], rows: [], delimiter };
  const seen = new Map<string, number>();
  const headers = records[0].map((name) => {
    const k = (seen.get(name.toLowerCase()) ?? 0) + 1;
    seen.set(name.toLowerCase(), k);
    return k === 1 ? name : `${name} ${k}`;
  });
  return { headers, rows: records.slice(1), delimiter };
}

describe('toCsv', () => {
  it('joins lists with a bar, quotes what needs it, no line break at the end', () => {
    const text = toCsv(
      ['a', 'b', 'c', 'd'],
      [
        [['a', 'b'], 'x, y', null, ' pad '],
        [undefined, 'say "hi"', true, 1.5],
      ],
    );
    expect(text).toBe('a,b,c,d\r\na|b,"x, y",, pad \r\n,"say ""hi""",true,1.5');
  });
});

describe('quoteCsvCell', () => {
  test.each([
    ['plain', 'plain'],
    ['', ''],
    [' lead', '" lead"'],
    ['trail\t', '"trail\t"'],
    ['a,b', '"a,b"'],
    ['a"b', '"a""b"'],
    ['a\nb', '"a\nb"'],
    ['a\rb', '"a\rb"'],
  ])('%j → %j', (cell, expected) => {
    expect(quoteCsvCell(cell)).toBe(expected);
  });
});

describe('typed cells', () => {
  test.each<[TypeCode, string, unknown]>([
    ['s', '', ''],
    ['s', '  keep  ', '  keep  '],
    ['s?', '', null],
    ['n', ' -1.50e2 ', -150],
    ['n', '.5', 0.5],
    ['n?', '', null],
    ['b', 'TRUE', true],
    ['b', 'false', false],
    ['b?', '', null],
    ['b0', '', false],
    ['b0', 'true', true],
    ['j', '', null],
    ['j', '{"a":[1,"é"]}', { a: [1, 'é'] }],
  ])('%s reads %j as %j', (code, cell, value) => {
    expect(decodeCell(code, cell)).toEqual(value);
  });

  test.each<[TypeCode, string, string]>([
    ['n', '', 'is empty'],
    ['b', '', 'is empty'],
    ['n', '1,5', 'is not a number ("1,5")'],
    ['n', 'Infinity', 'is not a number ("Infinity")'],
    ['n', '0x10', 'is not a number ("0x10")'],
    ['n?', '1e999', 'is not a number ("1e999")'],
    ['b', 'yes', 'is not true/false ("yes")'],
    ['b0', 'True', 'is not true/false ("True")'],
    ['j', '{oops', 'is not valid JSON'],
  ])('%s refuses %j', (code, cell, message) => {
    expect(() => decodeCell(code, cell)).toThrow(CellError);
    expect(() => decodeCell(code, cell)).toThrow(message);
  });

  test.each<[TypeCode, unknown, string]>([
    ['n', 100000, '100000'],
    ['n', 0.00008, '0.00008'],
    ['n', 1.5, '1.5'],
    ['n?', null, ''],
    ['s', null, ''],
    ['b', true, 'true'],
    ['b0', false, 'false'],
    ['j', { h1_bias: null, sweep: true, note: 'ünï' }, '{"h1_bias":null,"sweep":true,"note":"ünï"}'],
    ['j', undefined, ''],
  ])('%s writes %j as %j', (code, value, cell) => {
    expect(encodeCell(code, value)).toBe(cell);
  });

  // The writer must never put down a cell the reader would refuse at the next start.
  test.each<[TypeCode, unknown]>([
    ['n', null],
    ['n', NaN],
    ['n?', Infinity],
    ['n', '12'],
    ['b', null],
    ['b', 'true'],
    ['b?', 1],
    ['s', 5],
    ['j', () => 1],
  ])('%s refuses to write %j', (code, value) => {
    expect(() => encodeCell(code, value)).toThrow(CellError);
  });

  test.each<[TypeCode, unknown]>([
    ['n', 0.1 + 0.2],
    ['n', -1e-7],
    ['n', 1e21],
    ['n?', 123456789.12345678],
    ['s', ' a, "b"\r\nc '],
    ['j', ['revenge', 'oversized']],
  ])('%s value %j survives a round trip', (code, value) => {
    expect(decodeCell(code, encodeCell(code, value))).toEqual(value);
  });
});
