'use client';
// Free notes and excursion prices of a trade, saved 900 ms after the last keystroke and
// patched into the loaded journal without a reload. Whatever is still unsaved when the
// panel goes away (another trade, another page, the window closing) is saved at once.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { Trade } from '@/domain';
import { errorMessage } from '@/storage/errors';
import { useToast } from '@/frame/toast';
import { Icon, classNames, parseNumberInput, useAutosave } from '@/kit';
import { useJournalActions } from '@/frame/journalActions';

export interface NotesTexts {
  notes: string;
  adverse: string;
  favorable: string;
}

export function notesTextsOf(t: Pick<Trade, 'notes' | 'max_adverse_price' | 'max_favorable_price'>): NotesTexts {
  return {
    notes: t.notes ?? '',
    adverse: t.max_adverse_price === null || t.max_adverse_price === undefined ? '' : String(t.max_adverse_price),
    favorable:
      t.max_favorable_price === null || t.max_favorable_price === undefined ? '' : String(t.max_favorable_price),
  };
}

/** The stored fields for the typed texts. */
export function notesPatch(texts: NotesTexts): Pick<Trade, 'notes' | 'max_adverse_price' | 'max_favorable_price'> {
  const notes = texts.notes.trim();
  return {
    notes: notes === '' ? null : notes,
    max_adverse_price: parseNumberInput(texts.adverse),
    max_favorable_price: parseNumberInput(texts.favorable),
  };
}

export function TradeNotes({ t }: { t: Trade }) {
  const actions = useJournalActions();
  const toast = useToast();
  const [texts, setTexts] = useState<NotesTexts>(() => notesTextsOf(t));
  const tradeId = t.id;

  // What the journal holds for this trade, as texts: the flush compares against it.
  const savedText = useRef(JSON.stringify(texts));
  const latest = useRef(texts);
  latest.current = texts;

  const save = useCallback(
    async (value: NotesTexts) => {
      const text = JSON.stringify(value);
      try {
        await actions.saveTradeNotes(tradeId, notesPatch(value));
        savedText.current = text;
      } catch (failure) {
        toast(errorMessage(failure), 'err');
        throw failure;
      }
    },
    [actions, tradeId, toast],
  );

  const status = useAutosave(texts, save, 900);

  // Leaving before the 900 ms are up must not lose what was typed.
  const saveRef = useRef(save);
  saveRef.current = save;
  useEffect(() => {
    const flush = () => {
      if (JSON.stringify(latest.current) === savedText.current) return;
      saveRef.current(latest.current).catch(() => {});
    };
    window.addEventListener('pagehide', flush);
    window.addEventListener('beforeunload', flush);
    return () => {
      window.removeEventListener('pagehide', flush);
      window.removeEventListener('beforeunload', flush);
      flush();
    };
  }, []);

  const set = (patch: Partial<NotesTexts>) => setTexts((current) => ({ ...current, ...patch }));
  const word = status === 'saving' ? 'Saving...' : status === 'error' ? 'Save failed' : 'Autosaved';
  const dot =
    status === 'saving' ? 'bg-warn animate-pulse' : status === 'error' ? 'bg-tertiary-container' : 'bg-secondary';

  return (
    <div className="panel flex flex-col gap-space-md">
      <div className="flex items-center justify-between gap-space-md">
        <div className="flex items-center gap-2">
          <Icon name="edit_note" size={18} className="text-primary glow-y" />
          <h3 className="font-headline-md text-headline-md">Trade Notes</h3>
        </div>
        <span className="flex items-center gap-1 font-mono text-[11px] text-outline" role="status">
          <span className={classNames('inline-block w-1.5 h-1.5 rounded-full', dot)} aria-hidden="true" />
          {word}
        </span>
      </div>
      <textarea
        className="field-area"
        rows={5}
        aria-label="Trade notes"
        placeholder="Anything you learn after the fact goes here. The entry reason and checklist stay locked."
        value={texts.notes}
        onChange={(e) => set({ notes: e.target.value })}
      />
      <div className="grid grid-cols-2 gap-space-md">
        <label className="flex flex-col gap-1">
          <span className="eyebrow">Max adverse price (optional)</span>
          <input
            className="field"
            inputMode="decimal"
            placeholder="worst price reached"
            value={texts.adverse}
            onChange={(e) => set({ adverse: e.target.value })}
          />
        </label>
        <label className="flex flex-col gap-1">
          <span className="eyebrow">Max favorable price (optional)</span>
          <input
            className="field"
            inputMode="decimal"
            placeholder="best price reached"
            value={texts.favorable}
            onChange={(e) => set({ favorable: e.target.value })}
          />
        </label>
      </div>
    </div>
  );
}
