'use client';
// The three-step CSV import: account and file; column mapping and reading
// options; preview of every row and the import of the accepted ones.
import { useEffect, useMemo, useRef, useState, type DragEvent } from 'react';
import {
  autoMapColumns,
  importFields,
  type ImportCandidate,
  type ImportFieldKey,
  type ImportMapping,
} from '../../broker';
import { displayTz, tzLabel } from '../../domain';
import { Icon } from '../kit/Icon';
import { Switch } from '../kit/Switch';
import { classNames, currencySymbol, formatMoney, formatPrice, formatShortDateTime } from '../format';
import { Modal, ModalHeader } from '../Modal';
import { useToast } from '../toast';
import type { DialogCloser } from './registry';
import { parseCsv, type ParsedCsv } from '../../storage/csv';
import { useData } from '../../storage/DataProvider';
import { errorMessage } from '../../storage/errors';
import { CSV_TYPE } from '../../storage/mime';
import {
  countByStatus,
  importOptions,
  importTargets,
  importTimeZones,
  previewInSlices,
  tradesWord,
  unmappedRequired,
} from '../import/importLogic';

type Step = 1 | 2 | 3;

const STATUS_CLASSES: Record<ImportCandidate['status'], string> = {
  ok: 'text-secondary bg-secondary/15',
  duplicate: 'text-outline bg-white/5',
  skipped: 'text-outline-variant bg-white/5',
  error: 'text-tertiary bg-tertiary-container/20',
};
const CHIP_LABEL: Record<ImportCandidate['status'], string> = {
  ok: 'to import',
  duplicate: 'duplicate',
  skipped: 'skipped',
  error: 'error',
};

function StatusChip({ status, children }: { status: ImportCandidate['status']; children: React.ReactNode }) {
  return <span className={classNames('chip font-bold uppercase', STATUS_CLASSES[status])}>{children}</span>;
}

export function ImportTradesDialog({ onClose }: DialogCloser) {
  const { data, activeAccount, instrumentsById, mutate, reload } = useData();
  const toast = useToast();
  const { choices, initial } = importTargets(data.accounts, activeAccount?.id);
  const [step, setStep] = useState<Step>(1);
  const [accountId, setAccountId] = useState(initial);
  const [fileName, setFileName] = useState('');
  const [parsed, setParsed] = useState<ParsedCsv | null>(null);
  const [mapping, setMapping] = useState<ImportMapping>({});
  const [tz, setTz] = useState('Europe/Bucharest');
  const [dayFirst, setDayFirst] = useState(true);
  const [profitIsNet, setProfitIsNet] = useState(false);
  const [importing, setImporting] = useState(false);
  const [reading, setReading] = useState<string | null>(null);
  const [candidates, setCandidates] = useState<ImportCandidate[] | null>(null);
  const [progress, setProgress] = useState(0);
  const fileInput = useRef<HTMLInputElement>(null);

  const account = data.accounts.find((a) => a.id === accountId) ?? null;
  const target = choices.some((a) => a.id === accountId) ? accountId : '';

  // The preview is made on step 3 and again whenever one of its inputs changes.
  useEffect(() => {
    if (step !== 3 || !parsed) {
      setCandidates(null);
      return;
    }
    let cancelled = false;
    setCandidates(null);
    setProgress(0);
    const options = importOptions({
      accountId: target,
      instruments: data.instruments,
      trades: data.trades,
      tz,
      dayFirst,
      profitIsNet,
      windows: data.settings.session_windows,
      setups: data.settings.setups,
      fileName,
    });
    void previewInSlices(
      parsed.rows,
      mapping,
      options,
      (done) => !cancelled && setProgress(done),
      () => cancelled,
    ).then((list) => {
      if (!cancelled && list) setCandidates(list);
    });
    return () => {
      cancelled = true;
    };
  }, [
    step,
    target,
    parsed,
    mapping,
    tz,
    dayFirst,
    profitIsNet,
    data.trades,
    data.instruments,
    data.settings,
    fileName,
  ]);

  const readFile = async (file: File) => {
    setReading(file.name);
    try {
      const csv = parseCsv(await file.text());
      if (csv.headers.length === 0 || csv.rows.length === 0) {
        toast('That file has no rows', 'err');
        return;
      }
      setFileName(file.name);
      setParsed(csv);
      setMapping(autoMapColumns(csv.headers));
      setStep(2);
    } catch {
      // A file that cannot be read as text leaves the dialog as it was.
    } finally {
      setReading(null);
    }
  };

  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    const file = event.dataTransfer.files?.[0];
    if (file && target) void readFile(file);
  };

  const rowsToImport = useMemo(() => (candidates ?? []).filter((c) => c.status === 'ok' && c.trade), [candidates]);
  const missing = unmappedRequired(mapping);
  const counts = countByStatus(candidates ?? []);

  const runImport = async () => {
    if (!target || rowsToImport.length === 0) return;
    setImporting(true);
    try {
      const count = await mutate((b) => b.importTrades(rowsToImport.map((c) => c.trade!)));
      toast(`Imported ${count} ${tradesWord(count)}. Complete their logs from the Trades page.`);
      onClose();
    } catch (failure) {
      toast(errorMessage(failure), 'err');
      // Part of the list may be stored already (a cloud write fails batch by
      // batch): reload so the preview marks those rows as duplicates.
      await reload().catch(() => {});
    } finally {
      setImporting(false);
    }
  };

  const setField = (key: ImportFieldKey, value: string) =>
    setMapping((m) => {
      const next = { ...m };
      if (value === '') delete next[key];
      else next[key] = Number(value);
      return next;
    });

  const prefix = currencySymbol(account);
  const firstRow = parsed?.rows[0] ?? [];

  return (
    <Modal onClose={onClose} width="max-w-6xl">
      <ModalHeader
        icon="upload_file"
        title="Import trades (CSV)"
        sub="MT5 or TradeLocker export · imported trades arrive closed and marked 'needs reflection'"
        onClose={onClose}
        right={
          <div className="flex gap-1" aria-label={`Step ${step} of 3`} role="img">
            {[1, 2, 3].map((n) => (
              <span
                key={n}
                className={classNames('w-7 h-1.5', step >= n ? 'bg-primary shadow-glow-y' : 'bg-white/10')}
              />
            ))}
          </div>
        }
      />
      <div>
        <div className="p-5 min-h-[360px] flex flex-col gap-space-md">
          {step === 1 && (
            <>
              <label className="flex flex-wrap items-center gap-2">
                <span className="eyebrow">Into account</span>
                <select
                  className="field min-w-[280px]"
                  autoFocus
                  value={target}
                  onChange={(e) => setAccountId(e.target.value)}
                >
                  {choices.map((a) => (
                    <option key={a.id} value={a.id}>
                      [{a.type}] {a.name}
                    </option>
                  ))}
                </select>
              </label>
              {choices.length === 0 ? (
                <p className="font-body-dense text-body-dense text-tertiary" role="alert">
                  There is no account to import into. Create an account in Settings first.
                </p>
              ) : (
                <div
                  role="button"
                  tabIndex={0}
                  aria-label="Choose a CSV file"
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
                    MT5: History tab → right-click → Report, or a positions CSV. TradeLocker: Account history → export
                    CSV. Comma, semicolon or tab separated.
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
                  if (file) void readFile(file);
                }}
              />
            </>
          )}

          {step === 2 && parsed && (
            <>
              <div className="flex flex-wrap items-center justify-between gap-2 font-body-dense text-body-dense">
                <span>
                  <b className="text-primary">{fileName}</b> · {parsed.rows.length} rows · {parsed.headers.length}{' '}
                  columns
                </span>
                <span className="text-outline">Columns were matched automatically. Check them.</span>
              </div>
              <div className="grid grid-cols-1 md:grid-cols-2 gap-x-space-lg gap-y-1">
                {importFields.map((field) => {
                  const column = mapping[field.key];
                  const unmapped = field.required && column == null;
                  const sample = column != null ? (firstRow[column] ?? '') : (field.hint ?? '');
                  const id = `map-${field.key}`;
                  return (
                    <div key={field.key} className="grid grid-cols-[150px_1fr_120px] items-center gap-2">
                      <label
                        htmlFor={id}
                        className={classNames('font-label-data text-label-data uppercase', unmapped && 'text-tertiary')}
                      >
                        {field.label}
                        {field.required && <span className="text-primary"> *</span>}
                      </label>
                      <select
                        id={id}
                        className="field h-7"
                        value={column == null ? '' : String(column)}
                        onChange={(e) => setField(field.key, e.target.value)}
                      >
                        <option value="">— not in file —</option>
                        {parsed.headers.map((h, i) => (
                          <option key={i} value={String(i)}>
                            {h}
                          </option>
                        ))}
                      </select>
                      <span className="truncate font-label-micro text-label-micro text-outline" title={sample}>
                        {sample}
                      </span>
                    </div>
                  );
                })}
              </div>
              <div className="border-t border-white/10 pt-space-sm grid grid-cols-1 md:grid-cols-3 gap-space-md">
                <label className="flex flex-col gap-1">
                  <span className="eyebrow">Times in the file are in</span>
                  <select className="field" value={tz} onChange={(e) => setTz(e.target.value)}>
                    {importTimeZones.map((z) => (
                      <option key={z.zone} value={z.zone}>
                        {z.label}
                      </option>
                    ))}
                  </select>
                </label>
                <div className="flex flex-col gap-2">
                  <Switch checked={dayFirst} onChange={setDayFirst} label="Slash dates are day first (21/10/2026)" />
                  <Switch
                    checked={profitIsNet}
                    onChange={setProfitIsNet}
                    label="Profit column already includes commission & swap"
                  />
                </div>
                <p className="font-label-micro text-label-micro text-outline">
                  Net P&amp;L = profit + commission + swap + fees (as signed in the file), unless the profit is already
                  net.
                </p>
              </div>
            </>
          )}

          {step === 3 && (
            <>
              {candidates === null ? (
                <div className="flex flex-col gap-2" role="status">
                  <span className="font-body-dense text-body-dense">
                    Checking rows: {progress} / {parsed?.rows.length ?? 0}
                  </span>
                  <progress
                    className="w-full"
                    max={parsed?.rows.length ?? 1}
                    value={progress}
                    aria-label="Rows checked"
                  />
                </div>
              ) : (
                <>
                  <div className="flex flex-wrap gap-2" data-testid="import-counts">
                    {(['ok', 'duplicate', 'skipped', 'error'] as const).map((s) => (
                      <StatusChip key={s} status={s}>
                        {CHIP_LABEL[s]}: {counts[s]}
                      </StatusChip>
                    ))}
                  </div>
                  <div className="max-h-[46vh] overflow-auto">
                    <table className="w-full font-label-data text-label-data">
                      <thead className="sticky top-0 bg-surface-container-lowest">
                        <tr>
                          {[
                            'Line',
                            'Status',
                            'Symbol',
                            'Dir',
                            `Open (${tzLabel(displayTz)})`,
                            'Lots',
                            'Entry → Exit',
                            'Net P&L',
                            'Notes',
                          ].map((h, i) => (
                            <th key={h} className={classNames('th text-left', i >= 5 && i <= 7 && 'text-right')}>
                              {h}
                            </th>
                          ))}
                        </tr>
                      </thead>
                      <tbody>
                        {candidates.map((c) => {
                          const t = c.trade;
                          const instrument = t ? instrumentsById.get(t.instrument_id) : undefined;
                          const notes = [c.message, ...c.warnings].filter((x) => x).join(' · ');
                          return (
                            <tr
                              key={c.line}
                              className={classNames('border-b border-white/5', c.status !== 'ok' && 'opacity-60')}
                            >
                              <td>{c.line}</td>
                              <td>
                                <StatusChip status={c.status}>{c.status}</StatusChip>
                              </td>
                              <td>{c.symbol ?? '—'}</td>
                              <td>{t ? (t.direction === 'long' ? 'BUY' : 'SELL') : '—'}</td>
                              <td>{t ? formatShortDateTime(t.open_time) : '—'}</td>
                              <td className="text-right">{t ? t.lots.toFixed(2) : '—'}</td>
                              <td className="text-right">
                                {t ? `${formatPrice(t.entry, instrument)} → ${formatPrice(t.exit, instrument)}` : '—'}
                              </td>
                              <td
                                className={classNames(
                                  'text-right',
                                  t && ((t.pnl_usd ?? 0) >= 0 ? 'text-secondary' : 'text-tertiary'),
                                )}
                              >
                                {t ? formatMoney(t.pnl_usd, { prefix, sign: true }) : '—'}
                              </td>
                              <td className="text-outline">{notes}</td>
                            </tr>
                          );
                        })}
                      </tbody>
                    </table>
                  </div>
                </>
              )}
            </>
          )}
        </div>

        <div className="flex items-center justify-between gap-2 px-5 py-3 border-t border-white/10">
          <button
            type="button"
            className="btn-ghost"
            disabled={step === 1 || importing}
            onClick={() => setStep((s) => (s === 3 ? 2 : 1))}
          >
            <Icon name="arrow_back" size={14} />
            Back
          </button>
          {step === 2 && (
            <div className="flex items-center gap-2">
              {missing.length > 0 && (
                <span className="text-tertiary font-body-dense text-body-dense">Map: {missing.join(', ')}</span>
              )}
              <button type="button" className="btn-primary" disabled={missing.length > 0} onClick={() => setStep(3)}>
                Preview
                <Icon name="arrow_forward" size={14} />
              </button>
            </div>
          )}
          {step === 3 && (
            <button
              type="button"
              className="btn-go"
              disabled={rowsToImport.length === 0 || importing || !target}
              onClick={() => void runImport()}
            >
              <Icon name="download_done" size={14} />
              {importing ? 'Importing...' : `Import ${rowsToImport.length} ${tradesWord(rowsToImport.length)}`}
            </button>
          )}
        </div>
      </div>
    </Modal>
  );
}
