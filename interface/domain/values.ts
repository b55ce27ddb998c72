// Guards for values that come from outside (files, backups, broker replies,
// forms): one definition of "a usable number" and "a JSON object" for all
// readers; and the freeze of the domain's constant lists.

/** A number that is not NaN or infinite. */
export function isFiniteNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

/** A plain JSON object: not null and not a list. */
export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** A constant list whose items and itself cannot be changed at run time. */
export function freezeList<T extends object>(items: T[]): readonly Readonly<T>[] {
  for (const item of items) Object.freeze(item);
  return Object.freeze(items);
}
