// The journal leaving the program: the backup document's check, the trades CSV,
// and handing a generated file to the user. Export and restore themselves are
// back-end operations (`exportAll`, `restore` on a JournalBackend).
import { isRecord, type Trade } from '../domain';
import type { Backup } from './backend';
import { toCsv } from './csv';
import { TRADES, type AnyColumn, type ExportCell, type ExportNames, type TableDeclaration } from './schema';
import { BACKUP_APP, BACKUP_LISTS, BACKUP_VERSION } from './journalBackup';

export { BACKUP_LISTS, BACKUP_VERSION };

export type BackupCheck = { ok: true; backup: Backup } | { ok: false; error: string };

/** Checks a parsed backup file before it may be restored; the first failing check decides. */
export function validateBackup(value: unknown): BackupCheck {
  if (!isRecord(value)) return { ok: false, error: 'Not a JSON object' };
  const doc = value;
  if (doc.app !== BACKUP_APP) return { ok: false, error: 'Not a Quillary backup' };
  if (typeof doc.version !== 'number' || doc.version > BACKUP_VERSION) {
    return { ok: false, error: `Unsupported backup version ${String(doc.version)}` };
  }
  for (const key of BACKUP_LISTS) {
    if (!Array.isArray(doc[key])) return { ok: false, error: `Missing "${key}"` };
  }
  const accountIds = new Set((doc.accounts as unknown[]).map((a) => fieldOf(a, 'id')));
  for (const trade of doc.trades as unknown[]) {
    if (!accountIds.has(fieldOf(trade, 'account_id'))) {
      return { ok: false, error: `Trade ${String(fieldOf(trade, 'id'))} points to a missing account` };
    }
  }
  return { ok: true, backup: value as unknown as Backup };
}

function fieldOf(row: unknown, key: string): unknown {
  return typeof row === 'object' && row !== null ? (row as Record<string, unknown>)[key] : undefined;
}

/**
 * A table's export columns, in the export's order: each field's in column order,
 * except those declared to stand after another field's.
 */
export function exportColumns<R>(table: TableDeclaration<R>): readonly ExportCell<R>[] {
  const cellsOf = (column: AnyColumn<R>): readonly ExportCell<R>[] => {
    const declared = column.export;
    if (typeof declared !== 'string') return declared ?? [];
    return [{ header: declared, cell: (record) => record[column.field] }];
  };
  const placedAfter = new Map<string, ExportCell<R>[]>();
  for (const column of table.columns) {
    if (column.exportAfter !== undefined) {
      placedAfter.set(column.exportAfter, [...(placedAfter.get(column.exportAfter) ?? []), ...cellsOf(column)]);
    }
  }
  const cells: ExportCell<R>[] = [];
  for (const column of table.columns) {
    if (column.exportAfter === undefined) cells.push(...cellsOf(column));
    cells.push(...(placedAfter.get(column.field) ?? []));
  }
  return Object.freeze(cells);
}

const TRADE_EXPORT = exportColumns<Trade>(TRADES);

/** The headers of the trades CSV export, in order. */
export const TRADE_EXPORT_COLUMNS: readonly string[] = Object.freeze(TRADE_EXPORT.map((c) => c.header));

/** All trades as a CSV file for a spreadsheet, oldest first. */
export function tradesToCsv(
  trades: readonly Trade[],
  accountName: (accountId: string) => string,
  symbolOf: (instrumentId: string) => string,
): string {
  const names: ExportNames = { accountName, symbolOf };
  const sorted = trades.slice().sort((a, b) => (a.open_time < b.open_time ? -1 : a.open_time > b.open_time ? 1 : 0));
  const rows = sorted.map((t) => TRADE_EXPORT.map((column) => column.cell(t, names)));
  return toCsv(TRADE_EXPORT_COLUMNS, rows);
}

/** Offers a generated text to the user as a downloaded file. */
export function downloadFile(fileName: string, text: string, mime: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: `${mime};charset=utf-8` }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 2000);
}
