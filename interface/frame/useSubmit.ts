'use client';
// The one way a form saves: one save at a time, a busy flag for its button, and the failure's
// text either kept for the form's own error line (the dialogs) or raised as an error toast
// (the pages' sections, which have no such line).
import { useRef, useState } from 'react';
import { errorMessage } from '../storage/errors';
import { useToast } from './toast';

export interface SubmitOptions {
  /** On success the form goes while it still reads "Saving...". */
  keepSaving?: boolean;
  /** A failure is an error toast, not the `error` text. */
  toastFailure?: boolean;
}

/**
 * `run(save, done)` runs one save at a time (a call while one runs does nothing and gives false),
 * toasts `done` once it succeeded and gives whether it did. `saving` is true meanwhile; a
 * failure's text is `error` until the next run, or a toast with `toastFailure`.
 */
export function useSubmit({ keepSaving = false, toastFailure = false }: SubmitOptions = {}) {
  const toast = useToast();
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const busy = useRef(false);
  const run = async (save: () => Promise<unknown>, done?: string): Promise<boolean> => {
    if (busy.current) return false;
    busy.current = true;
    setSaving(true);
    setError(null);
    try {
      await save();
      if (done) toast(done);
      if (!keepSaving) setSaving(false);
      return true;
    } catch (failure) {
      if (toastFailure) toast(errorMessage(failure), 'err');
      else setError(errorMessage(failure));
      setSaving(false);
      return false;
    } finally {
      busy.current = false;
    }
  };
  return { saving, error, run };
}
