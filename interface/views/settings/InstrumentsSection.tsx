'use client';
import { useMemo, useState } from 'react';
import { instrumentPresets, symbolNickname, validateInstrument, type Instrument } from '../../domain';
import { Icon } from '../../kit/Icon';
import { classNames } from '../../kit/format';
import { useToast } from '../../frame/toast';
import { useData } from '../../storage/DataProvider';
import { errorMessage } from '../../storage/errors';
import { SettingsSection } from './SettingsSection';
import {
  CUSTOM_INSTRUMENT,
  INSTRUMENT_FORM_FIELDS,
  INSTRUMENT_ROW_FIELDS,
  instrumentCandidate,
  readInstrumentRow,
  type InstrumentNumberField,
} from './sectionsLogic';
import { useJournalActions } from '../../frame/journalActions';

const HEADS = [
  'Symbol',
  'Contract',
  'Lot step',
  'Min lot',
  '$ / 1.0 / lot',
  'Typ. spread',
  'Pip size',
  'Decimals',
  'Stop shown in',
  '',
];

function UnitSelect({
  value,
  onChange,
  label,
}: {
  value: string;
  onChange: (v: Instrument['distance_unit']) => void;
  label: string;
}) {
  return (
    <select
      // Wide enough for "$ (points)" and the arrow, however narrow the table squeezes its column.
      className="field h-7 min-w-[8.5rem]"
      aria-label={label}
      value={value}
      onChange={(e) => onChange(e.target.value === 'pips' ? 'pips' : 'usd')}
    >
      <option value="usd">$ (points)</option>
      <option value="pips">pips</option>
    </select>
  );
}

function storedTexts(i: Instrument): Record<InstrumentNumberField, string> {
  return Object.fromEntries(INSTRUMENT_ROW_FIELDS.map((f) => [f, String(i[f])])) as Record<
    InstrumentNumberField,
    string
  >;
}

export function InstrumentRow({ i, used }: { i: Instrument; used: number }) {
  const actions = useJournalActions();
  const toast = useToast();
  const [texts, setTexts] = useState(() => storedTexts(i));
  const [unit, setUnit] = useState(i.distance_unit);
  const stored = storedTexts(i);
  const changed = unit !== i.distance_unit || INSTRUMENT_ROW_FIELDS.some((f) => texts[f] !== stored[f]);

  const save = async () => {
    const reading = readInstrumentRow(i, texts, unit);
    if (!reading.ok) {
      toast(reading.error, 'err');
      return;
    }
    try {
      await actions.updateInstrument(i.id, reading.patch);
      toast(`${i.symbol} saved`);
    } catch (failure) {
      toast(errorMessage(failure), 'err');
    }
  };

  const remove = async () => {
    try {
      await actions.deleteInstrument(i.id);
      toast(`${i.symbol} removed`, 'info');
    } catch (failure) {
      toast(errorMessage(failure), 'err');
    }
  };

  return (
    <tr className="border-b border-[#16161d]" data-testid="instrument-row">
      <td className="py-1 pr-2">
        <div className="font-label-data text-label-data font-bold">{i.symbol}</div>
        <div className="font-label-micro text-label-micro text-outline">
          {symbolNickname(i.symbol) || 'custom'} · {used} trade{used === 1 ? '' : 's'}
        </div>
      </td>
      {INSTRUMENT_ROW_FIELDS.map((f) => (
        <td key={f} className="px-1">
          <input
            className="field h-7 w-24 text-right"
            aria-label={`${i.symbol} ${f.replace(/_/g, ' ')}`}
            value={texts[f]}
            onChange={(e) => setTexts((t) => ({ ...t, [f]: e.target.value }))}
          />
        </td>
      ))}
      <td className="px-1">
        <UnitSelect value={unit} onChange={setUnit} label={`${i.symbol} stop shown in`} />
      </td>
      <td className="px-1">
        <div className="flex items-center gap-1">
          <button type="button" className="btn-primary h-7" disabled={!changed} onClick={() => void save()}>
            Save
          </button>
          <button
            type="button"
            className={classNames(
              'w-7 h-7 inline-flex items-center justify-center text-outline hover:text-tertiary',
              used > 0 && 'opacity-30 hover:text-outline',
            )}
            disabled={used > 0}
            title={used > 0 ? 'Trades use this instrument' : `Remove ${i.symbol}`}
            aria-label={`Remove ${i.symbol}`}
            onClick={() => void remove()}
          >
            <Icon name="delete" size={15} />
          </button>
        </div>
      </td>
    </tr>
  );
}

function presetTexts(index: number): Record<string, string> {
  const p = instrumentPresets[index];
  if (!p) return { ...CUSTOM_INSTRUMENT };
  const texts: Record<string, string> = { symbol: p.symbol, distance_unit: p.distance_unit };
  for (const f of INSTRUMENT_ROW_FIELDS) texts[f] = String(p[f]);
  return texts;
}

export function AddInstrumentForm({ onDone }: { onDone: () => void }) {
  const { data } = useData();
  const actions = useJournalActions();
  const toast = useToast();
  const symbols = data.instruments.map((i) => i.symbol);
  const has = (symbol: string) => symbols.some((s) => s.toUpperCase() === symbol.toUpperCase());
  const [choice, setChoice] = useState(() => {
    const first = instrumentPresets.findIndex((p) => !has(p.symbol));
    return String(first < 0 ? 0 : first);
  });
  const [texts, setTexts] = useState(() => presetTexts(Number(choice)));
  const [adding, setAdding] = useState(false);
  const candidate = instrumentCandidate(texts);
  const check = validateInstrument(candidate, symbols);
  const messages = Object.values(check.errors);

  const pick = (value: string) => {
    setChoice(value);
    setTexts(value === 'custom' ? { ...CUSTOM_INSTRUMENT } : presetTexts(Number(value)));
  };

  const add = async () => {
    setAdding(true);
    try {
      await actions.createInstrument(candidate);
      toast(`${candidate.symbol} added. It is now in every trade form.`);
      onDone();
    } catch (failure) {
      toast(errorMessage(failure), 'err');
      setAdding(false);
    }
  };

  return (
    <div className="bg-black/30 cut-sm p-space-sm flex flex-col gap-2" role="group" aria-label="Add instrument">
      <div className="flex flex-wrap items-end gap-2">
        <label className="flex flex-col gap-1">
          <span className="eyebrow">Start from</span>
          <select className="field h-8 w-56" value={choice} onChange={(e) => pick(e.target.value)}>
            {instrumentPresets.map((p, index) => (
              <option key={p.symbol} value={String(index)} disabled={has(p.symbol)}>
                {p.name} ({p.symbol}){has(p.symbol) ? ' · added' : ''}
              </option>
            ))}
            <option value="custom">Something else (custom)</option>
          </select>
        </label>
        <label className="flex flex-col gap-1">
          <span className="eyebrow">Symbol (as your platform names it)</span>
          <input
            className="field h-8 w-40 uppercase"
            placeholder="e.g. US100"
            value={texts.symbol}
            onChange={(e) => setTexts((t) => ({ ...t, symbol: e.target.value }))}
          />
        </label>
        <label className="flex flex-col gap-1">
          <span className="eyebrow">Stop shown in</span>
          <UnitSelect
            value={texts.distance_unit}
            onChange={(v) => setTexts((t) => ({ ...t, distance_unit: v }))}
            label="Stop shown in"
          />
        </label>
      </div>
      <div className="grid grid-cols-3 md:grid-cols-7 gap-2">
        {INSTRUMENT_FORM_FIELDS.map(({ key, label }) => (
          <label key={key} className="flex flex-col gap-1">
            <span className={classNames('eyebrow', check.errors[key] && 'text-error')}>{label}</span>
            <input
              className="field h-8 text-right"
              inputMode="decimal"
              value={texts[key]}
              onChange={(e) => setTexts((t) => ({ ...t, [key]: e.target.value }))}
            />
          </label>
        ))}
      </div>
      <p className="font-label-micro text-label-micro text-outline">
        Check &quot;$ / 1.0 / lot&quot; on your platform: how many dollars 1 lot makes when the price moves by 1.0 (e.g.
        BTC 108000 → 108001). Indices differ by broker ($1, $10 or $20 per point). It drives the lot calculator and
        &quot;P&amp;L from prices&quot;; the P&amp;L you log is always what you type.
      </p>
      <div className="flex items-center justify-end gap-2">
        {messages.length > 0 && (
          <span className="text-error truncate flex-1 font-label-data text-label-data" role="status">
            {messages.join(' · ')}
          </span>
        )}
        <button type="button" className="btn-ghost h-8" onClick={onDone}>
          Cancel
        </button>
        <button type="button" className="btn-primary h-8" disabled={!check.ok || adding} onClick={() => void add()}>
          <Icon name="add" size={14} />
          {candidate.symbol ? `Add ${candidate.symbol}` : 'Add instrument'}
        </button>
      </div>
    </div>
  );
}

export function InstrumentsSection() {
  const { data } = useData();
  const [adding, setAdding] = useState(false);
  const usedBy = useMemo(() => {
    const counts = new Map<string, number>();
    for (const t of data.trades) counts.set(t.instrument_id, (counts.get(t.instrument_id) ?? 0) + 1);
    return counts;
  }, [data.trades]);
  return (
    <SettingsSection
      id="instruments"
      icon="candlestick_chart"
      title="Instruments"
      sub="Add anything you trade: crypto, indices, metals, FX. $ / 1.0 / lot = value of a 1.0 price move for 1 lot. XAUUSD: 100 ($100 per $1). EURUSD: 100000 ($10 per pip)."
      right={
        !adding && (
          <button type="button" className="btn-primary" onClick={() => setAdding(true)}>
            <Icon name="add" size={14} />
            Add instrument
          </button>
        )
      }
    >
      {adding && <AddInstrumentForm onDone={() => setAdding(false)} />}
      <div className="overflow-x-auto">
        <table className="w-full">
          <thead>
            <tr className="text-outline font-label-micro text-label-micro uppercase h-7 bg-surface-container-lowest">
              {HEADS.map((h, index) => (
                <th key={index} className="th text-left">
                  {h}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {data.instruments.map((i) => (
              <InstrumentRow
                key={`${i.id}:${INSTRUMENT_ROW_FIELDS.map((f) => i[f]).join('|')}:${i.distance_unit}`}
                i={i}
                used={usedBy.get(i.id) ?? 0}
              />
            ))}
          </tbody>
        </table>
      </div>
    </SettingsSection>
  );
}
