// Small readers shared by the rules modules; not part of the domain's public surface.

/** Epoch milliseconds of an instant given as a Date, ISO text or epoch number; NaN when unreadable. */
export function instantMs(value: unknown): number {
  if (value instanceof Date) return value.getTime();
  if (typeof value === 'number') return Number.isFinite(value) ? value : NaN;
  if (typeof value === 'string' && value.trim() !== '') return Date.parse(value);
  return NaN;
}

export { isFiniteNumber } from './values';
