'use client';
// Placeholder: replaced by the real component; kept so that callers build meanwhile.
import type { CalculatorPrefill } from '../UiProvider';

export function CalculatorDialog(_props: { prefill: CalculatorPrefill }) {
  return null;
}
