'use client';
// Placeholder: replaced by the real component; kept so that callers build meanwhile.
export function LogPastTradeDialog() {
  return null;
}
