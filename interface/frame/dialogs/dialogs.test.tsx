// @vitest-environment jsdom
// The trade dialogs over a real store in memory: what they show, what they refuse and what
// reaches the journal. The layer below mounts them as the frame's global layer does.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { defaultSettings, defaultSessionWindows, type Trade } from '../../domain';
import type { JournalBackend } from '../../storage/backend';
import { DataProvider, useData } from '../../storage/DataProvider';
import { testAccount, testInstrument, testTrade } from '../../storage/testing/journalFixture';
import type { Journal } from '../../storage/journal';
import { makeMemoryAdapter } from '../../storage/testing/memoryAdapter';
import { makeStore } from '../../storage/store';
import { uploadInTurn } from '../../storage/screenshotUploads';
import { useToastList } from '../toast';
import { UiProvider, useUi, type UiContextValue } from '../UiProvider';
import { useConfirm, type Confirm } from '../confirm';
import { TradeScreenshots } from '../trade/screenshots';
import { DialogLayer } from './DialogLayer';
import { DIALOGS } from './registry';

// Each flow renders the whole dialog several times; a busy machine needs the room.
vi.setConfig({ testTimeout: 30_000 });

function journal(): Journal {
  const settings = { ...defaultSettings(defaultSessionWindows), display_tz: 'UTC' };
  return {
    accounts: [testAccount('acc-1', { type: 'live', name: 'Main' })],
    instruments: [testInstrument()],
    trades: [
      testTrade('open-1', {
        status: 'open',
        open_time: '2024-03-05T09:30:17.250Z',
        close_time: null,
        exit: null,
        pnl_usd: null,
        result: null,
        r_multiple: null,
        entry: 2000,
        stop: 1990,
        take_profit: 2020,
        lots: 0.1,
        fees: 0,
        reflection: null,
        followed_rules: null,
      }),
      testTrade('imp-1', {
        source: 'import',
        needs_reflection: true,
        reason_pending: true,
        stop: null,
        entry_reason: 'Imported from a.csv. Write the entry reason when completing the log.',
        checklist: { h1_bias: null, inside_session: true, setup_valid: false, risk_ok: false },
        reflection: null,
        followed_rules: null,
        pnl_usd: 40,
        exit: 2054.5,
      }),
      testTrade('tl-1', {
        status: 'open',
        source: 'import',
        external_id: 'tl:1:9',
        reason_pending: true,
        needs_reflection: true,
        close_time: null,
        exit: null,
        pnl_usd: null,
        result: null,
        entry_reason: 'Auto-logged from TradeLocker. Write your entry reason.',
      }),
      testTrade('closed-1', {
        pnl_usd: -12.5,
        result: 'loss',
        open_time: '2024-03-01T09:00:00.000Z',
        close_time: '2024-03-01T10:00:00.000Z',
      }),
    ],
    notes: [],
    shots: [],
    settings,
    categories: [],
    entries: [],
    links: [],
    tradeLinks: [],
    payouts: [],
  };
}

let ui!: UiContextValue;

function Layer({ extra }: { extra?: React.ReactNode }) {
  ui = useUi();
  const toastList = useToastList();
  const { status } = useData();
  if (status !== 'ready') return null;
  return (
    <>
      <DialogLayer />
      <ul>
        {toastList.map((t) => (
          <li key={t.id} data-testid="toast" data-kind={t.kind}>
            {t.text}
          </li>
        ))}
      </ul>
      {extra}
      <span data-testid="ready" />
    </>
  );
}

async function mount(patch: (b: JournalBackend) => JournalBackend = (b) => b, extra?: React.ReactNode) {
  const adapter = makeMemoryAdapter({ journal: journal(), kind: 'local', label: 'This computer' });
  const backend = patch(makeStore(adapter));
  render(
    <DataProvider choose={() => ({ backend })}>
      <UiProvider rules={DIALOGS}>
        <Layer extra={extra} />
      </UiProvider>
    </DataProvider>,
  );
  await screen.findByTestId('ready');
  const stored = async (id: string): Promise<Trade | undefined> =>
    (await backend.loadAll()).trades.find((t) => t.id === id);
  return { backend, adapter, stored };
}

const type = (label: string | RegExp, text: string) =>
  fireEvent.change(screen.getByLabelText(label), { target: { value: text } });
const button = (name: string | RegExp) => screen.getByRole('button', { name });
const missing = () => screen.queryByTestId('missing')?.textContent ?? '';
const toasts = () => screen.queryAllByTestId('toast').map((t) => [t.textContent, t.getAttribute('data-kind')]);

afterEach(() => cleanup());

describe('closing and logging an open trade', () => {
  it('keeps the button off until the log is whole, then closes the trade with its log', async () => {
    const { stored } = await mount();
    act(() => ui.openDialog('closeTrade', { tradeId: 'open-1' }));
    await screen.findByText('Close & Log Trade', { selector: 'h2' });
    expect(missing()).toBe('Exit price is required');
    expect(button(/Close & Log Trade/)).toHaveProperty('disabled', true);

    type('Exit Price', '2010');
    type('Fees (commission + swap)', '7');
    // 10 × 0.1 lots × 100 − 7 fees
    fireEvent.click(screen.getByRole('button', { name: /Use \+\$93\.00 \(from prices − fees\)/ }));
    expect(screen.getByLabelText('Net P&L $')).toHaveProperty('value', '93.00');
    type('Close Time (UTC)', '2024-03-05T09:00');
    fireEvent.click(button('NO · PLAN BREACH'));
    type('How did I get this win?', 'Held to target');
    expect(missing()).toBe('Close time is before open time');
    type('Close Time (UTC)', '2024-03-05T11:45');
    expect(missing()).toBe('Explain the rule break');
    type(/Explain the rule break \(mandatory\)/, 'moved my stop');
    fireEvent.click(button('YES · FULL PLAN'));
    fireEvent.click(button('[Moved Stop]'));
    fireEvent.click(button('[Oversized]'));
    expect(screen.queryByTestId('missing')).toBeNull();

    fireEvent.click(button(/Close & Log Trade/));
    await waitFor(() => expect(toasts()).toEqual([['Trade closed and logged.', 'ok']]));
    expect(screen.queryByText('Close & Log Trade', { selector: 'h2' })).toBeNull();
    expect(await stored('open-1')).toMatchObject({
      status: 'closed',
      exit: 2010,
      close_time: '2024-03-05T11:45:00.000Z',
      pnl_usd: 93,
      fees: 7,
      reflection: 'Held to target',
      followed_rules: true,
      mistake_tags: ['moved stop', 'oversized'],
      rule_break_notes: null,
      result: 'win',
    });
  });

  /** Fills the close form of "open-1" with three picked files (one of them no image) and presses close. */
  async function closeWithShots() {
    act(() => ui.openDialog('closeTrade', { tradeId: 'open-1' }));
    await screen.findByText('Close & Log Trade', { selector: 'h2' });
    const input = document.querySelector('input[type=file]') as HTMLInputElement;
    const shots = [
      new File(['a'], 'entry.png', { type: 'image/png' }),
      new File(['b'], 'notes.pdf', { type: 'application/pdf' }),
      new File(['c'], 'exit.png', { type: 'image/png' }),
    ];
    fireEvent.change(input, { target: { files: shots } });
    expect(screen.getAllByTitle('Remove')).toHaveLength(2);
    type('Exit Price', '2010');
    type('Net P&L $', '93');
    type('How did I get this win?', 'ok');
    fireEvent.click(button('YES · FULL PLAN'));
    fireEvent.click(button(/Close & Log Trade/));
  }

  it('a screenshot upload failing after the close is stored (the cloud) toasts the files and never closes the trade twice', async () => {
    let uploads = 0;
    const { stored } = await mount((b) => {
      const failing = async () => {
        uploads += 1;
        throw new Error('disk full');
      };
      // The cloud's order: the close is stored, then each image is its own request.
      return {
        ...b,
        closeTrade: async (id, close, files = []) => {
          const trade = await b.closeTrade(id, close);
          await uploadInTurn({ uploadScreenshot: failing }, id, files, 'close');
          return trade;
        },
      };
    });
    await closeWithShots();
    await waitFor(() =>
      expect(toasts()).toEqual([
        ['Trade closed and logged, but these screenshots were not saved: entry.png, exit.png (disk full)', 'err'],
      ]),
    );
    expect(uploads).toBe(1);
    expect(screen.queryByText('Close & Log Trade', { selector: 'h2' })).toBeNull();
    expect((await stored('open-1'))?.status).toBe('closed');
  });

  it('an image the local journal cannot write leaves the trade open and the form showing why', async () => {
    const { adapter, stored } = await mount();
    const written: string[] = [];
    adapter.images.put = async (path, file) => {
      if (file.name === 'exit.png') throw new Error('disk full');
      written.push(file.name);
    };
    await closeWithShots();
    expect(
      await screen.findByText(/^Trade not closed: could not save the screenshot exit\.png \(disk full\)$/),
    ).toBeTruthy();
    expect(screen.getByText('Close & Log Trade', { selector: 'h2' })).toBeTruthy();
    expect(toasts()).toEqual([]);
    expect(written).toEqual(['entry.png']);
    expect((await stored('open-1'))?.status).toBe('open');
  });

  it('shows "Trade not found" for a trade that is gone', async () => {
    await mount();
    act(() => ui.openDialog('closeTrade', { tradeId: 'nope' }));
    expect(await screen.findByText('Trade not found')).toBeTruthy();
  });
});

describe('opening a trade', () => {
  it('ticks "Inside my session window" from the open time, keeps the trader\'s answer within a session and resets it in a new one', async () => {
    await mount();
    act(() => ui.openDialog('openTrade'));
    const inside = () => screen.getByRole('checkbox', { name: /Inside my session window/ }) as HTMLInputElement;
    await waitFor(() => expect(inside()).toBeTruthy());
    // London 08:00-12:00 and New York 08:00-12:00, local times; March: London on UTC, New York on UTC-5.
    const cases: [string, boolean, string][] = [
      ['2024-03-05T10:00', true, 'inside London'],
      ['2024-03-05T20:00', false, 'outside every window'],
      ['2024-03-05T14:00', true, 'inside New York'],
    ];
    for (const [time, ticked, why] of cases) {
      type(/^Open time \(UTC\)/, time);
      expect(inside().checked, why).toBe(ticked);
    }
    fireEvent.click(inside());
    expect(inside().checked).toBe(false);
    type(/^Open time \(UTC\)/, '2024-03-05T15:30');
    expect(inside().checked, 'the same session keeps the answer').toBe(false);
    type(/^Open time \(UTC\)/, '2024-03-05T10:00');
    expect(inside().checked, 'a new session resets it').toBe(true);
  });
});

describe('completing an imported trade', () => {
  it('asks for the reason while it is pending and locks it on save', async () => {
    const { stored } = await mount();
    act(() => ui.openDialog('completeLog', { tradeId: 'imp-1' }));
    await screen.findByText('Complete Imported Trade');
    expect(missing()).toBe(
      'Missing: Entry reason, Reflection is required to close the trade, Answer: did you follow your rules?',
    );
    type('Stop loss (optional)', '2060');
    expect(screen.getByText('Must be on the losing side of entry.')).toBeTruthy();
    expect(missing()).toContain('Stop is on the wrong side of entry');
    type('Stop loss (optional)', '');
    type('Reason for entry', 'Sweep and BOS');
    type('How did I get this win? · required', 'Patient');
    fireEvent.click(button('YES · FULL PLAN'));
    fireEvent.click(button(/Complete log/));
    await waitFor(() =>
      expect(toasts()).toEqual([['Log completed. Entry reason and checklist are now locked.', 'ok']]),
    );
    expect(await stored('imp-1')).toMatchObject({
      needs_reflection: false,
      reason_pending: false,
      entry_reason: 'Sweep and BOS',
      stop: null,
      reflection: 'Patient',
    });
  });
});

describe('adding the reason of a broker trade', () => {
  it('saves and locks the reason', async () => {
    const { stored } = await mount();
    act(() => ui.openDialog('addReason', { tradeId: 'tl-1' }));
    await screen.findByText('Why did you take it?');
    expect(button(/Save & lock reason/)).toHaveProperty('disabled', true);
    type('Reason for entry', 'Asia low swept');
    fireEvent.click(button(/Save & lock reason/));
    await waitFor(() => expect(toasts()).toEqual([['Entry reason saved and locked.', 'ok']]));
    expect(await stored('tl-1')).toMatchObject({ reason_pending: false, entry_reason: 'Asia low swept' });
  });
});

describe('editing a trade', () => {
  it('an open trade shows no close fields and keeps its stored seconds', async () => {
    const { stored } = await mount();
    act(() => ui.openDialog('editTrade', { tradeId: 'open-1' }));
    await screen.findByText('Edit Trade');
    expect(screen.queryByLabelText('Exit')).toBeNull();
    type('Stop', '');
    expect(missing()).toBe('Stop is required');
    expect(button(/Save changes/)).toHaveProperty('disabled', true);
    type('Stop', '1995');
    type('Lots', '0.2');
    fireEvent.click(button(/Save changes/));
    await waitFor(() => expect(toasts()).toEqual([['Trade corrected. Stats recalculated.', 'ok']]));
    expect(await stored('open-1')).toMatchObject({
      stop: 1995,
      lots: 0.2,
      open_time: '2024-03-05T09:30:17.250Z',
      status: 'open',
    });
  });

  it('a closed trade changes its P&L and result', async () => {
    const { stored } = await mount();
    act(() => ui.openDialog('editTrade', { tradeId: 'closed-1' }));
    await screen.findByText('Edit Trade');
    type('Net P&L $ (after fees)', '25');
    fireEvent.click(button(/Save changes/));
    await waitFor(() => expect(toasts()).toHaveLength(1));
    expect(await stored('closed-1')).toMatchObject({ pnl_usd: 25, result: 'win' });
  });
});

describe('deleting a trade', () => {
  it('toasts the P&L of the trade as it was', async () => {
    const { stored } = await mount();
    act(() => ui.openDialog('deleteTrade', { tradeId: 'closed-1' }));
    await screen.findByText('Delete Trade');
    fireEvent.click(button(/Delete trade/));
    await waitFor(() => expect(toasts()).toEqual([['Trade deleted (-$12.50). Stats recalculated.', 'info']]));
    expect(await stored('closed-1')).toBeUndefined();
  });
});

describe('asking again for an open dialog', () => {
  it('starts a dialog about another trade afresh', async () => {
    await mount();
    act(() => ui.openDialog('editTrade', { tradeId: 'open-1' }));
    await screen.findByText('Edit Trade');
    type('Stop', '1999');
    act(() => ui.openDialog('editTrade', { tradeId: 'closed-1' }));
    await waitFor(() => expect(screen.getByLabelText('Exit')).toHaveProperty('value', '2058.25'));
    expect(screen.getByLabelText('Stop')).toHaveProperty('value', '2045');
  });

  it('hands a new prefill to the living trade form, which keeps what was typed elsewhere', async () => {
    await mount();
    act(() => ui.openDialog('openTrade', { prefill: { entry: 2000 } }));
    await screen.findByText('Open Trade');
    type('Reason for Entry', 'Sweep then BOS');
    act(() => ui.openDialog('openTrade', { prefill: { entry: 2100, stop: 2090, lots: 0.2, take_profit: null } }));
    expect(screen.getByLabelText('Entry Price')).toHaveProperty('value', '2100');
    expect(screen.getByLabelText('Lot Size')).toHaveProperty('value', '0.2');
    expect(screen.getByLabelText('Reason for Entry')).toHaveProperty('value', 'Sweep then BOS');
  });
});

describe('the top-most dialog', () => {
  it('takes Ctrl+Enter alone: the open form under the calculator is not submitted', async () => {
    const { backend } = await mount();
    act(() => ui.openDialog('openTrade'));
    await screen.findByText('Open Trade');
    type('Entry Price', '2000');
    type('Stop Loss (SL)', '1990');
    type('Lot Size', '0.01');
    type('Reason for Entry', 'ok');
    expect(screen.queryByTestId('missing')).toBeNull();
    act(() => ui.openDialog('calculator'));
    await screen.findByText('Lot Size & Risk Calculator');
    fireEvent.keyDown(window, { key: 'Enter', ctrlKey: true });
    await new Promise((r) => setTimeout(r, 50));
    expect((await backend.loadAll()).trades).toHaveLength(4);
    act(() => ui.closeDialog('calculator'));
    fireEvent.keyDown(window, { key: 'Enter', ctrlKey: true });
    await waitFor(() => expect(toasts()).toEqual([['Trade opened. Entry reason and checklist are now locked.', 'ok']]));
    expect((await backend.loadAll()).trades).toHaveLength(5);
  });

  it('Enter in a number field submits nothing and unreadable text shows at once', async () => {
    const { backend } = await mount();
    act(() => ui.openDialog('openTrade'));
    await screen.findByText('Open Trade');
    type('Entry Price', '2000');
    type('Stop Loss (SL)', '1990');
    type('Lot Size', '0.0x');
    expect(screen.getByRole('alert').textContent).toBe('Not a number');
    type('Lot Size', '0.01');
    type('Reason for Entry', 'ok');
    fireEvent.keyDown(screen.getByLabelText('Lot Size'), { key: 'Enter' });
    await new Promise((r) => setTimeout(r, 50));
    expect((await backend.loadAll()).trades).toHaveLength(4);
  });
});

describe('logging a past trade', () => {
  it('takes a take profit on either side of the entry as typed', async () => {
    const { backend } = await mount();
    act(() => ui.openDialog('logPast'));
    await screen.findByText('Log Past Trade');
    type('Entry', '2000');
    type('Stop', '1990');
    type('TP (opt.)', '1995');
    type('Exit', '1995');
    type('Lots', '0.1');
    type('Net P&L $ (after fees)', '-50');
    type(/^Reason for entry/, 'fade');
    type(/^Why do I think I lost\?/, 'scaled out early');
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'YES' }));
    expect(screen.queryByTestId('missing')).toBeNull();
    fireEvent.click(button(/Save trade/));
    await waitFor(() => expect(toasts()).toEqual([['Past trade logged (-$50.00).', 'ok']]));
    const logged = (await backend.loadAll()).trades.find((t) => t.entry_reason === 'fade');
    expect(logged).toMatchObject({ direction: 'long', take_profit: 1995, status: 'closed', pnl_usd: -50 });
  });
});

describe('saving twice', () => {
  it('a double click on "Save trade" logs one past trade', async () => {
    const { backend } = await mount();
    act(() => ui.openDialog('logPast'));
    await screen.findByText('Log Past Trade');
    type('Entry', '2000');
    type('Stop', '1990');
    type('Exit', '2010');
    type('Lots', '0.1');
    type('Net P&L $ (after fees)', '100');
    type(/^Reason for entry/, 'why');
    type(/^How did I get this win\?/, 'good');
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'YES' }));
    expect(screen.queryByTestId('missing')).toBeNull();
    const save = button(/Save trade/);
    fireEvent.click(save);
    fireEvent.click(save);
    await waitFor(() => expect(toasts()).toEqual([['Past trade logged (+$100.00).', 'ok']]));
    expect((await backend.loadAll()).trades).toHaveLength(5);
  });
});

describe("a trade's screenshot gallery", () => {
  // jsdom's files cannot hand out their bytes; the store reads them with arrayBuffer().
  const png = (name: string) =>
    Object.assign(new File(['x'], name, { type: 'image/png' }), {
      arrayBuffer: async () => new Uint8Array([137, 80, 78, 71]).buffer,
    });

  it('uploads chosen images as extras, skips other files and removes after confirmation', async () => {
    await mount(undefined, <TradeScreenshots tradeId="closed-1" />);
    await screen.findByText('No screenshots attached.');
    const input = document.querySelector('input[type=file]') as HTMLInputElement;
    fireEvent.change(input, {
      target: { files: [png('a.png'), new File(['%PDF'], 'b.pdf', { type: 'application/pdf' }), png('c.png')] },
    });
    await screen.findByText(/Chart Screenshots \(2\)/);
    expect(toasts()).toEqual([]);
    expect(screen.getAllByText('EXTRA')).toHaveLength(2);
    // Cancel keeps the screenshot; OK removes it.
    fireEvent.click(screen.getAllByRole('button', { name: 'Remove' })[0]);
    fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(screen.getByText(/Chart Screenshots \(2\)/)).toBeTruthy();
    fireEvent.click(screen.getAllByRole('button', { name: 'Remove' })[0]);
    const asked = await screen.findByRole('dialog');
    expect(within(asked).getByText('Delete this screenshot?')).toBeTruthy();
    fireEvent.click(within(asked).getByRole('button', { name: 'OK' }));
    await screen.findByText(/Chart Screenshots \(1\)/);
  });

  it("a failed upload shows the back-end's text and stops the remaining files", async () => {
    let calls = 0;
    await mount(
      (b) => ({
        ...b,
        uploadScreenshot: async () => {
          calls += 1;
          throw new Error('a.png: browser storage is full (quota)');
        },
      }),
      <TradeScreenshots tradeId="closed-1" />,
    );
    await screen.findByText('No screenshots attached.');
    fireEvent.change(document.querySelector('input[type=file]') as HTMLInputElement, {
      target: { files: [png('a.png'), png('b.png')] },
    });
    await waitFor(() => expect(toasts()).toEqual([['a.png: browser storage is full (quota)', 'err']]));
    expect(calls).toBe(1);
  });
});

describe('a zoomed screenshot', () => {
  it('holds keyboard focus, closes on Escape and gives focus back to its thumbnail', async () => {
    const shot = {
      id: 'shot-1',
      trade_id: 'closed-1',
      path: 'screenshots/closed-1/shot-1.png',
      stage: 'open' as const,
      caption: null,
      created_at: '2024-03-01T10:00:00.000Z',
      url: 'blob:shot-1',
    };
    await mount((b) => ({ ...b, listScreenshots: async () => [shot] }), <TradeScreenshots tradeId="closed-1" />);
    const thumbnail = await screen.findByRole('button', { name: 'Zoom screenshot' });
    fireEvent.click(thumbnail);
    const zoom = await screen.findByRole('dialog', { name: 'Screenshot' });
    expect(zoom.contains(document.activeElement)).toBe(true);
    // Tab finds nothing to leave for: the gallery's buttons beneath stay out of reach.
    fireEvent.keyDown(window, { key: 'Tab' });
    fireEvent.keyDown(window, { key: 'Tab', shiftKey: true });
    expect(zoom.contains(document.activeElement)).toBe(true);
    fireEvent.keyDown(window, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(document.activeElement).toBe(thumbnail);
    // A click anywhere on it closes it too.
    fireEvent.click(thumbnail);
    fireEvent.click(await screen.findByRole('dialog', { name: 'Screenshot' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(document.activeElement).toBe(thumbnail);
  });
});

describe('keyboard focus', () => {
  it('starts in the reason, stays inside the dialog on Tab and goes back to the opener on close', async () => {
    await mount(
      undefined,
      <button type="button" onClick={() => ui.openDialog('addReason', { tradeId: 'tl-1' })}>
        Add reason
      </button>,
    );
    const opener = screen.getByRole('button', { name: 'Add reason' });
    opener.focus();
    fireEvent.click(opener);
    const dialog = await screen.findByRole('dialog', { name: 'Why did you take it?' });
    expect(document.activeElement).toBe(screen.getByLabelText('Reason for entry'));
    const save = within(dialog).getByRole('button', { name: /Save & lock reason/ });
    expect(save).toHaveProperty('disabled', true);
    const later = within(dialog).getByRole('button', { name: 'Later' });
    later.focus();
    // The disabled save button is skipped: Tab from "Later" wraps to the first control.
    fireEvent.keyDown(window, { key: 'Tab' });
    expect(dialog.contains(document.activeElement)).toBe(true);
    expect(document.activeElement).not.toBe(later);
    fireEvent.keyDown(window, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(later);
    fireEvent.click(later);
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(document.activeElement).toBe(opener);
  });
});

describe("questions in the program's own dialog", () => {
  let asks!: Confirm;
  function Asker() {
    asks = useConfirm();
    return null;
  }
  const dialogs = () => screen.queryAllByRole('dialog');
  const inQuestion = (name: string) => within(dialogs().at(-1)!).getByRole('button', { name });

  it('answers OK with yes and Cancel, Escape or the close button with no; the question keeps its lines', async () => {
    await mount(undefined, <Asker />);
    const answers: [() => void, boolean][] = [
      [() => fireEvent.click(inQuestion('OK')), true],
      [() => fireEvent.click(inQuestion('Cancel')), false],
      [() => fireEvent.keyDown(window, { key: 'Escape' }), false],
      [() => fireEvent.click(within(dialogs()[0]).getByTitle('Close (Esc)')), false],
    ];
    for (const [answer, expected] of answers) {
      let reply!: Promise<boolean>;
      act(() => {
        reply = asks.ask('Restore "a.json"?\n\n1 accounts, 2 trades.', { destructive: false });
      });
      const dialog = await screen.findByRole('dialog');
      expect(within(dialog).getByText(/^Restore/).textContent).toBe('Restore "a.json"?\n\n1 accounts, 2 trades.');
      answer();
      expect(await reply).toBe(expected);
      await waitFor(() => expect(dialogs()).toHaveLength(0));
    }
  });

  it('starts on Cancel for a delete, on OK otherwise and in the answer box for a typed answer', async () => {
    await mount(undefined, <Asker />);
    const cases: [() => Promise<unknown>, string][] = [
      [() => asks.ask('Delete this payout?'), 'Cancel'],
      [() => asks.ask('Restore?', { destructive: false }), 'OK'],
      [() => asks.askTyped('Type the account name to confirm.'), 'textbox'],
    ];
    for (const [ask, focused] of cases) {
      let reply!: Promise<unknown>;
      act(() => {
        reply = ask();
      });
      const dialog = await screen.findByRole('dialog');
      const expected =
        focused === 'textbox'
          ? within(dialog).getByRole('textbox')
          : within(dialog).getByRole('button', { name: focused });
      expect(document.activeElement).toBe(expected);
      fireEvent.click(inQuestion('Cancel'));
      await reply;
      await waitFor(() => expect(dialogs()).toHaveLength(0));
    }
  });

  it('gives back a typed answer exactly as typed, on OK or Enter, and null on Cancel', async () => {
    await mount(undefined, <Asker />);
    const answers: [string, () => void, string | null][] = [
      [' Main ', () => fireEvent.click(inQuestion('OK')), ' Main '],
      ['main', () => fireEvent.keyDown(screen.getByRole('textbox'), { key: 'Enter' }), 'main'],
      ['Main', () => fireEvent.click(inQuestion('Cancel')), null],
      ['', () => fireEvent.click(inQuestion('OK')), ''],
    ];
    for (const [typed, answer, expected] of answers) {
      let reply!: Promise<string | null>;
      act(() => {
        reply = asks.askTyped('Delete "Main"?\nType the account name to confirm.');
      });
      const box = await screen.findByRole('textbox', { name: /Type the account name to confirm/ });
      // Each question starts with an empty box.
      expect(box).toHaveProperty('value', '');
      fireEvent.change(box, { target: { value: typed } });
      answer();
      expect(await reply).toBe(expected);
      await waitFor(() => expect(dialogs()).toHaveLength(0));
    }
  });

  it('asked from inside another dialog it lies on top: Escape and Tab reach it alone, then focus goes back', async () => {
    let reply!: Promise<boolean>;
    await mount(
      undefined,
      <>
        <Asker />
        <button type="button" onClick={() => ui.openDialog('deleteTrade', { tradeId: 'closed-1' })}>
          Delete trade
        </button>
      </>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Delete trade' }));
    const under = await screen.findByRole('dialog', { name: 'Delete Trade' });
    const opener = within(under).getByRole('button', { name: 'Cancel' });
    opener.focus();
    act(() => {
      reply = asks.ask('Delete this screenshot?');
    });
    await waitFor(() => expect(dialogs()).toHaveLength(2));
    const question = dialogs()[1];
    // Drawn after the dialog it was asked from, so it covers it.
    expect(under.compareDocumentPosition(question) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    for (let i = 0; i < 5; i++) {
      fireEvent.keyDown(window, { key: 'Tab' });
      expect(question.contains(document.activeElement)).toBe(true);
    }
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(await reply).toBe(false);
    await waitFor(() => expect(dialogs()).toEqual([under]));
    expect(document.activeElement).toBe(opener);
    // The next Escape closes the dialog beneath.
    fireEvent.keyDown(window, { key: 'Escape' });
    await waitFor(() => expect(dialogs()).toHaveLength(0));
  });

  it('a second question answers the first with Cancel and takes its place', async () => {
    await mount(undefined, <Asker />);
    let first!: Promise<boolean>;
    let second!: Promise<boolean>;
    act(() => {
      first = asks.ask('Delete this payout?');
    });
    await screen.findByText('Delete this payout?');
    act(() => {
      second = asks.ask('Delete this resource?');
    });
    expect(await first).toBe(false);
    await screen.findByText('Delete this resource?');
    expect(dialogs()).toHaveLength(1);
    fireEvent.click(inQuestion('OK'));
    expect(await second).toBe(true);
  });
});
