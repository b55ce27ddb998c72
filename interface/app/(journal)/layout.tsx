import type { ReactNode } from 'react';
import { AppGroupLayout } from '../../frame/AppGroupLayout';
import { AnalyticsWarmup } from '../../views/analytics/AnalyticsWarmup';

export default function JournalLayout({ children }: { children: ReactNode }) {
  return (
    <AppGroupLayout>
      <AnalyticsWarmup />
      {children}
    </AppGroupLayout>
  );
}
