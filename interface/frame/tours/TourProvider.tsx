'use client';
// Tour state for the journal's pages: which tour runs, which are seen, whether pages start theirs.
// It sits above the frame so a tour survives navigation and can open the trade forms.
import { usePathname, useRouter } from 'next/navigation';
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useUi } from '../UiProvider';
import { TourOverlay } from './TourOverlay';
import { normalizePath, tourById, type Tour } from './tourList';
import {
  DEFAULT_TOUR_STATE,
  markSeen,
  readTourState,
  withAuto,
  withoutSeen,
  writeTourState,
  type TourState,
} from './tourState';

export {
  tourList,
  tourById,
  tourTargetSelector,
  findTourTarget,
  type Tour,
  type TourStep,
  type TourId,
} from './tourList';
export { TourOverlay } from './TourOverlay';
export type { TourState } from './tourState';

export interface TourContextValue {
  ready: boolean;
  active: string | null;
  seen: ReadonlySet<string>;
  auto: boolean;
  setAuto(auto: boolean): void;
  start(id: string): void;
  autoStart(id: string): void;
  resetSeen(): void;
}

/** Delays of a tour's activation, in milliseconds. */
export const TOUR_TIMING = Object.freeze({
  autoStart: 900,
  afterNavigation: 600,
  withForm: 450,
  withoutForm: 150,
});

const TourContext = createContext<TourContextValue | null>(null);

export function useTour(): TourContextValue {
  const value = useContext(TourContext);
  if (!value) throw new Error('useTour outside TourProvider');
  return value;
}

/**
 * Asks for the page's tour 900 ms after the tour state is ready; it shows only the first time
 * and while automatic tips are on. Outside a provider (a page rendered on its own) it does nothing.
 */
export function useTourAutoStart(tourId: string, enabled = true): void {
  const tours = useContext(TourContext);
  const ready = tours?.ready ?? false;
  const autoStart = tours?.autoStart;
  useEffect(() => {
    if (!ready || !enabled || !autoStart) return;
    const timer = setTimeout(() => autoStart(tourId), TOUR_TIMING.autoStart);
    return () => clearTimeout(timer);
  }, [tourId, enabled, ready, autoStart]);
}

export function TourProvider({ children }: { children: ReactNode }) {
  const ui = useUi();
  const router = useRouter();
  const path = normalizePath(usePathname());

  const [state, setState] = useState<TourState>(DEFAULT_TOUR_STATE);
  const [ready, setReady] = useState(false);
  const [active, setActive] = useState<string | null>(null);
  // Each start gets a new overlay, even of the same tour.
  const [run, setRun] = useState(0);
  const [pending, setPending] = useState<string | null>(null);

  // Latest values for timers and callbacks that outlive a render.
  const stateRef = useRef(state);
  const live = useRef({ ready, active, pending, path, ui });
  live.current = { ready, active, pending, path, ui };
  const scheduled = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(() => {
    const stored = readTourState();
    stateRef.current = stored;
    setState(stored);
    setReady(true);
  }, []);

  const update = useCallback((change: (current: TourState) => TourState) => {
    const next = change(stateRef.current);
    if (next === stateRef.current) return;
    stateRef.current = next;
    setState(next);
    writeTourState(next);
  }, []);

  const cancelScheduled = useCallback(() => {
    if (scheduled.current !== null) clearTimeout(scheduled.current);
    scheduled.current = null;
  }, []);

  useEffect(() => cancelScheduled, [cancelScheduled]);

  const activate = useCallback((id: string) => {
    // The user left the page while the tour waited to show.
    const tour = tourById.get(id);
    if (tour && !tour.opens && tour.path !== live.current.path) return;
    live.current.active = id;
    setActive(id);
    setRun((n) => n + 1);
  }, []);

  const schedule = useCallback(
    (tour: Tour, delay: number) => {
      cancelScheduled();
      const openForm = () => {
        const { ui: now } = live.current;
        if (tour.opens === 'trade_form' && !now.dialogs.openTrade) now.openDialog('openTrade');
        if (tour.opens === 'past_trade' && !now.dialogs.logPast) now.openDialog('logPast');
        scheduled.current = setTimeout(
          () => {
            scheduled.current = null;
            activate(tour.id);
          },
          tour.opens ? TOUR_TIMING.withForm : TOUR_TIMING.withoutForm,
        );
      };
      if (delay > 0) scheduled.current = setTimeout(openForm, delay);
      else openForm();
    },
    [activate, cancelScheduled],
  );

  const start = useCallback(
    (id: string) => {
      const tour = tourById.get(id);
      if (!tour) return;
      live.current.active = null;
      setActive(null);
      const { ui: now, path: here } = live.current;
      const formOpen =
        (tour.opens === 'trade_form' && now.dialogs.openTrade !== undefined) ||
        (tour.opens === 'past_trade' && now.dialogs.logPast !== undefined);
      if (formOpen || here === tour.path) {
        live.current.pending = null;
        setPending(null);
        schedule(tour, 0);
        return;
      }
      cancelScheduled();
      live.current.pending = id;
      setPending(id);
      router.push(tour.path);
    },
    [router, schedule, cancelScheduled],
  );

  const autoStart = useCallback(
    (id: string) => {
      const { ready: isReady, active: running, pending: waiting } = live.current;
      // A tour already on its way (scheduled to show) is not replaced by a page's own tour either.
      const onItsWay = scheduled.current !== null;
      if (!isReady || !stateRef.current.auto || stateRef.current.seen.includes(id) || running || waiting || onItsWay)
        return;
      start(id);
    },
    [start],
  );

  // A pending tour runs once its page is reached.
  useEffect(() => {
    if (!pending) return;
    const tour = tourById.get(pending);
    if (!tour || tour.path !== path) return;
    live.current.pending = null;
    setPending(null);
    schedule(tour, TOUR_TIMING.afterNavigation);
  }, [pending, path, schedule]);

  // Leaving a page ends its tour; a tour over a trade form stays with the form.
  useEffect(() => {
    if (!active) return;
    const tour = tourById.get(active);
    if (tour && !tour.opens && tour.path !== path) {
      live.current.active = null;
      setActive(null);
    }
  }, [path, active]);

  const close = useCallback(
    (turnOff: boolean) => {
      live.current.active = null;
      setActive(null);
      if (turnOff) update((s) => withAuto(s, false));
    },
    [update],
  );

  const shown = useCallback((id: string) => update((s) => markSeen(s, id)), [update]);

  const value = useMemo<TourContextValue>(
    () => ({
      ready,
      active,
      seen: new Set(state.seen),
      auto: state.auto,
      setAuto: (auto: boolean) => update((s) => withAuto(s, auto)),
      start,
      autoStart,
      resetSeen: () => update(withoutSeen),
    }),
    [ready, active, state, update, start, autoStart],
  );

  const tour = active ? tourById.get(active) : undefined;

  return (
    <TourContext.Provider value={value}>
      {children}
      {tour && <TourOverlay key={run} tour={tour} onShown={() => shown(tour.id)} onClose={close} />}
    </TourContext.Provider>
  );
}
