'use client';
// Placeholder: replaced by the real component; kept so that callers build meanwhile.
import type { OpenTradePrefill } from '../UiProvider';

export function OpenTradeDialog(_props: { prefill: OpenTradePrefill }) {
  return null;
}
