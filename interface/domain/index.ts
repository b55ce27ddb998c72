// One import point for the journal's domain: records, time, firm presets and rules.
export * from './records';
export * from './values';
export * from './time';
export * from './tradingDays';
export * from './sessions';
export * from './firms';
export * from './tradeRules';
export * from './tradeStats';
export * from './symbols';
export * from './accountRules';
export { settleList } from './ledger';
