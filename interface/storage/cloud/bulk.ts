// Reads and writes of many rows: the service returns at most one page of rows
// per read and takes bulk writes in batches, so both are split here.
import type { CloudFailure } from './errors';

/** Rows the service returns at most for one read. */
export const PAGE_SIZE = 1000;
/** Rows sent in one bulk write. */
export const BATCH_SIZE = 200;

/** The list cut into consecutive pieces of at most `size` items, in order. */
export function chunk<T>(list: readonly T[], size: number): T[][] {
  if (!(size >= 1)) throw new RangeError('chunk size must be at least 1');
  const out: T[][] = [];
  for (let i = 0; i < list.length; i += size) out.push(list.slice(i, i + size));
  return out;
}

export type PageOutcome<T> = { data: T[] | null; error: CloudFailure | null };

/**
 * Every row of a read, page after page, until a page comes back short. The read
 * must have a total order, or rows could move between pages.
 */
export async function readAllPages<T>(
  page: (from: number, to: number) => PromiseLike<PageOutcome<T>>,
  pageSize: number = PAGE_SIZE,
): Promise<{ data: T[]; error: null } | { data: null; error: CloudFailure }> {
  const rows: T[] = [];
  for (let from = 0; ; from += pageSize) {
    const { data, error } = await page(from, from + pageSize - 1);
    if (error) return { data: null, error };
    const got = data ?? [];
    rows.push(...got);
    if (got.length < pageSize) return { data: rows, error: null };
  }
}
