'use client';
// The Markdown source: a text area that wraps long lines, over a copy of the text that
// lays out the same way and carries the line numbers, so each number stays beside the
// first row of its line however many rows the line wraps onto.
import type { Ref } from 'react';

const TEXT = 'font-mono text-[13px] leading-[20px] py-2 pr-3 whitespace-pre-wrap [overflow-wrap:anywhere]';
const MIN_LINES = 20;

export function SourcePane({
  ref,
  body,
  onChange,
}: {
  ref: Ref<HTMLTextAreaElement>;
  body: string;
  onChange: (body: string) => void;
}) {
  const lines = body.split('\n');
  const blank = Math.max(0, MIN_LINES - lines.length);
  return (
    <div className="flex-1 overflow-y-auto overflow-x-hidden">
      <div className="relative pl-[44px]">
        <div className={TEXT} aria-hidden="true" data-testid="source-layout">
          {lines.map((line, i) => (
            <div key={i} className="relative">
              <span className="absolute right-full w-[44px] pr-2 text-right whitespace-nowrap [overflow-wrap:normal] font-mono text-[12px] text-outline select-none">
                {String(i + 1).padStart(2, '0')}
              </span>
              {/* The text itself is drawn by the text area above; this copy only takes its room. */}
              <span className="invisible">{line === '' ? ' ' : line}</span>
            </div>
          ))}
          {Array.from({ length: blank }, (_, i) => (
            <div key={`blank-${i}`}> </div>
          ))}
        </div>
        <textarea
          ref={ref}
          aria-label="Markdown source"
          className={`absolute inset-y-0 right-0 left-[44px] w-[calc(100%-44px)] bg-transparent outline-none resize-none overflow-hidden ${TEXT}`}
          spellCheck={false}
          value={body}
          onChange={(e) => onChange(e.target.value)}
        />
      </div>
    </div>
  );
}
