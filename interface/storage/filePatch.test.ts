import { describe, expect, it } from 'vitest';
import { applyPatch, contentHash, planPatch } from './filePatch';

const utf8 = (text: string) => new TextEncoder().encode(text);

describe('contentHash', () => {
  it.each([
    ['', 0],
    ['\0\0\0\0', 0x2362f9de],
    ['abc', 0xb3dd93fa],
    ['hello', 0x248bfa47],
    ['The quick brown fox jumps over the lazy dog', 0x2e4ff723],
  ])('gives the reference value the host gives too for %j', (text, hash) => {
    expect(contentHash(utf8(text))).toBe(hash);
  });

  it('reads bytes above seven bits without their sign', () => {
    expect(contentHash(utf8('é'))).not.toBe(contentHash(new Uint8Array([0x43, 0x29])));
  });
});

describe('planPatch', () => {
  const rows = (n: number, note = (i: number) => `note ${i}`) =>
    `id,note\r\n${Array.from({ length: n }, (_, i) => `t-${i},${note(i)}\r\n`).join('')}`;
  const table = rows(3000);

  it.each([
    ['a row added at the end', table, `${table}t-new,fresh\r\n`],
    ['a row added at the start', table, table.replace('id,note\r\n', 'id,note\r\nt-new,fresh\r\n')],
    ['a row changed in the middle', table, table.replace('t-1500,note 1500', 't-1500,closed with a log')],
    ['a row removed', table, table.replace('t-1500,note 1500\r\n', '')],
    ['nothing changed', table, table],
    ['everything changed', 'id\r\n1\r\n', 'other\r\n'],
    ['emptied', 'id\r\n1\r\n', ''],
    ['from empty', '', 'id\r\n1\r\n'],
    [
      'non-ASCII around the change',
      rows(50, (i) => `café € ${i} 😀`),
      rows(50, (i) => (i === 20 ? 'naïve 😁' : `café € ${i} 😀`)),
    ],
    ['one emoji for another (same first half of the pair)', 'a😀b', 'a😁b'],
    ['one emoji for another (same second half of the pair)', 'a\ud83d\ude00b', 'a\ud83e\ude00b'],
    ['a lone surrogate kept beside the change', 'x\ud800y1', 'x\ud800y2'],
  ])('%s: the patched bytes are the new text', (_, before, after) => {
    const patch = planPatch(before, utf8(before).length, after)!;
    const patched = applyPatch(utf8(before), patch);
    expect(patched).toEqual(utf8(after));
    expect(patch.size).toBe(utf8(after).length);
  });

  it('gives the new text for random edits of a mixed text', () => {
    // A fixed seed: the same cases each run.
    let seed = 7;
    const random = (n: number) => {
      seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
      return seed % n;
    };
    const pieces = ['a', 'é', '€', '😀', '😁', '\r\n', ',', '"', '\ud800', '\udc00'];
    const text = (length: number) => Array.from({ length }, () => pieces[random(pieces.length)]).join('');
    for (let i = 0; i < 500; i++) {
      const before = text(random(40));
      const at = random(before.length + 1);
      const cut = random(before.length - at + 1);
      const after = before.slice(0, at) + text(random(6)) + before.slice(at + cut);
      const patch = planPatch(before, utf8(before).length, after)!;
      expect(applyPatch(utf8(before), patch)).toEqual(utf8(after));
    }
  });

  it('sends only the changed row of a large table', () => {
    const after = table.replace('t-1500,note 1500', 't-1500,closed');
    expect(planPatch(table, utf8(table).length, after)!.middle.length).toBeLessThan(20);
  });

  it('refuses a size smaller than what the text is measured to take', () => {
    expect(planPatch('abcdef', 0, 'abcdeX')).toBeNull();
  });
});
