'use client';
// Placeholder: replaced by the real component; kept so that callers build meanwhile.
export function EquityChart(_props: Record<string, unknown>) {
  return null;
}
