// The broker link, as the frame and pages use it. (The CSV trade import's rules are domain/import.)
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
export type { BrokerCommission, CommissionTable, SyncPlan } from './plan';
export { TradeLockerSession } from './session';
export { syncConnection } from './sync';
