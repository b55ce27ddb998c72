'use client';
// A row of the trade forms' price, size and fee fields: decimal boxes under their labels, the
// stop's label in red and the take profit's in green.
import { TextField } from '../../kit/TextField';

export interface PriceField<K extends string> {
  key: K;
  label: string;
  /** A colour class for the label. */
  tone?: string;
}

/** Entry, stop, take profit, exit and lots, in the forms' order; `takeProfit` is the form's key for the target. */
export function tradePrices<T extends string>(takeProfit: T): PriceField<'entry' | 'stop' | T | 'exit' | 'lots'>[] {
  return [
    { key: 'entry', label: 'Entry' },
    { key: 'stop', label: 'Stop', tone: 'text-tertiary-container' },
    { key: takeProfit, label: 'TP (opt.)', tone: 'text-secondary' },
    { key: 'exit', label: 'Exit' },
    { key: 'lots', label: 'Lots' },
  ];
}

export function PriceFields<K extends string>({
  idPrefix,
  fields,
  texts,
  onChange,
  className,
}: {
  idPrefix: string;
  fields: readonly PriceField<K>[];
  texts: Record<K, string>;
  onChange: (key: K) => (text: string) => void;
  className: string;
}) {
  return (
    <div className={className}>
      {fields.map(({ key, label, tone }) => (
        <TextField
          key={key}
          id={`${idPrefix}-${key}`}
          type="decimal"
          label={label}
          labelClass={tone}
          inputClass="w-full"
          placeholder="0.00"
          value={texts[key]}
          onChange={onChange(key)}
        />
      ))}
    </div>
  );
}
