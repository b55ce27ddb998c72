'use client';
// The lot calculator: a position sized for a fixed money risk, handed to the trade form.
import { useEffect, useRef, useState } from 'react';
import { useData } from '../../storage/DataProvider';
import { calculatorView } from '../calculator/calculatorMath';
import {
  InstrumentStrip,
  PositionSizeBox,
  ResultStats,
  RTargetTile,
  SizingWarnings,
} from '../calculator/calculatorSections';
import { currencySymbol, formatMoney, parseNumberInput } from '../../kit/format';
import { Icon } from '../../kit/Icon';
import { Modal, ModalHeader } from '../../kit/Modal';
import { CalculatorField } from '../trade/NumberTile';
import { AccountSelect, CtrlEnter, DialogFooter } from '../trade/parts';
import { defaultInstrumentId } from '../trade/tradeForms';
import { useUi } from '../UiProvider';
import type { DialogCloser } from '../dialogTypes';

/** What the lot calculator starts from; every key optional. */
export interface CalculatorPrefill {
  account_id?: string;
  instrument_id?: string;
  entry?: number;
  stop?: number;
}

export interface CalculatorDialogProps {
  prefill?: CalculatorPrefill;
}

declare module '../dialogTypes' {
  interface DialogPropsByName {
    calculator: CalculatorDialogProps;
  }
}

const NO_PREFILL: CalculatorPrefill = {};

export function CalculatorDialog({ prefill = NO_PREFILL, onClose }: CalculatorDialogProps & DialogCloser) {
  const { data, activeAccount, accountsById } = useData();
  const { openDialog } = useUi();
  const accounts = data.accounts.filter((a) => !a.archived);
  const [accountId, setAccountId] = useState(() => prefill.account_id || activeAccount?.id || accounts[0]?.id || '');
  const [instrumentId, setInstrumentId] = useState(() => defaultInstrumentId(data.instruments, prefill.instrument_id));
  const [entryText, setEntryText] = useState(() => (prefill.entry != null ? String(prefill.entry) : ''));
  const [stopText, setStopText] = useState(() => (prefill.stop != null ? String(prefill.stop) : ''));
  const account = accountsById.get(accountId) ?? null;
  const [riskText, setRiskText] = useState(() => (account ? String(account.risk_per_trade_usd) : '15'));
  const [rText, setRText] = useState('2');
  const instrument = data.instruments.find((i) => i.id === instrumentId) ?? null;
  const prefix = currencySymbol(account);

  // The risk follows the account's own setting whenever another account is chosen.
  const shownAccount = useRef(accountId);
  useEffect(() => {
    if (shownAccount.current === accountId) return;
    shownAccount.current = accountId;
    if (account) setRiskText(String(account.risk_per_trade_usd));
  }, [accountId, account]);

  const entry = parseNumberInput(entryText);
  const stop = parseNumberInput(stopText);
  const risk = parseNumberInput(riskText);
  const rTarget = parseNumberInput(rText);
  const view = calculatorView({ account, instrument, entry, stop, risk, rTarget, prefix });
  const result = view.result;

  const open = () => {
    if (!view.canOpen || !result || !instrument || entry === null || stop === null) return;
    // Opening the trade form closes the calculator.
    openDialog('openTrade', {
      prefill: {
        account_id: accountId,
        instrument_id: instrument.id,
        direction: result.direction ?? 'long',
        entry,
        stop,
        take_profit: result.tpPrice,
        lots: result.lots,
      },
    });
  };

  const reset = () => {
    setEntryText('');
    setStopText('');
    setRText('2');
    if (account) setRiskText(String(account.risk_per_trade_usd));
  };

  return (
    <Modal onClose={onClose} width="max-w-3xl">
      <CtrlEnter onPress={open} />
      <ModalHeader
        icon="calculate"
        title="Lot Size & Risk Calculator"
        sub="Fixed $ risk per trade · lots always rounded DOWN to the lot step"
        onClose={onClose}
      />
      <div className="dialog-body p-5 flex flex-col gap-4">
        <AccountSelect
          id="calc-account"
          label="Trading account"
          labelEnd={
            account && (
              <span className="font-label-data text-label-data text-primary">
                Risk setting {formatMoney(account.risk_per_trade_usd, { prefix })} / trade
              </span>
            )
          }
          inputClass="w-full"
          accounts={accounts}
          value={accountId}
          onChange={setAccountId}
        />
        <InstrumentStrip instruments={data.instruments} chosen={instrument} onChoose={setInstrumentId} />
        <div className="grid grid-cols-2 md:grid-cols-4 gap-2">
          <CalculatorField
            label="Entry Price"
            value={entryText}
            onChange={setEntryText}
            autoFocus
            foot={view.entryFoot}
          />
          <CalculatorField
            label="Stop Loss"
            tone="red"
            value={stopText}
            onChange={setStopText}
            tag={view.stopTag}
            foot={view.stopFoot}
          />
          <CalculatorField label={`Risk (${prefix})`} value={riskText} onChange={setRiskText} foot={view.riskFoot} />
          <RTargetTile label={view.rTargetLabel} rTarget={rTarget} text={rText} onChange={setRText} />
        </div>
        <PositionSizeBox view={view} />
        <ResultStats view={view} />
        <SizingWarnings result={result} />
      </div>
      <DialogFooter
        start={
          <button type="button" className="btn-ghost" onClick={reset}>
            <Icon name="restart_alt" /> Reset
          </button>
        }
      >
        <button type="button" className="btn-ghost" onClick={onClose}>
          Cancel [Esc]
        </button>
        <button type="button" className="btn-go bg-secondary" disabled={!view.canOpen} onClick={open}>
          <Icon name="bolt" /> OPEN THIS TRADE <span className="kbd">Ctrl+Enter</span>
        </button>
      </DialogFooter>
    </Modal>
  );
}
