'use client';
import Link from 'next/link';
import { usePathname } from 'next/navigation';
import { currentAndNextSession, displayTz, tzLabel } from '../domain';
import { useData } from '../storage/DataProvider';
import { classNames, formatTime } from '../kit/format';
import { formatCountdown, isNavActive, NAV_ITEMS, sessionLabel, type NavItem } from './frameModel';
import { Clock } from './Clock';
import { useTicking } from '../kit/hooks';
import { Icon } from '../kit/Icon';
import { useUiActions } from './UiProvider';

/** The product's mark and name; also heads the login card. */
export function BrandMark() {
  return (
    <div className="h-14 flex items-center gap-3 px-4 border-b border-primary/15">
      <div className="w-9 h-9 shrink-0 bg-primary cut-sm flex items-center justify-center">
        <svg width="24" height="24" viewBox="0 0 24 24" aria-hidden="true">
          <polyline
            points="3,17 8,11 12,15 20,5"
            fill="none"
            stroke="#060608"
            strokeWidth="2.6"
            strokeLinecap="square"
            strokeLinejoin="miter"
          />
          <rect x="18.5" y="3.5" width="3" height="3" fill="#ff003c" />
        </svg>
      </div>
      <div className="min-w-0">
        <div className="font-display text-[14.5px] font-bold uppercase tracking-[0.04em] leading-tight">
          <span className="text-on-surface">Quil</span>
          <span className="text-primary glow-y">lary</span>
        </div>
        <div className="font-label-micro text-label-micro uppercase tracking-[0.25em] text-tertiary-container">
          by Tessaly Studio
        </div>
      </div>
    </div>
  );
}

const ROW =
  'group h-10 w-full cut-sm flex items-center gap-3 px-3 font-display text-[14px] font-semibold uppercase tracking-[0.08em] transition-all focus-visible:outline focus-visible:outline-2 focus-visible:outline-primary';

function NavRow({ item, active, onCalculator }: { item: NavItem; active: boolean; onCalculator: () => void }) {
  const content = (
    <>
      <Icon name={item.icon} size={18} fill={active} />
      <span className="flex-1 text-left">{item.label}</span>
      <span
        className={classNames(
          'font-label-micro text-label-micro',
          active ? 'text-[#060608]/60' : 'text-outline-variant group-hover:text-primary/60',
        )}
      >
        {item.code}
      </span>
    </>
  );
  const look = active
    ? 'bg-primary text-[#060608] shadow-glow-y'
    : 'text-on-surface-variant hover:text-primary hover:bg-primary/[.07] hover:translate-x-[2px]';
  if (item.href === null) {
    return (
      <button type="button" className={classNames(ROW, look)} onClick={onCalculator}>
        {content}
      </button>
    );
  }
  return (
    <Link href={item.href} className={classNames(ROW, look)} aria-current={active ? 'page' : undefined}>
      {content}
    </Link>
  );
}

type Sessions = ReturnType<typeof currentAndNextSession>;

/** The same session running and the same one next (their shown times included). */
function sameSessions(a: Sessions, b: Sessions): boolean {
  const key = ({ current, next }: Sessions) =>
    [
      current?.name,
      current?.start,
      current?.end,
      current?.endsAt.getTime(),
      next?.name,
      next?.start,
      next?.end,
      next?.startsAt.getTime(),
    ].join('|');
  return key(a) === key(b);
}

/** Which trading session runs now, or which comes next, ticking every second. */
export function SessionStatePanel() {
  const { data } = useData();
  const zone = displayTz;
  const windows = data.settings.session_windows;
  // The panel draws again when a session starts or ends; its countdown and clock tick alone.
  const { current, next } = useTicking((now) => currentAndNextSession(now, windows, zone), [windows, zone], {
    interval: 1000,
    same: sameSessions,
    group: 'session',
  });
  return (
    <div className="panel [--notch:10px] p-3 flex flex-col gap-2" data-testid="session-state">
      <div className="flex items-center justify-between">
        <span className="eyebrow">Session State</span>
        {current ? (
          <span className="flex items-center gap-1.5 font-label-micro text-label-micro text-secondary">
            <span className="w-1.5 h-1.5 rounded-full bg-secondary animate-pulse" aria-hidden="true" />
            ACTIVE
          </span>
        ) : (
          <span className="font-label-micro text-label-micro text-outline">OFF-SESSION</span>
        )}
      </div>
      <div className="font-label-data text-label-data">
        {current ? (
          <span className="text-secondary">
            {sessionLabel(current.name)} {[current.start, current.end].join(' - ')}
          </span>
        ) : next ? (
          <span className="text-on-surface-variant">
            Next: {sessionLabel(next.name)} {[next.start, next.end].join(' - ')}
          </span>
        ) : (
          <span className="text-outline">No session windows enabled</span>
        )}
      </div>
      <div className="flex items-center justify-between gap-2 pt-2 border-t border-white/10 font-label-micro text-label-micro text-outline">
        <span className="flex items-center gap-1">
          <Icon name="schedule" size={14} />
          {current ? (
            <Clock
              group="session"
              format={(now) => `ends in ${formatCountdown(current.endsAt.getTime() - now.getTime())}`}
            />
          ) : next ? (
            <Clock
              group="session"
              format={(now) => `opens in ${formatCountdown(next.startsAt.getTime() - now.getTime())}`}
            />
          ) : (
            tzLabel(zone)
          )}
        </span>
        <Clock
          group="session"
          className="text-on-surface"
          title={zone}
          data-testid="session-clock"
          format={(time) => formatTime(time, zone, true)}
        />
      </div>
    </div>
  );
}

export function Sidebar() {
  const pathname = usePathname();
  const { openDialog } = useUiActions();
  return (
    <aside className="fixed left-0 top-0 h-screen w-[220px] z-50 flex flex-col justify-between border-r border-primary/15 bg-gradient-to-b from-[rgba(12,12,16,0.97)] to-[rgba(6,6,8,0.97)] backdrop-blur">
      <div>
        <BrandMark />
        <div className="px-3 pt-4">
          <div className="flex items-center gap-2 mb-2 px-1">
            <span className="eyebrow">Navigation</span>
            <span className="flex-1 h-px bg-gradient-to-r from-primary/30 to-transparent" aria-hidden="true" />
          </div>
          <nav data-tour="nav" aria-label="Main" className="flex flex-col gap-[3px]">
            {NAV_ITEMS.map((item) => (
              <NavRow
                key={item.code}
                item={item}
                active={isNavActive(item.href, pathname)}
                onCalculator={() => openDialog('calculator')}
              />
            ))}
          </nav>
        </div>
      </div>
      <div className="p-3">
        <SessionStatePanel />
      </div>
    </aside>
  );
}
