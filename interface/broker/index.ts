// The broker link and the CSV trade import, as the frame and pages use them.
export { startAutoSync, loggedToast, closedToast, AUTO_SYNC_INTERVAL_MS, type AutoSyncHost } from './autoSync';
export {
  BrokerError,
  apiBase,
  deleteBrokerSecret,
  listTradeLockerAccounts,
  refreshTokens,
  tradeLockerLogin,
  type BrokerEnv,
  type TokenPair,
  type TradeLockerAccount,
} from './client';
export {
  getConnections,
  idleSyncStatus,
  reconnectConnection,
  removeConnection,
  sameLogin,
  saveConnection,
  sessionFor,
  useBrokerSync,
  type BrokerConnection,
  type BrokerLogin,
  type BrokerSyncStatus,
  type SyncResult,
} from './connections';
export {
  autoMapColumns,
  duplicateKeys,
  importColumnAliases,
  importFields,
  matchInstrument,
  normalizeHeader,
  parseImportDate,
  parseImportDirection,
  parseImportNumber,
  parseImportRows,
  type ImportCandidate,
  type ImportField,
  type ImportFieldKey,
  type ImportMapping,
  type ImportOptions,
} from './csvImport';
export type { BrokerCommission, CommissionTable, SyncPlan } from './plan';
export { TradeLockerSession } from './session';
export { syncConnection } from './sync';
