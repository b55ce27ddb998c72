/**
 * Runs `run` once the next frame has been painted, so that the frame shows what was just
 * typed before any work derived from it starts. Returns the cancel: a newer key press drops
 * the stale work before it begins.
 */
export function afterPaint(run: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  // The frame's callbacks run before its paint; a task queued from them runs after it.
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(run, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    if (timer !== undefined) clearTimeout(timer);
  };
}
