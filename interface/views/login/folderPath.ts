// A folder path laid out on a narrow card: it may break after a separator, never inside a name.

/** The path cut after each separator ("/" or "\"), the separators kept: the places a line may end. */
export function pathBreakParts(path: string): string[] {
  return path.match(/[^/\\]*[/\\]+|[^/\\]+$/g) ?? [];
}
