import { describe, expect, it } from 'vitest';
import { chunk, readAllPages } from './bulk';

describe('chunk', () => {
  it.each([
    [0, []],
    [1, [1]],
    [200, [200]],
    [201, [200, 1]],
    [450, [200, 200, 50]],
  ])('%i items in batches of 200 → %j', (n, sizes) => {
    const list = Array.from({ length: n }, (_, i) => i);
    const pieces = chunk(list, 200);
    expect(pieces.map((p) => p.length)).toEqual(sizes);
    expect(pieces.flat()).toEqual(list);
  });
});

describe('readAllPages', () => {
  const table = (n: number, cap = 3) => {
    const calls: [number, number][] = [];
    const page = async (from: number, to: number) => {
      calls.push([from, to]);
      const last = Math.min(to, from + cap - 1, n - 1);
      return { data: Array.from({ length: Math.max(0, last - from + 1) }, (_, i) => from + i), error: null };
    };
    return { calls, page };
  };

  it.each([
    [0, [[0, 2]]],
    [2, [[0, 2]]],
    [
      3,
      [
        [0, 2],
        [3, 5],
      ],
    ],
    [
      7,
      [
        [0, 2],
        [3, 5],
        [6, 8],
      ],
    ],
  ])('%i rows with pages of 3', async (n, ranges) => {
    const { calls, page } = table(n);
    const out = await readAllPages(page, 3);
    expect(out.data).toEqual(Array.from({ length: n }, (_, i) => i));
    expect(calls).toEqual(ranges);
  });

  it('stops at the first failing page and reports its failure', async () => {
    let n = 0;
    const out = await readAllPages(
      async () => (++n === 2 ? { data: null, error: { message: 'boom' } } : { data: [1, 2, 3], error: null }),
      3,
    );
    expect(out).toEqual({ data: null, error: { message: 'boom' } });
    expect(n).toBe(2);
  });
});
