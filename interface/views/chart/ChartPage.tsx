'use client';
import { useEffect, useMemo, useRef, useState } from 'react';
import { displayTz, symbolNickname, type Instrument, type Trade } from '../../domain';
import { DirectionBadge, EmptyState, Icon, classNames, currencySymbol, formatMoney, formatPrice } from '../../kit';
import { useTourAutoStart } from '../../frame/tours/TourProvider';
import { useData } from '../../storage/DataProvider';
import {
  FRAME_MESSAGE,
  applyOverride,
  feedSymbolFor,
  readOverrides,
  widgetDocument,
  writeOverrides,
  type Overrides,
} from './chartModel';
import { accountTradesOf } from '../../storage/accountTrades';

function deviceStorage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function ChartPage() {
  useTourAutoStart('chart');
  const { data, activeAccount, instrumentsById } = useData();
  const [overrides, setOverrides] = useState<Overrides>({});
  const [chosen, setChosen] = useState('');
  const [input, setInput] = useState('');
  const [refused, setRefused] = useState(false);

  useEffect(() => {
    setOverrides(readOverrides(deviceStorage()));
  }, []);

  const positions = useMemo(
    () =>
      (activeAccount ? accountTradesOf(data.trades, activeAccount.id) : data.trades).filter((t) => t.status === 'open'),
    [data.trades, activeAccount],
  );
  const current: Instrument | null =
    (chosen ? instrumentsById.get(chosen) : undefined) ??
    (positions[0] ? instrumentsById.get(positions[0].instrument_id) : undefined) ??
    data.instruments.find((i) => i.symbol === 'XAUUSD') ??
    data.instruments[0] ??
    null;
  const feed = current ? (overrides[current.symbol] ?? feedSymbolFor(current.symbol)) : '';

  useEffect(() => {
    setInput(feed);
    setRefused(false);
  }, [feed]);

  if (!current) {
    return <EmptyState icon="show_chart" title="No instruments" text="Add an instrument in Settings first." />;
  }

  function saveSymbol() {
    const next = applyOverride(overrides, current!.symbol, input);
    if (!next) {
      setRefused(true);
      return;
    }
    setOverrides(next);
    writeOverrides(deviceStorage(), next);
  }

  const openOn = new Set(positions.map((p) => p.instrument_id));
  const here = positions.filter((p) => p.instrument_id === current.id);
  const prefix = currencySymbol(activeAccount);
  const unchanged = input.trim().toUpperCase() === feed;

  return (
    <div className="flex flex-col gap-3 h-[calc(100vh-104px)]">
      <div className="panel flex flex-wrap items-center gap-3">
        <div className="flex flex-wrap gap-1" data-tour="chart-instruments" role="group" aria-label="Instruments">
          {data.instruments.map((i) => (
            <button
              key={i.id}
              type="button"
              aria-pressed={i.id === current.id}
              onClick={() => setChosen(i.id)}
              className={classNames(
                'px-3 py-1.5 font-label-data text-label-data flex items-center gap-1.5',
                i.id === current.id
                  ? 'bg-primary text-on-primary'
                  : 'bg-surface-container-high text-outline hover:text-on-surface',
              )}
            >
              {i.symbol}
              {openOn.has(i.id) && (
                <span
                  className="inline-block w-1.5 h-1.5 rounded-full bg-secondary animate-pulse"
                  title="Open position"
                  aria-label="Open position"
                />
              )}
            </button>
          ))}
        </div>
        <form
          className="ml-auto flex flex-wrap items-center gap-2"
          data-tour="chart-symbol"
          onSubmit={(e) => {
            e.preventDefault();
            saveSymbol();
          }}
        >
          <span className="eyebrow" id="chart-symbol-label">
            TradingView symbol
          </span>
          <input
            className="field w-[220px] uppercase"
            aria-labelledby="chart-symbol-label"
            aria-invalid={refused}
            aria-describedby={refused ? 'chart-symbol-error' : undefined}
            title="Any TradingView symbol, e.g. OANDA:XAUUSD, CAPITALCOM:GOLD, BINANCE:BTCUSDT"
            value={input}
            maxLength={80}
            onChange={(e) => {
              setInput(e.target.value);
              setRefused(false);
            }}
          />
          <button type="submit" className="btn-ghost" disabled={unchanged}>
            Use
          </button>
          {refused && (
            <span id="chart-symbol-error" role="alert" className="basis-full text-right text-[12px] text-tertiary">
              Use capitals, digits and : . _ ! / - only, at most 40 characters.
            </span>
          )}
        </form>
      </div>

      <div className="flex-1 min-h-0 flex flex-col 2xl:flex-row gap-3">
        <div className="panel p-0 flex-1 min-h-[420px] relative" data-tour="chart-main">
          <TradingViewWidget key={feed} symbol={feed} />
        </div>
        <PositionsPanel instrument={current} feed={feed} positions={here} prefix={prefix} />
      </div>
    </div>
  );
}

type FrameState = 'loading' | 'loaded' | 'error';

/**
 * The chart service's widget. Its script runs inside a sandboxed frame without
 * same-origin rights, so it can reach neither the page nor the host.
 */
export function TradingViewWidget({ symbol }: { symbol: string }) {
  const frame = useRef<HTMLIFrameElement>(null);
  const [attempt, setAttempt] = useState(0);
  const [state, setState] = useState<FrameState>('loading');
  const doc = useMemo(() => widgetDocument(symbol, displayTz), [symbol]);

  useEffect(() => {
    setState('loading');
    function onMessage(event: MessageEvent) {
      if (event.source !== frame.current?.contentWindow) return;
      const body = event.data as { source?: unknown; state?: unknown } | null;
      if (!body || body.source !== FRAME_MESSAGE) return;
      if (body.state === 'loaded' || body.state === 'error') setState(body.state);
    }
    window.addEventListener('message', onMessage);
    return () => window.removeEventListener('message', onMessage);
  }, [attempt, symbol]);

  return (
    <div className="tradingview-widget-container absolute inset-0">
      <iframe
        key={attempt}
        ref={frame}
        title={`Price chart ${symbol}`}
        sandbox="allow-scripts"
        referrerPolicy="no-referrer"
        srcDoc={doc}
        className={classNames('w-full h-full border-0', state === 'error' && 'invisible')}
      />
      {state === 'error' && (
        <div role="alert" className="absolute inset-0 flex items-center justify-center p-4">
          <EmptyState
            icon="cloud_off"
            title="Chart service unreachable"
            text="The price chart could not be loaded. Check the internet connection; your positions are listed as usual."
            action={
              <button type="button" className="btn-ghost mt-2" onClick={() => setAttempt((n) => n + 1)}>
                <Icon name="refresh" /> Retry
              </button>
            }
          />
        </div>
      )}
    </div>
  );
}

function PositionsPanel({
  instrument,
  feed,
  positions,
  prefix,
}: {
  instrument: Instrument;
  feed: string;
  positions: Trade[];
  prefix: string;
}) {
  const nick = symbolNickname(instrument.symbol) || 'custom';
  return (
    <section className="panel 2xl:w-[260px] flex flex-col gap-2" data-tour="chart-positions" aria-label="Positions">
      <h2 className="flex items-center gap-2 font-display font-bold uppercase tracking-wider text-[14px]">
        <Icon name="radiology" className="text-primary" />
        {instrument.symbol} positions
      </h2>
      <p className="text-[12px] text-outline">
        {nick} · chart feed {feed}. Feed prices can differ slightly from your broker.
      </p>
      {positions.length === 0 ? (
        <p className="text-[13px] text-outline">No open position on {instrument.symbol}.</p>
      ) : (
        positions.map((p) => (
          <article key={p.id} className="bg-black/30 p-2 flex flex-col gap-1 font-label-data text-label-data">
            <div className="flex items-center gap-2">
              <DirectionBadge direction={p.direction} />
              <span>{p.lots.toFixed(2)} lots</span>
              {p.current_floating_pnl_usd != null && (
                <span
                  className={classNames(
                    'ml-auto font-bold',
                    p.current_floating_pnl_usd >= 0 ? 'text-secondary' : 'text-tertiary-container',
                  )}
                >
                  {formatMoney(p.current_floating_pnl_usd, { prefix, sign: true })}
                </span>
              )}
            </div>
            <div className="flex flex-wrap gap-3">
              <span>
                Entry <b>{formatPrice(p.entry, instrument)}</b>
              </span>
              <span className="text-tertiary-container">SL {formatPrice(p.stop, instrument)}</span>
              <span className="text-secondary">TP {formatPrice(p.take_profit, instrument)}</span>
            </div>
          </article>
        ))
      )}
    </section>
  );
}
