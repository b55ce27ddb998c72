'use client';
// Placeholder: replaced by the real component; kept so that callers build meanwhile.
export function DeleteTradeDialog(_props: { tradeId: string }) {
  return null;
}
