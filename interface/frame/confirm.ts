'use client';
// Questions put to the user in the program's own dialog (dialogs/ConfirmDialog), awaited
// like the web view's confirmation box and text prompt they replace.
import { useMemo } from 'react';
import { useUiActions } from './UiProvider';

export interface Confirm {
  /**
   * True on OK; false on Cancel, Escape or the close button. A question is taken as leading to
   * something that cannot be undone (focus on Cancel) unless `destructive` is false.
   */
  ask: (question: string, options?: { destructive?: boolean }) => Promise<boolean>;
  /** The typed answer, exactly as typed, on OK; null otherwise. */
  askTyped: (question: string) => Promise<string | null>;
}

let requests = 0;
/** The question on screen. One shows at a time: a new one answers the one it replaces with Cancel. */
let pending: ((answer: string | null) => void) | null = null;

export function useConfirm(): Confirm {
  const { openDialog } = useUiActions();
  return useMemo(() => {
    const put = (question: string, typed: boolean, destructive: boolean) =>
      new Promise<string | null>((resolve) => {
        pending?.(null);
        const answer = (value: string | null) => {
          if (pending === answer) pending = null;
          resolve(value);
        };
        pending = answer;
        openDialog('confirm', { request: ++requests, question, typed, destructive, onAnswer: answer });
      });
    return {
      ask: async (question, { destructive = true } = {}) => (await put(question, false, destructive)) !== null,
      askTyped: (question) => put(question, true, true),
    };
  }, [openDialog]);
}
