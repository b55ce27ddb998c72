// The journal's tables, declared once (journalTables.ts), and the shape of a
// declaration (declare.ts).
export * from './declare';
export * from './journalTables';
