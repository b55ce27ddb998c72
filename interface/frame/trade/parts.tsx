'use client';
// Small pieces the trade dialogs share: the footer with its status line and buttons, the
// top-most-only Ctrl+Enter, mistake-tag toggles, account labels and the account choice.
import type { ReactNode } from 'react';
import type { Account } from '../../domain';
import { classNames } from '../../kit/format';
import { Icon } from '../../kit/Icon';
import type { IconName } from '../../kit/iconNames';
import { SelectField, type FieldFrameProps } from '../../kit/TextField';
import { useDialogKeydown } from '../../kit/Modal';

export function accountLabel(account: Pick<Account, 'type' | 'name'>): string {
  return `[${account.type}] ${account.name}`;
}

/** "Moved stop" → "[Moved Stop]", "off-setup" → "[Off-Setup]". */
export function tagLabel(tag: string): string {
  return `[${tag.replace(/(^|[\s-])(\p{L})/gu, (_, lead: string, letter: string) => lead + letter.toUpperCase())}]`;
}

/** "NY" is shown as "New York"; other names as stored. */
export function sessionName(name: string): string {
  return name === 'NY' ? 'New York' : name;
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

/** A dialog's footer: `start` at the left when given, the rest at the right. */
export function DialogFooter({ start, children }: { start?: ReactNode; children: ReactNode }) {
  const bar = 'flex flex-wrap items-center gap-3 px-5 py-3 border-t border-primary/15';
  if (start === undefined) return <div className={classNames(bar, 'justify-end')}>{children}</div>;
  return (
    <div className={classNames(bar, 'justify-between')}>
      {start}
      <div className="flex flex-wrap items-center justify-end gap-3 min-w-0 flex-1">{children}</div>
    </div>
  );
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
      className="flex-1 text-right font-label-data text-label-data text-outline min-w-0 break-words"
      title={title ?? prefix + missing}
      data-testid="missing"
    >
      {prefix}
      {missing}
    </span>
  );
}

/** The footer's "Cancel" and save buttons of a trade dialog; the save shows progress and cannot be pressed twice. */
export function SaveButtons({
  onCancel,
  onSave,
  blocked,
  saving,
  icon,
  label,
  savingLabel = 'Saving...',
  cancel = 'Cancel',
  className = 'btn-go',
}: {
  onCancel: () => void;
  onSave: () => Promise<void> | void;
  /** Something is missing or wrong: saving is not offered. */
  blocked: boolean;
  saving: boolean;
  icon: IconName;
  label: ReactNode;
  savingLabel?: string;
  cancel?: string;
  className?: string;
}) {
  return (
    <>
      <button type="button" className="btn-ghost" onClick={onCancel}>
        {cancel}
      </button>
      <button
        type="button"
        className={className}
        disabled={blocked || saving}
        aria-busy={saving}
        onClick={() => void onSave()}
      >
        <Icon name={icon} />
        {saving ? savingLabel : label}
      </button>
    </>
  );
}

export function MistakeTags({
  tags,
  selected,
  onChange,
  style = 'brackets',
}: {
  tags: readonly string[];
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

/** The trade forms' account choice: every offered account by its label, or "No account". */
export function AccountSelect({
  accounts,
  value,
  onChange,
  ...frame
}: FieldFrameProps & {
  id: string;
  inputClass?: string;
  accounts: readonly Pick<Account, 'id' | 'type' | 'name'>[];
  value: string;
  onChange: (accountId: string) => void;
}) {
  return (
    <SelectField {...frame} value={value} onChange={onChange}>
      {accounts.length === 0 && <option value="">No account</option>}
      {accounts.map((a) => (
        <option key={a.id} value={a.id}>
          {accountLabel(a)}
        </option>
      ))}
    </SelectField>
  );
}
