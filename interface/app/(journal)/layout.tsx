import type { ReactNode } from 'react';
import { AppGroupLayout } from '../../frame/AppGroupLayout';

export default function JournalLayout({ children }: { children: ReactNode }) {
  return <AppGroupLayout>{children}</AppGroupLayout>;
}
