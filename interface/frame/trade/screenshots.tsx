'use client';
// Placeholder: replaced by the real component; kept so that callers build meanwhile.
export function ScreenshotPicker(_props: { files: File[]; onChange: (next: File[]) => void; label?: string; compact?: boolean }) {
  return null;
}

export function TradeScreenshots(_props: { tradeId: string; title?: string; canAdd?: boolean }) {
  return null;
}
