'use client';
// The file box that a button elsewhere opens (through its ref): it is never drawn itself.
import type { InputHTMLAttributes, Ref } from 'react';

export type FileInputProps = Omit<InputHTMLAttributes<HTMLInputElement>, 'type' | 'onChange'> & {
  ref?: Ref<HTMLInputElement>;
  /** The files chosen; not called when the choice was cancelled. */
  onFiles: (files: File[]) => void;
};

/** Hands on the chosen files and forgets them, so that choosing the same file again is a choice too. */
export function FileInput({ onFiles, ...rest }: FileInputProps) {
  return (
    <input
      {...rest}
      type="file"
      onChange={(event) => {
        const files = [...(event.target.files ?? [])];
        event.target.value = '';
        if (files.length > 0) onFiles(files);
      }}
    />
  );
}
