'use client';
// The box that adds one item to a list (a setup, a mistake tag, a checklist item, a category):
// Enter or its add button hands over the trimmed text, and the box empties once the item is in.
import { useRef, useState } from 'react';
import { Icon } from './Icon';
import { classNames } from './format';
import { TextInput } from './TextInput';

export interface AddItemFieldProps {
  /** The box's accessible name. */
  label: string;
  placeholder?: string;
  /**
   * Adds the item. The box empties when it resolves, unless it resolves `false` (the item was
   * not added: what was typed stays to be mended).
   */
  onAdd: (text: string) => unknown;
  /** The add button's text; without one, Enter alone adds. */
  button?: string;
  /** The button in the primary look rather than the ghost one. */
  primary?: boolean;
  /** The 28 px row (box and button) of a chip list, in place of the 32 px one. */
  small?: boolean;
  /** Classes added to the box: its width. */
  inputClass?: string;
  /** Escape, and an empty box given up (Enter, or leaving it with `addOnBlur`), call this. */
  onCancel?: () => void;
  /** Leaving the box adds what it holds, as Enter does. */
  addOnBlur?: boolean;
  autoFocus?: boolean;
}

/**
 * The box and its add button side by side, with no frame of their own: they sit in the caller's
 * row. One add runs at a time; a second Enter while it is saved adds nothing.
 */
export function AddItemField({
  label,
  placeholder,
  onAdd,
  button,
  primary,
  small,
  inputClass,
  onCancel,
  addOnBlur,
  autoFocus,
}: AddItemFieldProps) {
  const [text, setText] = useState('');
  const adding = useRef(false);
  // Escape closes the box; the blur that follows must not add.
  const cancelled = useRef(false);
  const blank = text.trim() === '';

  const add = async () => {
    if (adding.current) return;
    if (blank) {
      onCancel?.();
      return;
    }
    adding.current = true;
    try {
      if ((await onAdd(text.trim())) !== false) setText('');
    } finally {
      adding.current = false;
    }
  };

  return (
    <>
      <TextInput
        label={label}
        className={classNames(small && 'h-7', inputClass)}
        placeholder={placeholder}
        autoFocus={autoFocus}
        value={text}
        onChange={setText}
        onKeyDown={(event) => {
          if (event.key === 'Enter') {
            event.preventDefault();
            void add();
          } else if (event.key === 'Escape' && onCancel) {
            event.preventDefault();
            cancelled.current = true;
            onCancel();
          }
        }}
        onBlur={
          addOnBlur
            ? () => {
                if (cancelled.current) cancelled.current = false;
                else void add();
              }
            : undefined
        }
      />
      {button && (
        <button
          type="button"
          className={classNames(primary ? 'btn-primary' : 'btn-ghost', small ? 'h-7' : 'h-8')}
          disabled={blank}
          onClick={() => void add()}
        >
          <Icon name="add" size={small ? 13 : 14} />
          {button}
        </button>
      )}
    </>
  );
}
