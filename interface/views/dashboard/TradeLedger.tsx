'use client';
// Placeholder: replaced by the real component; kept so that callers build meanwhile.
import type { Trade } from '../../domain';

export function TradeLedger(_props: { trades: Trade[]; title?: string; limit?: number }) {
  return null;
}
