'use client';
// The back-end and the ways the loaded journal changes, for the journal's actions
// (frame/journalActions.ts) and storage's own read hooks alone. Pages and the frame read
// through `useData` and the read hooks and change the journal through `useJournalActions`;
// a lint rule keeps this module out of frame/ and views/.
import { createContext, useContext } from 'react';
import type { Trade } from '../domain';
import type { JournalBackend } from './backend';
import type { JournalData } from './journal';

export interface JournalAccess {
  backend: JournalBackend;
  /** Loads the journal again; a failure becomes the load status, never the caller's. */
  reload(): Promise<void>;
  /**
   * Runs a change, then reloads. With `paintFirst`, what the caller shows next (its toast,
   * a dialog closing) is painted before the pages take the new journal, as a transition.
   */
  mutate<T>(fn: (backend: JournalBackend) => Promise<T>, options?: { paintFirst?: boolean }): Promise<T>;
  /** The loaded trade with that id replaced; no back-end call, no reload. */
  patchTrade(trade: Trade): void;
  /** The loaded journal replaced, or changed by a function; no back-end call, no reload. */
  patchData(next: JournalData | ((current: JournalData) => JournalData)): void;
  /** The account shown from now on: at once, on this device, and in the settings in the background. */
  setActiveAccount(id: string): void;
}

export const JournalAccessContext = createContext<JournalAccess | null>(null);

export function useJournalAccess(): JournalAccess {
  const value = useContext(JournalAccessContext);
  if (value === null) throw new Error('useJournalAccess outside DataProvider');
  return value;
}
