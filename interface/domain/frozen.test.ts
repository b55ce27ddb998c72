import { describe, expect, it } from 'vitest';
import { freezeRecord, isFrozenRecord } from './frozen';

describe('isFrozenRecord', () => {
  it('answers as Object.isFrozen, and a record frozen after a no is then a yes', () => {
    const record = { id: 't-1', tags: [] as string[] };
    expect(isFrozenRecord(record)).toBe(false);
    Object.freeze(record);
    expect(isFrozenRecord(record)).toBe(true);
    expect(isFrozenRecord(freezeRecord({ id: 't-2' }))).toBe(true);
    expect(Object.isFrozen(freezeRecord({ id: 't-3' }))).toBe(true);
  });
});
