// Page side of the SQL component: one handle per loaded database, addressed
// by its connection string. Parameters are numbered ($1, $2, ...) and bound
// in the order of `values`.
import { invoke } from "./core";

export type SqlValue = string | number | null;
export type SqlRow = Record<string, unknown>;

/** Rows in the compact form: the column names once, each row its values in that order. */
export interface SqlColumns {
  readonly columns: readonly string[];
  readonly rows: readonly (readonly unknown[])[];
}

export interface SqlStatement {
  readonly query: string;
  readonly values: readonly SqlValue[];
}

export interface ExecuteResult {
  readonly rowsAffected: number;
  readonly lastInsertId: number;
}

function compactAnswer(answer: unknown): SqlColumns {
  if (typeof answer === "object" && answer !== null && !Array.isArray(answer)) {
    const { columns, rows } = answer as { columns?: unknown; rows?: unknown };
    if (Array.isArray(columns) && Array.isArray(rows)) {
      return { columns: columns.map(String), rows: rows.filter(Array.isArray) as unknown[][] };
    }
  }
  return { columns: [], rows: [] };
}

function executeResult(answer: unknown): ExecuteResult {
  const [rowsAffected, lastInsertId] = Array.isArray(answer) ? answer : [];
  return {
    rowsAffected: typeof rowsAffected === "number" ? rowsAffected : 0,
    lastInsertId: typeof lastInsertId === "number" ? lastInsertId : 0,
  };
}

export class Database {
  private constructor(readonly path: string) {}

  /**
   * The handle of a connection string whose load has been asked for: the
   * host runs what is sent on it after that load, in order.
   */
  static at(path: string): Database {
    return new Database(path);
  }

  /** Opens (creating and migrating when needed) the database of a connection string. */
  static async load(path: string): Promise<Database> {
    const db = await invoke<string>("plugin:sql|load", { db: path });
    return new Database(typeof db === "string" ? db : path);
  }

  async select<T = SqlRow>(query: string, values: readonly SqlValue[] = []): Promise<T[]> {
    const rows = await invoke<unknown>("plugin:sql|select", { db: this.path, query, values });
    return Array.isArray(rows) ? (rows as T[]) : [];
  }

  /** The same rows in the compact form: far less to carry and to parse for many rows. */
  async selectColumns(query: string, values: readonly SqlValue[] = []): Promise<SqlColumns> {
    return compactAnswer(await invoke<unknown>("plugin:sql|select", { db: this.path, query, values, form: "columns" }));
  }

  async execute(query: string, values: readonly SqlValue[] = []): Promise<ExecuteResult> {
    return executeResult(await invoke("plugin:sql|execute", { db: this.path, query, values }));
  }

  /** Runs every statement in one transaction: all of them take effect, or none. */
  async executeBatch(statements: readonly SqlStatement[]): Promise<ExecuteResult> {
    const batch = statements.map((s) => ({ query: s.query, values: s.values }));
    return executeResult(await invoke("plugin:sql|execute", { db: this.path, batch }));
  }

  async close(): Promise<boolean> {
    return (await invoke<boolean>("plugin:sql|close", { db: this.path })) === true;
  }
}

/** Closes a database by its connection string, also one whose load failed half way. */
export function closeDatabase(path: string): Promise<boolean> {
  return invoke<boolean>("plugin:sql|close", { db: path });
}
