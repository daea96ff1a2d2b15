// A stand-in for an open database that records what took effect: a plain
// statement commits by itself, a batch commits all of its statements or none.
import type { SqlColumns, SqlComponent, SqlDatabase, SqlRow, SqlStatement, SqlValue } from "../platform/bridge";

export class FakeSqlDatabase implements SqlDatabase {
  readonly committed: SqlStatement[] = [];
  readonly batches: SqlStatement[][] = [];
  /** Answers of select by query text. */
  readonly rows = new Map<string, SqlRow[]>();
  /** The events table by rowid, for selects that bound the rowid ("rowid > $1", "rowid <= $2"). */
  events: { readonly rowid: number; readonly row: SqlRow }[] = [];
  /** Returns an error text for a statement that must fail. */
  failWhen: (statement: SqlStatement) => string | null = () => null;
  closed = 0;
  /** Queries of select in the order they were asked. */
  readonly asked: string[] = [];
  /** The load this handle was opened with: like the host, reads wait for it and fail with it. */
  opened: Promise<unknown> | null = null;

  /** Events rows by rowid: 1, 2, 3, … unless given. */
  setEvents(rows: readonly SqlRow[], rowids: readonly number[] = rows.map((_, i) => i + 1)): void {
    this.events = rows.map((row, i) => ({ rowid: rowids[i]!, row })).sort((a, b) => a.rowid - b.rowid);
  }

  private async answer(query: string, values: readonly SqlValue[]): Promise<SqlRow[]> {
    this.asked.push(query);
    if (this.opened) await this.opened.catch(() => Promise.reject("database sqlite:trelvik.db is not loaded"));
    const bounds = /^SELECT \* FROM events WHERE rowid > \$1( AND rowid <= \$2)?$/.exec(query);
    if (bounds) {
      const [after, upTo = Infinity] = values as number[];
      return this.events.filter((e) => e.rowid > after! && e.rowid <= upTo).map((e) => e.row);
    }
    return this.rows.get(query) ?? [];
  }

  select(query: string, values: readonly SqlValue[] = []): Promise<SqlRow[]> {
    return this.answer(query, values);
  }

  /** The same answers in the compact form, columns in the order they first appear. */
  async selectColumns(query: string, values: readonly SqlValue[] = []): Promise<SqlColumns> {
    const rows = await this.answer(query, values);
    const columns = [...new Set(rows.flatMap((r) => Object.keys(r)))];
    return { columns, rows: rows.map((r) => columns.map((c) => r[c])) };
  }

  async execute(query: string, values: readonly SqlValue[] = []): Promise<unknown> {
    const statement = { query, values: [...values] };
    const error = this.failWhen(statement);
    if (error !== null) throw error;
    this.committed.push(statement);
    return [1, 0];
  }

  async executeBatch(statements: readonly SqlStatement[]): Promise<unknown> {
    this.batches.push([...statements]);
    for (const s of statements) {
      const error = this.failWhen(s);
      if (error !== null) throw error;
    }
    this.committed.push(...statements);
    return [statements.length, 0];
  }

  async close(): Promise<unknown> {
    this.closed++;
    return true;
  }
}

export function fakeComponent(
  db: FakeSqlDatabase,
  load: () => Promise<unknown> = async () => undefined,
): SqlComponent & { closes: number } {
  const component = {
    closes: 0,
    open(url: string) {
      const loaded = (async () => {
        await load();
        if (url !== "sqlite:trelvik.db") throw new Error(`unexpected database ${url}`);
      })();
      db.opened = loaded;
      return { db, loaded };
    },
    async close() {
      component.closes++;
      return true;
    },
  };
  return component;
}
