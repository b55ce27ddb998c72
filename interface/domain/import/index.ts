// The CSV trade import's rules, a module of their own: which column feeds which
// field (fields.ts), how a number, a date and a buy/sell cell are read
// (numbers.ts, dates.ts, direction.ts), which journal instrument a symbol stands
// for (instruments.ts), which rows the account or the file already holds
// (duplicates.ts), and what each row becomes (rows.ts, tradeRecord.ts). Pure
// functions over text and plain records: no state, no storage, no interface.
export * from './fields';
export { parseImportNumber } from './numbers';
export { parseImportDate } from './dates';
export { parseImportDirection } from './direction';
export { matchInstrument } from './instruments';
export { accountKeys, duplicateKeys } from './duplicates';
export * from './rows';
export * from './tradeRecord';
