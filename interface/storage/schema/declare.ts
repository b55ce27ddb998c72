// The shape of a table's declaration: what the journal's files, the backup, the
// trades export and the cloud need to know about each field of a record, said
// once. The readers and writers are made from it; nothing else lists columns.

/**
 * Storage type of one field. `s` text, `n` finite number, `b` flag, `j` JSON;
 * a trailing `?` allows null; `b0` is a flag that reads false when absent.
 */
export type TypeCode = 's' | 's?' | 'n' | 'n?' | 'b' | 'b?' | 'b0' | 'j';

export const TYPE_CODES: readonly TypeCode[] = Object.freeze(['s', 's?', 'n', 'n?', 'b', 'b?', 'b0', 'j']);

/** A JSON value as a `j` column holds it. */
export type JsonValue = string | number | boolean | null | JsonValue[] | { [key: string]: JsonValue };

/** The codes a field of type `V` may be stored under: a code that cannot hold the field's values does not compile. */
export type CodesFor<V> = [V] extends [string]
  ? 's'
  : [V] extends [string | null]
    ? 's?'
    : [V] extends [number]
      ? 'n'
      : [V] extends [number | null]
        ? 'n?'
        : [V] extends [boolean]
          ? 'b' | 'b0'
          : [V] extends [boolean | null]
            ? 'b?'
            : 'j';

/** What the trades export writes for an account and an instrument in place of their ids. */
export interface ExportNames {
  accountName(accountId: string): string;
  symbolOf(instrumentId: string): string;
}

/** One column of the trades CSV export: its header and its cell for a record. */
export interface ExportCell<R> {
  readonly header: string;
  readonly cell: (record: R, names: ExportNames) => unknown;
}

/**
 * One field of a record. Its name is its CSV header in the journal's files, its
 * key in a backup document and its column in the cloud table: the three agree by
 * design, so a field is renamed nowhere.
 */
export interface ColumnDeclaration<R, F extends keyof R & string = keyof R & string> {
  readonly field: F;
  readonly kind: CodesFor<R[F]>;
  /** What a journal file written before this column existed reads for it. */
  readonly older?: R[F];
  /** The trades export's columns for this field, in the export's order: one header for the
   *  field's value as it is, or headers with cells of their own. A field without it is not exported. */
  readonly export?: string | readonly ExportCell<R>[];
  /** The export's columns for this field stand right after those of the named field, not in column order. */
  readonly exportAfter?: keyof R & string;
}

/** Any one field's declaration, each checked against that field's type. */
export type AnyColumn<R> = { [F in keyof R & string]: ColumnDeclaration<R, F> }[keyof R & string];

/** A column seen without its record's type, as the readers and writers walk it. */
export interface ColumnShape {
  readonly field: string;
  readonly kind: TypeCode;
  readonly older?: unknown;
  readonly export?: string | readonly ExportCell<never>[];
  readonly exportAfter?: string;
}

/** One journal table: where its records live in each place, and its columns in storage order. */
export interface TableShape {
  /** The table's name: its journal file is this name with ".csv". */
  readonly name: string;
  /** The journal's list that holds the records. */
  readonly key: string;
  /** How a record is named in messages. */
  readonly label: string;
  /** The backup document's list, or null for a table that no backup holds. */
  readonly backup: string | null;
  /** The cloud table, and the columns that make a restored row one that exists already. */
  readonly cloud: { readonly table: string; readonly key: string };
  /** The columns in the order of the CSV files. */
  readonly columns: readonly ColumnShape[];
}

/** A table of records `R`, each column checked against its field. */
export interface TableDeclaration<R> extends TableShape {
  readonly columns: readonly AnyColumn<R>[];
}

type Uncovered<R, D extends TableDeclaration<R>> = Exclude<keyof R, D['columns'][number]['field']>;

/**
 * A table's declaration, frozen, with its literal names kept. A field of `R` that
 * has no column fails to compile here, naming the field.
 */
export function declareTable<R>() {
  return <const D extends TableDeclaration<R>>(
    declaration: D & ([Uncovered<R, D>] extends [never] ? unknown : { missingColumns: Uncovered<R, D> }),
  ): D => {
    for (const column of declaration.columns) Object.freeze(column);
    Object.freeze(declaration.columns);
    Object.freeze(declaration.cloud);
    return Object.freeze(declaration);
  };
}
