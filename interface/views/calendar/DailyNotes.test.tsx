// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useToastList } from '../../frame/toast';
import { UiProvider } from '../../frame/UiProvider';
import { useJournalActions } from '../../frame/journalActions';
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

/** Stands in for any other change of the journal (a trade logged, a broker sync): it reloads the page's data. */
function JournalChangeProbe() {
  const actions = useJournalActions();
  return (
    <button type="button" onClick={() => void actions.updateSettings({ setups: ['Another setup'] })}>
      Change the journal
    </button>
  );
}

function mount(backend: ReturnType<typeof setup>['backend']) {
  return render(
    <DataProvider choose={() => ({ backend })}>
      <UiProvider>
        <CalendarPage />
        <ToastProbe />
        <JournalChangeProbe />
      </UiProvider>
    </DataProvider>,
  );
}

/** Runs a test with the clock on 5 March 2024, noon UTC (the stored note's day). */
async function onNoteDay(body: () => Promise<void>) {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2024-03-05T12:00:00.000Z'));
  try {
    await body();
  } finally {
    vi.useRealTimers();
  }
}

const planField = () => screen.getByLabelText('Pre-session plan') as HTMLTextAreaElement;
const reviewField = () => screen.getByLabelText('Post-session review') as HTMLTextAreaElement;

/** Opens the editor on the shown day, types both texts and cancels. */
async function typeAndCancel(plan: string, review: string) {
  await screen.findByText('Stored plan', undefined, SLOW);
  fireEvent.click(screen.getByRole('button', { name: 'Edit Notes' }));
  fireEvent.change(planField(), { target: { value: plan } });
  fireEvent.change(reviewField(), { target: { value: review } });
  fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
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
    'a failed save keeps edit mode and the texts; Cancel then leaves them on screen, unsaved',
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
        expect(screen.getByText('New plan')).toBeTruthy();
        expect(screen.queryByText('Stored plan')).toBeNull();
        expect(upsert).toHaveBeenCalledTimes(1);
      } finally {
        vi.useRealTimers();
      }
    },
    TEST_TIME,
  );
});

describe('daily notes Cancel', () => {
  it(
    'only leaves edit mode: the typed texts show in view mode, are edited again as typed and nothing is stored',
    () =>
      onNoteDay(async () => {
        const { backend, upsert } = setup();
        mount(backend);
        await typeAndCancel('Typed plan\nsecond line', 'Typed review');
        expect(screen.queryByRole('button', { name: /Save notes/ })).toBeNull();
        expect(screen.getByText(/Typed plan/).textContent).toBe('Typed plan\nsecond line');
        expect(screen.getByText('Typed review')).toBeTruthy();
        expect(screen.queryByText('Stored plan')).toBeNull();

        fireEvent.click(screen.getByRole('button', { name: 'Edit Notes' }));
        expect(planField().value).toBe('Typed plan\nsecond line');
        expect(reviewField().value).toBe('Typed review');
        expect(upsert).not.toHaveBeenCalled();
        expect((await backend.listDailyNotes('acc-1'))[0].pre_session_plan).toBe('Stored plan');
      }),
    TEST_TIME,
  );

  it(
    'typed texts give way to the stored note once another day is picked',
    () =>
      onNoteDay(async () => {
        const { backend } = setup();
        mount(backend);
        await typeAndCancel('Typed plan', 'Typed review');
        fireEvent.click(screen.getByRole('button', { name: /04 Mar 2024/ }));
        expect(screen.queryByText('Typed plan')).toBeNull();
        expect(screen.getAllByText('Nothing written.')).toHaveLength(2);
        fireEvent.click(screen.getByRole('button', { name: /05 Mar 2024/ }));
        expect(screen.getByText('Stored plan')).toBeTruthy();
        expect(screen.queryByText('Typed review')).toBeNull();
      }),
    TEST_TIME,
  );

  it.each([
    ['a reload that hands in the same note keeps the typed texts', null, 'Typed plan'],
    ['a reload that hands in a changed note shows the changed note', 'Plan from elsewhere', 'Plan from elsewhere'],
  ])(
    '%s',
    (_name, storedElsewhere, shown) =>
      onNoteDay(async () => {
        const { backend } = setup();
        const listed = vi.spyOn(backend, 'listDailyNotes');
        mount(backend);
        await typeAndCancel('Typed plan', 'Typed review');
        if (storedElsewhere) {
          await backend.upsertDailyNote('acc-1', '2024-03-05', {
            pre_session_plan: storedElsewhere,
            post_session_review: null,
          });
        }
        const before = listed.mock.calls.length;
        await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Change the journal' })));
        await waitFor(() => expect(listed.mock.calls.length).toBeGreaterThan(before), SLOW);
        await screen.findByText(shown, undefined, SLOW);
        expect(screen.queryByText('Stored plan')).toBeNull();
      }),
    TEST_TIME,
  );
});
