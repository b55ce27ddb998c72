// A fresh page for every test: the broker link's in-memory state as a newly
// loaded page has it (the saved connections are then read again from browser storage).
import { connectionMemory, createConnectionMemory } from '../connections';
import { createSyncMemory, syncMemory } from '../sync';

export function freshConnectionMemory(): void {
  Object.assign(connectionMemory, createConnectionMemory());
}

export function freshSyncMemory(): void {
  Object.assign(syncMemory, createSyncMemory());
}
