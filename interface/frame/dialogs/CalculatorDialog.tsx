'use client';
// The lot calculator: a position sized for a fixed money risk, handed to the trade form.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { symbolNickname } from '../../domain';
import { useData } from '../../storage/DataProvider';
import { classNames, currencySymbol, formatMoney, parseNumberInput } from '../format';
import { Icon } from '../kit/Icon';
import { Modal, ModalHeader } from '../Modal';
import { CtrlEnter, DecimalInput } from '../trade/parts';
import { defaultInstrumentId } from '../trade/tradeForms';
import { useUi } from '../UiProvider';
import type { DialogCloser } from './registry';
import { calculatorView, contractNote, R_TARGET_PRESETS } from '../calculator/calculatorMath';

export const WARNING_STYLES = {
  amber: { box: 'bg-warn/10 border-warn/30', icon: 'warning', title: 'text-warn' },
  red: { box: 'bg-error-container/40 border-error/30', icon: 'error', title: 'text-error' },
  blue: { box: 'bg-primary-container/10 border-primary-container/30', icon: 'info', title: 'text-primary' },
} as const;

export function CalculatorField({
  label,
  value,
  onChange,
  foot,
  tag,
  tone,
  autoFocus,
}: {
  label: string;
  value: string;
  onChange: (text: string) => void;
  foot?: ReactNode;
  tag?: ReactNode;
  tone?: 'red';
  autoFocus?: boolean;
}) {
  return (
    <div className="bg-surface-container-lowest cut-sm p-3 focus-within:ring-1 focus-within:ring-primary">
      <div className="flex items-center justify-between gap-1">
        <span className={classNames('eyebrow', tone === 'red' && 'text-error')}>{label}</span>
        {tag && <span className="font-label-micro text-label-micro text-outline">{tag}</span>}
      </div>
      <DecimalInput
        label={label}
        value={value}
        onChange={onChange}
        autoFocus={autoFocus}
        placeholder="0.00"
        className={classNames(
          'w-full bg-transparent border-0 outline-none font-metric-display text-metric-display',
          tone === 'red' && 'text-error',
        )}
      />
      <div className="font-label-micro text-label-micro text-outline min-h-[14px]">{foot}</div>
    </div>
  );
}

export function CalculatorStat({
  label,
  value,
  sub,
  tone,
}: {
  label: string;
  value: ReactNode;
  sub?: ReactNode;
  tone?: 'red' | 'green';
}) {
  return (
    <div className="bg-surface-container-lowest cut-sm p-3">
      <div className={classNames('eyebrow', tone === 'red' && 'text-error', tone === 'green' && 'text-secondary')}>
        {label}
      </div>
      <div
        className={classNames(
          'font-metric-display text-metric-display',
          tone === 'red' ? 'text-tertiary-container' : tone === 'green' ? 'text-secondary' : 'text-on-surface',
        )}
      >
        {value}
      </div>
      <div className="font-label-micro text-label-micro text-outline min-h-[14px]">{sub}</div>
    </div>
  );
}

/** What the lot calculator starts from; every key optional. */
export interface CalculatorPrefill {
  account_id?: string;
  instrument_id?: string;
  entry?: number;
  stop?: number;
}

const NO_PREFILL: CalculatorPrefill = {};

export function CalculatorDialog({ prefill = NO_PREFILL, onClose }: { prefill?: CalculatorPrefill } & DialogCloser) {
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
      <div className="p-5 flex flex-col gap-4">
        <div>
          <div className="flex items-center justify-between">
            <label className="eyebrow" htmlFor="calc-account">
              Trading account
            </label>
            {account && (
              <span className="font-label-data text-label-data text-primary">
                Risk setting {formatMoney(account.risk_per_trade_usd, { prefix })} / trade
              </span>
            )}
          </div>
          <select
            id="calc-account"
            className="field w-full"
            value={accountId}
            onChange={(event) => setAccountId(event.target.value)}
          >
            {accounts.length === 0 && <option value="">No account</option>}
            {accounts.map((a) => (
              <option key={a.id} value={a.id}>
                [{a.type}] {a.name}
              </option>
            ))}
          </select>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          {data.instruments.map((i) => {
            const nick = symbolNickname(i.symbol);
            return (
              <button
                key={i.id}
                type="button"
                aria-pressed={i.id === instrumentId}
                onClick={() => setInstrumentId(i.id)}
                className={classNames(
                  'cut-sm px-3 py-1 inline-flex items-center gap-1 font-label-data text-label-data',
                  i.id === instrumentId
                    ? 'bg-primary-container text-on-primary-container font-semibold'
                    : 'bg-surface-container-high text-on-surface-variant',
                )}
              >
                <span className="w-1.5 h-1.5 rounded-full bg-current" aria-hidden="true" />
                {i.symbol}
                {nick ? ` (${nick.toLowerCase()})` : ''}
              </button>
            );
          })}
          {instrument && (
            <span className="ml-auto font-label-micro text-label-micro text-outline">{contractNote(instrument)}</span>
          )}
        </div>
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
          <div className="bg-surface-container-lowest cut-sm p-3">
            <div className="flex items-center justify-between">
              <span className="eyebrow">R Target</span>
              <span className="font-label-micro text-label-micro text-primary">{view.rTargetLabel}</span>
            </div>
            <div className="flex gap-1 my-1">
              {R_TARGET_PRESETS.map((preset) => (
                <button
                  key={preset}
                  type="button"
                  aria-pressed={rTarget === preset}
                  onClick={() => setRText(String(preset))}
                  className={classNames(
                    'cut-sm px-2 py-px font-label-micro text-label-micro',
                    rTarget === preset
                      ? 'bg-primary-container text-on-primary-container'
                      : 'bg-surface-container-high text-on-surface-variant',
                  )}
                >
                  {preset.toFixed(1)}
                </button>
              ))}
            </div>
            <DecimalInput label="Custom R target" value={rText} onChange={setRText} className="field w-full" />
          </div>
        </div>
        <div className="panel p-space-md flex items-center justify-between gap-3">
          <div>
            <div className="eyebrow">Position size</div>
            <div className="font-label-data text-label-data text-outline">{view.sizeLine}</div>
          </div>
          <div className="flex items-baseline gap-1">
            <span
              className={classNames('font-mono text-[36px] font-bold', view.canOpen ? 'text-primary' : 'text-outline')}
              data-testid="calc-lots"
            >
              {view.lotsText}
            </span>
            <span className="font-label-micro text-label-micro text-outline">LOTS</span>
          </div>
        </div>
        <div className="grid grid-cols-2 md:grid-cols-4 gap-2">
          <CalculatorStat label="Stop distance" value={view.stopDistance.value} sub={view.stopDistance.sub} />
          <CalculatorStat label="Actual $ risk" tone="red" value={view.actualRisk.value} sub={view.actualRisk.sub} />
          <CalculatorStat
            label="Take profit price"
            tone="green"
            value={view.takeProfit.value}
            sub={view.takeProfit.sub}
          />
          <CalculatorStat label="Return at TP" tone="green" value={view.returnAtTp.value} sub={view.returnAtTp.sub} />
        </div>
        {result?.warnings.map((w) => {
          const style = WARNING_STYLES[w.level];
          return (
            <div key={w.kind} className={classNames('flex items-start gap-2 p-2 border', style.box)} role="note">
              <Icon name={style.icon} size={18} className={style.title} />
              <div>
                <div className={classNames('font-bold', style.title)}>{w.title.toUpperCase()}</div>
                <div className="font-label-data text-label-data">{w.message}</div>
              </div>
            </div>
          );
        })}
      </div>
      <div className="flex flex-wrap items-center justify-between gap-3 px-5 py-3 border-t border-primary/15">
        <button type="button" className="btn-ghost" onClick={reset}>
          <Icon name="restart_alt" /> Reset
        </button>
        <div className="flex items-center gap-3">
          <button type="button" className="btn-ghost" onClick={onClose}>
            Cancel [Esc]
          </button>
          <button type="button" className="btn-go bg-secondary" disabled={!view.canOpen} onClick={open}>
            <Icon name="bolt" /> OPEN THIS TRADE <span className="kbd">Ctrl+Enter</span>
          </button>
        </div>
      </div>
    </Modal>
  );
}
