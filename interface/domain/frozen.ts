// Whether a record is frozen, remembered. The desktop's engine answers
// `Object.isFrozen` for a record of some forty fields by looking at each one,
// about 2 µs: 100 ms over 50,000 trades, asked again at every save and every new
// list. A frozen record stays frozen, so a yes is kept; a no is asked again.
const frozenRecords = new WeakSet<object>();

export function isFrozenRecord(value: object): boolean {
  if (frozenRecords.has(value)) return true;
  if (!Object.isFrozen(value)) return false;
  frozenRecords.add(value);
  return true;
}

/** Freezes a record and remembers it frozen. */
export function freezeRecord<T extends object>(value: T): T {
  Object.freeze(value);
  frozenRecords.add(value);
  return value;
}
