'use client';
// Placeholder: replaced by the real component; kept so that callers build meanwhile.
import type { ChecklistItem, Trade } from '../../domain';

export function ChecklistView(_props: { c: Trade['checklist'] }) {
  return null;
}

export function ChecklistEditor(_props: {
  items: ChecklistItem[];
  value: Record<string, unknown>;
  onChange: (next: Record<string, unknown>) => void;
  sessionHint?: string;
  dense?: boolean;
}) {
  return null;
}
