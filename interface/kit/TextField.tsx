'use client';
// The kit's labelled fields: a label over a control, with what goes around it (a badge, a figure
// at the row's end, a note that describes the control, a hint under it). `TextField` and
// `SelectField` draw the kit's own controls; `Field` frames a control of the caller's own.
import { useId, type ComponentType, type ReactNode } from 'react';
import { classNames } from './format';
import { describedBy, SelectInput, TextInput, type SelectInputProps, type TextInputProps } from './TextInput';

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
  /** Label, control, note and hint one under the other, 4 px apart: the pages' forms. */
  column?: boolean;
  /** Beside the control, in one row with it. */
  beside?: ReactNode;
  /** A short line under the control that describes it, to screen readers too. */
  note?: ReactNode;
  /** Under the control (and its note). */
  hint?: ReactNode;
  /** Classes of the whole field. */
  className?: string;
}

/** What a framed control must carry: the id its label names, and the note that describes it. */
export interface FieldControlProps {
  id: string;
  'aria-describedby'?: string;
}

export type FieldProps = FieldFrameProps & {
  /** The control's id; one is made when none is given. */
  id?: string;
  children: (control: FieldControlProps) => ReactNode;
};

/** A label and what goes around it, over a control the caller draws with the ids it is handed. */
export function Field({
  id,
  label,
  badge,
  labelEnd,
  look = 'eyebrow',
  labelClass,
  hideLabel,
  column,
  beside,
  note,
  hint,
  className,
  children,
}: FieldProps) {
  const own = useId();
  const controlId = id ?? own;
  const noteId = `${controlId}-note`;
  const control = children(note ? { id: controlId, 'aria-describedby': noteId } : { id: controlId });
  const text = (
    <label htmlFor={controlId} className={hideLabel ? 'sr-only' : classNames(LABEL_LOOKS[look], labelClass)}>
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
    <div className={classNames(column && 'flex flex-col gap-1', className) || undefined}>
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
          {control}
          {beside}
        </div>
      ) : (
        control
      )}
      {note && (
        <span id={noteId} className="font-label-micro text-label-micro text-outline">
          {note}
        </span>
      )}
      {hint}
    </div>
  );
}

/** The props of a kit control in the field frame: `inputClass` is the control's classes. */
export type FramedProps<P> = FieldFrameProps & Omit<P, 'label' | 'className'> & { inputClass?: string };
export type TextFieldProps = FramedProps<TextInputProps>;
export type SelectFieldProps = FramedProps<SelectInputProps>;

type FramedControl = { id?: string; className?: string; 'aria-describedby'?: string };

/** A kit control in the field frame: the frame takes its props, the control the rest. */
function framed<P extends FramedControl>(Control: ComponentType<P>, name: string) {
  function Framed(props: FramedProps<P>) {
    const [frame, { id, inputClass, ...control }] = splitFrame(props);
    const own = control as unknown as P;
    return (
      <Field {...frame} id={id}>
        {(ids) => <Control {...own} {...withDescription(ids, own)} className={inputClass} />}
      </Field>
    );
  }
  Framed.displayName = name;
  return Framed;
}

/** A labelled text box, text area, date-time or decimal box. */
export const TextField = framed(TextInput, 'TextField');

/** A labelled select. */
export const SelectField = framed(SelectInput, 'SelectField');

/** The frame's ids, the control's own description kept beside the note's. */
function withDescription(ids: FieldControlProps, control: { 'aria-describedby'?: string }): FieldControlProps {
  const described = describedBy(control['aria-describedby'], ids['aria-describedby']);
  return described ? { ...ids, 'aria-describedby': described } : ids;
}

/** The props of the label and frame, and apart from them those that belong to the control. */
function splitFrame<P extends FieldFrameProps>(props: P): [FieldFrameProps, Omit<P, keyof FieldFrameProps>] {
  const { label, badge, labelEnd, look, labelClass, hideLabel, column, beside, note, hint, className, ...control } =
    props;
  return [{ label, badge, labelEnd, look, labelClass, hideLabel, column, beside, note, hint, className }, control];
}
