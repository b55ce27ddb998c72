'use client';
// What closing a trade asks of the trader: "Followed my rules?", the mistake tags, the note on
// a broken plan and the reflection. The close, complete and past-trade forms ask it in their
// own words and layout (`look`); the answers live in `useCloseLog`.
import type { ReactNode } from 'react';
import { reflectionPrompt, type TradeResult } from '../../domain';
import { classNames } from '../../kit/format';
import { Icon } from '../../kit/Icon';
import { TextField } from '../../kit/TextField';
import { YesNo } from '../../kit/YesNo';
import { MistakeTags } from './parts';
import type { CloseLogState } from './useTradeForm';

type Look = 'close' | 'complete' | 'past';

const FULL_PLAN = { yes: 'YES · FULL PLAN', no: 'NO · PLAN BREACH' };

const QUESTIONS: Record<Look, ReactNode> = {
  close: (
    <span className="flex items-center gap-1 font-display font-bold uppercase">
      <Icon name="verified_user" size={18} /> Followed my rules?
    </span>
  ),
  complete: <span className="font-display font-bold uppercase">Followed my rules?</span>,
  past: <span className="eyebrow">Followed my rules?</span>,
};

export interface CloseLogAnswersProps {
  log: CloseLogState;
  /** The mistake tags of the settings. */
  tags: readonly string[];
  /** The result the P&L gives, which names the reflection's question; null while there is none. */
  result: TradeResult | null;
  look: Look;
}

export function CloseLogAnswers({ log, tags, result, look }: CloseLogAnswersProps) {
  if (look === 'past')
    return (
      <>
        <Rules log={log} tags={tags} look={look} />
        <TextField
          id="pt-reflection"
          rows={3}
          inputClass="w-full"
          label={
            <>
              {reflectionPrompt(result)} <span className="text-outline">· required</span>
            </>
          }
          value={log.reflection}
          onChange={log.setReflection}
        />
      </>
    );
  return (
    <>
      <section className={classNames('panel p-space-md flex flex-col', look === 'close' ? 'gap-3' : 'gap-2')}>
        <Rules log={log} tags={tags} look={look} />
      </section>
      <section className="panel p-space-md flex flex-col gap-2">
        {look === 'close' ? (
          <CloseReflection log={log} result={result} />
        ) : (
          <TextField
            id="cl-reflection"
            className="flex flex-col gap-2"
            rows={4}
            inputClass="w-full"
            label={`${reflectionPrompt(result)} · required`}
            value={log.reflection}
            onChange={log.setReflection}
          />
        )}
      </section>
    </>
  );
}

function Rules({ log, tags, look }: { log: CloseLogState; tags: readonly string[]; look: Look }) {
  const { followed, setFollowed } = log;
  return (
    <>
      <div className="flex flex-wrap items-center justify-between gap-2">
        {QUESTIONS[look]}
        {look === 'past' ? (
          <YesNo value={followed} onChange={setFollowed} />
        ) : (
          <YesNo value={followed} onChange={setFollowed} {...FULL_PLAN} />
        )}
      </div>
      {look === 'close' && <span className="eyebrow">Mistake tags</span>}
      <MistakeTags
        tags={[...tags]}
        selected={log.tags}
        onChange={log.setTags}
        style={look === 'close' ? 'brackets' : 'caps'}
      />
      {followed === false && <RuleBreakNote log={log} look={look} />}
    </>
  );
}

function RuleBreakNote({ log, look }: { log: CloseLogState; look: Look }) {
  if (look === 'close')
    return (
      <TextField
        id="ct-note"
        rows={2}
        inputClass="w-full"
        labelClass="flex items-center gap-1 text-tertiary-container"
        label={
          <>
            <Icon name="report" size={14} /> Explain the rule break (mandatory)
          </>
        }
        placeholder="Which rule, and what triggered it?"
        value={log.note}
        onChange={log.setNote}
      />
    );
  const text = look === 'complete' ? 'Explain the rule break (mandatory)' : 'Explain the rule break (required)';
  return (
    <TextField
      rows={2}
      inputClass="w-full"
      hideLabel
      label={text}
      placeholder={text}
      value={log.note}
      onChange={log.setNote}
    />
  );
}

function CloseReflection({ log, result }: { log: CloseLogState; result: TradeResult | null }) {
  const { reflection } = log;
  return (
    <TextField
      id="reflection"
      rows={4}
      inputClass="w-full"
      className="flex flex-col gap-2"
      label={result ? reflectionPrompt(result) : 'Reflection (enter P&L first)'}
      labelEnd={
        <span className="font-label-micro text-label-micro text-warn flex items-center gap-1">
          <Icon name="edit_note" size={14} /> Required
        </span>
      }
      placeholder="Mindset, entry quality, management, what you'd repeat or change..."
      value={reflection}
      onChange={log.setReflection}
      hint={
        <div className="flex justify-between font-label-micro text-label-micro">
          {reflection.trim() ? (
            <span className="text-secondary flex items-center gap-1">
              <Icon name="check_circle" size={14} /> Reflection filled
            </span>
          ) : (
            <span className="text-outline flex items-center gap-1">
              <Icon name="radio_button_unchecked" size={14} /> The trade cannot be closed without it
            </span>
          )}
          <span className="text-outline">{reflection.length} chars</span>
        </div>
      }
    />
  );
}
