import { describe, expect, it } from 'vitest';
import { LOCAL_TABLES, readTableText, renderPatch, renderTable, renderTableFrom, type RenderedTable } from '.';
import { applyPatch } from '../filePatch';
import { T0 } from '../testing/journalFixture';

const payouts = LOCAL_TABLES.find((t) => t.file === 'payouts.csv')!;
const encoder = new TextEncoder();
const decoder = new TextDecoder();

const payout = (id: string, notes: string | null = null) => ({
  id,
  account_id: 'acc-1',
  date: '2024-03-10',
  amount: 100,
  notes,
  created_at: T0,
});

/** Rows whose notes hold characters of every UTF-8 length, so byte counts and character counts differ. */
const rows = (count: number) =>
  Array.from({ length: count }, (_, i) => payout(`po-${i}`, i % 3 === 0 ? `é ${i} ✓ 😀` : `note ${i}`));

/** The file's bytes after the patch from `last` to `next`, as the host makes them. */
function patched(last: RenderedTable, next: RenderedTable) {
  const before = encoder.encode(last.text);
  const patch = renderPatch(next, before.length);
  expect(patch).not.toBeNull();
  return { text: decoder.decode(applyPatch(before, patch!)), middle: patch!.middle };
}

describe('a save patched from what the render changed', () => {
  // Each edit of twenty records, the texts its patch must carry, and how many lines travel.
  const cases: [string, (records: object[]) => object[], string[], number][] = [
    [
      'one record changed in the middle',
      (r) => r.map((x, i) => (i === 10 ? payout('po-10', 'changed') : x)),
      ['changed'],
      1,
    ],
    ['one appended', (r) => [...r, payout('po-new', 'añadido ✓')], ['añadido ✓'], 1],
    ['one put first', (r) => [payout('po-new', 'first 😀'), ...r], ['first 😀'], 1],
    ['the first removed', (r) => r.slice(1), [], 0],
    ['the last removed', (r) => r.slice(0, -1), [], 0],
    ['one removed in the middle', (r) => [...r.slice(0, 7), ...r.slice(8)], [], 0],
    [
      'the first and the last changed',
      (r) => r.map((x, i) => (i === 0 || i === 19 ? payout(`po-${i}`, `ends ${i}`) : x)),
      ['ends 0', 'ends 19'],
      20,
    ],
    ['every record removed', () => [], [], 0],
  ];

  it.each(cases)('%s: the patched file is the new text, and only changed lines travel', (_, edit, sent, lines) => {
    const first = renderTableFrom(payouts, undefined, rows(20));
    const next = renderTableFrom(payouts, first, edit(first.records as object[]));
    const { text, middle } = patched(first, next);
    expect(text).toBe(renderTable(payouts, next.records));
    for (const part of sent) expect(middle).toContain(part);
    expect(middle.split('\r\n').length - 1).toBe(lines);
  });

  it('patches from a table read from its file, and over many saves, past the point where the text is joined flat', () => {
    const written = renderTable(payouts, rows(30));
    let last = readTableText(payouts, written).canonical!;
    let records = last.records as object[];
    for (let save = 0; save < 80; save += 1) {
      // Each save changes one record, so the text gathers pieces until it is joined flat again.
      const at = (save * 7) % records.length;
      records = records.map((x, i) => (i === at ? payout(`po-${i}`, `save ${save} ✓`) : x));
      const next = renderTableFrom(payouts, last, records);
      const { text, middle } = patched(last, next);
      expect(text).toBe(renderTable(payouts, records));
      expect(middle).toContain(`save ${save} ✓`);
      expect(middle.split('\r\n').length - 1).toBe(1);
      last = next;
    }
  });

  it('has no patch for a first render or for a size the earlier text cannot have', () => {
    const first = renderTableFrom(payouts, undefined, rows(5));
    expect(renderPatch(first, encoder.encode(first.text).length)).toBeNull();
    const next = renderTableFrom(payouts, first, (first.records as object[]).slice(0, -1));
    expect(renderPatch(next, 10)).toBeNull();
  });

  it('keeps no chain of earlier renders', () => {
    let last = renderTableFrom(payouts, undefined, rows(5));
    for (let save = 0; save < 3; save += 1)
      last = renderTableFrom(payouts, last, [...(last.records as object[]), payout(`po-x${save}`)]);
    expect(last.change?.from.change).toBeUndefined();
  });
});
