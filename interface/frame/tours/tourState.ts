// Which tours were seen and whether pages start theirs by themselves; per device, in browser storage.

export const TOURS_KEY = 'fh_tours';

export interface TourState {
  /** Tour ids in the order they were first shown. */
  seen: readonly string[];
  auto: boolean;
}

export const DEFAULT_TOUR_STATE: TourState = Object.freeze({
  seen: Object.freeze([]) as readonly string[],
  auto: true,
});

/** The stored text as state; anything without a `seen` list (missing, unreadable, wrong shape) is the default. */
export function parseTourState(text: string | null | undefined): TourState {
  if (typeof text !== 'string') return DEFAULT_TOUR_STATE;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return DEFAULT_TOUR_STATE;
  }
  if (!value || typeof value !== 'object' || Array.isArray(value)) return DEFAULT_TOUR_STATE;
  const { seen, auto } = value as { seen?: unknown; auto?: unknown };
  if (!Array.isArray(seen)) return DEFAULT_TOUR_STATE;
  const ids: string[] = [];
  for (const id of seen) if (typeof id === 'string' && !ids.includes(id)) ids.push(id);
  return { seen: ids, auto: auto !== false };
}

export function readTourState(storage: Pick<Storage, 'getItem'> | undefined = safeStorage()): TourState {
  try {
    return parseTourState(storage?.getItem(TOURS_KEY));
  } catch {
    return DEFAULT_TOUR_STATE;
  }
}

/** Writes the whole state; a storage that refuses is ignored (the state then lives in memory only). */
export function writeTourState(state: TourState, storage: Pick<Storage, 'setItem'> | undefined = safeStorage()): void {
  try {
    storage?.setItem(TOURS_KEY, JSON.stringify({ seen: state.seen, auto: state.auto }));
  } catch {
    // Ignored on purpose.
  }
}

function safeStorage(): Storage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}

// Each change returns the same object when nothing changes, so the caller writes nothing then.

export function markSeen(state: TourState, id: string): TourState {
  return state.seen.includes(id) ? state : { ...state, seen: [...state.seen, id] };
}

export function withAuto(state: TourState, auto: boolean): TourState {
  return state.auto === auto ? state : { ...state, auto };
}

export function withoutSeen(state: TourState): TourState {
  return state.seen.length === 0 ? state : { ...state, seen: [] };
}
