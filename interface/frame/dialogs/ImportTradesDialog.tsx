'use client';
// The three-step CSV import: account and file; column mapping and reading options; preview of
// every row and the import of the accepted ones.
import { useEffect, useMemo, useState } from 'react';
import { autoMapColumns, type ImportCandidate, type ImportFieldKey, type ImportMapping } from '../../domain/import';
import { parseCsv, type ParsedCsv } from '../../storage/csv';
import { useAccountTrades, useData } from '../../storage/DataProvider';
import { errorMessage } from '../../storage/errors';
import { currencySymbol } from '../../kit/format';
import {
  importOptions,
  importTargets,
  PREVIEW_FIRST_SLICE,
  previewInSlices,
  tradesWord,
  unmappedRequired,
} from '../import/importLogic';
import { csvText, NOT_CSV_TEXT } from '../import/csvText';
import { FileStep, MappingStep, PreviewStep, StepBars, type ReadingOptions } from '../import/importSteps';
import { useJournalActions } from '../journalActions';
import { Icon } from '../../kit/Icon';
import { Modal, ModalHeader } from '../../kit/Modal';
import { useToast } from '../toast';
import type { DialogCloser, NoDialogProps } from '../dialogTypes';

declare module '../dialogTypes' {
  interface DialogPropsByName {
    importTrades: NoDialogProps;
  }
}

type Step = 1 | 2 | 3;

/** After the frame that shows what was rendered: the rows checked so far are on screen before the next slice. */
const afterNextPaint = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

export function ImportTradesDialog({ onClose }: DialogCloser) {
  const { data, activeAccount, instrumentsById } = useData();
  const actions = useJournalActions();
  const toast = useToast();
  const { choices, initial } = importTargets(data.accounts, activeAccount?.id);
  const [step, setStep] = useState<Step>(1);
  const [accountId, setAccountId] = useState(initial);
  const [fileName, setFileName] = useState('');
  const [parsed, setParsed] = useState<ParsedCsv | null>(null);
  const [mapping, setMapping] = useState<ImportMapping>({});
  const [options, setOptions] = useState<ReadingOptions>({
    tz: 'Europe/Bucharest',
    dayFirst: true,
    profitIsNet: false,
  });
  const [importing, setImporting] = useState(false);
  const [reading, setReading] = useState<string | null>(null);
  const [candidates, setCandidates] = useState<readonly ImportCandidate[] | null>(null);
  const [checked, setChecked] = useState(false);

  const account = data.accounts.find((a) => a.id === accountId) ?? null;
  const target = choices.some((a) => a.id === accountId) ? accountId : '';
  const existing = useAccountTrades(target);

  // The preview is made on step 3 and again whenever one of its inputs changes.
  useEffect(() => {
    if (step !== 3 || !parsed) {
      setCandidates(null);
      return;
    }
    let cancelled = false;
    setCandidates(null);
    setChecked(false);
    const made = importOptions({
      accountId: target,
      instruments: data.instruments,
      trades: existing,
      ...options,
      windows: data.settings.session_windows,
      setups: data.settings.setups,
      fileName,
    });
    // The first rows show while the rest are checked; nothing is imported before every row is.
    void previewInSlices(parsed.rows, mapping, made, {
      onSlice: (soFar) => !cancelled && setCandidates(soFar),
      cancelled: () => cancelled,
      firstSlice: PREVIEW_FIRST_SLICE,
      pause: afterNextPaint,
    }).then((list) => {
      if (cancelled || !list) return;
      setCandidates(list);
      setChecked(true);
    });
    return () => {
      cancelled = true;
    };
  }, [step, target, parsed, mapping, options, existing, data.instruments, data.settings, fileName]);

  const readFile = async (file: File) => {
    setReading(file.name);
    try {
      const text = csvText(new Uint8Array(await file.arrayBuffer()));
      if (text === null) {
        toast(NOT_CSV_TEXT, 'err');
        return;
      }
      const csv = parseCsv(text);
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

  const rowsToImport = useMemo(
    () => (checked && candidates ? candidates.filter((c) => c.status === 'ok' && c.trade) : []),
    [candidates, checked],
  );
  const missing = unmappedRequired(mapping);

  const runImport = async () => {
    if (!target || rowsToImport.length === 0) return;
    setImporting(true);
    try {
      const count = await actions.importTrades(rowsToImport.map((c) => c.trade!));
      toast(`Imported ${count} ${tradesWord(count)}. Complete their logs from the Trades page.`);
      onClose();
    } catch (failure) {
      toast(errorMessage(failure), 'err');
    } finally {
      setImporting(false);
    }
  };

  const map = (key: ImportFieldKey, value: string) =>
    setMapping((m) => {
      const next = { ...m };
      if (value === '') delete next[key];
      else next[key] = Number(value);
      return next;
    });

  return (
    <Modal onClose={onClose} width="max-w-6xl">
      <ModalHeader
        icon="upload_file"
        title="Import trades (CSV)"
        sub="MT5 or TradeLocker export · imported trades arrive closed and marked 'needs reflection'"
        onClose={onClose}
        right={<StepBars step={step} />}
      />
      <div className="dialog-body p-5 min-h-[360px] flex flex-col gap-space-md">
        {step === 1 && (
          <FileStep
            choices={choices}
            target={target}
            onTarget={setAccountId}
            reading={reading}
            onFile={(file) => void readFile(file)}
          />
        )}
        {step === 2 && parsed && (
          <MappingStep
            fileName={fileName}
            parsed={parsed}
            mapping={mapping}
            onMap={map}
            options={options}
            onOptions={(change) => setOptions((current) => ({ ...current, ...change }))}
          />
        )}
        {step === 3 && (
          <PreviewStep
            candidates={candidates}
            checked={checked}
            total={parsed?.rows.length ?? 0}
            instrumentsById={instrumentsById}
            prefix={currencySymbol(account)}
          />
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
    </Modal>
  );
}
