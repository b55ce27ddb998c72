'use client';
// Placeholder: replaced by the real component; kept so that callers build meanwhile.
import type { ReactNode } from 'react';

export function TourProvider({ children }: { children: ReactNode }) {
  return <>{children}</>;
}

export function useTourAutoStart(_tourId: string, _enabled = true): void {}
