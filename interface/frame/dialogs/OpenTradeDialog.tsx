'use client';
// The open-trade form: a position opened now, with its live risk plan, the day's guardrails,
// the locked reason and checklist, and optional chart screenshots.
import { displayTz } from '../../domain';
import { currencySymbol, formatMoney } from '../../kit/format';
import { useJournalActions } from '../journalActions';
import { Icon } from '../../kit/Icon';
import { Modal, ModalHeader } from '../../kit/Modal';
import { useToast } from '../toast';
import { useTourAutoStart } from '../tours/TourProvider';
import {
  AccountPanel,
  ChecklistPanel,
  GuardrailsPanel,
  KeyLegend,
  OrderPanel,
  ReasonPanel,
  RiskPanel,
} from '../trade/openSections';
import { CtrlEnter, DialogFooter, FooterStatus } from '../trade/parts';
import { ScreenshotPicker } from '../trade/screenshots';
import { useOpenTradeForm, type OpenTradePrefill } from '../trade/useOpenTradeForm';
import { saveWithScreenshots, useSubmit } from '../trade/useTradeForm';
import { useUi } from '../UiProvider';
import type { DialogCloser } from '../dialogTypes';

export interface OpenTradeDialogProps {
  prefill?: OpenTradePrefill;
}

declare module '../dialogTypes' {
  interface DialogPropsByName {
    openTrade: OpenTradeDialogProps;
  }
}

const NO_PREFILL: OpenTradePrefill = {};

export function OpenTradeDialog({ prefill = NO_PREFILL, onClose }: OpenTradeDialogProps & DialogCloser) {
  useTourAutoStart('trade_form');
  const { openDialog } = useUi();
  const actions = useJournalActions();
  const toast = useToast();
  const open = useOpenTradeForm(prefill);
  const { form, figures } = open;
  const { saving, error, run } = useSubmit();
  const prefix = currencySymbol(form.account);
  const money = (value: number, sign = false) => formatMoney(value, { prefix, sign });
  const valid = figures.missing.length === 0;

  const submit = async () => {
    const fields = open.fields();
    if (!fields) return;
    await run(async () => {
      await saveWithScreenshots(() => actions.openTrade(fields, open.files), toast, {
        saved: 'Trade opened. Entry reason and checklist are now locked.',
        savedAs: 'Trade opened',
      });
      onClose();
    });
  };

  const { entry, stop } = form.numbers;
  const toCalculator = () =>
    openDialog('calculator', {
      prefill: {
        account_id: form.accountId || undefined,
        instrument_id: form.instrumentId || undefined,
        ...(entry !== null ? { entry } : {}),
        ...(stop !== null ? { stop } : {}),
      },
    });

  return (
    <Modal onClose={onClose}>
      <CtrlEnter onPress={() => void submit()} />
      <ModalHeader
        icon="bolt"
        title="Open Trade"
        badges={
          <span className="chip px-2 py-px bg-secondary/10 text-secondary font-label-micro text-label-micro inline-flex items-center gap-1">
            <span className="w-1.5 h-1.5 rounded-full bg-secondary animate-pulse" aria-hidden="true" />
            LOG IN &lt; 20s
          </span>
        }
        sub={`Manual entry · all times ${displayTz}, stored UTC`}
        onClose={onClose}
      />
      <div className="dialog-body grid grid-cols-1 lg:grid-cols-12 gap-4 p-5">
        <div className="lg:col-span-8 flex flex-col gap-4">
          <AccountPanel open={open} money={money} />
          <OrderPanel open={open} money={money} />
          <ChecklistPanel open={open} />
          <ReasonPanel open={open} />
          <section data-tour="tf-shots">
            <ScreenshotPicker files={open.files} onChange={open.setFiles} compact />
          </section>
        </div>
        <div className="lg:col-span-4 flex flex-col gap-4">
          <RiskPanel open={open} money={money} />
          <GuardrailsPanel open={open} money={money} />
          <KeyLegend />
        </div>
      </div>
      <DialogFooter
        start={
          <button type="button" className="btn-ghost" onClick={toCalculator}>
            <Icon name="calculate" /> Open from Calculator
          </button>
        }
      >
        <FooterStatus error={error} missing={valid ? null : figures.missing.join(', ')} />
        <button type="button" className="btn-ghost" onClick={onClose}>
          Cancel (Esc)
        </button>
        <button
          type="button"
          className="btn-go"
          disabled={!valid || saving}
          aria-busy={saving}
          onClick={() => void submit()}
        >
          <Icon name="bolt" />
          {saving ? 'OPENING...' : 'OPEN TRADE'}
          <span className="kbd">Ctrl+Enter</span>
        </button>
      </DialogFooter>
    </Modal>
  );
}
