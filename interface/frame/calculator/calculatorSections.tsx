'use client';
// The lot calculator's sections: the instrument strip with the contract note, the R-target
// tile, the position-size box, the result tiles and the warnings of the sizing.
import type { Instrument, PositionSizeResult } from '../../domain';
import { symbolNickname } from '../../domain';
import { classNames } from '../../kit/format';
import { Icon } from '../../kit/Icon';
import { Metric } from '../../kit/Metric';
import { TextField } from '../../kit/TextField';
import { contractNote, R_TARGET_PRESETS, type CalculatorView } from './calculatorMath';

export const WARNING_STYLES = {
  amber: { box: 'bg-warn/10 border-warn/30', icon: 'warning', title: 'text-warn' },
  red: { box: 'bg-error-container/40 border-error/30', icon: 'error', title: 'text-error' },
  blue: { box: 'bg-primary-container/10 border-primary-container/30', icon: 'info', title: 'text-primary' },
} as const;

const PRESSED = 'bg-primary-container text-on-primary-container';
const UNPRESSED = 'bg-surface-container-high text-on-surface-variant';

export function InstrumentStrip({
  instruments,
  chosen,
  onChoose,
}: {
  instruments: readonly Instrument[];
  chosen: Instrument | null;
  onChoose: (id: string) => void;
}) {
  return (
    <div className="flex flex-wrap items-center gap-2">
      {instruments.map((i) => {
        const nick = symbolNickname(i.symbol);
        const on = i.id === chosen?.id;
        return (
          <button
            key={i.id}
            type="button"
            aria-pressed={on}
            onClick={() => onChoose(i.id)}
            className={classNames(
              'cut-sm px-3 py-1 inline-flex items-center gap-1 font-label-data text-label-data',
              on ? `${PRESSED} font-semibold` : UNPRESSED,
            )}
          >
            <span className="w-1.5 h-1.5 rounded-full bg-current" aria-hidden="true" />
            {i.symbol}
            {nick ? ` (${nick.toLowerCase()})` : ''}
          </button>
        );
      })}
      {chosen && <span className="ml-auto font-label-micro text-label-micro text-outline">{contractNote(chosen)}</span>}
    </div>
  );
}

export function RTargetTile({
  label,
  rTarget,
  text,
  onChange,
}: {
  label: string;
  rTarget: number | null;
  text: string;
  onChange: (text: string) => void;
}) {
  return (
    <div className="bg-surface-container-lowest cut-sm p-3">
      <div className="flex items-center justify-between">
        <span className="eyebrow">R Target</span>
        <span className="font-label-micro text-label-micro text-primary">{label}</span>
      </div>
      <div className="flex gap-1 my-1">
        {R_TARGET_PRESETS.map((preset) => (
          <button
            key={preset}
            type="button"
            aria-pressed={rTarget === preset}
            onClick={() => onChange(String(preset))}
            className={classNames(
              'cut-sm px-2 py-px font-label-micro text-label-micro',
              rTarget === preset ? PRESSED : UNPRESSED,
            )}
          >
            {preset.toFixed(1)}
          </button>
        ))}
      </div>
      <TextField
        type="decimal"
        hideLabel
        label="Custom R target"
        inputClass="w-full"
        value={text}
        onChange={onChange}
      />
    </div>
  );
}

export function PositionSizeBox({ view }: { view: CalculatorView }) {
  return (
    <div className="panel p-space-md flex items-center justify-between gap-3">
      <div>
        <div className="eyebrow">Position size</div>
        <div className="font-label-data text-label-data text-outline">{view.sizeLine}</div>
      </div>
      <div className="flex items-baseline gap-1">
        <span
          className={classNames('font-mono text-[36px] font-bold', view.canOpen ? 'text-primary' : 'text-outline')}
          data-testid="calc-lots"
        >
          {view.lotsText}
        </span>
        <span className="font-label-micro text-label-micro text-outline">LOTS</span>
      </div>
    </div>
  );
}

const STAT_TONES = {
  red: { label: 'text-error', value: 'text-tertiary-container' },
  green: { label: 'text-secondary', value: 'text-secondary' },
  none: { label: undefined, value: 'text-on-surface' },
} as const;

/** A result tile of the calculator: the kit's metric on the tile's surface. */
export function CalculatorStat({
  label,
  value,
  sub,
  tone = 'none',
}: {
  label: string;
  value: React.ReactNode;
  sub?: React.ReactNode;
  tone?: keyof typeof STAT_TONES;
}) {
  return (
    <Metric
      className="bg-surface-container-lowest cut-sm p-3"
      label={label}
      labelClass={STAT_TONES[tone].label}
      value={value}
      valueClass={STAT_TONES[tone].value}
      sub={sub}
      keepSub
    />
  );
}

export function ResultStats({ view }: { view: CalculatorView }) {
  return (
    <div className="grid grid-cols-2 md:grid-cols-4 gap-2">
      <CalculatorStat label="Stop distance" value={view.stopDistance.value} sub={view.stopDistance.sub} />
      <CalculatorStat label="Actual $ risk" tone="red" value={view.actualRisk.value} sub={view.actualRisk.sub} />
      <CalculatorStat label="Take profit price" tone="green" value={view.takeProfit.value} sub={view.takeProfit.sub} />
      <CalculatorStat label="Return at TP" tone="green" value={view.returnAtTp.value} sub={view.returnAtTp.sub} />
    </div>
  );
}

export function SizingWarnings({ result }: { result: PositionSizeResult | null }) {
  return (
    <>
      {result?.warnings.map((w) => {
        const style = WARNING_STYLES[w.level];
        return (
          <div key={w.kind} className={classNames('flex items-start gap-2 p-2 border', style.box)} role="note">
            <Icon name={style.icon} size={18} className={style.title} />
            <div>
              <div className={classNames('font-bold', style.title)}>{w.title.toUpperCase()}</div>
              <div className="font-label-data text-label-data">{w.message}</div>
            </div>
          </div>
        );
      })}
    </>
  );
}
