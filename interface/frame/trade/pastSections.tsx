'use client';
// The past-trade form's own sections: the notices above it (history already entered as
// "Before this journal" values, likely duplicates) and its price, size and P&L fields.
import type { Trade, TradeResult } from '../../domain';
import { classNames, formatR, formatShortDateTime } from '../../kit/format';
import { ResultBadge } from '../../kit/Chip';
import { Icon } from '../../kit/Icon';
import { TextField } from '../../kit/TextField';
import { PriceFields, tradePrices, type PriceField } from './PriceFields';
import { rTone } from './tradeForms';
import type { PastField } from './usePastTradeForm';

export function PriorValuesNotice() {
  return (
    <div className="mx-5 mt-3 flex items-start gap-2 p-2 bg-warn/10 text-warn font-label-data text-label-data">
      <Icon name="warning" size={16} />
      This account has &quot;Before this journal&quot; values in Settings. If this trade is already counted there, clear
      them once your history is logged, or it is counted twice.
    </div>
  );
}

/** The first three likely duplicates, each with a way to delete it; saving stays allowed. */
export function DuplicateBanner({
  duplicates,
  money,
  onDelete,
}: {
  duplicates: readonly Trade[];
  money: (value: number | null) => string;
  onDelete: (tradeId: string) => void;
}) {
  return (
    <div
      className="mx-5 mt-3 flex items-start gap-2 p-2 bg-warn/10 text-on-surface font-label-data text-label-data"
      role="status"
      data-testid="duplicates"
    >
      <Icon name="content_copy" size={16} className="text-warn" />
      <div>
        <b>Looks like a trade you already have:</b>
        <ul>
          {duplicates.slice(0, 3).map((d) => (
            <li key={d.id}>
              {formatShortDateTime(d.open_time)} · {d.status === 'open' ? 'open' : money(d.pnl_usd)}{' '}
              <button type="button" className="text-tertiary-container underline" onClick={() => onDelete(d.id)}>
                delete it
              </button>
            </li>
          ))}
        </ul>
        Saving anyway is allowed.
      </div>
    </div>
  );
}

const PRICES: readonly PriceField<PastField>[] = tradePrices('tp');

export interface PastNumbersProps {
  texts: Record<PastField, string>;
  setText: (key: PastField) => (text: string) => void;
  prefix: string;
  pnl: number | null;
  result: TradeResult | null;
  r: number | null;
  /** The price move less the fees, as money, offered for the P&L. */
  suggestion: string | null;
  onUseSuggestion: () => void;
}

export function PastNumbers({ texts, setText, prefix, pnl, result, r, suggestion, onUseSuggestion }: PastNumbersProps) {
  return (
    <>
      <PriceFields
        idPrefix="pt"
        className="grid grid-cols-3 md:grid-cols-6 gap-3"
        fields={[...PRICES, { key: 'fees', label: `Fees ${prefix}` }]}
        texts={texts}
        onChange={setText}
      />
      <div className="flex flex-wrap items-end gap-3">
        <div data-tour="pt-pnl">
          <TextField
            id="pt-pnl"
            type="decimal"
            label={`Net P&L ${prefix} (after fees)`}
            inputClass={classNames(
              pnl !== null && pnl > 0 && 'text-secondary',
              pnl !== null && pnl < 0 && 'text-tertiary-container',
            )}
            placeholder="e.g. 21.88"
            value={texts.pnl}
            onChange={setText('pnl')}
          />
        </div>
        {suggestion !== null && (
          <button
            type="button"
            className="font-label-data text-label-data text-primary underline"
            onClick={onUseSuggestion}
          >
            Use {suggestion} from prices
          </button>
        )}
        <span className="ml-auto flex items-center gap-2">
          {result && <ResultBadge result={result} size="lg" />}
          <span className={classNames('font-bold', rTone(r))}>{formatR(r)}</span>
        </span>
      </div>
    </>
  );
}
