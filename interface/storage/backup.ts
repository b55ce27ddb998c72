// The journal leaving the program: the backup document's check, the trades CSV,
// and handing a generated file to the user. Export and restore themselves are
// back-end operations (`exportAll`, `restore` on a JournalBackend).
import { isRecord, type Trade } from '../domain';
import type { Backup } from './backend';
import { toCsv } from './csv';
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

/** The columns of the trades CSV export, in order. */
export const TRADE_EXPORT_COLUMNS = [
  'id',
  'account',
  'symbol',
  'direction',
  'status',
  'open_time_utc',
  'close_time_utc',
  'entry',
  'stop',
  'take_profit',
  'exit',
  'lots',
  'fees',
  'pnl_usd',
  'result',
  'r_multiple',
  'session',
  'h1_bias',
  'had_sweep',
  'setup',
  'entry_reason',
  'checklist_inside_session',
  'checklist_sweep',
  'checklist_bos',
  'checklist_fvg',
  'reflection',
  'followed_rules',
  'mistake_tags',
  'rule_break_notes',
  'notes',
  'peak_floating_profit_usd',
  'max_adverse_price',
  'max_favorable_price',
  'source',
] as const;

/** All trades as a CSV file for a spreadsheet, oldest first. */
export function tradesToCsv(
  trades: readonly Trade[],
  accountName: (accountId: string) => string,
  symbolOf: (instrumentId: string) => string,
): string {
  const sorted = trades.slice().sort((a, b) => (a.open_time < b.open_time ? -1 : a.open_time > b.open_time ? 1 : 0));
  const rows = sorted.map((t) => {
    const checklist = (t.checklist ?? {}) as Record<string, unknown>;
    return [
      t.id,
      accountName(t.account_id),
      symbolOf(t.instrument_id),
      t.direction,
      t.status,
      t.open_time,
      t.close_time,
      t.entry,
      t.stop,
      t.take_profit,
      t.exit,
      t.lots,
      t.fees,
      t.pnl_usd,
      t.result,
      t.r_multiple,
      t.session,
      t.h1_bias,
      t.had_sweep,
      t.setup,
      t.entry_reason,
      checklist.inside_session,
      checklist.sweep,
      checklist.bos,
      checklist.fvg,
      t.reflection,
      t.followed_rules,
      Array.isArray(t.mistake_tags) ? t.mistake_tags : null,
      t.rule_break_notes,
      t.notes,
      t.peak_floating_profit_usd,
      t.max_adverse_price,
      t.max_favorable_price,
      t.source,
    ];
  });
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
