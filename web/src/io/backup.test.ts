import { describe, expect, it } from "vitest";
import { uiText } from "../i18n/language";
import { defaultSettings, type DataSet, type Link, type Note, type Schedule } from "../model/records";
import { makeEvent } from "../model/testEvents";
import { BackupError, backupDateFromName, backupEnvelope, normalizeRecurrence, readBackup } from "./backup";

const schedule = (fields: Partial<Schedule> = {}): Schedule => ({
  id: "s1",
  name: "Учёба",
  color: "#3E63DD",
  icon: "📚",
  visible: true,
  position: 0,
  createdAt: "2026-01-01T00:00:00.000Z",
  ...fields,
});

const link: Link = {
  id: "l1",
  title: "Вики",
  url: "https://wiki.example",
  scheduleId: "s1",
  position: 0,
  createdAt: "2026-01-01T00:00:00.000Z",
};
const note = (fields: Partial<Note> = {}): Note => ({
  id: "n1",
  title: "Конспект",
  scheduleId: "s1",
  content: '{"type":"doc"}',
  createdAt: "2026-01-01T00:00:00.000Z",
  updatedAt: "2026-01-02T00:00:00.000Z",
  ...fields,
});

const data: DataSet = {
  schedules: [schedule(), schedule({ id: "s2", name: "", visible: false, position: 3 })],
  events: [
    makeEvent({ id: "e1", tags: ["a", "a"], done: ["2026-03-02"], summaries: { "2026-03-02": "ok" }, remindMin: 15 }),
    makeEvent({
      id: "e2",
      scheduleId: "s2",
      allDay: true,
      recurrence: { kind: "weekly", days: [1, 3, 1], interval: 2, until: "2026-06-01" },
      sourceKey: "",
    }),
    makeEvent({ id: "e3", recurrence: { kind: "daily", interval: 1 }, exceptions: ["2026-03-04"], sourceKey: "ics:x" }),
  ],
  links: [link, { ...link, id: "l2", scheduleId: null, position: 1 }],
  notes: [note(), note({ id: "n2", scheduleId: "gone" })],
  settings: { ...defaultSettings, theme: "dark", templates: [] },
};

/** A minimal valid backup with the given members over it. */
function file(fields: Record<string, unknown>): string {
  return JSON.stringify({ format: "trelvik-backup", version: 1, schedules: [schedule()], events: [], ...fields });
}

function errorOf(text: string): string {
  try {
    readBackup(text);
  } catch (error) {
    expect(error).toBeInstanceOf(BackupError);
    return (error as Error).message;
  }
  return "read";
}

describe("backupEnvelope and readBackup", () => {
  it("round-trip a data set, a note of a missing schedule coming back unassigned", () => {
    const envelope = backupEnvelope(data);
    expect(Object.keys(envelope)).toEqual([
      "format",
      "version",
      "exportedAt",
      "schedules",
      "events",
      "links",
      "notes",
      "settings",
    ]);
    expect(envelope.format).toBe("trelvik-backup");
    expect(envelope.exportedAt).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
    const back = readBackup(JSON.stringify(envelope));
    expect(back).toEqual({ ...data, notes: [data.notes[0], { ...data.notes[1], scheduleId: null }] });
  });

  it("reads the earlier format name like the current one", () => {
    const text = JSON.stringify(backupEnvelope(data));
    expect(readBackup(text.replace('"trelvik-backup"', '"kobu-backup"'))).toEqual(readBackup(text));
  });

  it.each([
    ["not JSON", "{schedules:", uiText.backup.notJson],
    ["empty text", "", uiText.backup.notJson],
    ["an array", "[]", uiText.backup.notOurs],
    ["null", "null", uiText.backup.notOurs],
    ["a number", "42", uiText.backup.notOurs],
    ["no format", JSON.stringify({ schedules: [], events: [] }), uiText.backup.notOurs],
    ["another format", file({ format: "other-backup" }), uiText.backup.notOurs],
    ["a format that is no text", file({ format: { toString: null } }), uiText.backup.notOurs],
    ["no schedules", file({ schedules: undefined }), uiText.backup.notOurs],
    ["events not an array", file({ events: {} }), uiText.backup.notOurs],
    ["version 2", file({ version: 2 }), uiText.backup.newer],
    ["version as text 2", file({ version: "2" }), "read"],
    ["version 0", file({ version: 0 }), "read"],
    ["no version", file({ version: undefined }), "read"],
  ])("%s", (_case, text, expected) => {
    expect(errorOf(text)).toBe(expected);
  });
});

describe("readBackup repairs records", () => {
  it("fills schedule fields and drops events that lose their schedule", () => {
    const out = readBackup(
      file({
        schedules: [{ name: 5, visible: 0, position: "2" }, 7, { id: "s1", visible: false }],
        events: [makeEvent({ id: "a", scheduleId: "" }), makeEvent({ id: "b", scheduleId: "s1" })],
      }),
    );
    const [first, second] = out.schedules;
    expect(first).toMatchObject({
      name: uiText.common.untitled,
      color: "#0090FF",
      icon: "",
      visible: true,
      position: 0,
    });
    expect(first.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(second).toMatchObject({ id: "s1", visible: false, position: 1 });
    expect(out.events.map((e) => e.id)).toEqual(["b"]);
  });

  it("keeps only events whose start and end are real local date-times", () => {
    const cases = [
      "2026-10-27T9:00",
      "2026-10-27T09:00:00",
      "2026-02-30T10:00",
      "2026-02-29T10:00",
      "2026-10-27T25:99",
      "2026-10-27T23:60",
      "2026-10-27",
      "2026-10-27 09:00",
      "٢٠٢٦-10-27T09:00",
      20261027,
    ];
    const events = cases.map((start, i) => ({ ...makeEvent({ id: `x${i}` }), start }));
    events.push({ ...makeEvent({ id: "bad-end" }), end: "2026-13-01T10:00" } as never);
    events.push(makeEvent({ id: "leap", start: "2028-02-29T00:00", end: "2028-02-29T23:59" }), makeEvent({ id: "ok" }));
    expect(readBackup(file({ events })).events.map((e) => e.id)).toEqual(["leap", "ok"]);
  });

  it("rebuilds event fields of the wrong kind", () => {
    const raw = {
      id: "",
      scheduleId: "s1",
      start: "2026-10-27T09:00",
      end: "2026-10-27T10:00",
      title: null,
      allDay: 1,
      recurrence: "weekly",
      tags: ["a", 1, "b"],
      exceptions: "2026-10-28",
      done: [null],
      summaries: { "2026-10-27": "x", "2026-10-28": 3 },
      sourceKey: 5,
      createdAt: 0,
    };
    const [e] = readBackup(file({ events: [raw] })).events;
    expect(e).toMatchObject({
      title: uiText.common.untitled,
      allDay: false,
      recurrence: { kind: "none" },
      location: "",
      tags: ["a", "b"],
      exceptions: [],
      done: [],
      summaries: { "2026-10-27": "x" },
      remindMin: null,
      sourceKey: null,
    });
    expect(e.id).not.toBe("");
    expect(e.createdAt).toMatch(/Z$/);
  });

  it.each([
    [7.5, 8],
    [7.4, 7],
    [0, 0],
    [-5, null],
    ["10", null],
    [null, null],
  ])("remindMin %j becomes %j", (given, expected) => {
    const [e] = readBackup(file({ events: [{ ...makeEvent(), remindMin: given }] })).events;
    expect(e.remindMin).toBe(expected);
  });

  it("gives a fresh id to a record whose id the same file already used", () => {
    const out = readBackup(
      file({
        events: [makeEvent({ id: "e", title: "one" }), makeEvent({ id: "e", title: "two" })],
        notes: [note({ id: "n" }), note({ id: "n" })],
        links: [
          { ...link, id: "l" },
          { ...link, id: "l" },
        ],
      }),
    );
    for (const list of [out.events, out.notes, out.links]) {
      expect(list[0].id).not.toBe(list[1].id);
      expect(list.map((r) => r.id)).toContain(list === out.events ? "e" : list === out.notes ? "n" : "l");
    }
    expect(out.events.map((e) => e.title)).toEqual(["one", "two"]);
  });

  it("drops links without an address and unassigns notes and links of unknown schedules", () => {
    const out = readBackup(
      file({
        links: [{ url: "" }, { title: "x" }, { url: "https://a.example", scheduleId: "nope" }, "text"],
        notes: [{ scheduleId: "nope", title: 3 }, { scheduleId: "s1" }],
      }),
    );
    expect(out.links).toEqual([
      expect.objectContaining({ title: "https://a.example", url: "https://a.example", scheduleId: null, position: 0 }),
    ]);
    expect(out.notes.map((n) => [n.title, n.scheduleId, n.content])).toEqual([
      [uiText.common.untitled, null, ""],
      [uiText.common.untitled, "s1", ""],
    ]);
    expect(readBackup(file({ links: "x", notes: {} }))).toMatchObject({ links: [], notes: [] });
  });

  it("overlays settings on the defaults, keeping a default against a value of the wrong kind", () => {
    const out = readBackup(
      file({ settings: { theme: "dark", weekStart: "1", templates: {}, tagColors: { a: "#fff" }, futureKey: [1] } }),
    );
    expect(out.settings).toEqual({ ...defaultSettings, theme: "dark", tagColors: { a: "#fff" }, futureKey: [1] });
    expect(readBackup(file({ settings: [] })).settings).toEqual(defaultSettings);
  });

  it("treats numbers beyond a double as no number", () => {
    const text = file({ schedules: [{ id: "s1", position: 1 }], events: [makeEvent()] }).replace(
      '"position":1',
      '"position":1e400',
    );
    const withReminder = text.replace('"remindMin":null', '"remindMin":1e400');
    const out = readBackup(withReminder);
    expect(out.schedules[0].position).toBe(0);
    expect(out.events[0].remindMin).toBeNull();
  });
});

describe("normalizeRecurrence", () => {
  it.each([
    ["not an object", "daily", { kind: "none" }],
    ["an array", [], { kind: "none" }],
    [
      "daily with a fractional interval",
      { kind: "daily", interval: 2.7, until: "2026-12-31" },
      { kind: "daily", interval: 2, until: "2026-12-31" },
    ],
    ["daily with interval 0", { kind: "daily", interval: 0, until: 5 }, { kind: "daily", interval: 1 }],
    [
      "weekly keeps only weekday integers",
      { kind: "weekly", days: [1, 7, 2.5, "3", 1, 0, 6, -1] },
      { kind: "weekly", days: [1, 1, 0, 6], interval: 1 },
    ],
    [
      "weekly may end without days",
      { kind: "weekly", days: [9], interval: "2" },
      { kind: "weekly", days: [], interval: 1 },
    ],
    ["weekly without days", { kind: "weekly", interval: 3, until: "2026-12-31" }, { kind: "none" }],
    ["another kind", { kind: "monthly", interval: 2 }, { kind: "none" }],
  ])("%s", (_case, value, expected) => {
    expect(normalizeRecurrence(value)).toStrictEqual(expected);
  });
});

describe("backupDateFromName", () => {
  it.each([
    ["trelvik-2026-10-27.json", "2026-10-27"],
    ["trelvik-2028-02-29.json", "2028-02-29"],
    ["trelvik-2026-02-30.json", null],
    ["trelvik-2026-13-01.json", null],
    ["trelvik-notes.json", null],
    ["trelvik-.json", null],
    ["trelvik-2026-10-27-142501.json", null],
    ["trelvik-2026-10-27.json.tmp", null],
  ])("%s gives %s", (name, expected) => {
    expect(backupDateFromName(name)).toBe(expected);
  });
});
