// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useToastList } from '../../frame/toast';
import { UiProvider } from '../../frame/UiProvider';
import { DataProvider } from '../../storage/DataProvider';
import { testAccount, testJournal } from '../../storage/testing/journalFixture';
import { makeStore } from '../../storage/store';
import { makeMemoryAdapter } from '../../storage/testing/memoryAdapter';
import { CalendarPage } from './CalendarPage';

afterEach(cleanup);

// The store loads asynchronously; on a busy machine that takes longer than the default second.
const SLOW = { timeout: 10_000 };
const TEST_TIME = 30_000;

function setup() {
  const journal = testJournal();
  journal.accounts = [testAccount('acc-1', { day_reset_time: '00:00', day_reset_tz: 'UTC' })];
  journal.settings = { ...journal.settings, active_account_id: 'acc-1' };
  journal.notes = [
    {
      id: 'n1',
      account_id: 'acc-1',
      trading_day: '2024-03-05',
      pre_session_plan: 'Stored plan',
      post_session_review: null,
      updated_at: '2024-03-05T08:00:00.000Z',
    },
  ];
  const backend = makeStore(makeMemoryAdapter({ journal, kind: 'local', label: 'This computer' }));
  const realList = backend.listDailyNotes.bind(backend);
  const upsert = vi.spyOn(backend, 'upsertDailyNote');
  return { backend, realList, upsert };
}

/** The frame draws toasts; here their texts are listed plainly. */
function ToastProbe() {
  const toasts = useToastList();
  return (
    <ul>
      {toasts.map((t) => (
        <li key={t.id}>{`${t.kind}: ${t.text}`}</li>
      ))}
    </ul>
  );
}

function mount(backend: ReturnType<typeof setup>['backend']) {
  return render(
    <DataProvider choose={() => ({ backend })}>
      <UiProvider>
        <CalendarPage />
        <ToastProbe />
      </UiProvider>
    </DataProvider>,
  );
}

describe('daily notes when the list cannot be loaded', () => {
  it(
    'blocks editing instead of saving blanks over the stored notes, and Retry recovers',
    async () => {
      vi.useFakeTimers({ toFake: ['Date'] });
      vi.setSystemTime(new Date('2024-03-05T12:00:00.000Z'));
      try {
        const { backend, realList, upsert } = setup();
        let fail = true;
        backend.listDailyNotes = vi.fn((id: string) => (fail ? Promise.reject(new Error('offline')) : realList(id)));
        mount(backend);
        await screen.findByText(/Could not load the daily notes/, undefined, SLOW);
        const edit = screen.getByRole('button', { name: 'Edit Notes' }) as HTMLButtonElement;
        expect(edit.disabled).toBe(true);
        expect(screen.queryByText('Save notes')).toBeNull();
        expect(upsert).not.toHaveBeenCalled();

        fail = false;
        await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Retry' })));
        await screen.findByText('Stored plan', undefined, SLOW);
        await waitFor(
          () => expect((screen.getByRole('button', { name: 'Edit Notes' }) as HTMLButtonElement).disabled).toBe(false),
          SLOW,
        );
      } finally {
        vi.useRealTimers();
      }
    },
    TEST_TIME,
  );

  it(
    'a failed save keeps edit mode and the texts; Cancel restores the stored text',
    async () => {
      vi.useFakeTimers({ toFake: ['Date'] });
      vi.setSystemTime(new Date('2024-03-05T12:00:00.000Z'));
      try {
        const { backend, upsert } = setup();
        upsert.mockRejectedValueOnce(new Error('disk full'));
        mount(backend);
        await screen.findByText('Stored plan', undefined, SLOW);
        fireEvent.click(screen.getByRole('button', { name: 'Edit Notes' }));
        fireEvent.change(screen.getByLabelText('Pre-session plan'), { target: { value: 'New plan' } });
        await act(async () => fireEvent.click(screen.getByRole('button', { name: /Save notes/ })));
        await screen.findByText('err: disk full', undefined, SLOW);
        expect((screen.getByLabelText('Pre-session plan') as HTMLTextAreaElement).value).toBe('New plan');
        fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
        expect(screen.getByText('Stored plan')).toBeTruthy();
        expect(screen.queryByText('New plan')).toBeNull();
      } finally {
        vi.useRealTimers();
      }
    },
    TEST_TIME,
  );
});
