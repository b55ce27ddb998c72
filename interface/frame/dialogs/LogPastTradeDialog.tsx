'use client';
// A trade that already happened, opened and closed in one step on its real dates with its
// close log; warns of likely duplicates and can save several trades in a row.
import { displayTz, symbolNickname, tzLabel } from '../../domain';
import { useData } from '../../storage/DataProvider';
import { currencySymbol, formatMoney } from '../../kit/format';
import { useJournalActions } from '../journalActions';
import { Chip } from '../../kit/Chip';
import { Icon } from '../../kit/Icon';
import { SelectField, TextField } from '../../kit/TextField';
import { Modal, ModalHeader } from '../../kit/Modal';
import { useToast } from '../toast';
import { useTourAutoStart } from '../tours/TourProvider';
import { ChecklistEditor } from '../trade/checklist';
import { CloseLogAnswers } from '../trade/CloseLogAnswers';
import { DirectionPicker } from '../trade/DirectionPicker';
import { AccountSelect, DialogFooter, FooterStatus } from '../trade/parts';
import { DuplicateBanner, PastNumbers, PriorValuesNotice } from '../trade/pastSections';
import { SetupPicker } from '../trade/SetupPicker';
import { usePastTradeForm } from '../trade/usePastTradeForm';
import { useSubmit } from '../trade/useTradeForm';
import { useUi } from '../UiProvider';
import type { DialogCloser, NoDialogProps } from '../dialogTypes';

declare module '../dialogTypes' {
  interface DialogPropsByName {
    logPast: NoDialogProps;
  }
}

export function LogPastTradeDialog({ onClose }: DialogCloser) {
  useTourAutoStart('past_trade');
  const { data } = useData();
  const { openDialog } = useUi();
  const actions = useJournalActions();
  const toast = useToast();
  const past = usePastTradeForm();
  const { form, log, missing } = past;
  const { saving, error, run } = useSubmit();
  const prefix = currencySymbol(form.account);
  const money = (value: number | null | undefined, sign = false) => formatMoney(value, { prefix, sign });
  const zone = tzLabel(displayTz);

  const save = async (another: boolean) => {
    const trade = past.fields();
    if (!trade) return;
    await run(async () => {
      await actions.logClosedTrade(trade.open, trade.close);
      toast(`Past trade logged (${money(trade.close.pnl_usd, true)}).`, 'ok');
      if (another) past.nextTrade();
      else onClose();
    });
  };

  const blocked = missing.length > 0 || saving;
  return (
    <Modal onClose={onClose} width="max-w-6xl">
      <ModalHeader
        icon="history"
        title="Log Past Trade"
        sub="A trade that already happened. Saved as closed on its real dates, so consistency, valid days and the calendar include it."
        right={past.logged > 0 ? <Chip tone="green">{past.logged} LOGGED</Chip> : undefined}
        onClose={onClose}
      />
      {past.hasPrior && <PriorValuesNotice />}
      {past.duplicates.length > 0 && (
        <DuplicateBanner
          duplicates={past.duplicates}
          money={(value) => money(value, true)}
          onDelete={(tradeId) => openDialog('deleteTrade', { tradeId })}
        />
      )}
      <div className="dialog-body grid grid-cols-1 lg:grid-cols-12 gap-4 p-5">
        <div className="lg:col-span-7 flex flex-col gap-4">
          <div className="grid grid-cols-1 md:grid-cols-2 gap-3">
            <AccountSelect
              id="pt-account"
              label="Account"
              inputClass="w-full"
              accounts={form.accounts}
              value={form.accountId}
              onChange={form.setAccountId}
            />
            <SelectField
              id="pt-instrument"
              label="Instrument / direction"
              inputClass="flex-1"
              value={form.instrumentId}
              onChange={form.setInstrumentId}
              beside={<DirectionPicker value={form.direction} onChange={form.setDirection} />}
            >
              {form.instruments.length === 0 && <option value="">No instrument</option>}
              {form.instruments.map((i) => {
                const nick = symbolNickname(i.symbol);
                return (
                  <option key={i.id} value={i.id}>
                    {i.symbol}
                    {nick ? ` · ${nick}` : ''}
                  </option>
                );
              })}
            </SelectField>
          </div>
          <div className="grid grid-cols-1 md:grid-cols-2 gap-3" data-tour="pt-times">
            {(
              [
                ['pt-open', 'Open', past.openText, past.setOpenText],
                ['pt-close', 'Close', past.closeText, past.setCloseText],
              ] as const
            ).map(([id, which, value, onChange]) => (
              <TextField
                key={id}
                id={id}
                type="datetime-local"
                label={`${which} time (${zone})`}
                inputClass="w-full"
                value={value}
                onChange={onChange}
              />
            ))}
          </div>
          <PastNumbers
            texts={form.texts}
            setText={form.setText}
            prefix={prefix}
            pnl={past.pnl}
            result={past.result}
            r={past.r}
            suggestion={past.suggestion === null ? null : money(past.suggestion, true)}
            onUseSuggestion={() => past.suggestion !== null && form.setText('pnl')(past.suggestion.toFixed(2))}
          />
          <div className="flex flex-col gap-2">
            <span className="eyebrow">Checklist at the time (recorded, not blocking)</span>
            <ChecklistEditor items={form.items} value={form.checklist} onChange={form.setChecklist} />
            <SetupPicker value={form.setup} onChange={form.setSetup} />
          </div>
        </div>
        <div className="lg:col-span-5 flex flex-col gap-3">
          <TextField
            id="pt-reason"
            rows={2}
            inputClass="w-full"
            label={
              <>
                Reason for entry <span className="text-outline">· required · locks after saving</span>
              </>
            }
            value={form.reason}
            onChange={form.setReason}
          />
          <CloseLogAnswers log={log} tags={data.settings.mistake_tags ?? []} result={past.result} look="past" />
        </div>
      </div>
      <DialogFooter>
        <FooterStatus error={error} missing={missing.length > 0 ? missing.join(', ') : null} />
        <button type="button" className="btn-ghost" onClick={onClose}>
          {past.logged > 0 ? 'Done' : 'Cancel'}
        </button>
        <button type="button" className="btn-ghost" disabled={blocked} onClick={() => void save(true)}>
          <Icon name="add" /> Save &amp; add another
        </button>
        <button type="button" className="btn-go" disabled={blocked} aria-busy={saving} onClick={() => void save(false)}>
          <Icon name="check_circle" />
          {saving ? 'Saving...' : 'Save trade'}
        </button>
      </DialogFooter>
    </Modal>
  );
}
