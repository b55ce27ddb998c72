'use client';
import { useEffect } from 'react';
import { runWhenQuiet } from '@/frame/whenQuiet';
import { useData } from '@/storage/DataProvider';
import { analyticsWarmupSteps } from './warmup';

// A pause this long is a trader reading, not one between the clicks of a task: each step
// holds the window for one pass over the trades in view.
const WARMUP_QUIET_MS = 3000;

/** Works out the analytics page's opening figures while the window is quiet, after each change of the journal. */
export function AnalyticsWarmup() {
  const { status, data, activeAccount } = useData();
  useEffect(() => {
    if (status !== 'ready') return;
    return runWhenQuiet(analyticsWarmupSteps(data, activeAccount), { quietMs: WARMUP_QUIET_MS });
  }, [status, data, activeAccount]);
  return null;
}
