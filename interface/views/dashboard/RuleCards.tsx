'use client';
import { useEffect, useId, useState, type FormEvent, type ReactNode } from 'react';
import Link from 'next/link';
import { firmById, firmLink, programOf, type Account, type AccountStatus, type Phase } from '@/domain';
import { CardHeader, Chip, Icon, KeyValue, ProgressBar, type ChipTone, type IconName } from '@/frame/kit';
import {
  classNames,
  currencySymbol,
  formatDayLabel,
  formatElapsed,
  formatMoney,
  formatPct,
  formatR,
  parseNumberInput,
} from '@/frame/format';
import { useNow } from '@/frame/hooks';
import { handleExternalClick } from '@/frame/externalLink';
import { useToast } from '@/frame/toast';
import { errorMessage } from '@/storage/errors';
import { useJournalActions } from '@/frame/journalActions';

export interface WidgetProps {
  acc: Account;
  m: AccountStatus;
}

export const PHASE_LABELS: Readonly<Record<Phase, string>> = {
  challenge: 'Challenge',
  verification: 'Verification',
  funded: 'Funded',
};

type Verdict = 'green' | 'amber' | 'red';

const VERDICT_TEXT: Record<Verdict, string> = {
  green: 'text-secondary',
  amber: 'text-warn',
  red: 'text-tertiary-container',
};
const VERDICT_BAR: Record<Verdict, string> = { green: 'bg-secondary', amber: 'bg-warn', red: 'bg-tertiary-container' };

function moneyOf(acc: Account) {
  const prefix = currencySymbol(acc);
  return (v: number | null | undefined, sign = false) => formatMoney(v, { prefix, sign });
}

function signClass(v: number, zero = 'text-on-surface'): string {
  return v > 0 ? 'text-secondary' : v < 0 ? 'text-tertiary-container' : zero;
}

const fixed = (v: number, d: number) => v.toFixed(d);

interface RuleCardProps {
  testId: string;
  eyebrow: ReactNode;
  title: ReactNode;
  chip?: { tone: ChipTone; text: ReactNode };
  headerRight?: ReactNode;
  metric: ReactNode;
  metricClass?: string;
  metricRight?: ReactNode;
  bar: number;
  barTone: string;
  footerLeft: ReactNode;
  footerRight?: ReactNode;
  detail: ReactNode;
}

/** Header with the verdict, the big figure, its bar, two footer labels and a box of details. */
function RuleCard(props: RuleCardProps) {
  return (
    <div className="panel p-space-md flex flex-col justify-between gap-space-md" data-testid={props.testId}>
      <CardHeader
        eyebrow={props.eyebrow}
        title={props.title}
        right={props.headerRight ?? (props.chip && <Chip tone={props.chip.tone}>{props.chip.text}</Chip>)}
      />
      <div className="flex items-baseline justify-between gap-space-md">
        <span
          className={classNames('font-metric-display text-metric-display font-bold', props.metricClass)}
          data-role="metric"
        >
          {props.metric}
        </span>
        {props.metricRight && (
          <span className="font-label-micro text-label-micro text-outline text-right">{props.metricRight}</span>
        )}
      </div>
      <ProgressBar value={props.bar} tone={props.barTone} />
      <div className="flex justify-between gap-space-md font-label-micro text-label-micro text-outline">
        <span>{props.footerLeft}</span>
        {props.footerRight && <span className="text-right">{props.footerRight}</span>}
      </div>
      <div className="bg-surface-container-lowest p-space-sm rounded flex flex-col gap-1">{props.detail}</div>
    </div>
  );
}

/** Stands in for a card whose rule the account does not have. */
export function WidgetPlaceholder({
  icon,
  title,
  text,
  testId,
}: {
  icon: IconName;
  title: string;
  text: string;
  testId?: string;
}) {
  return (
    <div
      className="panel p-space-md flex flex-col justify-center items-center text-center gap-space-md opacity-70"
      data-testid={testId}
    >
      <Icon name={icon} size={28} className="text-outline" />
      <div className="font-headline-sm text-headline-sm uppercase">{title}</div>
      <p className="font-body-dense text-body-dense text-on-surface-variant max-w-sm">{text}</p>
    </div>
  );
}

export function ProfitTargetWidget({ acc, m }: WidgetProps) {
  const { target, valid, consistency, buffer, passed } = m;
  const money = moneyOf(acc);
  const phase = PHASE_LABELS[acc.phase] ?? acc.phase;
  if (!target.enabled) {
    return (
      <WidgetPlaceholder
        testId="card-target"
        icon="flag"
        title="No profit target"
        text={`This is a ${phase.toLowerCase()} account. Challenge and verification phases have a target: set it in Settings → Accounts.`}
      />
    );
  }
  const chip: RuleCardProps['chip'] = passed
    ? { tone: 'green', text: 'PHASE PASSED' }
    : target.reached
      ? { tone: 'amber', text: 'TARGET HIT' }
      : { tone: 'blue', text: `${fixed(100 * target.progress, 0)}%` };
  return (
    <RuleCard
      testId="card-target"
      eyebrow={`${phase} phase`}
      title="Profit Target"
      chip={chip}
      metric={money(target.made, true)}
      metricClass={target.made >= 0 ? 'text-secondary' : 'text-tertiary-container'}
      metricRight={`Target: ${money(target.target)} (${acc.profit_target_pct}%)`}
      bar={target.progress}
      barTone={target.reached ? 'bg-secondary' : 'bg-primary'}
      footerLeft={target.reached ? 'Target reached' : `${money(target.left)} to go`}
      footerRight={`${fixed(100 * target.progress, 1)}%`}
      detail={
        <>
          <KeyValue
            k="Trading days:"
            v={valid.required === 0 ? 'no minimum' : `${Math.min(valid.count, valid.required)} / ${valid.required}`}
            vClass={valid.remaining > 0 ? 'text-warn' : 'text-secondary'}
          />
          {consistency.enabled && (
            <KeyValue
              k="Consistency:"
              v={consistency.ok ? 'OK' : 'over the limit'}
              vClass={consistency.ok ? 'text-secondary' : 'text-tertiary-container'}
            />
          )}
          <KeyValue
            k="Drawdown:"
            v={buffer.breached ? 'BREACHED' : `${money(buffer.buffer)} buffer`}
            vClass={buffer.breached ? 'text-tertiary-container' : 'text-secondary'}
          />
        </>
      }
    />
  );
}

/** What a typed peak override means: a number, none (blank), or text that is refused. */
export function readOverride(text: string): { ok: true; value: number | null } | { ok: false } {
  if (text.trim() === '') return { ok: true, value: null };
  const value = parseNumberInput(text);
  return value == null ? { ok: false } : { ok: true, value };
}

export const OVERRIDE_NOT_A_NUMBER = 'Peak equity must be a number. The saved override is unchanged.';

function PeakOverride({ acc, m }: WidgetProps) {
  const actions = useJournalActions();
  const toast = useToast();
  const inputId = useId();
  const stored = acc.peak_equity_usd;
  const [text, setText] = useState(stored == null ? '' : String(stored));
  const [invalid, setInvalid] = useState(false);
  const [busy, setBusy] = useState(false);
  const money = moneyOf(acc);

  useEffect(() => {
    setText(stored == null ? '' : String(stored));
    setInvalid(false);
  }, [stored]);

  const send = async (value: number | null) => {
    setBusy(true);
    try {
      await actions.updateAccount(acc.id, { peak_equity_usd: value });
      toast(value == null ? 'Peak override cleared' : 'Peak equity updated, floor recalculated');
    } catch (failure) {
      toast(errorMessage(failure), 'err');
    } finally {
      setBusy(false);
    }
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    const read = readOverride(text);
    // Unreadable text must not reach the store as "none": that would clear the saved override.
    if (!read.ok) {
      setInvalid(true);
      toast(OVERRIDE_NOT_A_NUMBER, 'err');
      return;
    }
    setInvalid(false);
    void send(read.value);
  };

  return (
    <>
      <div className="flex items-center gap-1 text-warn font-label-data text-label-data font-bold">
        <Icon name="warning" size={14} />
        High water mark notice
      </div>
      <p className="font-body-dense text-body-dense text-on-surface-variant">
        Floor may be higher than shown if a trade was floating in profit. Check the platform and update peak equity.
      </p>
      <form className="flex items-center gap-space-sm" onSubmit={onSubmit}>
        <label htmlFor={inputId} className="font-label-data text-label-data text-outline">
          {currencySymbol(acc)}
        </label>
        <input
          id={inputId}
          className="field flex-1 min-w-0 py-1"
          inputMode="decimal"
          aria-label="Peak equity override"
          aria-invalid={invalid || undefined}
          placeholder={m.peak.historyPeak.toFixed(2)}
          value={text}
          onChange={(event) => {
            setText(event.target.value);
            setInvalid(false);
          }}
        />
        <button type="submit" className="btn-ghost" disabled={busy}>
          Save
        </button>
        {stored != null && (
          <button
            type="button"
            className="btn-ghost"
            title="Clear override"
            aria-label="Clear override"
            disabled={busy}
            onClick={() => void send(null)}
          >
            <Icon name="close" size={14} />
          </button>
        )}
      </form>
      {invalid && (
        <p role="alert" className="font-label-micro text-label-micro text-tertiary-container">
          {OVERRIDE_NOT_A_NUMBER}
        </p>
      )}
      <div className="flex justify-between gap-space-md font-label-micro text-label-micro text-outline">
        <span>Computed peak {money(m.peak.historyPeak)}</span>
        <span>
          Used: <b className="text-on-surface">{money(m.peak.used)}</b>
          {m.peak.source === 'override' ? ' (your override)' : ''}
        </span>
      </div>
    </>
  );
}

export function DrawdownWidget({ acc, m }: WidgetProps) {
  const { buffer, floor } = m;
  const money = moneyOf(acc);
  const share = Math.max(0, buffer.pctOfMax);
  const verdict: Verdict = buffer.breached ? 'red' : buffer.warning ? 'amber' : 'green';
  const trailing = acc.max_dd_type === 'trailing';
  const eyebrow = trailing
    ? acc.trailing_basis === 'realtime'
      ? 'Trailing drawdown · real-time'
      : 'Trailing drawdown · end of day'
    : 'Static drawdown';
  const chipText = buffer.breached
    ? 'BREACHED'
    : share > 1
      ? `SAFETY: ${fixed(share, 1)}x MAX DD`
      : `SAFETY: ${fixed(100 * share, 1)}%`;
  return (
    <RuleCard
      testId="card-drawdown"
      eyebrow={eyebrow}
      title="Drawdown Floor & Buffer"
      chip={{ tone: verdict, text: chipText }}
      metric={money(buffer.buffer, true)}
      metricClass={VERDICT_TEXT[verdict]}
      metricRight={`Floor: ${money(floor.floor)}`}
      bar={share}
      barTone={VERDICT_BAR[verdict]}
      footerLeft={`Max DD: -${money(floor.maxDdAmount)} (${acc.max_dd_pct}%)`}
      footerRight={
        <span className={verdict === 'green' ? 'text-secondary' : 'text-warn'}>
          {floor.locked ? 'Floor locked at start' : buffer.warning ? 'Under 50% of max DD' : 'Safe cushion'}
        </span>
      }
      detail={
        trailing ? (
          <PeakOverride acc={acc} m={m} />
        ) : (
          <>
            <KeyValue k="Static floor" v={money(floor.floor)} />
            <KeyValue k="Current equity" v={money(m.equity)} />
          </>
        )
      }
    />
  );
}

export function DailyLossWidget({ acc, m }: WidgetProps) {
  const { dailyLoss } = m;
  const now = useNow(1000);
  const money = moneyOf(acc);
  const verdict: Verdict = dailyLoss.left <= 0 ? 'red' : dailyLoss.pctLeft < 0.5 ? 'amber' : 'green';
  const risk = acc.risk_per_trade_usd;
  const lossesLeft = risk > 0 ? Math.max(0, Math.floor(dailyLoss.left / risk)) : 0;
  return (
    <RuleCard
      testId="card-daily_loss"
      eyebrow="Daily loss limit"
      title="Daily Loss Left Today"
      chip={{ tone: verdict, text: verdict === 'red' ? 'LIMIT HIT' : verdict === 'amber' ? 'CAUTION' : 'NORMAL' }}
      metric={money(dailyLoss.left)}
      metricClass={verdict === 'red' ? 'text-tertiary-container' : 'text-on-surface'}
      metricRight={`Limit: -${money(dailyLoss.limit)} / day (${acc.daily_dd_pct}% of ${acc.daily_dd_basis === 'initial' ? 'start' : 'day start'})`}
      bar={dailyLoss.pctLeft}
      barTone={VERDICT_BAR[verdict]}
      footerLeft={
        <span className={signClass(m.todayRealized, '')}>Realized today: {money(m.todayRealized, true)}</span>
      }
      footerRight={
        <span className={verdict === 'green' ? 'text-secondary' : 'text-warn'}>
          {fixed(100 * dailyLoss.pctLeft, 1)}% left
        </span>
      }
      detail={
        <>
          <KeyValue
            k={`Losses left at ${money(risk)} risk:`}
            v={`${lossesLeft} ${lossesLeft === 1 ? 'trade' : 'trades'}`}
          />
          <KeyValue k="Day-start balance:" v={money(m.dayStart)} />
          <KeyValue
            k="Daily reset in:"
            v={`${formatElapsed(now, m.bounds.end)} (${acc.day_reset_time} ${acc.day_reset_tz})`}
            vClass="text-primary"
          />
          <KeyValue
            k="Floating (manual):"
            v={money(m.openFloating, true)}
            vClass={signClass(m.openFloating, 'text-outline')}
          />
        </>
      }
    />
  );
}

const SHORT_DAY: Intl.DateTimeFormatOptions = { day: '2-digit', month: 'short' };

export function ConsistencyWidget({ acc, m }: WidgetProps) {
  const { consistency: c } = m;
  const money = moneyOf(acc);
  if (acc.best_day_pct == null || !c.enabled) {
    return (
      <WidgetPlaceholder
        testId="card-consistency"
        icon="balance"
        title="No consistency rule"
        text="This account has no best-day rule. Set one in Settings → Accounts if your firm has it."
      />
    );
  }
  const p = acc.best_day_pct;
  const s = c.bestDayPctOfTotal;
  const onTarget = c.basis === 'profit_target';
  const tone: ChipTone = s == null ? 'muted' : c.ok ? 'green' : 'red';
  let bestDaySuffix = '';
  if (c.bestDayKey) bestDaySuffix = ` (${formatDayLabel(c.bestDayKey, SHORT_DAY)})`;
  else if (c.bestDay > 0) bestDaySuffix = ' (before journal)';
  return (
    <RuleCard
      testId="card-consistency"
      eyebrow="Payout consistency"
      title={onTarget ? `Best Day vs Target (≤${p}%)` : `Best Day vs Total (≤${p}%)`}
      chip={{ tone, text: s == null ? 'NO PROFIT YET' : c.ok ? 'COMPLIANT' : 'OVER LIMIT' }}
      metric={
        <>
          <span className={tone === 'red' ? 'text-tertiary-container' : undefined}>
            {s == null ? '—' : formatPct(s)}
          </span>
          <span className="font-label-data text-label-data text-outline"> / {fixed(p, 1)}% max</span>
        </>
      }
      metricRight={
        s == null ? undefined : c.ok ? (
          <span className="text-secondary">{fixed(p - s, 1)}% cushion</span>
        ) : (
          <span className="text-tertiary-container">{fixed(s - p, 1)}% over</span>
        )
      }
      bar={s == null ? 0 : s / Math.max(p, s)}
      barTone={c.ok ? 'bg-secondary' : 'bg-tertiary-container'}
      footerLeft={`Best day: ${money(c.bestDay)}${bestDaySuffix}`}
      footerRight={onTarget ? `Max best day: ${money(c.maxBestDay)}` : `Total profit: ${money(c.totalProfit)}`}
      detail={
        onTarget ? (
          <>
            <KeyValue k="Largest day allowed:" v={money(c.maxBestDay)} />
            <KeyValue
              k="Still allowed today:"
              v={money(c.todayCeiling)}
              vClass={c.todayCeiling > 0 ? 'text-secondary' : 'text-warn'}
            />
            <p className="font-label-micro text-label-micro text-outline">
              No single day may make more than {p}% of the profit target.
            </p>
          </>
        ) : (
          <>
            <KeyValue k="Total needed for payout:" v={c.requiredTotal === 0 ? '—' : money(c.requiredTotal)} />
            <KeyValue
              k="More profit needed:"
              v={c.moreNeeded === 0 ? 'None' : money(c.moreNeeded)}
              vClass={c.moreNeeded === 0 ? 'text-secondary' : 'text-warn'}
            />
            <p className="font-label-micro text-label-micro text-outline">
              Total needed = best day / {p}%. Days use the account&apos;s trading day ({acc.day_reset_time}{' '}
              {acc.day_reset_tz}).
            </p>
          </>
        )
      }
    />
  );
}

export function ProfitCeilingWidget({ acc, m }: WidgetProps) {
  const { consistency: c } = m;
  const money = moneyOf(acc);
  if (!c.enabled) {
    return (
      <WidgetPlaceholder
        testId="card-ceiling"
        icon="vertical_align_top"
        title="No profit ceiling"
        text="Without a best-day rule there is no daily profit ceiling."
      />
    );
  }
  if (c.basis === 'profit_target') {
    return (
      <WidgetPlaceholder
        testId="card-ceiling"
        icon="vertical_align_top"
        title="No profit ceiling"
        text="The consistency card shows how much more is allowed today."
      />
    );
  }
  const best = c.todayPnl > 0 && c.todayPnl >= c.bestOtherDay;
  const hasOther = c.bestOtherDay > 0;
  return (
    <RuleCard
      testId="card-ceiling"
      eyebrow="Consistency guardrail"
      title="Today's Profit Ceiling"
      chip={best ? { tone: 'amber', text: 'TODAY IS BEST DAY' } : { tone: 'neutral', text: 'SOFT CAP' }}
      metric={hasOther ? money(c.todayCeiling) : '—'}
      metricRight={`Best other day: ${money(c.bestOtherDay)}`}
      bar={hasOther ? Math.max(0, c.todayPnl) / c.bestOtherDay : 0}
      barTone={best ? 'bg-warn' : 'bg-secondary-fixed-dim'}
      footerLeft={`Made today: ${money(c.todayPnl, true)}`}
      footerRight={hasOther ? `${money(c.todayCeiling)} headroom` : undefined}
      detail={
        <>
          <div className="eyebrow">What this means</div>
          <p className="font-body-dense text-body-dense text-on-surface-variant">
            {hasOther
              ? `Make more than ${money(c.todayCeiling)} more today and today becomes your new best day, which raises the total profit needed for payout.`
              : 'No profitable day yet: any profit today becomes your best day.'}
          </p>
        </>
      }
    />
  );
}

export function ValidDaysWidget({ acc, m }: WidgetProps) {
  const { valid } = m;
  const money = moneyOf(acc);
  if (valid.required === 0) {
    return (
      <WidgetPlaceholder
        testId="card-valid_days"
        icon="event_available"
        title="No minimum trading days"
        text="This account has no minimum number of trading days. Set one in Settings → Accounts if your firm has it."
      />
    );
  }
  const cells = Math.max(valid.required, 1);
  const done = Math.min(valid.count, valid.required);
  const lastDay = valid.days.length ? valid.days[valid.days.length - 1] : null;
  return (
    <RuleCard
      testId="card-valid_days"
      eyebrow="Payout requirement"
      title={`Valid Trading Days (${valid.count}/${valid.required})`}
      chip={
        valid.remaining > 0
          ? { tone: 'blue', text: valid.remaining === 1 ? '1 DAY REMAIN' : `${valid.remaining} DAYS REMAIN` }
          : { tone: 'green', text: 'MET' }
      }
      metric={`${done} of ${valid.required} passed`}
      metricRight={
        <span className="text-secondary">
          {fixed((done / cells) * 100, 1)}% met
          {valid.count > valid.required ? ` (+${valid.count - valid.required})` : ''}
        </span>
      }
      bar={done / cells}
      barTone="bg-secondary"
      footerLeft={
        acc.min_valid_day_profit_pct > 0
          ? `Valid day = profit ≥ ${money(valid.threshold)} (${acc.min_valid_day_profit_pct}% of start)`
          : 'Any day with a closed trade counts'
      }
      detail={
        <>
          <div
            className="grid gap-1"
            style={{ gridTemplateColumns: `repeat(${cells}, minmax(0, 1fr))` }}
            data-testid="valid-day-strip"
          >
            {Array.from({ length: cells }, (_, i) => (
              <span
                key={i}
                className={classNames('h-2', i < valid.count ? 'bg-secondary' : 'bg-surface-container-highest')}
                title={valid.days[i] ? formatDayLabel(valid.days[i]) : 'Pending'}
              />
            ))}
          </div>
          <div className="eyebrow mt-1">Last valid day</div>
          <div className={classNames('font-label-data text-label-data font-bold', lastDay && 'text-secondary')}>
            {lastDay ? formatDayLabel(lastDay) : '—'}
          </div>
        </>
      }
    />
  );
}

export function FirmRulesWidget({ acc }: { acc: Account }) {
  const firm = firmById(acc.firm);
  const program = programOf(acc.firm, acc.program);
  const link = firm ? firmLink(firm.id, firm.website) : null;
  const eyebrow = firm ? (program ? `${firm.name} · ${program.name}` : firm.name) : 'Custom rules';
  const rows: [string, string][] = [
    [
      'Daily loss',
      acc.daily_dd_basis === 'initial'
        ? `${acc.daily_dd_pct}% of starting balance`
        : `${acc.daily_dd_pct}% of day-start balance`,
    ],
    [
      'Max loss',
      `${acc.max_dd_pct}% ${acc.max_dd_type}${acc.max_dd_type === 'trailing' ? (acc.trailing_basis === 'eod' ? ' (end of day)' : ' (real-time)') : ''}`,
    ],
  ];
  if (acc.profit_target_pct) rows.push(['Profit target', `${acc.profit_target_pct}%`]);
  if (acc.best_day_pct != null)
    rows.push([
      'Best day',
      acc.consistency_basis === 'profit_target'
        ? `≤ ${acc.best_day_pct}% of target`
        : `≤ ${acc.best_day_pct}% of total profit`,
    ]);
  if (acc.min_valid_days)
    rows.push([
      'Trading days',
      `${acc.min_valid_days}${acc.min_valid_day_profit_pct ? ` (≥ ${acc.min_valid_day_profit_pct}% each)` : ''}`,
    ]);
  if (acc.max_lot) rows.push(['Max lot', String(acc.max_lot)]);
  rows.push(['Day resets', `${acc.day_reset_time} ${acc.day_reset_tz}`]);
  return (
    <div className="panel p-space-md flex flex-col gap-space-md" data-testid="card-firm_rules">
      <CardHeader
        eyebrow={eyebrow}
        title="Firm Rules"
        right={
          <Link href="/settings/#accounts" className="font-label-data text-label-data text-primary hover:underline">
            Edit
          </Link>
        }
      />
      <div className="flex flex-col gap-1">
        {rows.map(([label, value]) => (
          <KeyValue key={label} k={`${label}:`} v={value} />
        ))}
      </div>
      {acc.extra_rules && (
        <div className="bg-surface-container-lowest p-space-sm rounded whitespace-pre-line font-body-dense text-body-dense text-on-surface-variant">
          {acc.extra_rules}
        </div>
      )}
      {firm && link && (
        <a
          href={link.url}
          target="_blank"
          rel="noopener noreferrer sponsored"
          className="btn-ghost self-start"
          onClick={handleExternalClick}
        >
          <Icon name="open_in_new" size={16} />
          {firm.name} website
        </a>
      )}
    </div>
  );
}

function StatCell({
  label,
  value,
  sub,
  valueClass,
}: {
  label: string;
  value: ReactNode;
  sub?: ReactNode;
  valueClass?: string;
}) {
  return (
    <div className="bg-surface-container-lowest p-space-sm rounded flex flex-col">
      <span className="eyebrow">{label}</span>
      <span className={classNames('font-metric-large text-metric-large font-bold', valueClass)}>{value}</span>
      {sub && <span className="font-label-micro text-label-micro text-outline">{sub}</span>}
    </div>
  );
}

export function QuickStatsWidget({ acc, m }: WidgetProps) {
  const { stats } = m;
  const money = moneyOf(acc);
  return (
    <div className="panel p-space-md flex flex-col gap-space-md" data-testid="card-stats">
      <CardHeader eyebrow="All closed trades" title="Quick Stats" />
      <div className="grid grid-cols-2 gap-space-sm">
        <StatCell
          label="Trades"
          value={stats.total}
          sub={`${stats.wins}W / ${stats.losses}L / ${stats.breakevens}BE`}
        />
        <StatCell
          label="Win rate"
          value={stats.winRate == null ? '—' : formatPct(100 * stats.winRate)}
          valueClass="text-secondary"
        />
        <StatCell
          label="Expectancy"
          value={formatR(stats.expectancyR)}
          sub={`${stats.expectancyUsd == null ? '—' : money(stats.expectancyUsd, true)} / trade`}
        />
        <StatCell
          label="Profit factor"
          value={stats.profitFactor == null ? '—' : stats.profitFactor.toFixed(2)}
          sub={`avg ${formatR(stats.avgR)}`}
        />
      </div>
      <div className="flex justify-between items-baseline font-label-data text-label-data">
        <span className="text-outline">Net P&amp;L</span>
        <span className={classNames('font-bold', stats.netPnl >= 0 ? 'text-secondary' : 'text-tertiary-container')}>
          {money(stats.netPnl, true)}
        </span>
      </div>
    </div>
  );
}
