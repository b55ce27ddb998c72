'use client';
// Small pieces the trade dialogs share: decimal fields that flag unreadable text, the footer's
// status line, the top-most-only Ctrl+Enter, mistake-tag toggles and account labels.
import { useId, type InputHTMLAttributes, type ReactNode } from 'react';
import type { Account } from '../../domain';
import { classNames, parseNumberInput } from '../format';
import { Icon } from '../kit/Icon';
import { useDialogKeydown } from '../Modal';
import type { IconName } from '../kit/iconNames';

export function accountLabel(account: Pick<Account, 'type' | 'name'>): string {
  return `[${account.type}] ${account.name}`;
}

/** Text that is neither blank nor a number. */
export function unreadable(text: string): boolean {
  return text.trim() !== '' && parseNumberInput(text) === null;
}

/** "Moved stop" → "[Moved Stop]", "off-setup" → "[Off-Setup]". */
export function tagLabel(tag: string): string {
  return `[${tag.replace(/(^|[\s-])(\p{L})/gu, (_, lead: string, letter: string) => lead + letter.toUpperCase())}]`;
}

type DecimalInputProps = Omit<InputHTMLAttributes<HTMLInputElement>, 'onChange' | 'value'> & {
  value: string;
  onChange: (text: string) => void;
  label: string;
};

/**
 * A decimal field. Enter never submits anything (the dialogs have no form element); text that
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

/** A labelled price, size or fee field of the trade forms. */
export function NumberField({
  id,
  label,
  labelClass,
  value,
  onChange,
}: {
  id: string;
  label: string;
  labelClass?: string;
  value: string;
  onChange: (text: string) => void;
}) {
  return (
    <div>
      <label className={classNames('eyebrow block', labelClass)} htmlFor={id}>
        {label}
      </label>
      <DecimalInput
        id={id}
        label={label}
        className="field w-full"
        placeholder="0.00"
        value={value}
        onChange={onChange}
      />
    </div>
  );
}

/** A labelled date-and-time field of the trade forms, in the display time zone. */
export function TimeField({
  id,
  label,
  value,
  onChange,
  fill = true,
}: {
  id: string;
  label: string;
  value: string;
  onChange: (text: string) => void;
  /** Stretch across its grid cell. */
  fill?: boolean;
}) {
  return (
    <div>
      <label className="eyebrow block" htmlFor={id}>
        {label}
      </label>
      <input
        id={id}
        type="datetime-local"
        className={fill ? 'field w-full' : 'field'}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
    </div>
  );
}

/** Runs on Ctrl+Enter or Cmd+Enter while the surrounding dialog is the top-most one. Render it inside the modal. */
export function CtrlEnter({ onPress }: { onPress: () => void }) {
  useDialogKeydown((event) => {
    if (event.key !== 'Enter' || !(event.ctrlKey || event.metaKey)) return;
    event.preventDefault();
    onPress();
  });
  return null;
}

/** The footer's status: the store's error in red, else the first text (or the whole list). */
export function FooterStatus({
  error,
  missing,
  prefix = 'Missing: ',
  title,
}: {
  error: string | null;
  missing: string | null;
  prefix?: string;
  title?: string;
}) {
  if (error) {
    return (
      <span
        role="alert"
        className="flex-1 text-right font-label-data text-label-data text-tertiary-container min-w-0 break-words"
      >
        {error}
      </span>
    );
  }
  if (!missing) return null;
  return (
    <span
      className="flex-1 text-right font-label-data text-label-data text-outline truncate min-w-0"
      title={title ?? prefix + missing}
      data-testid="missing"
    >
      {prefix}
      {missing}
    </span>
  );
}

export function MistakeTags({
  tags,
  selected,
  onChange,
  style = 'brackets',
}: {
  tags: string[];
  selected: string[];
  onChange: (next: string[]) => void;
  style?: 'brackets' | 'caps';
}) {
  return (
    <div className="flex flex-wrap gap-1">
      {tags.map((tag) => {
        const on = selected.includes(tag);
        return (
          <button
            key={tag}
            type="button"
            aria-pressed={on}
            onClick={() => onChange(on ? selected.filter((t) => t !== tag) : [...selected, tag])}
            className={classNames(
              'chip px-2 py-[2px] font-label-micro text-label-micro inline-flex items-center gap-1',
              style === 'caps' && 'uppercase',
              on
                ? 'bg-tertiary-container/20 text-tertiary shadow-[inset_0_0_0_1px_rgba(255,0,60,.5)]'
                : 'bg-white/5 text-on-surface-variant',
            )}
          >
            {on && <Icon name="check" size={12} />}
            {style === 'brackets' ? tagLabel(tag) : tag}
          </button>
        );
      })}
    </div>
  );
}

export function FieldLabel({
  children,
  htmlFor,
  className,
}: {
  children: ReactNode;
  htmlFor?: string;
  className?: string;
}) {
  return (
    <label htmlFor={htmlFor} className={classNames('eyebrow block mb-1', className)}>
      {children}
    </label>
  );
}

/** "NY" is shown as "New York"; other names as stored. */
export function sessionName(name: string): string {
  return name === 'NY' ? 'New York' : name;
}

/** The footer's "Cancel" and save buttons of a trade dialog; the save shows progress and cannot be pressed twice. */
export function SaveButtons({
  onCancel,
  onSave,
  blocked,
  saving,
  icon,
  label,
  className = 'btn-go',
}: {
  onCancel: () => void;
  onSave: () => Promise<void> | void;
  /** Something is missing or wrong: saving is not offered. */
  blocked: boolean;
  saving: boolean;
  icon: IconName;
  label: string;
  className?: string;
}) {
  return (
    <>
      <button type="button" className="btn-ghost" onClick={onCancel}>
        Cancel
      </button>
      <button
        type="button"
        className={className}
        disabled={blocked || saving}
        aria-busy={saving}
        onClick={() => void onSave()}
      >
        <Icon name={icon} />
        {saving ? 'Saving...' : label}
      </button>
    </>
  );
}

/** The trade forms' account choice: every offered account by its label, or "No account". */
export function AccountSelect({
  id,
  className,
  accounts,
  value,
  onChange,
}: {
  id: string;
  className: string;
  accounts: readonly Pick<Account, 'id' | 'type' | 'name'>[];
  value: string;
  onChange: (accountId: string) => void;
}) {
  return (
    <select id={id} className={className} value={value} onChange={(event) => onChange(event.target.value)}>
      {accounts.length === 0 && <option value="">No account</option>}
      {accounts.map((a) => (
        <option key={a.id} value={a.id}>
          {accountLabel(a)}
        </option>
      ))}
    </select>
  );
}
