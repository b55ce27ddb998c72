'use client';
// Placeholder: replaced by the real component; kept so that callers build meanwhile.
import type { Account, Trade } from '../../domain';

export function OpenPositionsWidget(_props: { acc: Account; trades: Trade[] }) {
  return null;
}
