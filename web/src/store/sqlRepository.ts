// The repository over the host's SQL component. Writes are multi-row upserts
// with numbered parameters, one statement after another; only replaceAll
// runs as one transaction, so a failed restore leaves the data as it was.
import type { DataSet, Event, Link, Note, Schedule, Settings } from "../model/records";
import type { SqlComponent, SqlDatabase, SqlStatement, SqlValue } from "../platform/bridge";
import { dateTextOfDay, localDayNumber } from "../model/dates";
import { DatabaseOpenError, errorMessage } from "./openErrors";
import type { Repository } from "./repositoryTypes";
import {
  EVENTS_PER_STATEMENT,
  IDS_PER_DELETE,
  LINKS_PER_STATEMENT,
  NOTES_PER_STATEMENT,
  SCHEDULES_PER_STATEMENT,
  chunkList,
  eventColumns,
  eventFrom,
  eventParams,
  linkColumns,
  linkFrom,
  linkParams,
  mapColumns,
  noteColumns,
  noteFrom,
  noteParams,
  scheduleColumns,
  scheduleFrom,
  scheduleParams,
  settingsFromRows,
  sqlValuesList,
} from "./sqlRows";

export const DATABASE_URL = "sqlite:trelvik.db";

/**
 * Loads the database and checks its integrity. What `alongside` asks goes
 * out with the load and the check, so the three take one round trip to the
 * host instead of three; its answer counts only once the check has passed.
 * The check goes last: the host runs the statements in order, so it checks
 * while the answers before it are on their way (a read of a damaged file
 * fails or is dropped with the failed check).
 */
async function openWith<T>(
  sql: SqlComponent,
  alongside: (db: SqlDatabase) => Promise<T>,
): Promise<{ db: SqlDatabase; answer: Promise<T> }> {
  try {
    const { db, loaded } = sql.open(DATABASE_URL);
    const answer = alongside(db);
    const check = db.select("PRAGMA quick_check");
    // Refused along with a failed load or check; that failure is the one told.
    answer.catch(() => undefined);
    check.catch(() => undefined);
    await loaded;
    const rows = await check;
    if (rows[0]?.quick_check !== "ok") {
      const lines = rows.map((r) => (r.quick_check == null ? "" : String(r.quick_check))).join("; ");
      throw new DatabaseOpenError(lines === "" ? "quick_check" : lines);
    }
    return { db, answer };
  } catch (error) {
    await sql.close(DATABASE_URL).catch(() => undefined);
    throw error instanceof DatabaseOpenError ? error : new DatabaseOpenError(errorMessage(error));
  }
}

/** Loads the database (creating and migrating it) and checks its integrity. */
export async function openDatabase(sql: SqlComponent): Promise<SqlDatabase> {
  return (await openWith(sql, async () => undefined)).db;
}

// The events in parts by rowid, all asked for at once: the host reads and
// writes out a part while the page reads and maps the one before, where
// one answer of 10,000 rows went through those steps one after another.
// The bounds are fixed, so a write between two parts can neither repeat
// nor skip a row, and the parts in order are the table in rowid order, as
// one scan of it gives; rowids past the last bound all go in the last part.
export const EVENT_PART_ROWIDS = 2500;
export const EVENT_PARTS = 4;

export function eventPartStatements(): SqlStatement[] {
  return Array.from({ length: EVENT_PARTS }, (_, k) =>
    k === EVENT_PARTS - 1
      ? { query: "SELECT * FROM events WHERE rowid > $1", values: [k * EVENT_PART_ROWIDS] }
      : {
          query: "SELECT * FROM events WHERE rowid > $1 AND rowid <= $2",
          values: [k * EVENT_PART_ROWIDS, (k + 1) * EVENT_PART_ROWIDS],
        },
  );
}

async function loadAll(db: SqlDatabase): Promise<DataSet> {
  // The compact form: at 10,000 events the keys of every row object
  // made up some half of the answer, and each row is mapped only once.
  // The events first: the largest answer starts on its way soonest.
  const events = Promise.all(
    eventPartStatements().map((s) => db.selectColumns(s.query, s.values).then((part) => mapColumns(part, eventFrom))),
  );
  const [schedules, links, notes, settings] = await Promise.all([
    db.selectColumns(SCHEDULES_QUERY),
    db.selectColumns("SELECT * FROM links ORDER BY position, created_at"),
    db.selectColumns("SELECT * FROM notes ORDER BY updated_at DESC"),
    db.select(SETTINGS_QUERY),
  ]);
  return {
    schedules: mapColumns(schedules, scheduleFrom),
    events: (await events).flat(),
    links: mapColumns(links, linkFrom),
    notes: mapColumns(notes, noteFrom),
    settings: settingsFromRows(settings),
  };
}

function upsert(
  table: string,
  columns: string,
  width: number,
  rows: SqlValue[][],
  conflict: string,
  updated: readonly string[],
): SqlStatement {
  const set = updated.map((c) => `${c}=excluded.${c}`).join(", ");
  return {
    query: `INSERT INTO ${table} (${columns}) VALUES ${sqlValuesList(rows.length, width)} ON CONFLICT(${conflict}) DO UPDATE SET ${set}`,
    values: rows.flat(),
  };
}

// Everything but the id and the creation time, so a saved row keeps its created_at.
const EVENT_UPDATES = [
  "schedule_id",
  "title",
  "start",
  "end",
  "all_day",
  "recurrence",
  "location",
  "note",
  "url",
  "tags",
  "exceptions",
  "done",
  "summaries",
  "remind_min",
  "source_key",
  "updated_at",
];

export function scheduleStatements(schedules: readonly Schedule[]): SqlStatement[] {
  return chunkList(schedules, SCHEDULES_PER_STATEMENT).map((group) =>
    upsert("schedules", scheduleColumns, 7, group.map(scheduleParams), "id", [
      "name",
      "color",
      "icon",
      "visible",
      "position",
    ]),
  );
}

export function eventStatements(events: readonly Event[]): SqlStatement[] {
  return chunkList(events, EVENTS_PER_STATEMENT).map((group) =>
    upsert("events", eventColumns, 18, group.map(eventParams), "id", EVENT_UPDATES),
  );
}

export function linkStatements(links: readonly Link[]): SqlStatement[] {
  return chunkList(links, LINKS_PER_STATEMENT).map((group) =>
    upsert("links", linkColumns, 6, group.map(linkParams), "id", ["title", "url", "schedule_id", "position"]),
  );
}

export function noteStatements(notes: readonly Note[]): SqlStatement[] {
  return chunkList(notes, NOTES_PER_STATEMENT).map((group) =>
    upsert("notes", noteColumns, 6, group.map(noteParams), "id", ["title", "schedule_id", "content", "updated_at"]),
  );
}

/** One statement over every key of the record; keys not in it stay stored. */
export function settingsStatements(settings: Settings): SqlStatement[] {
  const entries = Object.entries(settings);
  if (entries.length === 0) return [];
  return [
    upsert(
      "settings",
      "key, value",
      2,
      entries.map(([key, value]) => [key, JSON.stringify(value) ?? "null"]),
      "key",
      ["value"],
    ),
  ];
}

export function deleteEventStatements(ids: readonly string[]): SqlStatement[] {
  return chunkList(ids, IDS_PER_DELETE).map((group) => ({
    query: `DELETE FROM events WHERE id IN (${group.map((_, i) => `$${i + 1}`).join(", ")})`,
    values: group,
  }));
}

export function deleteScheduleStatements(id: string): SqlStatement[] {
  return [
    { query: "UPDATE links SET schedule_id = NULL WHERE schedule_id = $1", values: [id] },
    { query: "DELETE FROM events WHERE schedule_id = $1", values: [id] },
    { query: "DELETE FROM schedules WHERE id = $1", values: [id] },
  ];
}

/** Settings rows stay; schedules go in before their events, as the foreign key needs. */
export function replaceAllStatements(data: DataSet): SqlStatement[] {
  return [
    { query: "DELETE FROM links", values: [] },
    { query: "DELETE FROM notes", values: [] },
    { query: "DELETE FROM events", values: [] },
    { query: "DELETE FROM schedules", values: [] },
    ...scheduleStatements(data.schedules),
    ...eventStatements(data.events),
    ...linkStatements(data.links),
    ...noteStatements(data.notes),
    ...settingsStatements(data.settings),
  ];
}

const SCHEDULES_QUERY = "SELECT * FROM schedules ORDER BY position, created_at";
const SETTINGS_QUERY = "SELECT key, value FROM settings";

// What the expansion and the tag filter read of an event; the rest stays empty.
const RANGE_EVENT_COLUMNS = "id, schedule_id, title, start, end, all_day, recurrence, exceptions, tags";

/**
 * The events that may have an occurrence in [from, to): a series that began
 * before its end, a one-off that also ends (or, without length, starts) after
 * its start. Readable times are fixed-width texts, so they compare as text; a
 * day's margin on either side covers a clock change. Series that ended
 * before the range are left to the caller's expansion.
 */
export function rangeEventsStatement(from: Date, to: Date): SqlStatement {
  const before = `${dateTextOfDay(localDayNumber(to) + 1)}T00:00`;
  const after = `${dateTextOfDay(localDayNumber(from) - 1)}T00:00`;
  return {
    query: `SELECT ${RANGE_EVENT_COLUMNS} FROM events WHERE start < $1 AND (recurrence <> '{"kind":"none"}' OR end >= $2 OR start >= $2)`,
    values: [before, after],
  };
}

/** `loaded`: the data set read with the open, answered by the first load unless something was written before it. */
export function sqlRepositoryOver(db: SqlDatabase, loaded?: Promise<DataSet>): Repository {
  let first = loaded ?? null;
  const run = async (statements: readonly SqlStatement[]): Promise<void> => {
    first = null;
    for (const s of statements) await db.execute(s.query, s.values);
  };
  return {
    load() {
      const answer = first ?? loadAll(db);
      first = null;
      return answer;
    },
    async loadRange(from, to) {
      const events = rangeEventsStatement(from, to);
      const [schedules, rows, settings] = await Promise.all([
        db.selectColumns(SCHEDULES_QUERY),
        db.selectColumns(events.query, events.values),
        db.select(SETTINGS_QUERY),
      ]);
      return {
        schedules: mapColumns(schedules, scheduleFrom),
        events: mapColumns(rows, eventFrom),
        settings: settingsFromRows(settings),
      };
    },
    saveSchedules: (schedules) => run(scheduleStatements(schedules)),
    deleteSchedule: (id) => run(deleteScheduleStatements(id)),
    saveEvents: (events) => run(eventStatements(events)),
    deleteEvents: (ids) => run(deleteEventStatements(ids)),
    saveLinks: (links) => run(linkStatements(links)),
    deleteLink: (id) => run([{ query: "DELETE FROM links WHERE id = $1", values: [id] }]),
    saveNotes: (notes) => run(noteStatements(notes)),
    deleteNote: (id) => run([{ query: "DELETE FROM notes WHERE id = $1", values: [id] }]),
    saveSettings: (settings) => run(settingsStatements(settings)),
    async replaceAll(data) {
      first = null;
      await db.executeBatch(replaceAllStatements(data));
    },
    async close() {
      await db.close();
    },
  };
}

/** The SQL component's page side. `readAll`: the first full load goes out with the open (the main window's start; a narrow window reads less). */
export async function createSqlRepository(sql: SqlComponent, readAll = false): Promise<Repository> {
  if (!readAll) return sqlRepositoryOver(await openDatabase(sql));
  const { db, answer } = await openWith(sql, loadAll);
  return sqlRepositoryOver(db, answer);
}
