import { beforeAll, describe, expect, it } from "vitest";
import { formatDateTime } from "../model/dates";
import type { Event } from "../model/records";
import { at, makeEvent } from "../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../model/testZone";
import type { ViewId } from "../ui/uiStore";
import { findConflicts } from "./conflicts";
import { copyWeekDrafts } from "./copyWeek";
import { dedupeKey, sourceKeyOf } from "./dedupe";
import { blankEventDraft, defaultNewEventStart, defaultScheduleId, templateFields } from "./newEvent";

beforeAll(() => requireTimeZone(TEST_ZONE));

const titles = (list: { event: Event }[]) => list.map((o) => o.event.title);

describe("findConflicts", () => {
  const events = [
    makeEvent({ id: "a", title: "A", start: "2026-03-02T10:00", end: "2026-03-02T11:00" }),
    makeEvent({ id: "b", title: "B", start: "2026-03-02T11:00", end: "2026-03-02T12:00" }),
    makeEvent({ id: "z", title: "Zero", start: "2026-03-02T13:00", end: "2026-03-02T13:00" }),
    makeEvent({ id: "d", title: "Day", start: "2026-03-02T00:00", end: "2026-03-02T23:59", allDay: true }),
    makeEvent({ id: "n", title: "Night", start: "2026-03-01T23:00", end: "2026-03-02T01:00" }),
    makeEvent({
      id: "s",
      title: "Series",
      start: "2026-02-23T10:30",
      end: "2026-02-23T10:45",
      recurrence: { kind: "weekly", days: [1], interval: 1 },
    }),
    makeEvent({ id: "x", title: "Broken", start: "not a date", end: "2026-03-02T12:00" }),
  ];

  it.each([
    ["overlapping events, sorted by start then title", "10:15", "11:30", undefined, ["A", "Series", "B"]],
    ["a range that only touches at both ends", "11:00", "11:00", undefined, []],
    ["a range touching A's end and B's start", "12:00", "13:00", undefined, []],
    ["a zero-length event strictly inside", "12:30", "13:30", undefined, ["Zero"]],
    ["a zero-length event at the range's start", "13:00", "14:00", undefined, []],
    ["an event from the night before", "00:30", "02:00", undefined, ["Night"]],
    ["the excluded id leaves the series out", "10:15", "11:30", "s", ["A", "B"]],
    ["an end before the start", "11:30", "10:15", undefined, []],
  ])("%s", (_name, from, to, exclude, expected) => {
    const found = findConflicts(events, at(`2026-03-02T${from}`), at(`2026-03-02T${to}`), exclude);
    expect(titles(found)).toEqual(expected);
  });

  it("finds the occurrence of a series on its own day, with that day's date", () => {
    const [found] = findConflicts(events, at("2026-03-09T10:40"), at("2026-03-09T12:00"));
    expect(found.key).toBe("s:2026-03-09");
  });

  it("reaches into the next day for a range that crosses midnight", () => {
    const late = [makeEvent({ id: "m", title: "Early", start: "2026-03-03T00:30", end: "2026-03-03T01:00" })];
    expect(titles(findConflicts(late, at("2026-03-02T23:00"), at("2026-03-03T00:45")))).toEqual(["Early"]);
  });
});

describe("dedupeKey and sourceKeyOf", () => {
  const base = { title: "Лекция", start: "2026-03-02T10:00", end: "2026-03-02T11:00", location: "Ауд. 1" };

  it("ignores case and outer or repeated white space, and nothing but the four fields counts", () => {
    const a = makeEvent({ ...base, title: "  Лекция\u00a0 ", location: "ауд.   1\n" });
    const b = makeEvent({
      ...base,
      title: "лекция",
      location: "Ауд. 1",
      scheduleId: "other",
      allDay: true,
      tags: ["x"],
      note: "n",
    });
    expect(dedupeKey(a)).toBe("c:лекция|2026-03-02T10:00|2026-03-02T11:00|ауд. 1");
    expect(dedupeKey(b)).toBe(dedupeKey(a));
  });

  it.each([
    ["start", { start: "2026-03-02T10:01" }],
    ["end", { end: "2026-03-02T11:01" }],
    ["inner letters of the title", { title: "Лекци я" }],
  ])("tells events apart by %s", (_name, change) => {
    expect(dedupeKey(makeEvent({ ...base, ...change }))).not.toBe(dedupeKey(makeEvent(base)));
  });

  it("uses the source key when there is one", () => {
    expect(sourceKeyOf(makeEvent({ ...base, sourceKey: "ics:uid-1" }))).toBe("ics:uid-1");
    expect(sourceKeyOf(makeEvent({ ...base, sourceKey: null }))).toBe(dedupeKey(makeEvent(base)));
  });
});

describe("copyWeekDrafts", () => {
  const week = at("2026-03-02T00:00");
  const visible = new Set(["s1"]);
  const weekly = { kind: "weekly" as const, days: [3], interval: 1 };

  it("copies the week's one-off events a week later, without marks, and counts the series it skips", () => {
    const events = [
      makeEvent({
        id: "a",
        title: "A",
        start: "2026-03-03T09:00",
        end: "2026-03-03T10:00",
        done: ["2026-03-03"],
        summaries: { "2026-03-03": "ok" },
        sourceKey: "csv:1",
        exceptions: ["2026-03-01"],
        tags: ["t"],
        remindMin: 5,
      }),
      makeEvent({ id: "late", title: "Late", start: "2026-03-08T23:00", end: "2026-03-09T07:00" }),
      makeEvent({ id: "before", title: "Before", start: "2026-03-01T22:00", end: "2026-03-02T09:00" }),
      makeEvent({ id: "next", title: "Next", start: "2026-03-09T00:00", end: "2026-03-09T01:00" }),
      makeEvent({ id: "w", title: "W", start: "2026-03-04T12:00", end: "2026-03-04T13:00", recurrence: weekly }),
      makeEvent({ id: "h", title: "Hidden", scheduleId: "s2", start: "2026-03-05T12:00", end: "2026-03-05T13:00" }),
    ];
    const { drafts, skippedRecurring } = copyWeekDrafts(events, week, visible);
    expect(skippedRecurring).toBe(1);
    expect(drafts.map((d) => `${d.title} ${d.start}/${d.end}`)).toEqual([
      "A 2026-03-10T09:00/2026-03-10T10:00",
      "Late 2026-03-15T23:00/2026-03-16T07:00",
    ]);
    expect(drafts[0]).toMatchObject({
      done: [],
      summaries: {},
      sourceKey: null,
      exceptions: ["2026-03-01"],
      tags: ["t"],
      remindMin: 5,
      scheduleId: "s1",
    });
    expect(drafts[0]).not.toHaveProperty("id");
    expect(drafts[0]).not.toHaveProperty("createdAt");
  });

  it("drops a draft whose copy exists already, also in a hidden schedule", () => {
    const a = makeEvent({ id: "a", title: "A", start: "2026-03-03T09:00", end: "2026-03-03T10:00" });
    const hiddenCopy = makeEvent({
      id: "c",
      scheduleId: "s2",
      title: " a ",
      start: "2026-03-10T09:00",
      end: "2026-03-10T10:00",
    });
    expect(copyWeekDrafts([a, hiddenCopy], week, visible).drafts).toEqual([]);
  });

  it("does not let one draft block another identical one of the same copy", () => {
    const twin = (id: string) => makeEvent({ id, title: "A", start: "2026-03-03T09:00", end: "2026-03-03T10:00" });
    expect(copyWeekDrafts([twin("a"), twin("b")], week, visible).drafts).toHaveLength(2);
  });
});

describe("defaultNewEventStart", () => {
  const today = (time: string) => at(`2026-03-04T${time}`);
  const cases: [string, ViewId, string, string][] = [
    ["10:00", "today", "2026-03-04", "2026-03-04T10:30"],
    ["10:29", "today", "2026-03-04", "2026-03-04T10:30"],
    ["10:30", "today", "2026-03-04", "2026-03-04T11:00"],
    ["00:00", "week", "2026-03-04", "2026-03-04T00:30"],
    ["21:31", "today", "2026-03-04", "2026-03-04T22:00"],
    ["23:40", "today", "2026-03-04", "2026-03-04T22:00"],
    ["10:00", "week", "2026-03-06", "2026-03-06T10:00"],
    ["15:10", "month", "2026-02-10", "2026-02-10T10:00"],
    ["10:00", "agenda", "2026-03-06", "2026-03-04T10:30"],
    ["10:00", "home", "2026-03-06", "2026-03-04T10:30"],
    ["10:00", "links", "2026-03-06", "2026-03-04T10:30"],
  ];
  it.each(cases)("at %s in %s with the cursor on %s starts at %s", (now, view, cursor, expected) => {
    const seconds = today(now);
    seconds.setSeconds(59);
    expect(formatDateTime(defaultNewEventStart(seconds, view, at(`${cursor}T15:00`)))).toBe(expected);
  });
});

describe("new-event fields", () => {
  it("fills the blank draft, lets extras override any field and writes the moments as texts", () => {
    const d = blankEventDraft("s1", at("2026-03-04T10:30"), at("2026-03-04T11:30"), { title: "T", tags: ["a"] });
    expect(d).toEqual({
      scheduleId: "s1",
      title: "T",
      start: "2026-03-04T10:30",
      end: "2026-03-04T11:30",
      allDay: false,
      recurrence: { kind: "none" },
      location: "",
      note: "",
      url: "",
      tags: ["a"],
      exceptions: [],
      done: [],
      summaries: {},
      remindMin: null,
      sourceKey: null,
    });
  });

  it("takes a template's fields and its schedule, or the default one", () => {
    const template = {
      id: "t",
      name: "N",
      title: "Yoga",
      durationMin: 90,
      scheduleId: null,
      location: "Gym",
      url: "https://x.test",
      tags: ["sport"],
      note: "mat",
      remindMin: 15,
    };
    expect(templateFields(template, "s1")).toEqual({
      title: "Yoga",
      scheduleId: "s1",
      location: "Gym",
      url: "https://x.test",
      tags: ["sport"],
      note: "mat",
      remindMin: 15,
    });
    expect(templateFields({ ...template, scheduleId: "s9" }, "s1").scheduleId).toBe("s9");
  });

  it.each([
    ["the first visible schedule", [false, true, true], "s1"],
    ["the first when none is visible", [false, false], "s0"],
    ["none without schedules", [], ""],
  ])("defaults to %s", (_name, visible, expected) => {
    const schedules = visible.map((v, i) => ({
      id: `s${i}`,
      name: "",
      color: "#E5484D",
      icon: "",
      visible: v,
      position: i,
      createdAt: "",
    }));
    expect(defaultScheduleId(schedules)).toBe(expected);
  });
});
