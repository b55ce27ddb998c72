// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { JournalBackend } from '../storage/backend';
import { DataProvider, EMPTY_DATA } from '../storage/DataProvider';
import { NoAccountOnboarding } from './NoAccountOnboarding';
import { useToastList, type Toast } from './toast';
import { UiProvider } from './UiProvider';

// Rendering whole screens in jsdom is slow on a busy machine; the default 5 s is too tight.
vi.setConfig({ testTimeout: 20_000 });

afterEach(cleanup);

let toasts: readonly Toast[] = [];
function ToastProbe() {
  toasts = useToastList();
  return null;
}

async function mount(loadDemo: () => Promise<void>) {
  const backend = {
    kind: 'local',
    ensureSeed: vi.fn(async () => {}),
    userEmail: vi.fn(async () => 'This computer'),
    loadAll: vi.fn(async () => EMPTY_DATA),
    loadDemo: vi.fn(loadDemo),
  } as unknown as JournalBackend & { loadAll: ReturnType<typeof vi.fn> };
  render(
    <DataProvider choose={() => ({ backend })}>
      <UiProvider>
        <ToastProbe />
        <NoAccountOnboarding />
      </UiProvider>
    </DataProvider>,
  );
  await act(async () => {});
  return backend;
}

describe('NoAccountOnboarding', () => {
  it('"Load demo data" loads it through the store, reloads, and says where to clear it', async () => {
    const backend = await mount(async () => {});
    const loadsBefore = backend.loadAll.mock.calls.length;
    await act(async () => fireEvent.click(screen.getByRole('button', { name: /Load demo data/ })));
    expect(backend.loadAll.mock.calls.length).toBe(loadsBefore + 1);
    expect(toasts.map((t) => [t.text, t.kind])).toEqual([
      ['Demo data loaded. Clear it any time in Settings → Demo data.', 'ok'],
    ]);
  });

  it('a failed demo load shows its own message as an error and reloads nothing', async () => {
    const backend = await mount(async () => {
      throw new Error('Disk is full');
    });
    const loadsBefore = backend.loadAll.mock.calls.length;
    await act(async () => fireEvent.click(screen.getByRole('button', { name: /Load demo data/ })));
    expect(backend.loadAll.mock.calls.length).toBe(loadsBefore);
    expect(toasts.map((t) => [t.text, t.kind])).toEqual([['Disk is full', 'err']]);
    expect(screen.getByText('Just looking around?')).toBeTruthy();
  });
});
