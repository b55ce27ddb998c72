'use client';
import { useRef, useState } from 'react';
import { FileInput } from '../../kit/FileInput';
import { Icon } from '../../kit/Icon';
import { useToast } from '../../frame/toast';
import { useUi } from '../../frame/UiProvider';
import { tradesToCsv, validateBackup } from '../../storage/backup';
import { useData } from '../../storage/DataProvider';
import { errorMessage } from '../../storage/errors';
import { useBackupExport } from '../../storage/journalReads';
import { saveDownload } from '../../storage/download';
import { CSV_TYPE, JSON_TYPE } from '../../storage/mime';
import { SettingsSection } from './SettingsSection';
import { backupSavedText, backupStamp, restoreQuestion, restoreSummary, tradesExportedText } from './settingsLogic';
import type { IconName } from '../../kit/iconNames';
import { useConfirm } from '../../frame/confirm';
import { useJournalActions } from '../../frame/journalActions';

type Busy = null | 'json' | 'restore';

function Card({
  icon,
  title,
  text,
  children,
}: {
  icon: IconName;
  title: string;
  text: string;
  children: React.ReactNode;
}) {
  return (
    <div className="bg-black/30 cut-sm p-space-lg flex flex-col gap-space-sm">
      <Icon name={icon} size={26} className="text-primary glow-y" />
      <h3 className="font-display text-[15px] font-bold uppercase tracking-wider">{title}</h3>
      <p className="font-body-dense text-body-dense text-outline flex-1">{text}</p>
      {children}
    </div>
  );
}

export function DataSection() {
  const { storageKind, data, accountsById, instrumentsById } = useData();
  const exportBackup = useBackupExport();
  const actions = useJournalActions();
  const toast = useToast();
  const { ask } = useConfirm();
  const { openDialog } = useUi();
  const [busy, setBusy] = useState<Busy>(null);
  const fileInput = useRef<HTMLInputElement>(null);

  const exportJson = async () => {
    setBusy('json');
    try {
      const backup = await exportBackup();
      const where = await saveDownload(
        `quillary-backup-${backupStamp()}.json`,
        JSON.stringify(backup, null, 2),
        JSON_TYPE,
      );
      toast(backupSavedText(where, backup));
    } catch (failure) {
      toast(errorMessage(failure), 'err');
    } finally {
      setBusy(null);
    }
  };

  const exportCsv = async () => {
    try {
      const text = tradesToCsv(
        data.trades,
        (id) => accountsById.get(id)?.name ?? id,
        (id) => instrumentsById.get(id)?.symbol ?? id,
      );
      const where = await saveDownload(`quillary-trades-${backupStamp()}.csv`, text, CSV_TYPE);
      toast(tradesExportedText(where, data.trades.length));
    } catch (failure) {
      toast(errorMessage(failure), 'err');
    }
  };

  const restoreFile = async (file: File) => {
    setBusy('restore');
    try {
      const parsed: unknown = JSON.parse(await file.text());
      const check = validateBackup(parsed);
      if (!check.ok) throw new Error(check.error);
      if (!(await ask(restoreQuestion(file.name, check.backup), { destructive: false }))) return;
      const counts = await actions.restore(check.backup);
      const summary = restoreSummary(counts);
      toast(summary.text, summary.kind);
    } catch (failure) {
      toast(`Restore failed: ${errorMessage(failure)}`, 'err');
    } finally {
      setBusy(null);
    }
  };

  const label = (which: Busy, text: string) => (busy === which && which !== null ? 'Working...' : text);

  return (
    <SettingsSection
      id="data"
      icon="database"
      title="Data: import, export, backup"
      sub={
        storageKind === 'local'
          ? 'The JSON export moves your journal to an account (or another computer) via Restore. Screenshots stay as image files in your journal folder.'
          : 'Screenshots and library images stay in Supabase storage and are not inside the backup file. Restore a JSON export into a local journal to move it to this computer.'
      }
    >
      <div className="grid grid-cols-1 md:grid-cols-2 xl:grid-cols-4 gap-space-md">
        <Card
          icon="upload_file"
          title="Import broker CSV"
          text="MT5 / TradeLocker export with column mapping and duplicate detection."
        >
          <button
            type="button"
            className="btn-primary"
            disabled={busy !== null}
            onClick={() => openDialog('importTrades')}
          >
            Import CSV
          </button>
        </Card>
        <Card
          icon="data_object"
          title="Export everything"
          text="Full JSON backup: accounts, rules, trades, notes, payouts, library."
        >
          <button type="button" className="btn-primary" disabled={busy !== null} onClick={() => void exportJson()}>
            {label('json', 'Export JSON')}
          </button>
        </Card>
        <Card icon="table_view" title="Export trades" text="All trades as a CSV for Excel / Sheets.">
          <button type="button" className="btn-primary" disabled={busy !== null} onClick={() => void exportCsv()}>
            Export CSV
          </button>
        </Card>
        <Card
          icon="settings_backup_restore"
          title="Restore from backup"
          text="Adds missing rows from a JSON backup. Never overwrites."
        >
          <button
            type="button"
            className="btn-ghost"
            disabled={busy !== null}
            onClick={() => fileInput.current?.click()}
          >
            {label('restore', 'Choose backup')}
          </button>
        </Card>
      </div>
      <FileInput
        ref={fileInput}
        accept={`.json,${JSON_TYPE}`}
        className="hidden"
        aria-label="Backup file to restore"
        data-testid="restore-file"
        onFiles={([file]) => void restoreFile(file)}
      />
    </SettingsSection>
  );
}
