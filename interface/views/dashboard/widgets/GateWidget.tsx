'use client';
import Link from 'next/link';
import { rulesSummary, stopReasonText, tzLabel, type Account, type AccountStatus, type Breach } from '@/domain';
import { Icon, type IconName } from '@/kit';
import { currencySymbol, formatDayLabel, formatElapsed, formatMoney, formatTime } from '@/kit/format';
import { Clock } from '@/frame/Clock';

/** Time left to the end of the trading day, on the one-second clock; stops at 00:00:00. */
export function ResetCountdown({ end, acc }: { end: Date; acc: Pick<Account, 'day_reset_time' | 'day_reset_tz'> }) {
  return (
    <span data-testid="reset-countdown">
      <Clock as="b" className="text-on-surface" format={(now) => formatElapsed(now, end)} />{' '}
      <span className="text-outline">
        ({acc.day_reset_time} {acc.day_reset_tz} · {formatTime(end)} {tzLabel()})
      </span>
    </span>
  );
}

function RedFrame({ hazard, children }: { hazard: number; children: React.ReactNode }) {
  return (
    <div className="panel panel-red relative overflow-hidden p-space-lg">
      <div className="hazard absolute inset-0 pointer-events-none" style={{ opacity: hazard }} aria-hidden="true" />
      <div
        className="absolute inset-0 pointer-events-none bg-[radial-gradient(ellipse_at_top_left,rgba(255,0,60,.25),transparent_60%)]"
        aria-hidden="true"
      />
      <div className="relative flex flex-wrap items-start justify-between gap-space-lg">{children}</div>
    </div>
  );
}

function RedTitle({ icon, title }: { icon: IconName; title: string }) {
  return (
    <div className="flex items-center gap-space-md">
      <div className="cut-sm shadow-glow-r bg-tertiary-container/20 w-14 h-14 flex items-center justify-center shrink-0">
        <Icon name={icon} size={32} fill className="text-tertiary-container" />
      </div>
      <h2 className="font-display text-[52px] leading-none font-bold uppercase text-tertiary-container animate-glitch">
        {title}
      </h2>
    </div>
  );
}

function RedChip({ children }: { children: React.ReactNode }) {
  return (
    <span className="chip inline-flex items-center gap-1 px-space-sm py-[3px] font-bold uppercase tracking-wider bg-tertiary-container/15 text-tertiary shadow-[inset_0_0_0_1px_rgba(255,0,60,.5)]">
      <Icon name="gpp_bad" size={14} />
      {children}
    </span>
  );
}

export function BlownPanel({ breach, acc }: { breach: Breach; acc: Account }) {
  const money = (v: number) => formatMoney(v, { prefix: currencySymbol(acc) });
  const line =
    breach.kind === 'max_loss'
      ? `the ${money(breach.line)} drawdown floor`
      : `the ${money(breach.line)} daily loss line`;
  return (
    <RedFrame hazard={0.7}>
      <div className="flex flex-col gap-space-md min-w-0">
        <RedTitle icon="dangerous" title="Account blown" />
        <div className="flex flex-wrap items-center gap-space-md font-label-data text-label-data">
          <RedChip>{breach.kind === 'max_loss' ? 'Max loss hit' : 'Daily loss limit hit'}</RedChip>
          <span className="text-on-surface-variant">
            {breach.at
              ? `on ${formatDayLabel(breach.day)} · ${formatTime(breach.at)}`
              : 'right now, from open positions'}
          </span>
        </div>
        <p className="font-body-dense text-body-dense text-on-surface">
          {breach.overBy > 0
            ? `Equity ${money(breach.equity)} went ${money(breach.overBy)} past ${line}.`
            : `Equity ${money(breach.equity)} went to ${line}.`}
        </p>
      </div>
      <div className="flex flex-col gap-space-md max-w-sm">
        <p className="font-body-dense text-body-dense text-on-surface-variant">
          Stop trading this account. Quillary works this out from your logged trades; your firm&apos;s dashboard has the
          final word.
        </p>
        <div className="flex flex-wrap gap-space-sm">
          {breach.tradeId && (
            <Link href={`/trades/?id=${encodeURIComponent(breach.tradeId)}`} className="btn-ghost">
              <Icon name="search" size={16} />
              See the trade
            </Link>
          )}
          <Link href="/settings/#accounts" className="btn-ghost">
            <Icon name="inventory_2" size={16} />
            Archive or reset
          </Link>
        </div>
      </div>
    </RedFrame>
  );
}

function DonePanel({ m, acc }: { m: AccountStatus; acc: Account }) {
  const { gate } = m;
  return (
    <RedFrame hazard={0.6}>
      <div className="flex flex-col gap-space-md min-w-0">
        <RedTitle icon="block" title="Done for today" />
        <div className="flex flex-wrap gap-space-sm">
          {gate.reasons.map((reason) => (
            <RedChip key={reason}>{stopReasonText(reason, acc)}</RedChip>
          ))}
        </div>
      </div>
      <div className="flex flex-col gap-space-sm font-label-data text-label-data text-on-surface-variant">
        <div>
          Trades today{' '}
          <b className="text-tertiary-container glow-r">
            {gate.tradesToday} / {gate.maxTrades}
          </b>{' '}
          · W {gate.winsToday} · L {gate.lossesToday}
        </div>
        <div>
          Trading day resets in <ResetCountdown end={m.bounds.end} acc={acc} />
        </div>
        <div>Close the platform. Logging past trades is still allowed.</div>
      </div>
    </RedFrame>
  );
}

function GateOpen({ m, acc }: { m: AccountStatus; acc: Account }) {
  const { gate } = m;
  const open = gate.slotsLeft > 0;
  return (
    <div className="panel p-space-md flex flex-wrap items-center justify-between gap-space-lg">
      <div className="flex flex-wrap items-center gap-space-lg">
        <div className="flex items-center gap-space-sm">
          <span
            className={
              open
                ? 'w-2.5 h-2.5 rotate-45 bg-secondary shadow-glow-g animate-pulse'
                : 'w-2.5 h-2.5 rotate-45 bg-tertiary-container'
            }
            aria-hidden="true"
          />
          <span className="eyebrow">Trades Today</span>
          <span className="font-metric-display text-metric-display font-bold text-secondary glow-g">
            {gate.tradesToday} / {gate.maxTrades}
          </span>
        </div>
        <span className="chip inline-flex items-center gap-1 px-space-sm py-[3px] font-bold uppercase tracking-wider bg-secondary/10 text-secondary shadow-[inset_0_0_0_1px_rgba(0,255,159,.4)]">
          <Icon name="verified" size={14} fill />
          Gate open: {gate.slotsLeft} {gate.slotsLeft === 1 ? 'trade' : 'trades'} left today
        </span>
        <span className="hidden md:inline font-label-micro text-label-micro uppercase text-outline">
          {rulesSummary(acc)}
        </span>
      </div>
      <div className="flex items-center gap-space-sm font-label-data text-label-data">
        <span className="eyebrow">Day resets in</span>
        <ResetCountdown end={m.bounds.end} acc={acc} />
      </div>
    </div>
  );
}

/** May I still trade today: blown, done for the day, or the slots left. */
export function GateWidget({ m, acc }: { m: AccountStatus; acc: Account }) {
  if (m.blown) return <BlownPanel breach={m.blown} acc={acc} />;
  if (m.gate.done) return <DonePanel m={m} acc={acc} />;
  return <GateOpen m={m} acc={acc} />;
}
