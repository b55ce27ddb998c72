// The columns of the journal folder's ten tables as the reader and writer walk
// them: each field with the type code that says how its cell is written and
// read, in the storage order of the CSV files. Made from the tables'
// declarations (storage/schema), never listed here.
import { JOURNAL_TABLES, type JournalTable, type TableName, type TableShape, type TypeCode } from '../schema';

export { TYPE_CODES, type JsonValue, type TableName, type TypeCode } from '../schema';

/** One column: field name and type code. */
export type Column<F extends string = string> = readonly [field: F, code: TypeCode];

/** The ordered columns of one table (storage order = column order of the CSV files). */
export type ColumnSchema<F extends string = string> = readonly Column<F>[];

type FieldsOf<T extends TableShape> = T['columns'][number]['field'];

const schemas = new WeakMap<TableShape, ColumnSchema>();

/** A declaration's columns as [field, code] pairs, frozen; one schema object per declaration. */
export function columnSchema<T extends TableShape>(table: T): ColumnSchema<FieldsOf<T>> {
  let schema = schemas.get(table);
  if (schema === undefined) {
    schema = Object.freeze(table.columns.map((c) => Object.freeze([c.field, c.kind] as const)));
    schemas.set(table, schema);
  }
  return schema as ColumnSchema<FieldsOf<T>>;
}

/** Table name → columns, in the tables' storage order. */
export const TABLE_COLUMNS = Object.freeze(
  Object.fromEntries(JOURNAL_TABLES.map((t) => [t.name, columnSchema(t)])),
) as {
  readonly [N in TableName]: ColumnSchema<FieldsOf<Extract<JournalTable, { name: N }>>>;
};

export const ACCOUNT_COLUMNS = TABLE_COLUMNS.accounts;
export const TRADE_COLUMNS = TABLE_COLUMNS.trades;
