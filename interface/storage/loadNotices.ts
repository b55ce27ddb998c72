// What a start of the local journal has to tell the user once the journal is
// on screen, such as a daily backup that could not be made. The frame listens;
// a notice that came before anyone listened goes to the first listener.

type LoadNoticeListener = (message: string) => void;

const listeners = new Set<LoadNoticeListener>();
const unheard: string[] = [];

/** Calls back with the text of each notice; returns the unsubscribe. */
export function watchLoadNotices(listener: LoadNoticeListener): () => void {
  listeners.add(listener);
  for (const message of unheard.splice(0)) listener(message);
  return () => void listeners.delete(listener);
}

export function announceLoadNotice(message: string): void {
  if (listeners.size === 0) unheard.push(message);
  for (const listener of listeners) listener(message);
}
