import { describe, expect, it } from 'vitest';
import { DIALOGS } from './registry';

describe('the dialog table', () => {
  it('closes only dialogs it knows when one opens', () => {
    const names = Object.keys(DIALOGS);
    for (const entry of Object.values(DIALOGS) as { closes?: readonly string[] }[])
      for (const closed of entry.closes ?? []) expect(names).toContain(closed);
  });
});
