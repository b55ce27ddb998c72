'use client';
// The kit's form fields: a label over a text box, text area, date-time or decimal box, or a
// select. The control carries the design system's field look (`field`, `field-area`) and the
// label names it, so forms never repeat either.
import {
  useId,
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
        {...rest}
        type="text"
        inputMode="decimal"
        aria-label={label}
        aria-invalid={bad || undefined}
        aria-describedby={bad ? hint : undefined}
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

const LABEL_LOOKS = {
  eyebrow: 'eyebrow block',
  data: 'font-label-data text-label-data text-on-surface-variant',
  plain: '',
} as const;

export interface FieldFrameProps {
  label: ReactNode;
  /** Right after the label, outside its text: a chip. */
  badge?: ReactNode;
  /** At the far end of the label's row: an R figure, a "Required" marker. */
  labelEnd?: ReactNode;
  /** The label's type: the small upper-case eyebrow (default), the data type, or the text around it. */
  look?: keyof typeof LABEL_LOOKS;
  labelClass?: string;
  /** The label only names the control; nothing of it is drawn. */
  hideLabel?: boolean;
  /** Beside the control, in one row with it. */
  beside?: ReactNode;
  /** Under the control. */
  hint?: ReactNode;
  /** Classes of the whole field. */
  className?: string;
}

function FieldFrame({
  id,
  label,
  badge,
  labelEnd,
  look = 'eyebrow',
  labelClass,
  hideLabel,
  beside,
  hint,
  className,
  children,
}: FieldFrameProps & { id: string; children: ReactNode }) {
  const text = (
    <label htmlFor={id} className={hideLabel ? 'sr-only' : classNames(LABEL_LOOKS[look], labelClass)}>
      {label}
    </label>
  );
  const name = badge ? (
    <span className="flex items-center gap-2">
      {text}
      {badge}
    </span>
  ) : (
    text
  );
  return (
    <div className={className}>
      {labelEnd ? (
        <div className="flex items-center justify-between gap-2">
          {name}
          {labelEnd}
        </div>
      ) : (
        name
      )}
      {beside ? (
        <div className="flex gap-2">
          {children}
          {beside}
        </div>
      ) : (
        children
      )}
      {hint}
    </div>
  );
}

type Kind = 'text' | 'decimal' | 'datetime-local' | 'email' | 'password';

export type TextFieldProps = FieldFrameProps &
  Omit<
    InputHTMLAttributes<HTMLInputElement> & TextareaHTMLAttributes<HTMLTextAreaElement>,
    'onChange' | 'value' | 'type'
  > & {
    value: string;
    onChange: (text: string) => void;
    /** `decimal`: a number box that flags unreadable text. */
    type?: Kind;
    /** A text area of this many rows in place of a one-line box. */
    rows?: number;
    /** Classes added to the control. */
    inputClass?: string;
  };

/** A labelled text box, text area, date-time or decimal box. */
export function TextField(props: TextFieldProps) {
  const { label, badge, labelEnd, look, labelClass, hideLabel, beside, hint, className } = props;
  const { value, onChange, type = 'text', rows, inputClass, id, ...rest } = withoutFrame(props);
  const own = useId();
  const fieldId = id ?? own;
  let control: ReactNode;
  if (rows !== undefined) {
    control = (
      <textarea
        {...(rest as TextareaHTMLAttributes<HTMLTextAreaElement>)}
        id={fieldId}
        rows={rows}
        className={classNames('field-area', inputClass)}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
    );
  } else if (type === 'decimal') {
    control = (
      <DecimalInput
        {...(rest as InputHTMLAttributes<HTMLInputElement>)}
        id={fieldId}
        className={classNames('field', inputClass)}
        value={value}
        onChange={onChange}
      />
    );
  } else {
    control = (
      <input
        {...(rest as InputHTMLAttributes<HTMLInputElement>)}
        id={fieldId}
        type={type}
        className={classNames('field', inputClass)}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
    );
  }
  return (
    <FieldFrame {...{ id: fieldId, label, badge, labelEnd, look, labelClass, hideLabel, beside, hint, className }}>
      {control}
    </FieldFrame>
  );
}

export type SelectFieldProps = FieldFrameProps &
  Omit<SelectHTMLAttributes<HTMLSelectElement>, 'onChange' | 'value'> & {
    value: string;
    onChange: (value: string) => void;
    inputClass?: string;
    children: ReactNode;
  };

/** A labelled select; its options are the children. */
export function SelectField(props: SelectFieldProps) {
  const { label, badge, labelEnd, look, labelClass, hideLabel, beside, hint, className } = props;
  const { value, onChange, inputClass, id, children, ...rest } = withoutFrame(props);
  const own = useId();
  const fieldId = id ?? own;
  return (
    <FieldFrame {...{ id: fieldId, label, badge, labelEnd, look, labelClass, hideLabel, beside, hint, className }}>
      <select
        {...rest}
        id={fieldId}
        className={classNames('field', inputClass)}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      >
        {children}
      </select>
    </FieldFrame>
  );
}

/** The props that belong to the control, without those of the label and frame. */
function withoutFrame<P extends FieldFrameProps>(props: P): Omit<P, keyof FieldFrameProps> {
  // eslint-disable-next-line @typescript-eslint/no-unused-vars -- taken out so they never reach the control
  const { label, badge, labelEnd, look, labelClass, hideLabel, beside, hint, className, ...control } = props;
  return control;
}
