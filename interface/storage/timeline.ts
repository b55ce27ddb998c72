/** A named point on the page's timeline, for measuring how long the journal takes to load and show. */
export function markTime(name: string): void {
  globalThis.performance?.mark?.(name);
}
