'use client';
// The running tour: a spotlight on the step's element and a card with the step, above everything.
import { useEffect, useId, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useFocusTrap } from '../../kit/focusTrap';
import { classNames } from '../../kit/format';
import { Icon } from '../../kit/Icon';
import { clipSpotlight, placeCard, type Box, type Size } from './placement';
import { findTourTarget, type Tour, type TourStep } from './tourList';

export interface TourOverlayProps {
  tour: Tour;
  onShown: () => void;
  onClose: (turnOff: boolean) => void;
}

// The tour takes its keys before anything else on the page: one window listener in the capture
// phase, installed when this module loads, so it runs ahead of every listener a dialog, the drawer
// or a field adds later. It hands keys to the overlay on screen, if any.
let keyHandler: ((event: KeyboardEvent) => boolean) | null = null;
if (typeof window !== 'undefined') {
  window.addEventListener(
    'keydown',
    (event) => {
      if (keyHandler?.(event)) {
        event.preventDefault();
        event.stopImmediatePropagation();
      }
    },
    true,
  );
}

const INITIAL_CARD: Size = { width: 340, height: 190 };

function windowSize(): Size {
  return { width: window.innerWidth, height: window.innerHeight };
}

function sameBox(a: Box | null, b: Box | null): boolean {
  if (a === b) return true;
  if (!a || !b) return false;
  return a.top === b.top && a.left === b.left && a.width === b.width && a.height === b.height;
}

function measure(target: string | undefined, height: number): Box | null {
  if (!target) return null;
  const element = findTourTarget(target);
  if (!element) return null;
  const { top, left, width, height: h } = element.getBoundingClientRect();
  return clipSpotlight({ top, left, width, height: h }, height);
}

export function TourOverlay({ tour, onShown, onClose }: TourOverlayProps) {
  // Steps whose target is missing when the overlay comes up are skipped for this run; looked up
  // once the page's latest changes are on screen, so a form opened just now counts.
  const [steps, setSteps] = useState<readonly TourStep[] | null>(null);
  useLayoutEffect(() => {
    setSteps(tour.steps.filter((s) => !s.target || findTourTarget(s.target) !== null));
  }, [tour]);
  const [index, setIndex] = useState(0);
  const [spot, setSpot] = useState<Box | null>(null);
  const [win, setWin] = useState<Size>(() =>
    typeof window === 'undefined' ? { width: 1280, height: 800 } : windowSize(),
  );
  const [cardSize, setCardSize] = useState<Size>(INITIAL_CARD);
  const card = useRef<HTMLDivElement>(null);
  const primary = useRef<HTMLButtonElement>(null);
  const titleId = useId();
  const callbacks = useRef({ onShown, onClose });
  callbacks.current = { onShown, onClose };

  const last = (steps?.length ?? 0) - 1;
  const current = steps?.[Math.min(index, last)];

  const actions = useRef({ next: () => {}, back: () => {}, close: (_turnOff: boolean) => {} });
  actions.current = {
    next: () => (index >= last ? callbacks.current.onClose(false) : setIndex(index + 1)),
    back: () => setIndex((i) => Math.max(0, i - 1)),
    close: (turnOff: boolean) => callbacks.current.onClose(turnOff),
  };

  useEffect(() => {
    if (!steps) return;
    if (steps.length === 0) callbacks.current.onClose(false);
    else callbacks.current.onShown();
  }, [steps]);

  // The card holds keyboard focus above any dialog or drawer; focus goes back where it was when the tour ends.
  useFocusTrap(card, { active: steps !== null && steps.length > 0, above: true });

  // Keys while the card is up.
  useEffect(() => {
    if (!steps || steps.length === 0) return;
    const handler = (event: KeyboardEvent): boolean => {
      switch (event.key) {
        case 'Enter': {
          // Enter on another of the card's buttons (Skip, Back, Turn off tips) presses that button.
          const focused = document.activeElement;
          if (focused instanceof HTMLButtonElement && focused !== primary.current && card.current?.contains(focused))
            focused.click();
          else actions.current.next();
          return true;
        }
        case 'ArrowRight':
          actions.current.next();
          return true;
        case 'ArrowLeft':
          actions.current.back();
          return true;
        case 'Escape':
          actions.current.close(false);
          return true;
        default:
          return false;
      }
    };
    keyHandler = handler;
    return () => {
      if (keyHandler === handler) keyHandler = null;
    };
  }, [steps]);

  // Follow the step's element: now, shortly after (scrolling, dialogs opening), every 500 ms, on resize and scroll.
  useEffect(() => {
    if (!current) return;
    const target = current.target;
    if (target) {
      const element = findTourTarget(target);
      element?.scrollIntoView?.({ block: 'center', inline: 'nearest', behavior: 'smooth' });
    }
    const update = () => {
      const size = windowSize();
      setWin((prev) => (prev.width === size.width && prev.height === size.height ? prev : size));
      const next = measure(target, size.height);
      setSpot((prev) => (sameBox(prev, next) ? prev : next));
    };
    update();
    const timers = [setTimeout(update, 250), setTimeout(update, 600)];
    const every = setInterval(update, 500);
    window.addEventListener('resize', update);
    window.addEventListener('scroll', update, true);
    return () => {
      timers.forEach(clearTimeout);
      clearInterval(every);
      window.removeEventListener('resize', update);
      window.removeEventListener('scroll', update, true);
    };
  }, [current]);

  useLayoutEffect(() => {
    const element = card.current;
    if (!element || element.offsetWidth === 0 || element.offsetHeight === 0) return;
    const size = { width: element.offsetWidth, height: element.offsetHeight };
    setCardSize((prev) => (prev.width === size.width && prev.height === size.height ? prev : size));
  }, [index, spot, win]);

  useEffect(() => {
    primary.current?.focus({ preventScroll: true });
  }, [index, steps]);

  if (!steps || !current || typeof document === 'undefined') return null;
  const position = placeCard(spot, cardSize, win);

  return createPortal(
    <div
      data-tour-overlay=""
      aria-live="polite"
      className="fixed inset-0 z-[95]"
      style={{ background: spot ? 'transparent' : 'rgba(4,4,6,0.75)' }}
    >
      {spot && (
        <div
          aria-hidden="true"
          data-tour-spotlight=""
          className="absolute pointer-events-none rounded-[3px]"
          style={{
            top: spot.top - 6,
            left: spot.left - 6,
            width: spot.width + 12,
            height: spot.height + 12,
            boxShadow: '0 0 0 9999px rgba(4,4,6,0.75), 0 0 0 2px #fcee0a, 0 0 24px rgba(252,238,10,0.45)',
            transition: 'all 300ms ease-out',
          }}
        />
      )}
      <div
        ref={card}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="absolute cut-sm shadow-modal ring-1 ring-inset ring-primary/40 animate-pop p-4 flex flex-col gap-3"
        style={{
          top: position.top,
          left: position.left,
          width: 340,
          maxWidth: 'calc(100vw - 24px)',
          background: 'linear-gradient(180deg, #15151c, #0c0c11)',
          transition: 'top 300ms ease-out, left 300ms ease-out',
        }}
      >
        <div className="flex items-center justify-between gap-2">
          <span className="eyebrow text-primary">
            {tour.name} · {Math.min(index, last) + 1}/{steps.length}
          </span>
          <button
            type="button"
            aria-label="Close tutorial"
            className="text-on-surface-variant hover:text-primary"
            onClick={() => actions.current.close(false)}
          >
            <Icon name="close" size={18} />
          </button>
        </div>
        <h2 id={titleId} className="font-display text-[17px] font-bold uppercase leading-tight">
          {current.title}
        </h2>
        <p className="font-body-dense text-body-dense text-on-surface-variant">{current.body}</p>
        <div className="flex gap-1" aria-hidden="true">
          {steps.map((s, i) => (
            <span key={i} className={classNames('h-1 flex-1', i <= index ? 'bg-primary' : 'bg-white/10')} />
          ))}
        </div>
        <div className="flex items-center justify-between gap-2">
          <button
            type="button"
            className="font-label-micro text-label-micro uppercase text-outline hover:text-primary"
            onClick={() => actions.current.close(true)}
          >
            Turn off tips
          </button>
          <div className="flex items-center gap-2">
            <button type="button" className="btn-ghost h-8 px-2.5" onClick={() => actions.current.close(false)}>
              Skip
            </button>
            {index > 0 && (
              <button
                type="button"
                aria-label="Back"
                className="btn-ghost h-8 px-2"
                onClick={() => actions.current.back()}
              >
                <Icon name="arrow_back" size={16} />
              </button>
            )}
            <button ref={primary} type="button" className="btn-primary h-8" onClick={() => actions.current.next()}>
              {index >= last ? (
                'Done'
              ) : (
                <>
                  Next
                  <Icon name="arrow_forward" size={16} />
                </>
              )}
            </button>
          </div>
        </div>
      </div>
    </div>,
    document.body,
  );
}
