'use client';
import type { ReactNode } from 'react';
import { DataProvider } from '../storage/DataProvider';
import { AppShell } from './AppShell';
import { DIALOGS } from './dialogs/registry';
import { TourProvider } from './tours/TourProvider';
import { UiProvider } from './UiProvider';

/** The layout of every journal page: data, then interface state, then tours, then the frame. */
export function AppGroupLayout({ children }: { children: ReactNode }) {
  return (
    <DataProvider>
      <UiProvider rules={DIALOGS}>
        <TourProvider>
          <AppShell>{children}</AppShell>
        </TourProvider>
      </UiProvider>
    </DataProvider>
  );
}
