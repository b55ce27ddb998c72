// Account rules: how an account stands against its firm's limits at an instant,
// one file per rule family — drawdown and daily loss (drawdown.ts), progress
// rules (progress.ts: consistency, valid days, profit target), the day gate
// (dayGate.ts) and the equity curve (equityCurve.ts) — with the snapshot that
// gathers them apart (status.ts). All pure; inputs.ts holds what they share.
export {
  closingPeakReader,
  dailyLossStatus,
  dayStartBalance,
  ddBuffer,
  ddFloor,
  firstBreach,
  peakEquity,
  type Breach,
  type ClosingFigures,
  type DailyLossResult,
  type DdBufferResult,
  type DdFloorResult,
  type PeakEquityResult,
} from './drawdown';
export {
  consistencyRule,
  countValidDays,
  evaluateConsistency,
  mergePriorConsistency,
  mergePriorValidDays,
  priorHistory,
  profitTargetProgress,
  type ConsistencyResult,
  type ConsistencyRule,
  type PriorHistory,
  type ProfitTargetResult,
  type ValidDaysResult,
} from './progress';
export { dayDiscipline, rulesSummary, stopReasonText, type DayGate, type GateReason } from './dayGate';
export { equityCurve, equityCurveClock, type EquityPoint } from './equityCurve';
export { accountStatus, sameStatus, type AccountStatus } from './status';
