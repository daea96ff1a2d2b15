import { beforeEach, describe, expect, it } from "vitest";
import { defaultSettings, type DataSet, type Link, type Note, type Schedule } from "../model/records";
import { makeEvent } from "../model/testEvents";
import { DatabaseOpenError } from "./repository";
import type { Repository } from "./repositoryTypes";
import {
  EVENT_PART_ROWIDS,
  EVENT_PARTS,
  createSqlRepository,
  eventPartStatements,
  openDatabase,
  rangeEventsStatement,
  sqlRepositoryOver,
} from "./sqlRepository";
import { FakeSqlDatabase, fakeComponent } from "./testSql";

function schedule(i: number): Schedule {
  return { id: `s${i}`, name: `S${i}`, color: "#8E4EC6", icon: "", visible: i % 2 === 0, position: i, createdAt: "t" };
}
const link: Link = { id: "l1", title: "Wiki", url: "https://w", scheduleId: null, position: 0, createdAt: "t" };
const note: Note = { id: "n1", title: "N", scheduleId: "s1", content: "", createdAt: "a", updatedAt: "b" };

function events(n: number) {
  return Array.from({ length: n }, (_, i) => makeEvent({ id: `e${i}` }));
}

function placeholders(query: string): number[] {
  return (query.match(/\$(\d+)/g) ?? []).map((p) => Number(p.slice(1)));
}

function oneToN(n: number): number[] {
  return Array.from({ length: n }, (_, i) => i + 1);
}

let db: FakeSqlDatabase;
beforeEach(() => {
  db = new FakeSqlDatabase();
});

describe("writes", () => {
  it.each([
    [0, []],
    [1, [1]],
    [60, [60]],
    [61, [60, 1]],
    [125, [60, 60, 5]],
  ])("saving %i events issues statements of %j rows", async (n, rows) => {
    await sqlRepositoryOver(db).saveEvents(events(n));
    expect(db.committed.map((s) => s.values.length / 18)).toEqual(rows);
    for (const s of db.committed) {
      expect(s.query.startsWith("INSERT INTO events (id, schedule_id, title, start, end, all_day, recurrence,")).toBe(
        true,
      );
      expect(placeholders(s.query)).toEqual(oneToN(s.values.length));
    }
  });

  it("keeps id and created_at out of the event conflict update", async () => {
    await sqlRepositoryOver(db).saveEvents(events(1));
    const set = db.committed[0].query.split(" ON CONFLICT(id) DO UPDATE SET ")[1];
    const updated = set.split(", ").map((p) => p.split("=")[0]);
    expect(updated).toEqual([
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
    ]);
    expect(set).toContain("updated_at=excluded.updated_at");
  });

  it("numbers two schedules in one statement $1 to $14", async () => {
    await sqlRepositoryOver(db).saveSchedules([schedule(1), schedule(2)]);
    expect(db.committed).toEqual([
      {
        query:
          "INSERT INTO schedules (id, name, color, icon, visible, position, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7), ($8, $9, $10, $11, $12, $13, $14) ON CONFLICT(id) DO UPDATE SET name=excluded.name, color=excluded.color, icon=excluded.icon, visible=excluded.visible, position=excluded.position",
        values: ["s1", "S1", "#8E4EC6", "", 0, 1, "t", "s2", "S2", "#8E4EC6", "", 1, 2, "t"],
      },
    ]);
  });

  it.each([
    [
      "schedules",
      100,
      (n: number) => sqlRepositoryOver(db).saveSchedules(Array.from({ length: n }, (_, i) => schedule(i))),
    ],
    [
      "links",
      100,
      (n: number) => sqlRepositoryOver(db).saveLinks(Array.from({ length: n }, (_, i) => ({ ...link, id: `l${i}` }))),
    ],
    [
      "notes",
      50,
      (n: number) => sqlRepositoryOver(db).saveNotes(Array.from({ length: n }, (_, i) => ({ ...note, id: `n${i}` }))),
    ],
  ])("groups %s by %i rows", async (_table, size, save) => {
    await save(size + 1);
    expect(db.committed).toHaveLength(2);
    await save(0);
    expect(db.committed).toHaveLength(2);
  });

  it("deletes 450 events in groups of 200, 200 and 50, each numbered from $1", async () => {
    const ids = Array.from({ length: 450 }, (_, i) => `e${i}`);
    await sqlRepositoryOver(db).deleteEvents(ids);
    expect(db.committed.map((s) => s.values.length)).toEqual([200, 200, 50]);
    for (const s of db.committed) {
      expect(s.query).toMatch(/^DELETE FROM events WHERE id IN \(\$1, \$2, .*\)$/);
      expect(placeholders(s.query)).toEqual(oneToN(s.values.length));
    }
    expect(db.committed.flatMap((s) => s.values)).toEqual(ids);
  });

  it("writes every settings key in one statement, JSON-encoded", async () => {
    await sqlRepositoryOver(db).saveSettings({ ...defaultSettings, theme: "dark", tagColors: { a: "#FF0000" } });
    expect(db.committed).toHaveLength(1);
    const [s] = db.committed;
    expect(s.query.endsWith(" ON CONFLICT(key) DO UPDATE SET value=excluded.value")).toBe(true);
    expect(s.values).toHaveLength(44);
    expect(s.values.slice(0, 4)).toEqual(["theme", '"dark"', "weekStart", "1"]);
    expect(s.values).toContain('{"a":"#FF0000"}');
  });

  it("deletes a schedule's events and unassigns its links, leaving notes alone", async () => {
    await sqlRepositoryOver(db).deleteSchedule("s1");
    expect(db.committed).toEqual([
      { query: "UPDATE links SET schedule_id = NULL WHERE schedule_id = $1", values: ["s1"] },
      { query: "DELETE FROM events WHERE schedule_id = $1", values: ["s1"] },
      { query: "DELETE FROM schedules WHERE id = $1", values: ["s1"] },
    ]);
  });

  it("passes the component's error text on and stops at the failed statement", async () => {
    db.failWhen = (s) => (s.values.includes("e60") ? "database is locked" : null);
    await expect(sqlRepositoryOver(db).saveEvents(events(130))).rejects.toBe("database is locked");
    expect(db.committed).toHaveLength(1);
  });
});

describe("replaceAll", () => {
  const data: DataSet = {
    schedules: [schedule(1)],
    events: events(61).map((e) => ({ ...e, scheduleId: "s1" })),
    links: [link],
    notes: [note],
    settings: defaultSettings,
  };

  it("runs the deletes and the refill as one batch, schedules before events", async () => {
    await sqlRepositoryOver(db).replaceAll(data);
    expect(db.batches).toHaveLength(1);
    const tables = db.batches[0].map((s) => s.query.split(" ").slice(0, 3).join(" "));
    expect(tables).toEqual([
      "DELETE FROM links",
      "DELETE FROM notes",
      "DELETE FROM events",
      "DELETE FROM schedules",
      "INSERT INTO schedules",
      "INSERT INTO events",
      "INSERT INTO events",
      "INSERT INTO links",
      "INSERT INTO notes",
      "INSERT INTO settings",
    ]);
  });

  it("leaves everything as it was when one statement fails", async () => {
    db.failWhen = (s) => (s.query.startsWith("INSERT INTO links") ? "FOREIGN KEY constraint failed" : null);
    await expect(sqlRepositoryOver(db).replaceAll(data)).rejects.toBe("FOREIGN KEY constraint failed");
    expect(db.committed).toEqual([]);
  });
});

describe("load", () => {
  it("runs the five selects and maps their rows", async () => {
    db.rows.set("SELECT * FROM schedules ORDER BY position, created_at", [
      { id: "s1", name: "A", color: "#000000", icon: "", visible: 1, position: 0, created_at: "t" },
    ]);
    db.setEvents([
      {
        id: "e1",
        schedule_id: "s1",
        title: "T",
        start: "a",
        end: "b",
        all_day: 0,
        recurrence: "{",
        tags: "[",
        exceptions: "[]",
        done: "[]",
        summaries: "{}",
        remind_min: null,
        source_key: null,
        created_at: "c",
        updated_at: "d",
        location: "",
        note: "",
        url: "",
      },
    ]);
    db.rows.set("SELECT * FROM links ORDER BY position, created_at", [
      { id: "l1", title: "L", url: "u", schedule_id: null, position: 0, created_at: "t" },
    ]);
    db.rows.set("SELECT * FROM notes ORDER BY updated_at DESC", [
      { id: "n1", title: "", schedule_id: null, content: "", created_at: "a", updated_at: "b" },
    ]);
    db.rows.set("SELECT key, value FROM settings", [
      { key: "weekStart", value: "0" },
      { key: "foo", value: "1" },
    ]);
    const data = await sqlRepositoryOver(db).load();
    expect(data.schedules.map((s) => s.visible)).toEqual([true]);
    expect(data.events[0]).toMatchObject({ recurrence: { kind: "none" }, tags: [], remindMin: null });
    expect(data.links).toHaveLength(1);
    expect(data.notes).toHaveLength(1);
    expect(data.settings).toEqual({ ...defaultSettings, weekStart: 0 });
  });

  it.each([
    ["none", []],
    ["a few", [1, 2, 3]],
    [
      "each side of every bound",
      [1, ...Array.from({ length: EVENT_PARTS - 1 }, (_, k) => (k + 1) * EVENT_PART_ROWIDS).flatMap((b) => [b, b + 1])],
    ],
    ["gaps and rowids past the last bound", [7, 4000, 9000, 1_000_000]],
  ])("reads every event once, in rowid order, in parts by rowid: %s", async (_what, rowids) => {
    const shuffled = [...rowids].reverse();
    db.setEvents(
      shuffled.map((r) => ({ id: `e${r}` })),
      shuffled,
    );
    const data = await sqlRepositoryOver(db).load();
    expect(data.events.map((e) => e.id)).toEqual(rowids.map((r) => `e${r}`));
    expect(db.asked.filter((q) => q.startsWith("SELECT * FROM events"))).toHaveLength(EVENT_PARTS);
  });

  it("covers every rowid with one part and no more", () => {
    const parts = eventPartStatements();
    const holds = (rowid: number) =>
      parts.filter((p) => rowid > Number(p.values[0]) && (p.values[1] === undefined || rowid <= Number(p.values[1])))
        .length;
    for (const rowid of [1, EVENT_PART_ROWIDS, EVENT_PART_ROWIDS + 1, EVENT_PARTS * EVENT_PART_ROWIDS, 2 ** 53])
      expect(holds(rowid)).toBe(1);
  });
});

describe("loadRange", () => {
  it("asks for the events from a day before to a day after the range, reading only what the expansion needs", async () => {
    const statement = rangeEventsStatement(new Date(2026, 2, 4), new Date(2026, 2, 7));
    expect(statement.values).toEqual(["2026-03-08T00:00", "2026-03-03T00:00"]);
    expect(statement.query).toMatch(
      /^SELECT id, schedule_id, title, start, end, all_day, recurrence, exceptions, tags FROM events WHERE /,
    );
    db.rows.set(statement.query, [
      {
        id: "e1",
        schedule_id: "s1",
        title: "T",
        start: "2026-03-05T10:00",
        end: "2026-03-05T11:00",
        all_day: 0,
        recurrence: '{"kind":"daily","interval":2}',
        exceptions: '["2026-03-07"]',
        tags: '["a"]',
      },
    ]);
    db.rows.set("SELECT key, value FROM settings", [{ key: "widgetSize", value: '"l"' }]);
    const data = await sqlRepositoryOver(db).loadRange(new Date(2026, 2, 4), new Date(2026, 2, 7));
    expect(data.events).toEqual([
      {
        ...makeEvent({ id: "e1", title: "T", start: "2026-03-05T10:00", end: "2026-03-05T11:00" }),
        recurrence: { kind: "daily", interval: 2 },
        exceptions: ["2026-03-07"],
        tags: ["a"],
        createdAt: "",
        updatedAt: "",
      },
    ]);
    expect(data.settings.widgetSize).toBe("l");
    expect(Object.keys(data)).toEqual(["schedules", "events", "settings"]);
  });
});

describe("openDatabase", () => {
  it("opens a database whose quick check answers ok", async () => {
    db.rows.set("PRAGMA quick_check", [{ quick_check: "ok" }]);
    const component = fakeComponent(db);
    await expect(openDatabase(component)).resolves.toBe(db);
    expect(component.closes).toBe(0);
  });

  it.each([
    [
      [{ quick_check: "*** in database main ***" }, { quick_check: "Page 7: btreeInitPage() returns error code 11" }],
      "*** in database main ***; Page 7: btreeInitPage() returns error code 11",
    ],
    [[], "quick_check"],
    [[{ quick_check: "" }], "quick_check"],
    [[{ quick_check: "OK" }], "OK"],
  ])("refuses a quick check answering %j", async (rows, message) => {
    db.rows.set("PRAGMA quick_check", rows);
    const component = fakeComponent(db);
    const error = await openDatabase(component).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(DatabaseOpenError);
    expect((error as Error).message).toBe(message);
    expect(component.closes).toBe(1);
  });

  it.each([
    ["a plain error text", "migration 2 was previously applied but has been modified"],
    ["an error object", new Error("file is not a database")],
  ])("turns a failed load with %s into a DatabaseOpenError", async (_what, thrown) => {
    const component = fakeComponent(db, async () => {
      throw thrown;
    });
    const error = await createSqlRepository(component).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(DatabaseOpenError);
    expect((error as Error).message).toBe(thrown instanceof Error ? thrown.message : thrown);
    expect(component.closes).toBe(1);
  });

  it("asks for the data set with the load and the check, and the first load answers it", async () => {
    db.rows.set("PRAGMA quick_check", [{ quick_check: "ok" }]);
    db.setEvents([{ id: "e1", title: "before" }]);
    let release = () => {};
    const component = fakeComponent(db, () => new Promise<void>((r) => (release = r)));
    const opening = createSqlRepository(component, true);
    await Promise.resolve();
    // All of it is on its way while the load is still unanswered: one round trip.
    expect(db.asked).toEqual([
      ...eventPartStatements().map((p) => p.query),
      "SELECT * FROM schedules ORDER BY position, created_at",
      "SELECT * FROM links ORDER BY position, created_at",
      "SELECT * FROM notes ORDER BY updated_at DESC",
      "SELECT key, value FROM settings",
      "PRAGMA quick_check",
    ]);
    release();
    const repository = await opening;
    db.setEvents([{ id: "e2", title: "after" }]);
    expect((await repository.load()).events.map((e) => e.id)).toEqual(["e1"]);
    expect(db.asked).toHaveLength(EVENT_PARTS + 5);
    // Only the first: a later load reads the database again.
    expect((await repository.load()).events.map((e) => e.id)).toEqual(["e2"]);
  });

  it("drops the data set read ahead when the check, asked after it, fails", async () => {
    db.rows.set("PRAGMA quick_check", [{ quick_check: "Page 3 is never used" }]);
    db.setEvents([{ id: "e1" }]);
    const component = fakeComponent(db);
    await expect(createSqlRepository(component, true)).rejects.toThrow(new DatabaseOpenError("Page 3 is never used"));
    expect(component.closes).toBe(1);
  });

  it("reads nothing ahead unless asked to: a window that shows a few days reads only those", async () => {
    db.rows.set("PRAGMA quick_check", [{ quick_check: "ok" }]);
    await createSqlRepository(fakeComponent(db));
    expect(db.asked).toEqual(["PRAGMA quick_check"]);
  });

  it.each([
    ["saved events", (r: Repository) => r.saveEvents(events(1))],
    [
      "a replaced data set",
      (r: Repository) => r.replaceAll({ schedules: [], events: [], links: [], notes: [], settings: defaultSettings }),
    ],
  ])("reads afresh at the first load after %s", async (_what, write) => {
    db.rows.set("PRAGMA quick_check", [{ quick_check: "ok" }]);
    db.setEvents([{ id: "e1" }]);
    const repository = await createSqlRepository(fakeComponent(db), true);
    db.setEvents([{ id: "e2" }]);
    await write(repository);
    expect((await repository.load()).events.map((e) => e.id)).toEqual(["e2"]);
  });

  it("ignores a failure of closing after a failed open", async () => {
    db.rows.set("PRAGMA quick_check", [{ quick_check: "bad" }]);
    const component = { ...fakeComponent(db), close: async () => Promise.reject("not loaded") };
    await expect(openDatabase(component)).rejects.toThrow("bad");
  });
});
