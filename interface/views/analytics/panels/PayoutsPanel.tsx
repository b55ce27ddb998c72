'use client';
import { useState } from 'react';
import { dayKey, displayTz, roundCents, zonedParts, type Account } from '@/domain';
import { EmptyState, Icon, currencySymbol, formatDayLabel, formatMoney, parseNumberInput } from '@/kit';
import { useToast } from '@/frame';
import { useData } from '@/storage/DataProvider';
import { errorMessage } from '@/storage/errors';
import { useConfirm } from '@/frame/confirm';
import { useJournalActions } from '@/frame/journalActions';

const PAYOUT_DAY: Intl.DateTimeFormatOptions = { day: '2-digit', month: 'short', year: 'numeric' };
const DAY_KEY = /^\d{4}-\d{2}-\d{2}$/;

function todayKey(): string {
  return dayKey(zonedParts(new Date(), displayTz));
}

export function PayoutsPanel({ acc }: { acc: Account }) {
  const { data } = useData();
  const actions = useJournalActions();
  const toast = useToast();
  const { ask } = useConfirm();
  const prefix = currencySymbol(acc);
  const [date, setDate] = useState(todayKey);
  const [amount, setAmount] = useState('');
  const [notes, setNotes] = useState('');
  const [busy, setBusy] = useState(false);

  const payouts = data.payouts
    .map((p, index) => ({ p, index }))
    .filter(({ p }) => p.account_id === acc.id)
    .sort((a, b) => (a.p.date < b.p.date ? 1 : a.p.date > b.p.date ? -1 : a.index - b.index))
    .map(({ p }) => p);
  const total = roundCents(payouts.reduce((s, p) => s + p.amount, 0));

  async function log() {
    const value = parseNumberInput(amount);
    if (value == null || value <= 0) {
      toast('Enter a payout amount', 'err');
      return;
    }
    // A payout is listed and marked by its day, so an emptied date field is refused.
    if (!DAY_KEY.test(date)) {
      toast('Enter a payout date', 'err');
      return;
    }
    setBusy(true);
    try {
      await actions.createPayout({ account_id: acc.id, date, amount: value, notes: notes.trim() || null });
      setAmount('');
      setNotes('');
      toast('Payout logged', 'ok');
    } catch (error) {
      toast(errorMessage(error), 'err');
    } finally {
      setBusy(false);
    }
  }

  async function remove(id: string) {
    if (!(await ask('Delete this payout?'))) return;
    try {
      await actions.deletePayout(id);
    } catch (error) {
      // A delete that did not happen must not look as if it had.
      toast(errorMessage(error), 'err');
    }
  }

  return (
    <section className="panel flex flex-col gap-3" aria-label="Payouts">
      <div className="flex items-center gap-2">
        <Icon name="payments" className="text-cyan" />
        <h2 className="font-display font-bold uppercase tracking-wider text-[14px]">Payouts</h2>
        <span className="ml-auto font-label-data text-label-data">
          Total <b className="text-cyan">{formatMoney(total, { prefix })}</b>
        </span>
      </div>
      <form
        className="grid grid-cols-2 gap-2"
        onSubmit={(event) => {
          event.preventDefault();
          void log();
        }}
      >
        <input
          type="date"
          className="field"
          aria-label="Payout date"
          value={date}
          onChange={(e) => setDate(e.target.value)}
        />
        <input
          className="field"
          inputMode="decimal"
          aria-label="Payout amount"
          placeholder={`Amount ${prefix}`}
          value={amount}
          onChange={(e) => setAmount(e.target.value)}
        />
        <input
          className="field col-span-2"
          aria-label="Payout notes"
          placeholder="Notes (optional)"
          value={notes}
          onChange={(e) => setNotes(e.target.value)}
        />
        <button type="submit" className="btn-primary col-span-2" disabled={busy}>
          <Icon name="add" /> Log payout
        </button>
      </form>
      {payouts.length === 0 ? (
        <EmptyState
          icon="payments"
          title="No payouts yet"
          text="Logged payouts appear as cyan markers on the equity curve. They don't change the computed balance or floor."
        />
      ) : (
        <ul className="flex flex-col gap-1" aria-label="Payout list">
          {payouts.map((p) => (
            <li key={p.id} className="group flex items-center gap-2 bg-black/30 px-2 py-1.5">
              <div className="flex flex-col">
                <span className="font-label-data text-label-data">{formatDayLabel(p.date, PAYOUT_DAY)}</span>
                {p.notes && <span className="text-[12px] text-outline">{p.notes}</span>}
              </div>
              <span className="ml-auto font-label-data text-label-data text-cyan">
                {formatMoney(p.amount, { prefix })}
              </span>
              <button
                type="button"
                title="Delete payout"
                aria-label="Delete payout"
                className="opacity-0 group-hover:opacity-100 focus-visible:opacity-100 text-outline hover:text-tertiary"
                onClick={() => void remove(p.id)}
              >
                <Icon name="delete" />
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
