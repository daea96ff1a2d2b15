import { describe, expect, it } from "vitest";
import { defaultSettings } from "../model/records";
import { makeEvent } from "../model/testEvents";
import {
  chunkList,
  eventColumns,
  eventFrom,
  eventParams,
  linkFrom,
  mapColumns,
  noteFrom,
  parseJsonOr,
  scheduleFrom,
  settingsFromRows,
  sqlValuesList,
  type RowReader,
} from "./sqlRows";

/** One row object through the compact form the store loads. */
const fromRow =
  <T>(from: RowReader<T>) =>
  (row: Record<string, unknown>): T =>
    mapColumns({ columns: Object.keys(row), rows: [Object.values(row)] }, from)[0]!;
const eventFromRow = fromRow(eventFrom);
const scheduleFromRow = fromRow(scheduleFrom);
const linkFromRow = fromRow(linkFrom);
const noteFromRow = fromRow(noteFrom);

describe("statement pieces", () => {
  it.each([
    [1, 2, "($1, $2)"],
    [2, 7, "($1, $2, $3, $4, $5, $6, $7), ($8, $9, $10, $11, $12, $13, $14)"],
    [3, 1, "($1), ($2), ($3)"],
    [0, 5, ""],
  ])("%i rows of %i parameters", (rows, columns, expected) => {
    expect(sqlValuesList(rows, columns)).toBe(expected);
  });

  it("numbers the last parameter of a full event statement 1080", () => {
    const list = sqlValuesList(60, 18);
    expect(list.endsWith("$1080)")).toBe(true);
    expect(list.match(/\$\d+/g)).toHaveLength(1080);
  });

  it.each([
    [[], 3, []],
    [[1, 2, 3], 3, [[1, 2, 3]]],
    [[1, 2, 3, 4], 3, [[1, 2, 3], [4]]],
    [[1, 2, 3, 4, 5, 6, 7], 2, [[1, 2], [3, 4], [5, 6], [7]]],
  ])("chunkList(%j, %i)", (list, size, expected) => {
    expect(chunkList(list, size)).toEqual(expected);
  });

  it("writes event parameters in the column order", () => {
    const e = makeEvent({
      allDay: true,
      recurrence: { interval: 2, kind: "daily" } as never,
      tags: ["a"],
      done: ["2026-03-02"],
      summaries: { "2026-03-02": "ok" },
      remindMin: 0,
    });
    const params = eventParams(e);
    expect(params).toHaveLength(eventColumns.split(", ").length);
    const byColumn = Object.fromEntries(eventColumns.split(", ").map((c, i) => [c, params[i]]));
    expect(byColumn).toMatchObject({
      id: "e1",
      schedule_id: "s1",
      all_day: 1,
      recurrence: '{"kind":"daily","interval":2}',
      tags: '["a"]',
      exceptions: "[]",
      done: '["2026-03-02"]',
      summaries: '{"2026-03-02":"ok"}',
      remind_min: 0,
      source_key: null,
      created_at: e.createdAt,
      updated_at: e.updatedAt,
    });
  });
});

describe("parseJsonOr", () => {
  it.each([
    ['{"a":1}', null, { a: 1 }],
    ["[1,2]", [], [1, 2]],
    ["not json", "fallback", "fallback"],
    ["", 7, 7],
    [null, "x", "x"],
    [42, "x", "x"],
  ])("%j gives %j as fallback", (text, fallback, expected) => {
    expect(parseJsonOr(text, fallback)).toEqual(expected);
  });
});

const eventRow = {
  id: "e1",
  schedule_id: "s1",
  title: "Lecture",
  start: "2026-03-02T10:00",
  end: "2026-03-02T11:00",
  all_day: 0,
  recurrence: '{"kind":"weekly","days":[1],"interval":1}',
  location: "Room",
  note: "",
  url: "",
  tags: '["x","y"]',
  exceptions: "[]",
  done: '["2026-03-02"]',
  summaries: '{"2026-03-02":"went well"}',
  remind_min: 15,
  source_key: "ics:1",
  created_at: "2026-01-01T00:00:00.000Z",
  updated_at: "2026-01-02T00:00:00.000Z",
};

describe("row mappers", () => {
  it("maps a regular event row field by field", () => {
    expect(eventFromRow(eventRow)).toEqual({
      id: "e1",
      scheduleId: "s1",
      title: "Lecture",
      start: "2026-03-02T10:00",
      end: "2026-03-02T11:00",
      allDay: false,
      recurrence: { kind: "weekly", days: [1], interval: 1 },
      location: "Room",
      note: "",
      url: "",
      tags: ["x", "y"],
      exceptions: [],
      done: ["2026-03-02"],
      summaries: { "2026-03-02": "went well" },
      remindMin: 15,
      sourceKey: "ics:1",
      createdAt: "2026-01-01T00:00:00.000Z",
      updatedAt: "2026-01-02T00:00:00.000Z",
    });
  });

  it.each([
    ["tags that are not JSON", { tags: "x, y" }, { tags: [] }],
    ["tags that are not a list", { tags: '{"a":1}' }, { tags: [] }],
    ["tags with non-text entries", { tags: '["a",1,null,"b"]' }, { tags: ["a", "b"] }],
    ["a recurrence that is not JSON", { recurrence: "weekly" }, { recurrence: { kind: "none" } }],
    ["a recurrence that is a list", { recurrence: "[1]" }, { recurrence: { kind: "none" } }],
    ["a recurrence that is null", { recurrence: "null" }, { recurrence: { kind: "none" } }],
    ["done that is not JSON", { done: "2026-03-02" }, { done: [] }],
    ["summaries that are a list", { summaries: '["a"]' }, { summaries: {} }],
    [
      "summaries with non-text values",
      { summaries: '{"2026-03-02":5,"2026-03-03":"ok"}' },
      { summaries: { "2026-03-03": "ok" } },
    ],
    ["remind_min NULL", { remind_min: null }, { remindMin: null }],
    ["remind_min stored as text", { remind_min: "10" }, { remindMin: null }],
    ["all_day stored as 2", { all_day: 2 }, { allDay: true }],
    ["all_day stored as text 1", { all_day: "1" }, { allDay: true }],
    ["source_key NULL", { source_key: null }, { sourceKey: null }],
    ["a missing title", { title: null }, { title: "" }],
  ])("an event row with %s", (_what, odd, expected) => {
    expect(eventFromRow({ ...eventRow, ...odd })).toMatchObject(expected);
  });

  it("maps schedules, links and notes, with odd values falling back", () => {
    expect(
      scheduleFromRow({ id: "s", name: "A", color: "#8E4EC6", icon: "🎓", visible: 0, position: 3, created_at: "t" }),
    ).toEqual({
      id: "s",
      name: "A",
      color: "#8E4EC6",
      icon: "🎓",
      visible: false,
      position: 3,
      createdAt: "t",
    });
    expect(
      scheduleFromRow({
        id: "s",
        name: "A",
        color: "#000000",
        icon: null,
        visible: null,
        position: "x",
        created_at: "t",
      }),
    ).toMatchObject({
      icon: "",
      visible: true,
      position: 0,
    });
    expect(
      linkFromRow({ id: "l", title: "T", url: "https://a", schedule_id: null, position: 1, created_at: "t" }),
    ).toEqual({
      id: "l",
      title: "T",
      url: "https://a",
      scheduleId: null,
      position: 1,
      createdAt: "t",
    });
    expect(
      noteFromRow({ id: "n", title: "N", schedule_id: "s", content: "{}", created_at: "a", updated_at: "b" }),
    ).toEqual({
      id: "n",
      title: "N",
      scheduleId: "s",
      content: "{}",
      createdAt: "a",
      updatedAt: "b",
    });
  });
});

describe("mapColumns", () => {
  it("reads the compact form into the records the row objects give, whatever the column order", () => {
    const other = { ...eventRow, id: "e2", all_day: 1, recurrence: "not json", remind_min: null, tags: "{}" };
    const columns = Object.keys(eventRow).reverse();
    const compact = { columns, rows: [eventRow, other].map((r) => columns.map((c) => r[c as keyof typeof r])) };
    expect(mapColumns(compact, eventFrom)).toEqual([eventFromRow(eventRow), eventFromRow(other)]);
  });

  it("takes the later of two columns with one name, and defaults for a missing column", () => {
    const [event] = mapColumns({ columns: ["title", "id", "title"], rows: [["first", "e", "second"]] }, eventFrom);
    expect(event).toMatchObject({ id: "e", title: "second", scheduleId: "", allDay: false, tags: [], remindMin: null });
    expect(mapColumns({ columns: [], rows: [] }, eventFrom)).toEqual([]);
  });

  it("reads a text repeated in an answer once, and no record can change another's value through it", () => {
    const rule = '{"kind":"weekly","days":[1,3],"interval":1}';
    const columns = ["id", "recurrence", "tags", "summaries", "exceptions"];
    const row = (id: string) => [id, rule, '["a",1,"b"]', '{"2026-01-05":"x"}', '["a",1,"b"]'];
    const [a, b] = mapColumns({ columns, rows: [row("e1"), row("e2")] }, eventFrom);
    expect(b).toMatchObject({
      recurrence: { kind: "weekly", days: [1, 3], interval: 1 },
      tags: ["a", "b"],
      exceptions: ["a", "b"],
      summaries: { "2026-01-05": "x" },
    });
    expect(b!.recurrence).toBe(a!.recurrence);
    for (const shared of [a!.recurrence, (a!.recurrence as { days: readonly number[] }).days, a!.tags, a!.summaries]) {
      expect(Object.isFrozen(shared)).toBe(true);
    }
    expect(() => (a!.tags as string[]).push("c")).toThrow(TypeError);
    // A later answer reads afresh: nothing is kept between loads.
    const [later] = mapColumns({ columns, rows: [row("e3")] }, eventFrom);
    expect(later!.recurrence).not.toBe(a!.recurrence);
    expect(later!.recurrence).toEqual(a!.recurrence);
  });
});

describe("settingsFromRows", () => {
  it("equals the defaults when there are no rows", () => {
    expect(settingsFromRows([])).toEqual(defaultSettings);
  });

  it.each([
    ["an unknown key", [{ key: "foo", value: "1" }], {}],
    ["a value that is not JSON", [{ key: "weekStart", value: "monday" }], { weekStart: 1 }],
    ["a number where text belongs", [{ key: "theme", value: "5" }], { theme: "system" }],
    ["a list where a map belongs", [{ key: "tagColors", value: "[]" }], { tagColors: {} }],
    ["a text where a list belongs", [{ key: "templates", value: '"none"' }], { templates: [] }],
    ["null", [{ key: "trayMode", value: "null" }], { trayMode: true }],
    ["a key named like a prototype member", [{ key: "constructor", value: "1" }], {}],
  ])("ignores %s", (_what, rows, expected) => {
    const settings = settingsFromRows(rows);
    expect(settings).toEqual({ ...defaultSettings, ...expected });
    expect(Object.keys(settings)).toEqual(Object.keys(defaultSettings));
  });

  it("takes stored values without checking their range", () => {
    const settings = settingsFromRows([
      { key: "weekStart", value: "0" },
      { key: "theme", value: '"light"' },
      { key: "notifyBeforeMin", value: "999" },
      { key: "tagColors", value: '{"x":"#FF0000"}' },
      { key: "autostart", value: "true" },
    ]);
    expect(settings).toMatchObject({
      weekStart: 0,
      theme: "light",
      notifyBeforeMin: 999,
      tagColors: { x: "#FF0000" },
      autostart: true,
    });
  });
});
