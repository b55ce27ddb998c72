'use client';
import { useEffect } from 'react';
import { runWhenQuiet } from '@/frame/whenQuiet';
import { useData } from '@/storage/DataProvider';
import { analyticsWarmupSteps } from './warmup';

/** Works out the analytics page's opening figures while the window is quiet, after each change of the journal. */
export function AnalyticsWarmup() {
  const { status, data, activeAccount } = useData();
  useEffect(() => {
    if (status !== 'ready') return;
    return runWhenQuiet(analyticsWarmupSteps(data, activeAccount));
  }, [status, data, activeAccount]);
  return null;
}
