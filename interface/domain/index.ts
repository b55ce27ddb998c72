// One import point for the journal's domain: records, defaults, instrument presets,
// time, firm presets and rules. The CSV import rules are a module of their own (./import).
export * from './records';
export * from './defaults';
export * from './instruments';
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
export { freezeRecord, isFrozenRecord } from './frozen';
