// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { useSyncExternalStore } from 'react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { Modal } from '../../kit/Modal';
import { UiProvider, useUi } from '../UiProvider';
import { TourProvider, useTour, useTourAutoStart } from './TourProvider';
import { tourById } from './tourList';

// A router whose path the test moves; components re-render on every move.
const nav = vi.hoisted(() => {
  const listeners = new Set<() => void>();
  const state = {
    path: '/',
    listeners,
    pushes: [] as string[],
    go(path: string) {
      state.path = path;
      listeners.forEach((l) => l());
    },
  };
  const router = { push: (path: string) => (state.pushes.push(path), state.go(path)) };
  return { state, router };
});

vi.mock('next/navigation', async () => {
  const { useSyncExternalStore } = await import('react');
  const subscribe = (listener: () => void) => {
    nav.state.listeners.add(listener);
    return () => void nav.state.listeners.delete(listener);
  };
  return {
    usePathname: () => useSyncExternalStore(subscribe, () => nav.state.path),
    useRouter: () => nav.router,
  };
});

// jsdom lays nothing out: every element gets a box unless it is marked hidden.
const realRect = HTMLElement.prototype.getBoundingClientRect;
beforeAll(() => {
  HTMLElement.prototype.getBoundingClientRect = function (this: HTMLElement) {
    const size = this.closest('[data-hidden]') ? 0 : 40;
    return {
      top: 100,
      left: 100,
      width: size * 4,
      height: size,
      right: 100 + size * 4,
      bottom: 100 + size,
      x: 100,
      y: 100,
      toJSON() {},
    } as DOMRect;
  };
});
afterAll(() => {
  HTMLElement.prototype.getBoundingClientRect = realRect;
});

// Slow on a busy machine; the delays under test run on the fake clock.
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  nav.state.path = '/';
  nav.state.pushes = [];
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const DASHBOARD_TARGETS = tourById.get('dashboard')!.steps.flatMap((s) => (s.target ? [s.target] : []));
const FORM_TARGETS = ['tf-order', 'tf-checklist', 'tf-shots', 'tf-risk', 'tf-guard'];

function Targets({ names }: { names: readonly string[] }) {
  return (
    <>
      {names.map((name) => (
        <div key={name} data-tour={name}>
          {name}
        </div>
      ))}
    </>
  );
}

/** The current page: asks for its tour like the real pages do and shows its targets. */
function Page({ targets }: { targets: Record<string, readonly string[]> }) {
  const path = usePath();
  const tourId =
    { '/': 'dashboard', '/trades/': 'trades', '/calendar/': 'calendar', '/settings/': 'settings' }[path] ?? 'none';
  useTourAutoStart(tourId);
  return <Targets names={targets[path] ?? []} />;
}

/** A stand-in open-trade form with the form tour's targets. */
function TradeForm({ onEscape }: { onEscape?: () => void }) {
  const ui = useUi();
  const open = ui.dialogs.openTrade !== undefined;
  useTourAutoStart('trade_form', open);
  if (!open) return null;
  return (
    <Modal onClose={onEscape ?? (() => ui.closeDialog('openTrade'))}>
      <Targets names={FORM_TARGETS} />
      <textarea id="trade-thesis" aria-label="Reason" />
    </Modal>
  );
}

let tours: ReturnType<typeof useTour>;
function Probe() {
  tours = useTour();
  return null;
}

function usePath(): string {
  return useSyncExternalStore(
    (listener) => {
      nav.state.listeners.add(listener);
      return () => void nav.state.listeners.delete(listener);
    },
    () => nav.state.path,
  );
}

function mount(targets: Record<string, readonly string[]> = { '/': DASHBOARD_TARGETS }, onEscape?: () => void) {
  return render(
    <UiProvider>
      <TourProvider>
        <Page targets={targets} />
        <TradeForm onEscape={onEscape} />
        <Probe />
      </TourProvider>
    </UiProvider>,
  );
}

const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));
const eyebrow = () => document.querySelector('[data-tour-overlay] .eyebrow')?.textContent ?? null;
const stored = () => JSON.parse(localStorage.getItem('fh_tours') ?? 'null');
const key = (k: string) => act(() => void fireEvent.keyDown(document.activeElement ?? document.body, { key: k }));

describe('automatic start', () => {
  it('shows a page’s tour about a second after the first visit, marks it seen and not again after a reload', () => {
    const first = mount();
    advance(1049);
    expect(eyebrow()).toBeNull();
    advance(1);
    expect(eyebrow()).toBe('Dashboard & the basics · 1/14');
    expect(screen.getByRole('heading', { name: 'Welcome to your journal' })).toBeTruthy();
    expect(stored()).toEqual({ seen: ['dashboard'], auto: true });
    first.unmount();

    mount();
    advance(5000);
    expect(eyebrow()).toBeNull();
  });

  it('drops the steps whose target is missing, numbering the rest', () => {
    mount({ '/': DASHBOARD_TARGETS.filter((t) => t !== 'widget-consistency') });
    advance(1050);
    expect(eyebrow()).toBe('Dashboard & the basics · 1/13');
  });

  it('closes at once without marking seen when no step has a target on screen', () => {
    mount({ '/': [] });
    act(() => nav.state.go('/calendar/'));
    advance(2000);
    expect(eyebrow()).toBeNull();
    expect(tours.active).toBeNull();
    expect(localStorage.getItem('fh_tours')).toBeNull();
  });

  it('counts a stored state without a seen list as malformed: tips are on again', () => {
    localStorage.setItem('fh_tours', '{"auto":false}');
    mount();
    advance(1050);
    expect(eyebrow()).toBe('Dashboard & the basics · 1/14');
  });

  it('starts nothing while tips are off, but a tour can still be started by hand', () => {
    localStorage.setItem('fh_tours', '{"seen":[],"auto":false}');
    mount({ '/': DASHBOARD_TARGETS, '/trades/': ['trades-filters', 'trades-list'] });
    advance(3000);
    expect(eyebrow()).toBeNull();
    act(() => tours.start('trades'));
    expect(nav.state.pushes).toEqual(['/trades/']);
    advance(749);
    expect(eyebrow()).toBeNull();
    advance(1);
    expect(eyebrow()).toBe('Trades page · 1/2');
  });
});

describe('the card and its keys', () => {
  it('moves with the arrows and Enter, never before the first step, and closes after the last', () => {
    mount();
    advance(1050);
    key('ArrowLeft');
    expect(eyebrow()).toBe('Dashboard & the basics · 1/14');
    key('ArrowRight');
    expect(eyebrow()).toBe('Dashboard & the basics · 2/14');
    expect(screen.getByRole('dialog', { name: 'Your accounts' })).toBeTruthy();
    key('Enter');
    expect(eyebrow()).toBe('Dashboard & the basics · 3/14');
    key('ArrowLeft');
    expect(eyebrow()).toBe('Dashboard & the basics · 2/14');
    for (let i = 0; i < 12; i++) key('ArrowRight');
    expect(eyebrow()).toBe('Dashboard & the basics · 14/14');
    expect(document.activeElement?.textContent).toBe('Done');
    key('Enter');
    expect(eyebrow()).toBeNull();
    expect(stored()).toEqual({ seen: ['dashboard'], auto: true });
  });

  it('keeps other keys flowing and Tab inside the card', () => {
    mount();
    advance(1050);
    const seen: string[] = [];
    const listener = (e: KeyboardEvent) => seen.push(e.key);
    window.addEventListener('keydown', listener);
    key('ArrowRight');
    key('a');
    window.removeEventListener('keydown', listener);
    expect(seen).toEqual(['a']);
    const overlay = document.querySelector('[data-tour-overlay]')!;
    for (let i = 0; i < 6; i++) {
      key('Tab');
      expect(overlay.contains(document.activeElement)).toBe(true);
    }
  });

  it('Enter presses the focused button of the card, and the primary one otherwise', () => {
    mount();
    advance(1050);
    key('ArrowRight');
    (screen.getByRole('button', { name: 'Back' }) as HTMLButtonElement).focus();
    key('Enter');
    expect(eyebrow()).toBe('Dashboard & the basics · 1/14');
    key('Enter');
    expect(eyebrow()).toBe('Dashboard & the basics · 2/14');
    (screen.getByRole('button', { name: 'Turn off tips' }) as HTMLButtonElement).focus();
    key('Enter');
    expect(eyebrow()).toBeNull();
    expect(stored()).toEqual({ seen: ['dashboard'], auto: false });
  });

  it('"Turn off tips" closes the tour and stores auto off; later pages start nothing', () => {
    mount({ '/': DASHBOARD_TARGETS, '/trades/': ['trades-filters'] });
    advance(1050);
    fireEvent.click(screen.getByRole('button', { name: 'Turn off tips' }));
    expect(eyebrow()).toBeNull();
    expect(stored()).toEqual({ seen: ['dashboard'], auto: false });
    act(() => nav.state.go('/trades/'));
    advance(3000);
    expect(eyebrow()).toBeNull();
  });

  it('Skip and the close button end the tour without turning tips off', () => {
    mount();
    advance(1050);
    fireEvent.click(screen.getByRole('button', { name: 'Close tutorial' }));
    expect(eyebrow()).toBeNull();
    act(() => tours.start('dashboard'));
    advance(150);
    fireEvent.click(screen.getByRole('button', { name: 'Skip' }));
    expect(eyebrow()).toBeNull();
    expect(stored()).toEqual({ seen: ['dashboard'], auto: true });
  });

  it('takes Escape before an open dialog: the tour closes, the form stays', () => {
    const escapes = vi.fn();
    mount({ '/': [] }, escapes);
    act(() => tours.start('trade_form'));
    advance(450);
    expect(eyebrow()).toBe('The trade form · 1/6');
    key('Escape');
    expect(eyebrow()).toBeNull();
    expect(escapes).not.toHaveBeenCalled();
    expect(screen.getByLabelText('Reason')).toBeTruthy();
    key('Escape');
    expect(escapes).toHaveBeenCalledTimes(1);
  });
});

describe('routes and forms', () => {
  it('runs the trade-form tour from another page: to "/", the form 600 ms later, the first step 450 ms after that', () => {
    nav.state.path = '/settings/';
    localStorage.setItem('fh_tours', '{"seen":["settings"],"auto":true}');
    mount({ '/': DASHBOARD_TARGETS });
    act(() => tours.start('trade_form'));
    expect(nav.state.pushes).toEqual(['/']);
    advance(599);
    expect(screen.queryByLabelText('Reason')).toBeNull();
    advance(1);
    expect(screen.getByLabelText('Reason')).toBeTruthy();
    advance(449);
    expect(eyebrow()).toBeNull();
    advance(1);
    expect(eyebrow()).toBe('The trade form · 1/6');
    // The dashboard asked for its own tour on arrival, but one was pending: it waits.
    advance(3000);
    expect(eyebrow()).toBe('The trade form · 1/6');
  });

  it('ends a page’s tour on navigation, but not a tour over a form', () => {
    mount({ '/': DASHBOARD_TARGETS, '/calendar/': ['calendar-stats', 'calendar-month'] });
    act(() => nav.state.go('/calendar/'));
    advance(1050);
    expect(eyebrow()).toBe('Calendar · 1/2');
    act(() => nav.state.go('/trades/'));
    expect(eyebrow()).toBeNull();

    act(() => tours.start('trade_form'));
    advance(600 + 450);
    expect(eyebrow()).toBe('The trade form · 1/6');
    act(() => nav.state.go('/library/'));
    expect(eyebrow()).toBe('The trade form · 1/6');
  });

  it('resetSeen forgets the tours and keeps auto; setAuto writes only changes', () => {
    localStorage.setItem('fh_tours', '{"seen":["dashboard","trades"],"auto":false}');
    mount({ '/': [] });
    act(() => tours.resetSeen());
    expect(stored()).toEqual({ seen: [], auto: false });
    const writes = vi.spyOn(Storage.prototype, 'setItem');
    act(() => tours.setAuto(false));
    expect(writes).not.toHaveBeenCalled();
    act(() => tours.setAuto(true));
    expect(writes).toHaveBeenCalledTimes(1);
    writes.mockRestore();
    expect(tours.auto).toBe(true);
    expect([...tours.seen]).toEqual([]);
  });

  it('keeps working in memory when storage refuses writes', () => {
    const writes = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    mount();
    advance(1050);
    expect(eyebrow()).toBe('Dashboard & the basics · 1/14');
    expect([...tours.seen]).toEqual(['dashboard']);
    writes.mockRestore();
  });
});

it('useTour outside the provider fails with its own message', () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  expect(() => renderHook(() => useTour())).toThrow('useTour outside TourProvider');
  vi.mocked(console.error).mockRestore();
});
