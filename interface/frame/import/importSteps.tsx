'use client';
// The import dialog's three steps: the account and the file; the column mapping and the
// reading options; the preview of every row.
import { useRef, type DragEvent } from 'react';
import { importFields, type ImportCandidate, type ImportFieldKey, type ImportMapping } from '../../domain/import';
import type { Account, Instrument } from '../../domain';
import type { ParsedCsv } from '../../storage/csv';
import { CSV_TYPE } from '../../storage/mime';
import { classNames } from '../../kit/format';
import { Icon } from '../../kit/Icon';
import { Switch } from '../../kit/Switch';
import { SelectField } from '../../kit/TextField';
import { accountLabel } from '../trade/parts';
import { countByStatus, importTimeZones, unknownSymbolHint } from './importLogic';
import { PreviewTable, StatusChip } from './PreviewTable';

const CHIP_LABEL: Record<ImportCandidate['status'], string> = {
  ok: 'to import',
  duplicate: 'duplicate',
  skipped: 'skipped',
  error: 'error',
};

/** Three short bars, lit up to the current step. */
export function StepBars({ step }: { step: number }) {
  return (
    <div className="flex gap-1" aria-label={`Step ${step} of 3`} role="img">
      {[1, 2, 3].map((n) => (
        <span key={n} className={classNames('w-7 h-1.5', step >= n ? 'bg-primary shadow-glow-y' : 'bg-white/10')} />
      ))}
    </div>
  );
}

export function FileStep({
  choices,
  target,
  onTarget,
  reading,
  onFile,
}: {
  choices: readonly Account[];
  target: string;
  onTarget: (accountId: string) => void;
  /** The name of the file being read, if any. */
  reading: string | null;
  onFile: (file: File) => void;
}) {
  const fileInput = useRef<HTMLInputElement>(null);
  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    const file = event.dataTransfer.files?.[0];
    if (file && target) onFile(file);
  };
  return (
    <>
      <SelectField
        className="flex flex-wrap items-center gap-2"
        label="Into account"
        inputClass="min-w-[280px]"
        autoFocus
        value={target}
        onChange={onTarget}
      >
        {choices.map((a) => (
          <option key={a.id} value={a.id}>
            {accountLabel(a)}
          </option>
        ))}
      </SelectField>
      {choices.length === 0 ? (
        <p className="font-body-dense text-body-dense text-tertiary" role="alert">
          There is no account to import into. Create an account in Settings first.
        </p>
      ) : (
        <div
          role="button"
          tabIndex={0}
          className="flex-1 cut-sm bg-black/40 shadow-[inset_0_0_0_1px_rgba(252,238,10,.3)] hover:shadow-[inset_0_0_0_1px_rgba(252,238,10,1)] cursor-pointer flex flex-col items-center justify-center gap-2 p-8 text-center"
          onClick={() => fileInput.current?.click()}
          onKeyDown={(e) => {
            if (e.key === 'Enter' || e.key === ' ') {
              e.preventDefault();
              fileInput.current?.click();
            }
          }}
          onDragOver={(e) => e.preventDefault()}
          onDrop={onDrop}
        >
          <Icon name="upload_file" size={44} className="text-primary glow-y" />
          <span className="font-display text-[18px] font-bold uppercase">
            {reading ? `Reading ${reading}...` : 'Drop a CSV here or click to choose'}
          </span>
          <span className="font-body-dense text-body-dense text-outline">
            MT5: History tab → right-click → Report, or a positions CSV. TradeLocker: Account history → export CSV.
            Comma, semicolon or tab separated.
          </span>
        </div>
      )}
      <input
        ref={fileInput}
        type="file"
        accept={`.csv,${CSV_TYPE},.txt`}
        className="hidden"
        data-testid="import-file"
        aria-label="CSV file"
        onChange={(e) => {
          const file = e.target.files?.[0];
          e.target.value = '';
          if (file) onFile(file);
        }}
      />
    </>
  );
}

export interface ReadingOptions {
  tz: string;
  dayFirst: boolean;
  profitIsNet: boolean;
}

export function MappingStep({
  fileName,
  parsed,
  mapping,
  onMap,
  options,
  onOptions,
}: {
  fileName: string;
  parsed: ParsedCsv;
  mapping: ImportMapping;
  onMap: (key: ImportFieldKey, column: string) => void;
  options: ReadingOptions;
  onOptions: (change: Partial<ReadingOptions>) => void;
}) {
  const firstRow = parsed.rows[0] ?? [];
  return (
    <>
      <div className="flex flex-wrap items-center justify-between gap-2 font-body-dense text-body-dense">
        <span>
          <b className="text-primary">{fileName}</b> · {parsed.rows.length} rows · {parsed.headers.length} columns
        </span>
        <span className="text-outline">Columns were matched automatically. Check them.</span>
      </div>
      <div className="grid grid-cols-1 md:grid-cols-2 gap-x-space-lg gap-y-1">
        {importFields.map((field) => {
          const column = mapping[field.key];
          const unmapped = field.required && column == null;
          const sample = column != null ? (firstRow[column] ?? '') : (field.hint ?? '');
          return (
            <SelectField
              key={field.key}
              id={`map-${field.key}`}
              className="grid grid-cols-[150px_1fr_120px] items-center gap-2"
              look="plain"
              labelClass={classNames('font-label-data text-label-data uppercase', unmapped && 'text-tertiary')}
              label={
                <>
                  {field.label}
                  {field.required && <span className="text-primary"> *</span>}
                </>
              }
              inputClass="h-7"
              value={column == null ? '' : String(column)}
              onChange={(value) => onMap(field.key, value)}
              hint={
                <span className="truncate font-label-micro text-label-micro text-outline" title={sample}>
                  {sample}
                </span>
              }
            >
              <option value="">— not in file —</option>
              {parsed.headers.map((h, i) => (
                <option key={i} value={String(i)}>
                  {h}
                </option>
              ))}
            </SelectField>
          );
        })}
      </div>
      <div className="border-t border-white/10 pt-space-sm grid grid-cols-1 md:grid-cols-3 gap-space-md">
        <SelectField
          className="flex flex-col gap-1"
          label="Times in the file are in"
          value={options.tz}
          onChange={(tz) => onOptions({ tz })}
        >
          {importTimeZones.map((z) => (
            <option key={z.zone} value={z.zone}>
              {z.label}
            </option>
          ))}
        </SelectField>
        <div className="flex flex-col gap-2">
          <Switch
            checked={options.dayFirst}
            onChange={(dayFirst) => onOptions({ dayFirst })}
            label="Slash dates are day first (21/10/2026)"
          />
          <Switch
            checked={options.profitIsNet}
            onChange={(profitIsNet) => onOptions({ profitIsNet })}
            label="Profit column already includes commission & swap"
          />
        </div>
        <p className="font-label-micro text-label-micro text-outline">
          Net P&amp;L = profit + commission + swap + fees (as signed in the file), unless the profit is already net.
        </p>
      </div>
    </>
  );
}

export function PreviewStep({
  candidates,
  checked,
  total,
  instrumentsById,
  prefix,
}: {
  /** The rows checked so far; null until the first of them are. */
  candidates: readonly ImportCandidate[] | null;
  /** Every row of the file has been checked. */
  checked: boolean;
  total: number;
  instrumentsById: ReadonlyMap<string, Instrument>;
  prefix: string;
}) {
  const progress = candidates?.length ?? 0;
  const counts = checked && candidates ? countByStatus(candidates) : null;
  const hint = checked && candidates ? unknownSymbolHint(candidates) : null;
  return (
    <>
      {counts ? (
        <div className="flex flex-wrap gap-2" data-testid="import-counts">
          {(['ok', 'duplicate', 'skipped', 'error'] as const).map((s) => (
            <StatusChip key={s} status={s}>
              {CHIP_LABEL[s]}: {counts[s]}
            </StatusChip>
          ))}
        </div>
      ) : (
        <div className="flex flex-col gap-2" role="status">
          <span className="font-body-dense text-body-dense">
            Checking rows: {progress} / {total}
          </span>
          <progress className="w-full h-1.5" max={total || 1} value={progress} aria-label="Rows checked" />
        </div>
      )}
      {hint && (
        <p className="flex items-start gap-2 font-body-dense text-body-dense text-on-surface" role="note">
          <Icon name="info" size={16} className="text-tertiary shrink-0" />
          <span>{hint}</span>
        </p>
      )}
      {candidates && candidates.length > 0 && (
        <PreviewTable candidates={candidates} total={total} instrumentsById={instrumentsById} prefix={prefix} />
      )}
    </>
  );
}
