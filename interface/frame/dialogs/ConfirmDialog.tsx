'use client';
// The program's own question box, in place of the web view's confirmation box and text
// prompt, which the desktop program would show in a window titled with the page's internal
// address. Pages ask through `useConfirm()` (frame/confirm.ts) and await the answer.
import { useId, useRef, useState } from 'react';
import { Modal, ModalHeader } from '../../kit/Modal';
import { Icon } from '../../kit/Icon';
import { DialogFooter } from '../trade/parts';
import type { DialogCloser } from '../dialogTypes';

export interface ConfirmDialogProps {
  /** Tells one question from the next, so each opens fresh. */
  request: number;
  /** The question as the user reads it; its line breaks are kept. */
  question: string;
  /** Asks for a typed answer, as a text prompt does, instead of a yes or no. */
  typed?: boolean;
  /** The action cannot be undone: focus starts on Cancel, so Enter alone never confirms it. */
  destructive?: boolean;
  /** Called once: the typed text ('' for a yes-or-no) on OK, null on Cancel, Escape or the close button. */
  onAnswer: (answer: string | null) => void;
}

declare module '../dialogTypes' {
  interface DialogPropsByName {
    confirm: ConfirmDialogProps;
  }
}

export function ConfirmDialog({
  question,
  typed = false,
  destructive = false,
  onAnswer,
  onClose,
}: ConfirmDialogProps & DialogCloser) {
  const [text, setText] = useState('');
  const answered = useRef(false);
  const questionId = useId();

  const finish = (answer: string | null) => {
    if (answered.current) return;
    answered.current = true;
    onAnswer(answer);
    onClose();
  };
  const cancel = () => finish(null);
  const ok = () => finish(typed ? text : '');

  return (
    <Modal onClose={cancel} width="max-w-md">
      <ModalHeader icon={destructive ? 'warning' : 'info'} title="Confirm" onClose={cancel} />
      <div className="dialog-body p-5 flex flex-col gap-3">
        <p
          id={questionId}
          data-testid="question"
          className="whitespace-pre-line break-words font-body-dense text-body-dense text-on-surface"
        >
          {question}
        </p>
        {typed && (
          <input
            className="field w-full"
            aria-labelledby={questionId}
            autoFocus
            autoComplete="off"
            spellCheck={false}
            value={text}
            onChange={(event) => setText(event.target.value)}
            onKeyDown={(event) => {
              // Enter answers, as in the web view's own prompt.
              if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
                event.preventDefault();
                ok();
              }
            }}
          />
        )}
      </div>
      <DialogFooter>
        <button type="button" className="btn-ghost" onClick={cancel} autoFocus={!typed && destructive}>
          Cancel
        </button>
        <button
          type="button"
          onClick={ok}
          className={destructive ? 'btn-danger' : 'btn-primary'}
          autoFocus={!typed && !destructive}
        >
          {destructive && <Icon name="delete" size={14} />}
          OK
        </button>
      </DialogFooter>
    </Modal>
  );
}
