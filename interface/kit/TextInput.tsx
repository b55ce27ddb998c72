'use client';
// The kit's bare controls: a text box, text area, date or decimal box, and a select, each in the
// design system's field look (`field`, `field-area`) and handing on the typed text, not the event.
// A control named by its own aria-label (a row's editor, a filter) is one of these; a control
// with a visible label is a TextField or SelectField, which draw these inside their frame.
import {
  useId,
  type ChangeEvent,
  type InputHTMLAttributes,
  type ReactNode,
  type SelectHTMLAttributes,
  type TextareaHTMLAttributes,
} from 'react';
import { classNames, parseNumberInput } from './format';

/** Text that is neither blank nor a number. */
export function unreadable(text: string): boolean {
  return text.trim() !== '' && parseNumberInput(text) === null;
}

/** The ids of the texts that describe a control, or none. */
export function describedBy(...ids: (string | false | null | undefined)[]): string | undefined {
  return ids.filter(Boolean).join(' ') || undefined;
}

type DecimalInputProps = Omit<InputHTMLAttributes<HTMLInputElement>, 'onChange' | 'value' | 'type'> & {
  value: string;
  onChange: (text: string) => void;
  /** The accessible name, for a box whose visible label is no label element. */
  label?: string;
};

/**
 * A decimal box. Enter never submits anything (the dialogs have no form element); text that
 * cannot be read as a number is flagged at once.
 */
export function DecimalInput({ value, onChange, label, className, ...rest }: DecimalInputProps) {
  const bad = unreadable(value);
  const hint = useId();
  return (
    <>
      <input
        aria-label={label}
        {...rest}
        type="text"
        inputMode="decimal"
        aria-invalid={bad || undefined}
        aria-describedby={describedBy(rest['aria-describedby'], bad && hint)}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && !event.ctrlKey && !event.metaKey) event.preventDefault();
        }}
        className={classNames(className, bad && 'ring-1 ring-tertiary-container')}
      />
      {bad && (
        <span id={hint} role="alert" className="block font-label-micro text-label-micro text-tertiary-container">
          Not a number
        </span>
      )}
    </>
  );
}

export type TextKind = 'text' | 'decimal' | 'date' | 'time' | 'datetime-local' | 'email' | 'password';

/** A box or a text area: its handlers take the events of either. */
type BoxElement = HTMLInputElement & HTMLTextAreaElement;

export type TextInputProps = Omit<
  InputHTMLAttributes<BoxElement> & TextareaHTMLAttributes<BoxElement>,
  'onChange' | 'value' | 'type'
> & {
  value: string;
  onChange: (text: string) => void;
  /** `decimal`: a number box that flags unreadable text. */
  type?: TextKind;
  /** A text area of this many rows in place of a one-line box. */
  rows?: number;
  /** The accessible name (aria-label), for a box without a label element. */
  label?: string;
  /** Classes added to the field look. */
  className?: string;
};

/** A text box, text area, date-time or decimal box in the field look. */
export function TextInput({ value, onChange, type = 'text', rows, label, className, ...rest }: TextInputProps) {
  const look = classNames(rows === undefined ? 'field' : 'field-area', className);
  if (type === 'decimal' && rows === undefined) {
    return <DecimalInput {...rest} label={label} className={look} value={value} onChange={onChange} />;
  }
  const box = {
    'aria-label': label,
    ...rest,
    className: look,
    value,
    onChange: (event: ChangeEvent<BoxElement>) => onChange(event.target.value),
  };
  return rows === undefined ? <input {...box} type={type} /> : <textarea {...box} rows={rows} />;
}

/** One choice of a select: its value and the text shown for it. */
export type SelectOption = readonly [value: string, text: ReactNode];

export type SelectInputProps = Omit<SelectHTMLAttributes<HTMLSelectElement>, 'onChange' | 'value'> & {
  value: string;
  onChange: (value: string) => void;
  /** The choices, after any given as children (a first "all", one that is not in the list). */
  options?: readonly SelectOption[];
  /** The accessible name (aria-label), for a select without a label element. */
  label?: string;
  /** Classes added to the field look. */
  className?: string;
  children?: ReactNode;
};

/** A select in the field look. */
export function SelectInput({ value, onChange, options, label, className, children, ...rest }: SelectInputProps) {
  return (
    <select
      aria-label={label}
      {...rest}
      className={classNames('field', className)}
      value={value}
      onChange={(event) => onChange(event.target.value)}
    >
      {children}
      {options?.map(([choice, text]) => (
        <option key={choice} value={choice}>
          {text}
        </option>
      ))}
    </select>
  );
}
